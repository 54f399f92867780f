#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    using harness::Audio;

    constexpr double sampleRate = 48000.0;
    constexpr int announcedBlockSize = 512;
    constexpr auto fadeFrames = (int) (SplitBandPath::modeFadeSeconds * sampleRate);

    // Ragged blocks, one larger than announced, so that switches land at many points of the signal.
    constexpr int blockSizes[] = { 512, 300, 77, 1024, 160, 512, 33 };

    struct BypassCase
    {
        const char* name;
        bool hostSwitch; // the host's bypass (processBlockBypassed) rather than the "bypass" parameter
        float filterMode;
    };

    void PrintTo (const BypassCase& c, std::ostream* os) { *os << c.name; }

    // The 3 kHz tone sits in the reduced band, far above the threshold, and is shifted in phase by
    // the split, so that a hard switch jumps by nearly its whole amplitude.
    void prepare (QUELLORAudioProcessor& processor, const BypassCase& c, int blockSize = announcedBlockSize)
    {
        harness::setParameter (processor, "frequency", 2000.0f);
        harness::setParameter (processor, "threshold", -50.0f);
        harness::setParameter (processor, "filterMode", c.filterMode);
        harness::prepare (processor, juce::AudioChannelSet::stereo(), sampleRate, blockSize);
    }

    // One block through the chosen switch, on or off.
    // numFrames of the stereo audio from start, in place, with one of the switches set.
    void processBlock (QUELLORAudioProcessor& processor, bool hostSwitch, bool bypassed, Audio& audio, int start, int numFrames)
    {
        float* channels[] = { audio[0].data() + start, audio[1].data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, numFrames);
        juce::MidiBuffer midi;

        if (! hostSwitch)
            harness::setParameter (processor, "bypass", bypassed ? 1.0f : 0.0f);

        if (hostSwitch && bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
    }

    // Processes the audio in the ragged blocks, the switch flipping at the start of each listed
    // block; sizes are scaled for tests that need blocks larger than announced.
    void processSwitching (QUELLORAudioProcessor& processor, bool hostSwitch, Audio& audio, const std::set<int>& flips, int sizeScale = 1)
    {
        const auto numFrames = (int) audio.front().size();
        bool bypassed = false;

        for (int block = 0, start = 0; start < numFrames; ++block)
        {
            if (flips.count (block) != 0)
                bypassed = ! bypassed;

            const auto n = std::min (sizeScale * blockSizes[(size_t) block % std::size (blockSizes)], numFrames - start);
            processBlock (processor, hostSwitch, bypassed, audio, start, n);
            start += n;
        }
    }

    Audio tone (int numFrames)
    {
        return { harness::sine (sampleRate, 3000.0f, 0.5f, numFrames), harness::sine (sampleRate, 3000.0f, 0.5f, numFrames, 1.0f) };
    }

    // On, off, and back mid-fade, at many positions: each block index flips the switch.
    const std::set<int> flips { 6, 9, 13, 14, 20, 21, 22, 30, 33, 34, 41, 45 };

    class Bypass : public testing::TestWithParam<BypassCase> {};
}

TEST_P (Bypass, SwitchingOnAndOffNeverSteps)
{
    const auto& c = GetParam();
    QUELLORAudioProcessor processor;
    prepare (processor, c);

    auto audio = tone (30 * 1024);
    const auto toneStep = harness::largestStep (audio[0]);
    processSwitching (processor, c.hostSwitch, audio, flips);

    // The first block starts the filters on the tone's second channel in mid-swing.
    for (size_t ch = 0; ch < audio.size(); ++ch)
        EXPECT_LE (harness::largestStep ({ audio[ch].begin() + blockSizes[0], audio[ch].end() }), 1.1f * toneStep) << "channel " << ch;
}

TEST_P (Bypass, SettledBypassPassesTheInputWhileThePathKeepsUp)
{
    const auto& c = GetParam();
    QUELLORAudioProcessor processor, straight;
    prepare (processor, c);
    prepare (straight, c);

    auto warmUp = Audio { harness::noiseBursts (4096, 0.8f, 1), harness::noiseBursts (4096, 0.8f, 2) };
    auto straightWarmUp = warmUp;
    harness::process (processor, warmUp);
    harness::process (straight, straightWarmUp);
    ASSERT_LT (straight.getMeterGainReductionDb(), -1.0f);

    // Bypassed for some blocks: after the fade the input passes bit for bit, the meter shows no
    // reduction, and the path follows the input as if nothing were bypassed.
    for (int block = 0; block < 12; ++block)
    {
        const auto input = Audio { harness::noiseBursts (512, 0.8f, 10u + (unsigned) block), harness::noiseBursts (512, 0.8f, 30u + (unsigned) block) };
        auto audio = input, straightAudio = input;
        processBlock (processor, c.hostSwitch, true, audio, 0, 512);
        harness::process (straight, straightAudio);

        if (512 * block >= fadeFrames)
        {
            EXPECT_EQ (audio, input) << "block " << block;
        }

        EXPECT_EQ (processor.getMeterGainReductionDb(), 0.0f);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto& record = processor.getSignalPath().getChannelStates()[ch];
            const auto& straightRecord = straight.getSignalPath().getChannelStates()[ch];
            EXPECT_EQ (record.envelope, straightRecord.envelope);
            EXPECT_EQ (record.octaveEnvelope, straightRecord.octaveEnvelope);
            EXPECT_EQ (record.highPass2.s1, straightRecord.highPass2.s1);
            EXPECT_EQ (record.alignAllPass.s2, straightRecord.alignAllPass.s2);
        }
    }

    // Back on: once the fade is over, the output is the straight processor's.
    for (int block = 0; block < 6; ++block)
    {
        auto audio = Audio { harness::noiseBursts (512, 0.8f, 50u + (unsigned) block), harness::noiseBursts (512, 0.8f, 70u + (unsigned) block) };
        auto straightAudio = audio;
        processBlock (processor, c.hostSwitch, false, audio, 0, 512);
        harness::process (straight, straightAudio);

        if (512 * block >= fadeFrames)
        {
            EXPECT_EQ (audio, straightAudio) << "block " << block;
            EXPECT_EQ (processor.getMeterGainReductionDb(), straight.getMeterGainReductionDb());
        }
    }
}

TEST_P (Bypass, BlocksLargerThanAnnouncedFadeAsTheirSlicesWould)
{
    const auto& c = GetParam();
    QUELLORAudioProcessor small, large;
    prepare (small, c, 128);
    prepare (large, c, 8 * 1024);

    auto audio = tone (60 * 1024);
    auto largeAudio = audio;
    processSwitching (small, c.hostSwitch, audio, flips, 4);
    processSwitching (large, c.hostSwitch, largeAudio, flips, 4);

    EXPECT_EQ (audio, largeAudio);
}

INSTANTIATE_TEST_SUITE_P (BothSwitches, Bypass, testing::Values (
    BypassCase { "OwnSwitchBandpass", false, 0.0f },
    BypassCase { "OwnSwitchHighpass", false, 1.0f },
    BypassCase { "HostSwitchBandpass", true, 0.0f },
    BypassCase { "HostSwitchHighpass", true, 1.0f }),
    CaseName());

TEST (BypassSwitches, EitherSwitchOnKeepsTheInputUntouched)
{
    // The own switch on from the start while the host's flips, then the host's on from the start
    // while the own one flips: the output is the input throughout, from the first block on.
    for (const auto hostSwitchHeld : { false, true })
    {
        QUELLORAudioProcessor processor;
        prepare (processor, BypassCase { "", false, 0.0f });
        const auto input = tone (40 * 512);
        auto audio = input;

        for (int block = 0; block < 40; ++block)
        {
            float* channels[] = { audio[0].data() + 512 * block, audio[1].data() + 512 * block };
            juce::AudioBuffer<float> buffer (channels, 2, 512);
            const auto flipped = (block / 3) % 2 == 1;
            harness::setParameter (processor, "bypass", hostSwitchHeld ? (flipped ? 1.0f : 0.0f) : 1.0f);
            juce::MidiBuffer midi;

            if (hostSwitchHeld || flipped)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
        }

        EXPECT_EQ (audio, input) << (hostSwitchHeld ? "host switch held" : "own switch held");
    }
}
