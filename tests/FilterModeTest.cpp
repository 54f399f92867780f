/*
 * Feeds synthetic signals through a QUELLORAudioProcessor and checks what its two filter modes do
 * to the output. An impulse at ratio 1 tests that the response is flat, steady sines test which
 * frequencies lose level, and one sine split over two process calls tests a change of mode in
 * between. Each measurement builds its own processor, so no state carries over from the one
 * before.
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

    void PrintTo (const ModeCase& c, std::ostream* os)
    {
        *os << (c.mode > 0.5f ? "Highpass" : "Bandpass") << "_" << c.sampleRate << "_" << c.frequencyHz;
    }

    // Mode and frequency are set before prepare, so the processor is prepared with them in place.
    // Callers set ratio or threshold themselves beforehand.
    QUELLORAudioProcessor& configure (QUELLORAudioProcessor& processor, float mode, float frequencyHz, double sampleRate)
    {
        harness::setParameter (processor, "filterMode", mode);
        harness::setParameter (processor, "frequency", frequencyHz);
        harness::prepare (processor, juce::AudioChannelSet::mono(), sampleRate);
        return processor;
    }

    // Covers the samples from index from to the end. That index must be below samples.size(): an
    // equal value would divide 0 by 0.
    float rms (const std::vector<float>& samples, size_t from)
    {
        double sum = 0.0;

        for (auto i = from; i < samples.size(); ++i)
            sum += (double) samples[i] * samples[i];

        return (float) std::sqrt (sum / (double) (samples.size() - from));
    }

    class FilterModeSum : public testing::TestWithParam<ModeCase> {};
}

TEST_P (FilterModeSum, IsFlatAcrossEveryBinWithoutReduction)
{
    const auto& c = GetParam();
    QUELLORAudioProcessor processor;
    harness::setParameter (processor, "ratio", 1.0f);
    configure (processor, c.mode, c.frequencyHz, c.sampleRate);

    constexpr int order = 14;
    constexpr int size = 1 << order;
    Audio audio (1, std::vector<float> (size, 0.0f));
    // A unit impulse has magnitude 1 in every bin, so the output spectrum is the processor's own
    // response and 0 dB means unchanged.
    audio[0][0] = 1.0f;
    harness::process (processor, audio);

    // The transform works in place and needs 2 * size floats, of which the signal fills the first
    // half.
    std::vector<float> spectrum (2 * size, 0.0f);
    std::copy (audio[0].begin(), audio[0].end(), spectrum.begin());
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (spectrum.data());

    for (int bin = 1; bin < size / 2; ++bin)
        ASSERT_NEAR (juce::Decibels::gainToDecibels (spectrum[(size_t) bin]), 0.0f, 0.01f) << "bin " << bin;
}

INSTANTIATE_TEST_SUITE_P (FilterMode, FilterModeSum, testing::Values (
    ModeCase { 1.0f, 48000.0, 3000.0f },
    ModeCase { 1.0f, 44100.0, 20000.0f },
    ModeCase { 0.0f, 48000.0, 3000.0f },
    ModeCase { 0.0f, 44100.0, 12000.0f },
    ModeCase { 0.0f, 96000.0, 1000.0f }));

TEST (FilterMode, BandpassReducesOnlyTheOctaveAboveTheCrossover)
{
    constexpr double sampleRate = 48000.0;
    const auto frameCount = (int) sampleRate;

    // Level change of a tone after the detector has settled, in dB, for a mode.
    auto changeDb = [&] (float mode, float toneHz)
    {
        QUELLORAudioProcessor processor;
        harness::setParameter (processor, "threshold", -50.0f);
        harness::setParameter (processor, "ratio", 10.0f);
        configure (processor, mode, 2000.0f, sampleRate);

        // A peak of 0.3 is about -10.5 dB, some 40 dB over the threshold, so a compressed tone
        // drops clearly.
        Audio audio (1, harness::sine (sampleRate, toneHz, 0.3f, frameCount));
        // Has to be measured before process overwrites the buffer with the output.
        const auto inputRms = rms (audio[0], (size_t) frameCount / 2);
        harness::process (processor, audio);
        return juce::Decibels::gainToDecibels (rms (audio[0], (size_t) frameCount / 2) / inputRms);
    };

    // With the crossover at 2000 Hz, 3000 Hz lies in the octave up to 4000 Hz and 12000 Hz beyond
    // it, so the latter drops in Highpass alone. 300 Hz lies below both bands.
    EXPECT_LT (changeDb (0.0f, 3000.0f), -6.0f);
    EXPECT_NEAR (changeDb (0.0f, 12000.0f), 0.0f, 0.5f);
    EXPECT_LT (changeDb (1.0f, 3000.0f), -10.0f);
    EXPECT_LT (changeDb (1.0f, 12000.0f), -10.0f);
    EXPECT_NEAR (changeDb (0.0f, 300.0f), 0.0f, 0.1f);
    EXPECT_NEAR (changeDb (1.0f, 300.0f), 0.0f, 0.1f);
}

class ModeSwitch : public testing::TestWithParam<float> {};

TEST_P (ModeSwitch, WhileAudioRunsMakesNoClick)
{
    constexpr double sampleRate = 48000.0;
    const auto startMode = GetParam();
    QUELLORAudioProcessor processor;
    harness::setParameter (processor, "threshold", -40.0f);
    configure (processor, startMode, 2000.0f, sampleRate);

    const auto frameCount = 48000;
    const auto input = harness::sine (sampleRate, 3000.0f, 0.5f, frameCount);
    // Both halves come from one sine, so the input itself has no jump at the seam.
    Audio first (1, std::vector<float> (input.begin(), input.begin() + frameCount / 2));
    Audio second (1, std::vector<float> (input.begin() + frameCount / 2, input.end()));

    harness::process (processor, first);
    harness::setParameter (processor, "filterMode", 1.0f - startMode);
    harness::process (processor, second);

    auto output = first[0];
    output.insert (output.end(), second[0].begin(), second[0].end());

    // Skip the start-up transient; look across the switch.
    const std::vector<float> aroundSwitch (output.begin() + frameCount / 4, output.end());
    // The sine's own largest step is about 0.195, so a bigger one in the output must come from the
    // processing.
    EXPECT_LE (harness::largestStep (aroundSwitch), harness::largestStep (input));
}

INSTANTIATE_TEST_SUITE_P (FilterMode, ModeSwitch, testing::Values (0.0f, 1.0f));
