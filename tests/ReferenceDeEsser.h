#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

// A deliberately plain "Highpass" de-esser for checking the product against: the framework's
// IIR filters with fresh coefficient objects every frame, and the level, gain and decibel
// formulas written out directly.
class ReferenceDeEsser
{
public:
    struct Settings
    {
        float thresholdDb, frequencyHz, attackMs, releaseMs, ratio;
    };

    struct Channel
    {
        juce::dsp::IIR::Filter<float> lowPass1, lowPass2, highPass1, highPass2;
        float envelope = 0.0f;
        float gain = 1.0f;
    };

    ReferenceDeEsser (double sampleRateToUse, int numChannels, float startFrequencyHz)
        : sampleRate (sampleRateToUse), channels ((size_t) numChannels)
    {
        smoother.reset ((int) std::floor (sampleRate * 0.05));
        smoother.setCurrentAndTargetValue (startFrequencyHz);
    }

    void process (std::vector<std::vector<float>>& audio, const Settings& settings)
    {
        const auto s = (float) sampleRate;
        const auto attack = std::exp (-1.0f / (s * (settings.attackMs * 0.001f)));
        const auto release = std::exp (-1.0f / (s * (settings.releaseMs * 0.001f)));
        smoother.setTargetValue (settings.frequencyHz);

        const auto numFrames = audio.empty() ? 0 : audio.front().size();

        for (size_t k = 0; k < numFrames; ++k)
        {
            const auto f = smoother.getNextValue();
            auto lowPass = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, f);
            auto highPass = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, f);

            for (size_t ch = 0; ch < audio.size(); ++ch)
            {
                auto& c = channels[ch];
                c.lowPass1.coefficients = c.lowPass2.coefficients = lowPass;
                c.highPass1.coefficients = c.highPass2.coefficients = highPass;

                const auto x = audio[ch][k];
                const auto low = c.lowPass2.processSample (c.lowPass1.processSample (x));
                const auto high = c.highPass2.processSample (c.highPass1.processSample (x));

                const auto q = high * high;
                const auto kappa = q > c.envelope ? attack : release;
                c.envelope = (q - c.envelope) * (1.0f - kappa) + c.envelope;

                const auto u = std::sqrt (c.envelope);
                auto g = 1.0f;

                if (u > 0.0001f)
                {
                    const auto levelDb = std::max (20.0f * std::log10 (u), -100.0f);

                    if (levelDb > settings.thresholdDb)
                    {
                        const auto d = -((1.0f - 1.0f / settings.ratio) * (levelDb - settings.thresholdDb));
                        g = d > -100.0f ? std::pow (10.0f, d * 0.05f) : 0.0f;
                    }
                }

                c.gain = g;
                audio[ch][k] = g * high + low;
            }
        }
    }

    float gainReductionDb (size_t channel) const
    {
        const auto g = channels[channel].gain;
        return g > 0.0f ? std::max (20.0f * std::log10 (g), -100.0f) : -100.0f;
    }

    const Channel& channel (size_t index) const { return channels[index]; }

private:
    double sampleRate;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother;
    std::vector<Channel> channels;
};
