/*
 * Runs a processor in both positions of its filterMode parameter and judges it by the audio it
 * returns and by its gain reduction meter. Ratio, threshold and the like are set first, then
 * configure sets mode and frequency and prepares the processor, and after that audio is processed
 * in place. Tests that change the mode split their input in two and set the parameter between the
 * two process calls. With a ratio of 1 the processor can be treated as linear, which the flatness
 * and fade tests build on; the others use tones inside, above and below the octave over the
 * crossover.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
    using harness::Audio;

    struct ModeCase
    {
        float mode; // normalised: 0 "Bandpass", 1 "Highpass"
        double sampleRate;
        float frequencyHz;
    };

    // GoogleTest finds this overload through the namespace of ModeCase, so it has to stay beside
    // the struct. Without it a failing case would be printed as raw bytes.
    void PrintTo (const ModeCase& c, std::ostream* os)
    {
        *os << (c.mode > 0.5f ? "Highpass" : "Bandpass") << "_" << c.sampleRate << "_" << c.frequencyHz;
    }

    // Mode and frequency are set before prepare, so a later change of filterMode by a test is the
    // only switch that happens while audio runs.
    QUELLORAudioProcessor& configure (QUELLORAudioProcessor& processor, float mode, float frequencyHz, double sampleRate)
    {
        harness::setParameter (processor, "filterMode", mode);
        harness::setParameter (processor, "frequency", frequencyHz);
        harness::prepare (processor, juce::AudioChannelSet::mono(), sampleRate);
        return processor;
    }

    class FilterModeSum : public testing::TestWithParam<ModeCase> {};
}

// At a ratio of 1 the output for a single 1.0 sample is the impulse response, and its spectrum is
// the gain at each frequency. Only magnitudes are compared, so the bands may shift phase as long
// as they add up to 0 dB.
TEST_P (FilterModeSum, IsFlatAcrossEveryBinWithoutReduction)
{
    const auto& c = GetParam();
    QUELLORAudioProcessor processor;
    harness::setParameter (processor, "ratio", 1.0f);
    configure (processor, c.mode, c.frequencyHz, c.sampleRate);

    // 2^14 = 16384 frames, about 0.34 s at 48 kHz; the response has to die away within them, or
    // cutting it off would ripple the spectrum.
    constexpr int order = 14;
    constexpr int size = 1 << order;
    Audio audio (1, std::vector<float> (size, 0.0f));
    audio[0][0] = 1.0f;
    harness::process (processor, audio);

    // The frequency-only transform works in place and needs room for twice the FFT size, here
    // 32768 floats with the signal in the first half.
    std::vector<float> spectrum (2 * size, 0.0f);
    std::copy (audio[0].begin(), audio[0].end(), spectrum.begin());
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (spectrum.data());

    // Starts at 1 and stops before size / 2, which leaves out DC and Nyquist. The 0.01 dB allowed
    // is a gain error of roughly 0.1 %.
    for (int bin = 1; bin < size / 2; ++bin)
        ASSERT_NEAR (juce::Decibels::gainToDecibels (spectrum[(size_t) bin]), 0.0f, 0.01f) << "bin " << bin;
}

// Two cases sit close to Nyquist, which is 22050 Hz at 44.1 kHz: a highpass at 20000 Hz, and a
// bandpass at 12000 Hz whose octave would end at 24000 Hz, beyond what the rate can carry.
INSTANTIATE_TEST_SUITE_P (FilterMode, FilterModeSum, testing::Values (
    ModeCase { 1.0f, 48000.0, 3000.0f },
    ModeCase { 1.0f, 44100.0, 20000.0f },
    ModeCase { 0.0f, 48000.0, 3000.0f },
    ModeCase { 0.0f, 44100.0, 12000.0f },
    ModeCase { 0.0f, 96000.0, 1000.0f }));

// With the crossover at 2000 Hz the octave runs to 4000 Hz. The 3000 Hz tone lies inside it, 12000
// Hz above it and 300 Hz below the crossover, so the modes must differ at 12000 Hz alone.
TEST (FilterMode, BandpassReducesOnlyTheOctaveAboveTheCrossover)
{
    constexpr double sampleRate = 48000.0;
    const auto frameCount = (int) sampleRate;

    // Level change of a tone after the detector has settled, in dB, for a mode.
    auto changeDb = [&] (float mode, float toneHz)
    {
        // A new processor for each tone, so no detector level carries over from the tone before.
        QUELLORAudioProcessor processor;
        harness::setParameter (processor, "threshold", -50.0f);
        harness::setParameter (processor, "ratio", 10.0f);
        configure (processor, mode, 2000.0f, sampleRate);

        Audio audio (1, harness::sine (sampleRate, toneHz, 0.3f, frameCount));
        // Has to be measured before process, which overwrites the same buffer with the output.
        const auto inputRms = harness::rms (audio[0], (size_t) frameCount / 2);
        harness::process (processor, audio);
        return juce::Decibels::gainToDecibels (harness::rms (audio[0], (size_t) frameCount / 2) / inputRms);
    };

    EXPECT_LT (changeDb (0.0f, 3000.0f), -6.0f);
    EXPECT_NEAR (changeDb (0.0f, 12000.0f), 0.0f, 0.5f);
    EXPECT_LT (changeDb (1.0f, 3000.0f), -10.0f);
    EXPECT_LT (changeDb (1.0f, 12000.0f), -10.0f);
    EXPECT_NEAR (changeDb (0.0f, 300.0f), 0.0f, 0.1f);
    EXPECT_NEAR (changeDb (1.0f, 300.0f), 0.0f, 0.1f);
}

namespace
{
    struct SwitchCase
    {
        const char* name;
        float startMode; // normalised: 0 "Bandpass", 1 "Highpass"
    };

    void PrintTo (const SwitchCase& c, std::ostream* os) { *os << c.name; }

    // Shared by the click and the fade suites. Only the start is stored; the tests get the other
    // mode as 1 - startMode.
    constexpr SwitchCase modeSwitches[] = { { "HighpassToBandpass", 1.0f }, { "BandpassToHighpass", 0.0f } };

    class ModeSwitch : public testing::TestWithParam<SwitchCase> {};
}

// A 3000 Hz sine of amplitude 0.5 at 48 kHz moves by at most 2 × 0.5 × sin (π / 16) ≈ 0.195 from
// one frame to the next. A jump at the switch would show up as a larger step than the input ever
// makes.
TEST_P (ModeSwitch, WhileAudioRunsMakesNoClick)
{
    constexpr double sampleRate = 48000.0;
    const auto startMode = GetParam().startMode;
    QUELLORAudioProcessor processor;
    harness::setParameter (processor, "threshold", -40.0f);
    configure (processor, startMode, 2000.0f, sampleRate);

    const auto frameCount = 48000;
    const auto input = harness::sine (sampleRate, 3000.0f, 0.5f, frameCount);
    Audio first (1, std::vector<float> (input.begin(), input.begin() + frameCount / 2));
    Audio second (1, std::vector<float> (input.begin() + frameCount / 2, input.end()));

    harness::process (processor, first);
    harness::setParameter (processor, "filterMode", 1.0f - startMode);
    harness::process (processor, second);

    // Joined before measuring, so that the step from the last frame before the switch to the first
    // one after it counts too.
    auto output = first[0];
    output.insert (output.end(), second[0].begin(), second[0].end());

    // Skip the start-up transient; look across the switch.
    const std::vector<float> aroundSwitch (output.begin() + frameCount / 4, output.end());
    EXPECT_LE (harness::largestStep (aroundSwitch), harness::largestStep (input));
}

INSTANTIATE_TEST_SUITE_P (FilterMode, ModeSwitch, testing::ValuesIn (modeSwitches), CaseName());

class ModeFade : public testing::TestWithParam<SwitchCase> {};

TEST_P (ModeFade, MovesTheBandpassShareLinearlyOver20Ms)
{
    // Without reduction each mode's output is linear in the input, so a run that switches is
    // the two steady-mode runs mixed, and the mix shows the fade frame by frame.
    constexpr double sampleRate = 48000.0;
    constexpr int fadeFrames = 960; // 20 ms
    constexpr int switchFrame = 4800;
    const auto input = harness::sine (sampleRate, 3000.0f, 0.5f, switchFrame + 3 * fadeFrames);

    // Steady runs are split at the same frame and set the parameter again to the value it has, so
    // they differ from the switching run in nothing but the mode.
    const auto run = [&] (float startMode, float endMode)
    {
        QUELLORAudioProcessor processor;
        harness::setParameter (processor, "ratio", 1.0f);
        configure (processor, startMode, 2000.0f, sampleRate);

        Audio before (1, std::vector<float> (input.begin(), input.begin() + switchFrame));
        Audio after (1, std::vector<float> (input.begin() + switchFrame, input.end()));
        harness::process (processor, before);
        harness::setParameter (processor, "filterMode", endMode);
        harness::process (processor, after);

        before[0].insert (before[0].end(), after[0].begin(), after[0].end());
        return before[0];
    };

    const auto& c = GetParam();
    const auto highpass = run (1.0f, 1.0f);
    const auto bandpass = run (0.0f, 0.0f);
    const auto switched = run (c.startMode, 1.0f - c.startMode);

    // The least-squares weight of the bandpass run in the switched one over a few frames.
    const auto bandpassShare = [&] (int from, int numFrames)
    {
        // If switched = highpass + w × (bandpass - highpass), the quotient of the two sums is w.
        // The two steady runs must differ within the window, otherwise it would be 0 / 0.
        double along = 0.0, across = 0.0;

        for (auto i = (size_t) from; i < (size_t) (from + numFrames); ++i)
        {
            const auto difference = (double) bandpass[i] - highpass[i];
            along += ((double) switched[i] - highpass[i]) * difference;
            across += difference * difference;
        }

        return along / across;
    };

    const auto endShare = c.startMode > 0.5f ? 1.0 : 0.0;
    // The 480 frames up to the switch must still be purely the starting mode.
    EXPECT_NEAR (bandpassShare (switchFrame - 480, 480), 1.0 - endShare, 1.0e-6);
    // 21 frames centred on frame 5280, halfway through the fade. A linear fade moves by only 10 /
    // 960 ≈ 0.01 to either side of the middle.
    EXPECT_NEAR (bandpassShare (switchFrame + fadeFrames / 2 - 10, 21), 0.5, 0.03);
    EXPECT_NEAR (bandpassShare (switchFrame + fadeFrames, fadeFrames), endShare, 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (FilterMode, ModeFade, testing::ValuesIn (modeSwitches), CaseName());

namespace
{
    struct MeteredBand
    {
        const char* name;
        float mode; // normalised: 0 "Bandpass", 1 "Highpass"
        // A pointer to member, so one test body can read a different field of the channel's record
        // for each mode.
        float ChannelState::*reductionDb;
    };

    void PrintTo (const MeteredBand& c, std::ostream* os) { *os << c.name; }

    class ModeMeter : public testing::TestWithParam<MeteredBand> {};
}

TEST_P (ModeMeter, ShowsTheReductionOfTheBandTheModeReduces)
{
    // A tone inside the octave above the crossover, well above the threshold in both modes.
    const auto& c = GetParam();
    QUELLORAudioProcessor processor;
    harness::setParameter (processor, "threshold", -40.0f);
    harness::setParameter (processor, "ratio", 10.0f);
    configure (processor, c.mode, 2000.0f, 48000.0);

    Audio audio (1, harness::sine (48000.0, 3000.0f, 0.3f, 24000));
    harness::process (processor, audio);

    const auto& record = processor.getSignalPath().getChannelStates()[0];
    // Comes before the equality check, which two readings of 0 dB would also pass.
    EXPECT_LT (processor.getMeterGainReductionDb(), -3.0f);
    // Compared exactly: the meter has to hand on the very value stored for the band, not one
    // computed again.
    EXPECT_EQ (processor.getMeterGainReductionDb(), record.*c.reductionDb);
}

INSTANTIATE_TEST_SUITE_P (FilterMode, ModeMeter, testing::Values (
    MeteredBand { "BandpassMetersTheOctaveBand", 0.0f, &ChannelState::octaveReductionDb },
    MeteredBand { "HighpassMetersTheHighBand", 1.0f, &ChannelState::reductionDb }),
    CaseName());
