#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    // The host's message thread: VST3 instances are created, queried and saved on it.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    testing::InitGoogleTest (&argc, argv);
    HostedPlugin::readArguments (argc, argv);
    return RUN_ALL_TESTS();
}
