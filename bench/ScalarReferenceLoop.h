#pragma once

#include "PlainDetector.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The de-esser written the plain way, as a baseline for the product's timings: frames outer,
// channels inner, one transposed direct form II section at a time, coefficients made again
// whenever the smoothed crossover moves, and the level and gain through log10 and pow.
class ScalarReferenceLoop
{
public:
    struct Settings
    {
        float thresholdDb, frequencyHz, attackMs, releaseMs, ratio;
    };

    void prepare (double sampleRateToUse, int numChannels, float frequencyHz)
    {
        sampleRate = sampleRateToUse;
        channels.assign ((size_t) numChannels, {});
        smoother.reset (sampleRate, 0.05);
        smoother.setCurrentAndTargetValue (frequencyHz);
        madeFrequency = -1.0f;
    }

    void process (float* const* audio, int numSamples, const Settings& settings) noexcept
    {
        const juce::ScopedNoDenormals noDenormals;

        const auto s = (float) sampleRate;
        const auto attack = std::exp (-1.0f / (s * (settings.attackMs * 0.001f)));
        const auto release = std::exp (-1.0f / (s * (settings.releaseMs * 0.001f)));
        smoother.setTargetValue (settings.frequencyHz);

        for (int k = 0; k < numSamples; ++k)
        {
            const auto f = smoother.getNextValue();

            if (f != madeFrequency)
            {
                lowPass = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (sampleRate, f);
                highPass = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, f);
                madeFrequency = f;
            }

            for (size_t ch = 0; ch < channels.size(); ++ch)
            {
                auto& c = channels[ch];
                const auto x = audio[ch][k];
                const auto low = c.lowPass2.process (c.lowPass1.process (x, lowPass), lowPass);
                const auto high = c.highPass2.process (c.highPass1.process (x, highPass), highPass);

                c.envelope = plain::followEnvelope (c.envelope, high * high, attack, release);
                const auto g = plain::gain (c.envelope, settings.thresholdDb, settings.ratio);

                c.gain = g;
                audio[ch][k] = g * high + low;
            }
        }

        for (auto& c : channels)
            c.gainReductionDb = plain::decibels (c.gain);
    }

private:
    struct Section
    {
        float s1 = 0.0f, s2 = 0.0f;

        // {b0, b1, b2, a0, a1, a2} with a0 = 1, as the low- and high-pass makers give them.
        float process (float x, const std::array<float, 6>& c) noexcept
        {
            const auto y = c[0] * x + s1;
            s1 = c[1] * x - c[4] * y + s2;
            s2 = c[2] * x - c[5] * y;
            return y;
        }
    };

    struct Channel
    {
        Section lowPass1, lowPass2, highPass1, highPass2;
        float envelope = 0.0f, gain = 1.0f, gainReductionDb = 0.0f;
    };

    double sampleRate = 48000.0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother;
    std::array<float, 6> lowPass {}, highPass {};
    float madeFrequency = -1.0f;
    std::vector<Channel> channels;
};
