/*
 * Finds the bundle from the command line or the environment and loads it as a host would.
 * readArguments must run before the tests, since the path functions read what it stored. Creating
 * an instance first scans the bundle for its description, then hands that description to JUCE's
 * VST3 format. Problems are reported as non-fatal test failures, so callers must still check what
 * they get back.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace HostedPlugin
{
    namespace
    {
        struct Arguments
        {
            // Each stays empty when it is not given.
            juce::String bundle, leaveResults, compareWith;
        };

        // A function-local static is built on first use, so it does not depend on the order in
        // which other files' statics are set up.
        Arguments& arguments()
        {
            static Arguments given;
            return given;
        }
    } // namespace

    void readArguments (int argc, char** argv)
    {
        // The environment is read first so that a "--bundle=" argument replaces it. If an argument
        // is repeated, the last one wins.
        auto& given = arguments();
        given.bundle = juce::SystemStats::getEnvironmentVariable ("QUELLOR_VST3_BUNDLE", {});

        for (int i = 1; i < argc; ++i)
        {
            const juce::String argument (argv[i]);
            // Splits at the first "=" only, so "--bundle=a=b" gives "a=b". An empty value stays
            // empty instead of being resolved against the working directory.
            const auto text = argument.fromFirstOccurrenceOf ("=", false, false);

            // Relative paths count from where the tests were started.
            const auto value = text.isEmpty() ? text : juce::File::getCurrentWorkingDirectory().getChildFile (text).getFullPathName();

            if (argument.startsWith ("--bundle="))
                given.bundle = value;
            else if (argument.startsWith ("--leave-results="))
                given.leaveResults = value;
            else if (argument.startsWith ("--compare-with="))
                given.compareWith = value;
        }
    }

    juce::File bundle()
    {
        return juce::File (arguments().bundle);
    }

    juce::File resultsToLeave()
    {
        return juce::File (arguments().leaveResults);
    }

    juce::File resultsToCompareWith()
    {
        return juce::File (arguments().compareWith);
    }

    juce::File moduleBinary()
    {
#if JUCE_WINDOWS
        return bundle().getChildFile ("Contents/x86_64-win/QUELLOR.vst3");
#else
        return bundle().getChildFile ("Contents/x86_64-linux/QUELLOR.so");
#endif
    }

    // Builds exactly one input bus and one output bus, with no side chain.
    juce::AudioProcessor::BusesLayout mainBuses (int inputChannels, int outputChannels)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputChannels));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputChannels));
        return layout;
    }

    juce::PluginDescription describe()
    {
        EXPECT_TRUE (bundle().isDirectory()) << "no bundle at '" << bundle().getFullPathName()
                                             << "': pass --bundle=PATH or set QUELLOR_VST3_BUNDLE";

        // JUCE 7's VST3 host on Windows scans the DLL inside the bundle, as it finds it when it
        // searches a folder; elsewhere it takes the bundle.
#if JUCE_WINDOWS
        const auto scanned = moduleBinary();
#else
        const auto scanned = bundle();
#endif

        juce::OwnedArray<juce::PluginDescription> types;
        juce::VST3PluginFormat().findAllTypesForFile (types, scanned.getFullPathName());

        // GoogleTest's ASSERT macros need a void function, so this records the failure and goes
        // on. The result is then an empty description, or the first of several.
        EXPECT_EQ (types.size(), 1);
        return types.isEmpty() ? juce::PluginDescription() : *types.getFirst();
    }

    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize)
    {
        // The instance keeps its module loaded by itself, so the formats need not outlive it.
        juce::AudioPluginFormatManager formats;
        // The manager takes ownership of the format, so it is not deleted here.
        formats.addFormat (new juce::VST3PluginFormat());

        juce::String error;
        // Each call scans the bundle again. On failure the instance is null and the error text
        // goes into the test's message.
        auto instance = formats.createPluginInstance (describe(), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // The wrapper is XML in JUCE's binary form, with the component's bytes as text in an
    // "IComponent" element. The result is an empty block when the data is not such XML or has no
    // such element.
    juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock component;
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        if (xml != nullptr)
            if (const auto* element = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (element->getAllSubText());

        return component;
    }
} // namespace HostedPlugin
