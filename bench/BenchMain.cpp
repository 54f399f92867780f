#include "RatioReporter.h"

#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    // Processors and components need JUCE's message manager for the whole run.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
