#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built QUELLOR.vst3 through JUCE's VST3 hosting, the way a DAW does.
namespace HostedPlugin
{
    // Where the bundle is: "--bundle=PATH" on the command line, else $QUELLOR_VST3_BUNDLE.
    void setBundleFromArguments (int argc, char** argv);
    juce::File bundle();

    // The shared library inside the bundle that the host actually opens.
    juce::File moduleBinary();

    juce::AudioPluginFormatManager& formats();

    // The one plug-in type the bundle describes; fails the calling test when there is not exactly one.
    juce::PluginDescription describe();

    // A fresh hosted instance with its default stereo layout, not yet prepared.
    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate = 48000.0, int blockSize = 512);
} // namespace HostedPlugin
