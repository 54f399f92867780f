#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built QUELLOR.vst3 through JUCE's VST3 hosting, the way a DAW does.
namespace HostedPlugin
{
    // Reads "--bundle=PATH" (else $QUELLOR_VST3_BUNDLE), "--leave-results=DIR" and
    // "--compare-with=DIR" from the command line.
    void readArguments (int argc, char** argv);

    // Where the bundle is.
    juce::File bundle();

    // Where this build leaves what its bundle produced, and where another platform's build of these
    // tests left its own; a default File when not given.
    juce::File resultsToLeave();
    juce::File resultsToCompareWith();

    // The shared library inside the bundle that the host actually opens.
    juce::File moduleBinary();

    // The one plug-in type the bundle describes; fails the calling test when there is not exactly one.
    juce::PluginDescription describe();

    // A parameter change at the start of a block, as a host's automation makes it.
    struct Automation
    {
        int block, parameterIndex;
        float normalised;
    };

    // Main buses with JUCE's usual layout for each channel count (1 mono, 2 stereo, 6 for 5.1).
    // Test tables hold the counts: JUCE objects in static tables outlive its leak checks.
    juce::AudioProcessor::BusesLayout mainBuses (int inputChannels, int outputChannels);

    // A fresh hosted instance with its default stereo layout, not yet prepared.
    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate = 48000.0, int blockSize = 512);

    // What the VST3 component stored, out of JUCE's host-side wrapper around it.
    juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState);
} // namespace HostedPlugin
