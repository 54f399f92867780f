/*
 * Plays one generated signal through the plug-in as a host loads it and through a processor built
 * into the test, and expects equal samples while parameters, filter mode and block length keep
 * changing. Both sides get the same layout, preparation, parameter changes and input in the same
 * order, since a step given to one alone would show up as a difference in the audio. A second test
 * switches on the bypass the host sees and expects each block to come back bit for bit.
 */
#include "HostedPlugin.h"
#include "PluginProcessor.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

namespace
{
    using HostedPlugin::Automation;

    // Every parameter moves at least once, the crossover ramps in both directions, and the
    // processor's own bypass switches while audio runs. The filter mode flips at its own blocks.
    constexpr Automation automation[] = {
        { 0, 0, 0.2f },
        { 0, 1, 0.6f },
        { 0, 4, 0.3f },
        { 20, 1, 0.95f },
        { 25, 0, 0.5f },
        { 40, 4, 1.0f },
        { 55, 2, 0.0f },
        { 55, 3, 1.0f },
        { 70, 5, 1.0f },
        { 75, 5, 0.0f },
        { 90, 1, 0.1f },
        { 95, 2, 0.6f },
        { 95, 3, 0.2f },
    };

    // Each case runs in its starting mode for blocks 0 to 79, in the other for 80 to 99, and in
    // the first again from 100 on.
    constexpr int filterModeFlips[] = { 80, 100 };

    // Taken in rotation: block 6 has 1 sample and block 7 has 300. One round is 894 samples, so
    // 120 blocks make 24 rounds or 21456 samples, about 0.45 s at 48 kHz.
    constexpr int blockSizes[] = { 512, 1, 300, 64, 17 };
    constexpr int numBlocks = 120;
} // namespace

struct AudioCase
{
    // Becomes the end of the test's name, so it must be unique in the table and hold no spaces.
    const char* name;
    int numChannels;
    // Normalised start value, 0 or 1; the flip in the test computes 1 - value and relies on that.
    float filterMode;
};

class HostedAudio : public testing::TestWithParam<AudioCase>
{
};

TEST_P (HostedAudio, MatchesTheInProcessProcessorThroughAutomation)
{
    constexpr double sampleRate = 48000.0;
    const auto maxBlockSize = *std::max_element (std::begin (blockSizes), std::end (blockSizes));

    auto hosted = HostedPlugin::create (sampleRate, maxBlockSize);
    ASSERT_NE (hosted, nullptr);
    QUELLORAudioProcessor reference;

    const auto numChannels = GetParam().numChannels;
    const auto layout = HostedPlugin::mainBuses (numChannels, numChannels);
    // The layout has to be agreed before prepareToPlay, which sets both sides up for the channels
    // they then have.
    ASSERT_TRUE (hosted->setBusesLayout (layout));
    ASSERT_TRUE (reference.setBusesLayout (layout));
    hosted->prepareToPlay (sampleRate, maxBlockSize);
    reference.prepareToPlay (sampleRate, maxBlockSize);

    // One index serves both lists because the hosted one begins with the processor's own
    // parameters in the same order.
    auto setOnBoth = [&] (int index, float normalised)
    {
        hosted->getParameters()[index]->setValueNotifyingHost (normalised);
        reference.getParameters()[index]->setValueNotifyingHost (normalised);
    };

    auto filterMode = GetParam().filterMode;
    setOnBoth (6, filterMode);

    TestSignal signal (sampleRate);
    juce::AudioBuffer<float> hostedBuffer (numChannels, maxBlockSize), referenceBuffer (numChannels, maxBlockSize);
    juce::MidiBuffer midi;
    float largestDifference = 0.0f, deepestReductionDb = 0.0f;

    for (int block = 0; block < numBlocks; ++block)
    {
        // Changes land before the block is processed. The whole table is scanned for each block,
        // so its rows need no sorting, and rows of the same block apply in table order.
        for (const auto& change : automation)
            if (change.block == block)
                setOnBoth (change.parameterIndex, change.normalised);

        // The assignment inside the call keeps the new mode for the next flip: a case starting at
        // 0 goes to 1 at block 80 and back to 0 at block 100.
        if (std::find (std::begin (filterModeFlips), std::end (filterModeFlips), block) != std::end (filterModeFlips))
            setOnBoth (6, filterMode = 1.0f - filterMode);

        const auto numSamples = blockSizes[(size_t) block % std::size (blockSizes)];
        // The last argument keeps the memory allocated for the largest block, so going from 512
        // samples to 1 and back to 300 allocates nothing. Old contents may go, as both buffers are
        // filled again below.
        hostedBuffer.setSize (numChannels, numSamples, false, false, true);
        referenceBuffer.setSize (numChannels, numSamples, false, false, true);
        signal.fill (hostedBuffer);
        // Must come before either processBlock, which overwrites its input with its output.
        referenceBuffer.makeCopyOf (hostedBuffer, true);

        hosted->processBlock (hostedBuffer, midi);
        reference.processBlock (referenceBuffer, midi);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                largestDifference = std::max (largestDifference, std::abs (hostedBuffer.getSample (ch, i) - referenceBuffer.getSample (ch, i)));

        // Gain reduction is negative in dB, so the minimum over all blocks is the strongest
        // reduction read after any of them.
        deepestReductionDb = std::min (deepestReductionDb, reference.getMeterGainReductionDb());
    }

    hosted->releaseResources();
    reference.releaseResources();

    // No tolerance: both sides must compute the very same floats, whatever the block length or
    // channel count.
    EXPECT_EQ (largestDifference, 0.0f);
    // Without this, a signal too quiet to trigger any processing could match on both sides and
    // prove little.
    EXPECT_LT (deepestReductionDb, -6.0f) << "the signal never drove the path into reduction";
}

INSTANTIATE_TEST_SUITE_P (LayoutsAndModes,
                          HostedAudio,
                          testing::Values (AudioCase { "MonoBandpass", 1, 0.0f },
                                           AudioCase { "MonoHighpass", 1, 1.0f },
                                           AudioCase { "StereoBandpass", 2, 0.0f },
                                           AudioCase { "StereoHighpass", 2, 1.0f },
                                           AudioCase { "SurroundBandpass", 6, 0.0f },
                                           AudioCase { "SurroundHighpass", 6, 1.0f }),
                          [] (const auto& test) { return std::string (test.param.name); });

TEST (HostedBypass, HostBypassPassesTheInputUntouched)
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 256;

    auto hosted = HostedPlugin::create (sampleRate, blockSize);
    ASSERT_NE (hosted, nullptr);
    hosted->prepareToPlay (sampleRate, blockSize);
    hosted->getParameters()[0]->setValueNotifyingHost (0.0f); // deepest threshold: any signal is reduced
    // This is the host's bypass, a parameter separate from the processor's own at index 5.
    hosted->getBypassParameter()->setValueNotifyingHost (1.0f);

    TestSignal signal (sampleRate);
    juce::AudioBuffer<float> buffer (2, blockSize), input (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 20; ++block)
    {
        signal.fill (buffer);
        // Keeps the input, since processBlock works in place.
        input.makeCopyOf (buffer);
        hosted->processBlock (buffer, midi);

        // Comparing bytes is stricter than comparing floats: it would also tell 0.0 from -0.0.
        // Each channel is 256 floats, 1024 bytes.
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * blockSize), 0)
                << "block " << block << ", channel " << ch;
    }

    hosted->releaseResources();
}
