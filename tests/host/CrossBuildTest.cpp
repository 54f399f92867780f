#include "HostedPlugin.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <vector>

// The Windows and the Linux bundle come from the same sources. The Windows build of these tests,
// run under Wine, leaves what its bundle was given and produced (--leave-results); the Linux build
// then takes the same input and session through its own bundle and compares (--compare-with).
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numBlocks = 40;
    constexpr int numChannels = 2;
    constexpr size_t numSessionSamples = (size_t) (numBlocks * numChannels * blockSize);

    // Deep into reduction in "Highpass", then "Bandpass" with the crossover ramping down, and the
    // host bypass switched on last so that the framework's own block is in the state too.
    constexpr HostedPlugin::Automation session[] = {
        { 0, 0, 0.2f },
        { 0, 1, 0.4f },
        { 0, 2, 0.3f },
        { 0, 3, 0.5f },
        { 0, 4, 0.6f },
        { 0, 6, 1.0f },
        { 20, 6, 0.0f },
        { 20, 1, 0.15f },
        { numBlocks, 7, 1.0f },
    };

    // Audio laid out block after block, and channel after channel within a block.
    using Samples = std::vector<float>;

    Samples sessionInput()
    {
        TestSignal signal (sampleRate);
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        Samples input;

        for (int block = 0; block < numBlocks; ++block)
        {
            signal.fill (buffer);

            for (int ch = 0; ch < numChannels; ++ch)
                input.insert (input.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
        }

        return input;
    }

    struct Results
    {
        Samples output;
        juce::MemoryBlock state;
        std::vector<float> finalValues;
    };

    void apply (juce::AudioProcessor& processor, int block)
    {
        for (const auto& change : session)
            if (change.block == block)
                processor.getParameters()[change.parameterIndex]->setValueNotifyingHost (change.normalised);
    }

    // The session through a hosted instance: the output, the state the host saves at the end, and
    // the values of the parameters then.
    Results runSession (const Samples& input)
    {
        Results results;
        auto hosted = HostedPlugin::create (sampleRate, blockSize);

        if (hosted == nullptr || input.size() != numSessionSamples)
            return results;

        hosted->prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            apply (*hosted, block);

            for (int ch = 0; ch < numChannels; ++ch)
                buffer.copyFrom (ch, 0, input.data() + (size_t) ((block * numChannels + ch) * blockSize), blockSize);

            hosted->processBlock (buffer, midi);

            for (int ch = 0; ch < numChannels; ++ch)
                results.output.insert (results.output.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
        }

        hosted->releaseResources();
        apply (*hosted, numBlocks);
        hosted->getStateInformation (results.state);

        for (const auto* parameter : hosted->getParameters())
            results.finalValues.push_back (parameter->getValue());

        return results;
    }

    // Leaves this build's file when asked to; returns the other build's when there is one to
    // compare with, failing the test when it cannot be read.
    std::optional<juce::MemoryBlock> exchange (const char* fileName, const juce::MemoryBlock& ours)
    {
        if (const auto folder = HostedPlugin::resultsToLeave(); folder != juce::File())
        {
            EXPECT_TRUE (folder.createDirectory());
            EXPECT_TRUE (folder.getChildFile (fileName).replaceWithData (ours.getData(), ours.getSize()));
        }

        const auto folder = HostedPlugin::resultsToCompareWith();

        if (folder == juce::File())
            return std::nullopt;

        juce::MemoryBlock theirs;
        EXPECT_TRUE (folder.getChildFile (fileName).loadFileAsData (theirs))
            << "nothing at " << folder.getChildFile (fileName).getFullPathName();
        return theirs;
    }

    // Samples travel as little-endian 32-bit floats.
    std::optional<Samples> exchange (const char* fileName, const Samples& ours)
    {
        juce::MemoryBlock data;
        juce::MemoryOutputStream output (data, false);

        for (const auto sample : ours)
            output.writeFloat (sample);

        output.flush();
        const auto theirData = exchange (fileName, data);

        if (! theirData.has_value())
            return std::nullopt;

        juce::MemoryInputStream input (*theirData, false);
        Samples theirs;

        while (! input.isExhausted())
            theirs.push_back (input.readFloat());

        return theirs;
    }
} // namespace

class CrossBuild : public testing::Test
{
protected:
    void SetUp() override
    {
        if (HostedPlugin::resultsToLeave() == juce::File() && HostedPlugin::resultsToCompareWith() == juce::File())
            GTEST_SKIP() << "no other build to exchange results with (--leave-results, --compare-with)";
    }
};

TEST_F (CrossBuild, ProcessesTheOtherBuildsInputAsItDid)
{
    const auto ownInput = sessionInput();
    const auto input = exchange ("input.f32", ownInput).value_or (ownInput);
    ASSERT_EQ (input.size(), numSessionSamples);

    const auto ours = runSession (input);
    ASSERT_EQ (ours.output.size(), numSessionSamples);
    const auto theirOutput = exchange ("output.f32", ours.output);

    if (! theirOutput.has_value())
        return;

    ASSERT_EQ (theirOutput->size(), numSessionSamples);

    // Bit for bit where both builds' maths libraries round alike; 1e-6 is the most allowed.
    float largestDifference = 0.0f, largestSample = 0.0f;
    int numDiffering = 0;

    for (size_t i = 0; i < numSessionSamples; ++i)
    {
        const auto difference = std::abs (ours.output[i] - (*theirOutput)[i]);
        largestDifference = std::max (largestDifference, difference);
        largestSample = std::max (largestSample, std::abs (ours.output[i]));
        numDiffering += difference != 0.0f ? 1 : 0;
    }

    EXPECT_LE (largestDifference, 1.0e-6f) << numDiffering << " samples differ";
    EXPECT_GT (largestSample, 0.01f) << "the session produced silence";
    std::cout << numDiffering << " of " << numSessionSamples << " samples differ, by at most " << largestDifference << '\n';
}

TEST_F (CrossBuild, RestoresTheStateTheOtherBuildSaved)
{
    const auto ours = runSession (sessionInput());
    ASSERT_GT (ours.state.getSize(), 0u);

    const auto theirs = exchange ("state.bin", ours.state);

    if (! theirs.has_value())
        return;

    auto restoring = HostedPlugin::create (sampleRate, blockSize);
    ASSERT_NE (restoring, nullptr);
    restoring->setStateInformation (theirs->getData(), (int) theirs->getSize());

    // Exactly what this build restores from its own state of the same session; near what the
    // session set, since restoring snaps each value to its parameter's steps.
    auto own = HostedPlugin::create (sampleRate, blockSize);
    ASSERT_NE (own, nullptr);
    own->setStateInformation (ours.state.getData(), (int) ours.state.getSize());

    const auto& restored = restoring->getParameters();
    ASSERT_EQ ((size_t) restored.size(), ours.finalValues.size());

    for (int i = 0; i < restored.size(); ++i)
    {
        SCOPED_TRACE (restored[i]->getName (64));
        EXPECT_EQ (restored[i]->getValue(), own->getParameters()[i]->getValue());
        EXPECT_NEAR (restored[i]->getValue(), ours.finalValues[(size_t) i], 0.01f);
    }

    EXPECT_EQ (restoring->getBypassParameter()->getValue(), 1.0f);
}
