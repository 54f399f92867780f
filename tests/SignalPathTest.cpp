/*
 * Checks the processor's audio path from the outside, by its output samples, and from the inside,
 * by the per-channel records and the crossover smoother. One group runs it beside a reference
 * implementation on the same input; the others compare it with values worked out by hand or with a
 * second instance. Most tests set parameters, prepare, process a generated signal in place and
 * then read the records, which keep their state from one process call to the next. Changing the
 * crossover after preparation starts a ramp, so the order of those two steps decides what a test
 * exercises.
 */
#include "ProcessorHarness.h"
#include "ReferenceDeEsser.h"

#include <gtest/gtest.h>

namespace
{
    using harness::Audio;

    // Close to the reference within 1e-6 of the signal's peak: the fast path may fold the
    // decibel round trip, but nothing coarser than that.
    void expectMatchesReference (const Audio& actual, const Audio& expected)
    {
        // A failed ASSERT leaves this helper only; the calling test goes on to its own checks.
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t ch = 0; ch < actual.size(); ++ch)
        {
            // A channel peaking at 0.5 may differ by 5e-7. The floor of 0.001 keeps the tolerance
            // at 1e-9 or more, so a silent channel is not held to exact equality.
            const auto tolerance = 1.0e-6f * std::max (harness::peak (expected[ch]), 1.0e-3f);

            for (size_t i = 0; i < actual[ch].size(); ++i)
                ASSERT_NEAR (actual[ch][i], expected[ch][i], tolerance) << "channel " << ch << " frame " << i;
        }
    }

    struct PathCase
    {
        const char* name;
        double sampleRate;
        int channels;
        ReferenceDeEsser::Settings settings;
        float newFrequencyHz; // applied half-way through, to run a ramp
        // Used both to prepare the processor and to cut up the audio.
        int blockSize;
    };

    // GoogleTest finds this overload by argument lookup and prints the case's name in failures
    // instead of its bytes.
    void PrintTo (const PathCase& c, std::ostream* os) { *os << c.name; }

    // Each channel gets its own noise seed and tone frequency, so mixing up two channels would
    // show as a mismatch. The tone runs on through the silent gaps of the noise.
    Audio testSignal (const PathCase& c, int numFrames)
    {
        Audio audio;

        for (int ch = 0; ch < c.channels; ++ch)
        {
            auto channel = harness::noiseBursts (numFrames, 0.5f, 11u + (unsigned) ch);
            const auto tone = harness::sine (c.sampleRate, 7000.0f + 500.0f * (float) ch, 0.3f, numFrames);

            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] += tone[i];

            audio.push_back (channel);
        }

        return audio;
    }

    class HighpassPath : public testing::TestWithParam<PathCase> {};
}

// Runs two parts through the same pair of instances without preparing again, so the second part
// starts from the filter, envelope and gain state that the first one left.
TEST_P (HighpassPath, MatchesTheReferenceDeEsser)
{
    const auto& c = GetParam();
    const int half = 12000;

    QUELLORAudioProcessor processor;
    // Set before preparation, so the first part runs on a settled crossover and the ramp belongs
    // to the second part alone.
    harness::applySettings (processor, c.settings);
    harness::prepare (processor, juce::AudioChannelSet::canonicalChannelSet (c.channels), c.sampleRate, c.blockSize);
    ReferenceDeEsser reference (c.sampleRate, c.channels, c.settings.frequencyHz);

    for (int part = 0; part < 2; ++part)
    {
        auto settings = c.settings;

        if (part == 1)
        {
            settings.frequencyHz = c.newFrequencyHz;
            // The reference gets the new frequency through the settings passed to its process
            // call, the processor through its parameter; both must change before the same frame.
            harness::setParameter (processor, "frequency", c.newFrequencyHz);
        }

        auto actual = testSignal (c, half);
        // Copied before processing, because both sides overwrite their audio.
        auto expected = actual;
        harness::process (processor, actual, c.blockSize);
        reference.process (expected, settings);
        expectMatchesReference (actual, expected);

        for (size_t ch = 0; ch < (size_t) c.channels; ++ch)
        {
            // Comparing the state as well catches a drift that has not yet reached the output
            // samples.
            const auto& record = processor.getSignalPath().getChannelStates()[ch];
            // Relative tolerance, because the envelope is a power and can be very small; the gain
            // below stays near 0 to 1 and takes an absolute one.
            EXPECT_NEAR (record.envelope, reference.channel (ch).envelope, 1.0e-6f * reference.channel (ch).envelope);
            EXPECT_NEAR (record.gain, reference.channel (ch).gain, 1.0e-6f);
            EXPECT_NEAR (record.gainReductionDb.load(), reference.gainReductionDb (ch), 1.0e-4f);
        }
    }
}

// The block sizes cover even and uneven splits of the 12000 frames: 480 fits 25 times, while 17
// leaves a last block of 15. At 48 kHz the 2400-frame ramp spans several blocks.
INSTANTIATE_TEST_SUITE_P (SignalPath, HighpassPath, testing::Values (
    PathCase { "DefaultsStereo48k", 48000.0, 2, { -38.0f, 12000.0f, 1.0f, 50.0f, 8.0f }, 3000.0f, 512 },
    PathCase { "DeepThresholdMono44k", 44100.0, 1, { -70.0f, 5000.0f, 0.1f, 1000.0f, 50.0f }, 18000.0f, 64 },
    PathCase { "GentleRatio96k", 96000.0, 2, { -25.0f, 2000.0f, 20.0f, 5.0f, 1.5f }, 9000.0f, 1000 },
    PathCase { "RatioOneFivePointOne", 48000.0, 6, { -80.0f, 8000.0f, 1.0f, 50.0f, 1.0f }, 1000.0f, 480 },
    PathCase { "OddBlocks22k", 22050.0, 2, { -50.0f, 4000.0f, 3.0f, 200.0f, 8.0f }, 6000.0f, 17 }),
    CaseName());

namespace
{
    // A prepared stereo processor in "Highpass" mode with a low threshold.
    struct PreparedProcessor : public testing::Test
    {
        static constexpr double sampleRate = 48000.0;
        // GoogleTest builds a new fixture for each test, so no state or parameter leaks from one
        // to the next.
        QUELLORAudioProcessor processor;

        void SetUp() override
        {
            // Only the mode is set here; threshold, ratio and crossover keep the processor's
            // defaults until a test changes them.
            harness::setParameter (processor, "filterMode", 1.0f);
            harness::prepare (processor, juce::AudioChannelSet::stereo(), sampleRate);
        }

        // Refers to the live record, so a test that compares before and after must copy the value
        // it needs.
        const ChannelState& record (size_t index) { return processor.getSignalPath().getChannelStates()[index]; }

        // The same tone on both channels, at 15 kHz to lie above the default crossover of 12 kHz.
        // Calling it again with the same arguments recreates an input that processing has
        // overwritten.
        Audio loudHighTone (int numFrames, float amplitude = 0.5f)
        {
            return Audio (2, harness::sine (sampleRate, 15000.0f, amplitude, numFrames));
        }
    };

    using SignalPath = PreparedProcessor;
}

TEST_F (SignalPath, SilenceStaysSilentWithoutReduction)
{
    Audio audio (2, std::vector<float> (2048, 0.0f));
    harness::process (processor, audio);

    EXPECT_FLOAT_EQ (harness::peak (audio[0]), 0.0f);
    EXPECT_FLOAT_EQ (record (0).gain, 1.0f);
    EXPECT_FLOAT_EQ (record (0).gainReductionDb.load(), 0.0f);
    EXPECT_FALSE (processor.signalPresent.load());
}

namespace
{
    // A steady high-band tone at a level, as the detector reads it (its mean square in dB).
    struct GainCase
    {
        const char* name;
        float thresholdDb, ratio, levelDb;
        // The gain is a linear factor, the reduction is in dB and never positive: -5.25 dB is a
        // gain of 0.5464.
        float expectedGain, expectedReductionDb;
    };

    void PrintTo (const GainCase& c, std::ostream* os) { *os << c.name; }

    class HardKnee : public PreparedProcessor, public testing::WithParamInterface<GainCase> {};
}

// Drives the detector to a known level, confirms that it got there, and then checks the gain in
// the record, on the meter and in the output.
TEST_P (HardKnee, SettlesAtTheGainAndReductionOfItsLevel)
{
    const auto& c = GetParam();
    // A tone far above the crossover is all high band, and equal attack and release make the
    // detector a plain mean-square average of it.
    harness::setParameter (processor, "frequency", 1000.0f);
    harness::setParameter (processor, "threshold", c.thresholdDb);
    harness::setParameter (processor, "ratio", c.ratio);
    harness::setParameter (processor, "attack", 100.0f);
    harness::setParameter (processor, "release", 100.0f);
    // Prepared again after the changes, so that the run starts on them and not on the settings
    // from SetUp.
    processor.prepareToPlay (sampleRate, 512);

    // A sine's mean square is half its squared amplitude, hence the root of two: -23 dB gives an
    // amplitude of about 0.1. The floor of -1000 keeps decibelsToGain from turning a very low
    // level into zero.
    const auto amplitude = std::sqrt (2.0f) * juce::Decibels::decibelsToGain (c.levelDb, -1000.0f);
    auto audio = loudHighTone (48000, amplitude);
    harness::process (processor, audio);

    // The envelope is a power, so its level is 10 times the logarithm, not 20. If the level is
    // off, the checks below mean nothing, so the test stops here.
    ASSERT_NEAR (10.0f * std::log10 (record (0).envelope), c.levelDb, 0.01f);
    // The tolerance scales with the expected gain, so an expected 0 must be met exactly.
    EXPECT_NEAR (record (0).gain, c.expectedGain, 1.0e-3f * c.expectedGain);
    EXPECT_NEAR (record (0).gainReductionDb.load(), c.expectedReductionDb, 0.01f);
    EXPECT_NEAR (processor.getMeterGainReductionDb(), c.expectedReductionDb, 0.01f);

    // The output's last tenth carries the tone at that gain; the low band's share is far below.
    const auto input = loudHighTone (48000, amplitude);
    // The last 4800 frames hold 1500 whole cycles of the tone, so the two averages compare
    // cleanly.
    EXPECT_NEAR (harness::rms (audio[0], 43200) / harness::rms (input[0], 43200), c.expectedGain, 1.0e-3f);
}

// Reduction is the excess over the threshold times (1 - 1 / ratio). At -23 dB over -30 dB and 4:1
// that is 7 * 0.75 = 5.25 dB. In the last case 117 * 0.98 = 114.66 dB is held at -100 dB, where
// the gain becomes 0.
INSTANTIATE_TEST_SUITE_P (SignalPath, HardKnee, testing::Values (
    GainCase { "RatioOfOneNeverReduces", -80.0f, 1.0f, -3.0f, 1.0f, 0.0f },
    GainCase { "BelowTheThresholdIsNotReduced", -30.0f, 50.0f, -31.0f, 1.0f, 0.0f },
    GainCase { "Minus89DbIsNotReducedAtTheLowestThreshold", -80.0f, 50.0f, -89.0f, 1.0f, 0.0f },
    GainCase { "Minus75DbIsReducedAtTheLowestThreshold", -80.0f, 50.0f, -75.0f, 0.5689f, -4.9f },
    GainCase { "SevenDbOverAtFourToOne", -30.0f, 4.0f, -23.0f, 0.5464f, -5.25f },
    GainCase { "Beyond100DbRemovesTheHighBand", -80.0f, 50.0f, 37.0f, 0.0f, -100.0f }),
    CaseName());

namespace
{
    struct ToneSide
    {
        const char* name;
        size_t toneChannel;
        // Whether the meter is expected to show the tone's reduction; if not, it must read 0.
        bool metered;
    };

    void PrintTo (const ToneSide& c, std::ostream* os) { *os << c.name; }

    class MeterChannel : public PreparedProcessor, public testing::WithParamInterface<ToneSide> {};
}

// Puts the tone on one channel and silence on the other, so the meter's reading tells which record
// it follows.
TEST_P (MeterChannel, ShowsTheFirstChannelsReductionOnly)
{
    const auto& c = GetParam();
    Audio audio (2, std::vector<float> (4800, 0.0f));
    audio[c.toneChannel] = loudHighTone (4800)[0];
    harness::process (processor, audio);

    const auto reductionDb = record (c.toneChannel).gainReductionDb.load();
    // Without a clear reduction on the tone's own channel, a meter at 0 would prove nothing.
    ASSERT_LT (reductionDb, -10.0f);
    EXPECT_EQ (processor.getMeterGainReductionDb(), c.metered ? reductionDb : 0.0f);
}

INSTANTIATE_TEST_SUITE_P (SignalPath, MeterChannel, testing::Values (
    ToneSide { "ToneOnTheLeftIsMetered", 0, true },
    ToneSide { "ToneOnTheRightIsNot", 1, false }),
    CaseName());

TEST_F (SignalPath, CrossoverRampsLinearlyOver2400FramesAt48k)
{
    harness::setParameter (processor, "frequency", 3000.0f);
    // One frame per channel, so each process call moves the smoother by one step. The audio is
    // silent: the ramp advances without a signal.
    Audio audio (2, std::vector<float> (1, 0.0f));

    harness::process (processor, audio);
    const auto& smoother = processor.getSignalPath().getFrequencySmoother();
    // The first of 2400 equal steps from 12000 to 3000 Hz: 9000 / 2400 = 3.75 Hz, which leaves
    // 11996.25.
    const auto step = 12000.0f - smoother.getCurrentValue();
    EXPECT_NEAR (step, 9000.0f / 2400.0f, 1.0e-3f);

    // These 2398 calls and the one above make 2399 frames, so one step is left and the crossover
    // stands at about 3003.75 Hz. The tolerance below allows for rounding summed over the steps.
    for (int frame = 1; frame < 2399; ++frame)
        harness::process (processor, audio);

    EXPECT_TRUE (smoother.isSmoothing());
    EXPECT_NEAR (smoother.getCurrentValue(), 3000.0f + step, 0.05f);

    harness::process (processor, audio);
    EXPECT_FALSE (smoother.isSmoothing());
    EXPECT_FLOAT_EQ (smoother.getCurrentValue(), 3000.0f);
}

TEST (SignalPathLayouts, StereoChannelsShareOneCrossoverAndMatchMono)
{
    // Identical input on both channels during a ramp gives identical outputs, and a mono
    // instance gives the same samples: every channel saw the same frequency at every frame.
    QUELLORAudioProcessor stereo, mono;

    for (auto* p : { &stereo, &mono })
    {
        harness::setParameter (*p, "filterMode", 1.0f);
        harness::setParameter (*p, "threshold", -50.0f);
    }

    harness::prepare (stereo, juce::AudioChannelSet::stereo(), 48000.0, 100);
    harness::prepare (mono, juce::AudioChannelSet::mono(), 48000.0, 100);
    // Changed after preparation, so both instances ramp while they process the noise.
    harness::setParameter (stereo, "frequency", 2000.0f);
    harness::setParameter (mono, "frequency", 2000.0f);

    const auto input = harness::noiseBursts (6000, 0.7f, 3);
    Audio stereoAudio (2, input), monoAudio (1, input);
    harness::process (stereo, stereoAudio, 100);
    harness::process (mono, monoAudio, 100);

    // Compared exactly: the same arithmetic on the same input has no reason to differ by even a
    // rounding.
    EXPECT_EQ (stereoAudio[0], stereoAudio[1]);
    EXPECT_EQ (stereoAudio[0], monoAudio[0]);

    const auto& monoRecords = mono.getSignalPath().getChannelStates();
    // A mono instance still holds two records; the second must keep its starting values, which
    // shows that no audio ran through it.
    ASSERT_EQ (monoRecords.size(), 2u);
    EXPECT_EQ (monoRecords[1].envelope, 0.0f);
    EXPECT_EQ (monoRecords[1].gain, 1.0f);
    EXPECT_EQ (monoRecords[1].lowPass1.s1, 0.0f);
}

TEST_F (SignalPath, ZeroSampleBlockChangesNoRecordAndClearsSignalPresent)
{
    auto audio = loudHighTone (2048);
    harness::process (processor, audio);
    // The flag has to be up first, or finding it down later would not show that the empty block
    // cleared it.
    ASSERT_TRUE (processor.signalPresent.load());
    const auto before = record (0).envelope;

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    // Called directly, because harness::process makes no call at all for zero frames.
    processor.processBlock (empty, midi);

    EXPECT_EQ (record (0).envelope, before);
    EXPECT_FALSE (processor.signalPresent.load());
}

TEST (SignalPathChannels, ChannelsWithoutARecordPassUntouched)
{
    // Before any preparation, and with more channels than were prepared.
    QUELLORAudioProcessor unprepared;
    auto input = Audio (2, harness::noiseBursts (512, 0.5f, 1));
    auto audio = input;
    harness::process (unprepared, audio);
    EXPECT_EQ (audio, input);

    QUELLORAudioProcessor grown;
    harness::prepare (grown, juce::AudioChannelSet::stereo(), 48000.0);
    // Raises the channel count without preparing, so only the two records from the stereo
    // preparation exist.
    grown.setPlayConfigDetails (6, 6, 48000.0, 512);
    auto wide = Audio (6, harness::sine (48000.0, 9000.0f, 0.5f, 512));
    const auto wideInput = wide;
    harness::process (grown, wide);

    // Shows that the prepared channels were really processed, so the untouched ones below are not
    // down to a processor that did nothing.
    EXPECT_NE (wide[0], wideInput[0]);

    for (size_t ch = 2; ch < 6; ++ch)
        EXPECT_EQ (wide[ch], wideInput[ch]);
}

TEST_F (SignalPath, SignalPresentNeedsAnRmsAbove0001)
{
    // A settled DC level passes the low band at unity, so the output RMS is the input level.
    harness::setParameter (processor, "ratio", 1.0f);

    // The two levels lie 2 % either side of 0.001. Each runs for a second so the filters settle,
    // and the flag then reflects the last block.
    for (auto [level, expected] : { std::pair { 0.00098f, false }, std::pair { 0.00102f, true } })
    {
        Audio audio (2, std::vector<float> (48000, level));
        harness::process (processor, audio);
        EXPECT_EQ (processor.signalPresent.load(), expected) << level;
    }
}

class NonFiniteInput : public PreparedProcessor, public testing::WithParamInterface<float> {};

// A recursive filter or envelope that takes in a NaN would hold it in its state for good, so one
// bad sample must not be carried into the next block.
TEST_P (NonFiniteInput, DoesNotPoisonTheFollowingBlocks)
{
    harness::setParameter (processor, "threshold", -60.0f);
    auto audio = loudHighTone (512);
    // Placed in the first channel, the one the meter follows, so the meter checks below cover the
    // record that was hit.
    audio[0][100] = GetParam();
    harness::process (processor, audio);

    auto next = loudHighTone (2048);
    harness::process (processor, next);

    for (const auto& channel : next)
        for (auto sample : channel)
            ASSERT_TRUE (std::isfinite (sample));

    EXPECT_TRUE (std::isfinite (processor.getMeterGainReductionDb()));
    // Finite is not enough: the detector must be working again and reducing the tone, not stuck at
    // 0 dB.
    EXPECT_LT (processor.getMeterGainReductionDb(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (SignalPath, NonFiniteInput,
                          testing::Values (std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity()));

class LowSampleRate : public testing::TestWithParam<double> {};

// 20 kHz is at or above half of every rate in the list, 4 kHz at the lowest, so the filter cannot
// use the requested crossover as it stands.
TEST_P (LowSampleRate, CrossoverAtTheTopStaysStable)
{
    QUELLORAudioProcessor processor;
    harness::setParameter (processor, "frequency", 20000.0f);
    harness::prepare (processor, juce::AudioChannelSet::stereo(), GetParam());

    for (auto mode : { 0.0f, 1.0f })
    {
        // The second pass switches a processor that has already run, keeping the state from the
        // first.
        harness::setParameter (processor, "filterMode", mode);
        auto audio = Audio (2, harness::noiseBursts ((int) GetParam(), 0.5f, 4));
        harness::process (processor, audio);
        // Eight times the noise's peak: room for overshoot, while a filter that runs away would
        // pass it.
        EXPECT_LT (harness::peak (audio[0]), 4.0f);
        EXPECT_TRUE (std::isfinite (harness::peak (audio[1])));
    }
}

TEST_P (LowSampleRate, CrossoverGlidingToTheTopStaysStable)
{
    for (auto mode : { 0.0f, 1.0f })
    {
        // A new processor for each mode, so both glides start from 1000 Hz.
        QUELLORAudioProcessor processor;
        harness::setParameter (processor, "filterMode", mode);
        harness::setParameter (processor, "frequency", 1000.0f);
        harness::prepare (processor, juce::AudioChannelSet::stereo(), GetParam());

        // The glide passes the highest stable crossover well before it ends.
        harness::setParameter (processor, "frequency", 20000.0f);
        auto audio = Audio (2, harness::noiseBursts ((int) GetParam() / 10, 0.5f, 4));
        harness::process (processor, audio);
        EXPECT_LT (harness::peak (audio[0]), 4.0f) << mode;
        EXPECT_TRUE (std::isfinite (harness::peak (audio[1]))) << mode;
    }
}

INSTANTIATE_TEST_SUITE_P (SignalPath, LowSampleRate, testing::Values (8000.0, 11025.0, 22050.0, 32000.0, 40000.0));
