#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    // Parameters, attachments and components need JUCE's message manager for the whole run.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
