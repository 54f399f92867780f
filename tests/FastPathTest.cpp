/*
 * Runs generated multi-channel signals through two implementations side by side, cut into blocks,
 * and compares samples and per-channel state after each block. Each case bundles a generator with
 * settings, and both parameterised tests draw their input from it. The two sides get the same
 * setup once and are not reset between blocks, so an early divergence can carry forward; the
 * assertions are fatal and stop the test at the first one. Processing overwrites its buffers, so
 * each side needs its own copy of the block before either runs.
 */
#include "ProcessorHarness.h"
#include "ReferenceDeEsser.h"

#include <gtest/gtest.h>

// The processor's "Highpass" path against the straightforward reference over long signals,
// block after block: the output, the detector and the gain stay within 1e-6 of it while the
// crossover glides, the level crosses the threshold both ways and bursts start and stop. And
// the path's two builds against each other: the AVX2 one must give the SSE2 one's every bit.
namespace
{
    using harness::Audio;

    struct LongSignal
    {
        const char* name;
        double sampleRate;
        int channels;
        ReferenceDeEsser::Settings settings;
        int blockSize;
        // Must return one vector of numFrames samples per channel; the tests ask for six and three
        // seconds of signal from the same generator.
        Audio (*make) (double sampleRate, int channels, int numFrames);
    };

    // GoogleTest finds this through argument-dependent lookup and prints the case's name in
    // failure messages instead of the object's raw bytes.
    void PrintTo (const LongSignal& c, std::ostream* os) { *os << c.name; }

    // The sample rate is unnamed because the noise does not depend on it, but the signature has to
    // match LongSignal::make. The fixed seed repeats the same signal on each run, and one
    // generator fills the channels in turn, so they differ.
    Audio whiteNoise (double, int channels, int numFrames)
    {
        std::mt19937 random (21);
        std::uniform_real_distribution<float> noise (-0.6f, 0.6f);
        Audio audio ((size_t) channels, std::vector<float> ((size_t) numFrames));

        for (auto& channel : audio)
            for (auto& sample : channel)
                sample = noise (random);

        return audio;
    }

    Audio noiseBursts (double, int channels, int numFrames)
    {
        Audio audio;

        // A separate seed per channel (31, 32, ...) keeps the channels from being identical.
        for (int ch = 0; ch < channels; ++ch)
            audio.push_back (harness::noiseBursts (numFrames, 0.8f, 31u + (unsigned) ch));

        return audio;
    }

    // Sibilant-like bursts: a high tone gated on and off over a quiet low tone, each channel
    // gated at its own rate, so the two detectors disagree about the threshold.
    Audio sibilantBursts (double sampleRate, int channels, int numFrames)
    {
        Audio audio;

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto high = harness::sine (sampleRate, 6500.0f + 700.0f * (float) ch, 0.7f, numFrames);
            const auto low = harness::sine (sampleRate, 180.0f, 0.2f, numFrames);
            // Counted in frames, not time: channel 0 switches every 1500 frames (31.25 ms at 48
            // kHz), channel 1 every 2200.
            const auto gatePeriod = 1500 + 700 * ch;
            std::vector<float> channel ((size_t) numFrames);

            // Integer division numbers the gate periods and the even ones carry the high tone: on
            // channel 0, frames 0 to 1499 are on and 1500 to 2999 off.
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = low[i] + ((int) i / gatePeriod % 2 == 0 ? high[i] : 0.0f);

            audio.push_back (channel);
        }

        return audio;
    }

    class FastPath : public testing::TestWithParam<LongSignal> {};
}

TEST_P (FastPath, AgreesWithTheReferenceOverLongSignals)
{
    const auto& c = GetParam();
    const auto numFrames = (int) c.sampleRate * 6;
    const auto input = c.make (c.sampleRate, c.channels, numFrames);
    const float crossovers[] = { c.settings.frequencyHz, 2500.0f, 9000.0f, 1200.0f, 16000.0f, 4000.0f };
    // Six seconds over six crossovers gives each one second. The first is the case's own
    // frequency, which the reference also starts from.
    const auto framesPerCrossover = numFrames / (int) std::size (crossovers);

    QUELLORAudioProcessor processor;
    harness::applySettings (processor, c.settings);
    harness::prepare (processor, juce::AudioChannelSet::canonicalChannelSet (c.channels), c.sampleRate, c.blockSize);
    ReferenceDeEsser reference (c.sampleRate, c.channels, c.settings.frequencyHz);

    std::vector<float> peaks;

    // The output tolerance scales with each channel's peak; the floor keeps a silent channel from
    // demanding an exact match.
    for (const auto& channel : input)
        peaks.push_back (std::max (harness::peak (channel), 1.0e-3f));

    for (int start = 0; start < numFrames; start += c.blockSize)
    {
        const auto n = std::min (c.blockSize, numFrames - start);
        auto settings = c.settings;
        // The crossover is picked from the block's first frame, so it changes only at block
        // boundaries: with 512-frame blocks at 48 kHz, the second one starts at frame 48128, not
        // 48000.
        settings.frequencyHz = crossovers[(size_t) std::min (start / framesPerCrossover, (int) std::size (crossovers) - 1)];
        harness::setParameter (processor, "frequency", settings.frequencyHz);

        Audio actual;

        for (const auto& channel : input)
            actual.emplace_back (channel.begin() + start, channel.begin() + start + n);

        auto expected = actual;
        harness::process (processor, actual, c.blockSize);
        reference.process (expected, settings);

        for (size_t ch = 0; ch < (size_t) c.channels; ++ch)
        {
            for (size_t i = 0; i < (size_t) n; ++i)
                ASSERT_NEAR (actual[ch][i], expected[ch][i], 1.0e-6f * peaks[ch]) << "channel " << ch << " frame " << start + (int) i;

            const auto& record = processor.getSignalPath().getChannelStates()[ch];
            const auto& ideal = reference.channel (ch);
            // The envelope tolerance is relative, so small values are held as tightly as large
            // ones, while the gain below uses an absolute one.
            ASSERT_NEAR (record.envelope, ideal.envelope, 1.0e-6f * ideal.envelope) << "channel " << ch << " block at " << start;
            ASSERT_NEAR (record.gain, ideal.gain, 1.0e-6f) << "channel " << ch << " block at " << start;
            ASSERT_NEAR (record.gainReductionDb.load(), reference.gainReductionDb (ch), 1.0e-4f) << "channel " << ch << " block at " << start;
        }
    }
}

// Blocks of 77 frames are no multiple of four or eight, and they leave a last block of 20 frames
// in the six-second run.
INSTANTIATE_TEST_SUITE_P (FastPath, FastPath, testing::Values (
    LongSignal { "WhiteNoiseStereo48k", 48000.0, 2, { -30.0f, 6000.0f, 1.0f, 50.0f, 8.0f }, 512, whiteNoise },
    LongSignal { "NoiseBurstsStereo44k", 44100.0, 2, { -45.0f, 3000.0f, 0.5f, 120.0f, 20.0f }, 256, noiseBursts },
    LongSignal { "SibilantBurstsFivePointOne96k", 96000.0, 6, { -20.0f, 5000.0f, 5.0f, 30.0f, 4.0f }, 480, sibilantBursts },
    LongSignal { "SibilantBurstsMonoOddBlocks", 48000.0, 1, { -60.0f, 8000.0f, 0.1f, 400.0f, 50.0f }, 77, sibilantBursts }),
    CaseName());

TEST_P (FastPath, Avx2AndSse2BuildsAgreeBitForBit)
{
    SplitBandPath fastest, baseline (SplitBandPath::InstructionSet::baseline);

    if (! fastest.usesAvx2())
        GTEST_SKIP() << "this processor runs the SSE2 build only";

    // Without this, the comparison could set the AVX2 build against itself and pass without
    // proving anything.
    ASSERT_FALSE (baseline.usesAvx2());

    const auto& c = GetParam();
    const auto numFrames = (int) c.sampleRate * 3;
    const auto input = c.make (c.sampleRate, c.channels, numFrames);
    const float crossovers[] = { c.settings.frequencyHz, 2500.0f, 16000.0f };
    const Parameters::FilterMode modes[] = { Parameters::FilterMode::bandpass, Parameters::FilterMode::highpass };
    // Five stretches of 0.6 seconds step through both lists at once. With three crossovers and two
    // modes the pairing shifts: stretch 0 uses the case's frequency with bandpass, stretch 3 the
    // same frequency with highpass.
    const auto framesPerSetting = numFrames / 5;

    for (auto* path : { &fastest, &baseline })
        path->prepare (c.sampleRate, c.channels, c.settings.frequencyHz, modes[0]);

    for (int start = 0; start < numFrames; start += c.blockSize)
    {
        const auto n = std::min (c.blockSize, numFrames - start);
        const auto setting = start / framesPerSetting;
        const SplitBandPath::Settings settings { c.settings.thresholdDb, crossovers[(size_t) setting % std::size (crossovers)],
                                                 c.settings.attackMs, c.settings.releaseMs, c.settings.ratio,
                                                 modes[(size_t) setting % std::size (modes)] };
        Audio fastOut, baselineOut;

        for (const auto& channel : input)
            fastOut.emplace_back (channel.begin() + start, channel.begin() + start + n);

        baselineOut = fastOut;

        for (auto [path, audio] : { std::pair { &fastest, &fastOut }, std::pair { &baseline, &baselineOut } })
        {
            // The path takes raw channel pointers and writes in place, so the list is rebuilt for
            // each side's own buffers.
            std::vector<float*> channels;

            for (auto& channel : *audio)
                channels.push_back (channel.data());

            path->process (channels.data(), c.channels, n, settings);
        }

        // Exact equality, with no tolerance: any difference in rounding or operation order between
        // the builds that reaches a sample fails here.
        ASSERT_EQ (fastOut, baselineOut) << "block at " << start;

        for (size_t ch = 0; ch < (size_t) c.channels; ++ch)
        {
            const auto& fast = fastest.getChannelStates()[ch];
            const auto& slow = baseline.getChannelStates()[ch];
            ASSERT_EQ (fast.envelope, slow.envelope) << "channel " << ch << " block at " << start;
            ASSERT_EQ (fast.octaveEnvelope, slow.octaveEnvelope) << "channel " << ch << " block at " << start;
            ASSERT_EQ (fast.gain, slow.gain) << "channel " << ch << " block at " << start;
            ASSERT_EQ (fast.octaveGain, slow.octaveGain) << "channel " << ch << " block at " << start;
            ASSERT_EQ (fast.gainReductionDb.load(), slow.gainReductionDb.load()) << "channel " << ch << " block at " << start;
        }
    }
}
