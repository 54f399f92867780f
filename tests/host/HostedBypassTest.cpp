/*
 * Plays a steady tone through the loaded bundle while one of its two bypass switches is flipped at
 * chosen blocks, then checks the recorded output for clicks. The same test body runs once per
 * switch. Each block is filled, processed in place and appended to a per-channel recording, so a
 * jump at a block border shows as well as one inside a block.
 */
#include "HostedPlugin.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int maxBlockSize = 1024;
    // Taken in turn, starting again after the seventh. The largest equals maxBlockSize, so no
    // block exceeds what the instance was prepared for.
    constexpr int blockSizes[] = { 512, 300, 77, 1024, 160, 512, 33 };
    // Block numbers before which the switch is toggled. Blocks 13 and 14 are both listed and block
    // 13 has 33 samples (13 % 7 = 6), so the second flip comes 33 samples after the first. The
    // count is even, so the run ends with bypass off.
    constexpr int flips[] = { 6, 9, 13, 14, 20, 21, 22, 30, 33, 34, 41, 45 };
    constexpr int numBlocks = 52;
    constexpr int bypassParameterIndex = 5;

    struct HostedBypassCase
    {
        const char* name;
        bool hostSwitch; // the host's bypass parameter rather than the plug-in's own
    };

    // GoogleTest finds this by argument lookup and prints the case's name instead of its raw
    // bytes.
    void PrintTo (const HostedBypassCase& c, std::ostream* os) { *os << c.name; }

    class HostedBypassSwitch : public testing::TestWithParam<HostedBypassCase> {};
} // namespace

// A 0.5 peak 3 kHz tone in the reduced band, shifted in phase by the split: each switch, on
// and off and back mid-fade, never steps further than the tone itself does.
TEST_P (HostedBypassSwitch, SwitchingOnAndOffNeverSteps)
{
    auto hosted = HostedPlugin::create (sampleRate, maxBlockSize);
    ASSERT_NE (hosted, nullptr);
    hosted->prepareToPlay (sampleRate, maxBlockSize);

    // Never processes audio: it only converts real units to the 0..1 values that hosted parameters
    // take.
    QUELLORAudioProcessor ranges;
    const auto normalised = [&] (const char* id, float value) { return ranges.parameters.getParameter (id)->convertTo0to1 (value); };
    hosted->getParameters()[1]->setValueNotifyingHost (normalised ("frequency", 2000.0f));
    hosted->getParameters()[0]->setValueNotifyingHost (normalised ("threshold", -50.0f));

    auto& bypass = GetParam().hostSwitch ? *hosted->getBypassParameter() : *hosted->getParameters()[bypassParameterIndex];
    juce::AudioBuffer<float> buffer (2, maxBlockSize);
    juce::MidiBuffer midi;
    std::vector<float> tone, outputs[2];
    bool bypassed = false;

    for (int block = 0; block < numBlocks; ++block)
    {
        if (std::find (std::begin (flips), std::end (flips), block) != std::end (flips))
            bypass.setValueNotifyingHost ((bypassed = ! bypassed) ? 1.0f : 0.0f);

        const auto numSamples = blockSizes[(size_t) block % std::size (blockSizes)];
        buffer.setSize (2, numSamples, false, false, true);

        for (int i = 0; i < numSamples; ++i)
        {
            // The tone's length so far is the running sample count, so the phase carries on across
            // blocks of different sizes and the input itself has no jump.
            const auto phase = juce::MathConstants<double>::twoPi * 3000.0 * (double) tone.size() / sampleRate;
            tone.push_back ((float) (0.5 * std::sin (phase)));
            buffer.setSample (0, i, tone.back());
            buffer.setSample (1, i, (float) (0.5 * std::sin (phase + 1.0)));
        }

        hosted->processBlock (buffer, midi);

        // The first block starts the filters on the second channel in mid-swing.
        for (int ch = 0; ch < 2 && block > 0; ++ch)
            outputs[ch].insert (outputs[ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + numSamples);
    }

    hosted->releaseResources();

    // At 16 samples a cycle the tone moves most from zero to 0.5 * sin (pi / 8), about 0.19, so an
    // output step may reach about 0.21.
    for (const auto& output : outputs)
        EXPECT_LE (harness::largestStep (output), 1.1f * harness::largestStep (tone));
}

INSTANTIATE_TEST_SUITE_P (BothSwitches,
                          HostedBypassSwitch,
                          testing::Values (HostedBypassCase { "OwnSwitch", false }, HostedBypassCase { "HostSwitch", true }),
                          [] (const auto& test) { return std::string (test.param.name); });
