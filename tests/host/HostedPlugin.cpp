#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace HostedPlugin
{
    namespace
    {
        juce::String& bundlePath()
        {
            static juce::String path;
            return path;
        }
    } // namespace

    void setBundleFromArguments (int argc, char** argv)
    {
        bundlePath() = juce::SystemStats::getEnvironmentVariable ("QUELLOR_VST3_BUNDLE", {});

        for (int i = 1; i < argc; ++i)
        {
            const juce::String argument (argv[i]);

            if (argument.startsWith ("--bundle="))
                bundlePath() = argument.fromFirstOccurrenceOf ("=", false, false);
        }
    }

    juce::File bundle()
    {
        return juce::File (bundlePath());
    }

    juce::File moduleBinary()
    {
#if JUCE_WINDOWS
        return bundle().getChildFile ("Contents/x86_64-win/QUELLOR.vst3");
#else
        return bundle().getChildFile ("Contents/x86_64-linux/QUELLOR.so");
#endif
    }

    juce::AudioPluginFormatManager& formats()
    {
        static juce::AudioPluginFormatManager manager;

        if (manager.getNumFormats() == 0)
            manager.addFormat (new juce::VST3PluginFormat());

        return manager;
    }

    juce::PluginDescription describe()
    {
        EXPECT_TRUE (bundle().isDirectory()) << "no bundle at '" << bundle().getFullPathName()
                                             << "': pass --bundle=PATH or set QUELLOR_VST3_BUNDLE";

        juce::OwnedArray<juce::PluginDescription> types;
        juce::VST3PluginFormat().findAllTypesForFile (types, bundle().getFullPathName());

        EXPECT_EQ (types.size(), 1);
        return types.isEmpty() ? juce::PluginDescription() : *types.getFirst();
    }

    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize)
    {
        juce::String error;
        auto instance = formats().createPluginInstance (describe(), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
} // namespace HostedPlugin
