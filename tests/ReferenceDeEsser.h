/*
 * Splits each channel into a low and a high band, scales the high band by a gain found from its
 * own level, and adds the bands together again. All channels share one frequency smoother, while
 * filter memory, envelope and last gain are kept per channel. That state carries over between
 * calls, so the audio must be fed in order.
 */
#pragma once

#include "PlainDetector.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

// A deliberately plain "Highpass" de-esser for checking the product against: the framework's
// IIR filters with fresh coefficient objects every frame, and the detector written out directly.
class ReferenceDeEsser
{
public:
    struct Settings
    {
        // Test cases fill these by position, so the order of the fields matters.
        float thresholdDb, frequencyHz, attackMs, releaseMs, ratio;
    };

    struct Channel
    {
        // Two second-order Butterworth sections in series per band give 24 dB per octave slopes,
        // and the two bands sum to a flat magnitude.
        juce::dsp::IIR::Filter<float> lowPass1, lowPass2, highPass1, highPass2;
        float envelope = 0.0f;
        float gain = 1.0f;
    };

    ReferenceDeEsser (double sampleRateToUse, int numChannels, float startFrequencyHz)
        : sampleRate (sampleRateToUse), channels ((size_t) numChannels)
    {
        // The ramp lasts 50 ms in whole frames: 2400 at 48 kHz, 1102 at 22.05 kHz.
        smoother.reset ((int) std::floor (sampleRate * 0.05));
        smoother.setCurrentAndTargetValue (startFrequencyHz);
    }

    // The audio may not have more channels than the constructor was given, since each one indexes
    // its own record.
    void process (std::vector<std::vector<float>>& audio, const Settings& settings)
    {
        const auto s = (float) sampleRate;
        // One-pole smoothing coefficients: 1 ms at 48 kHz gives exp(-1/48), about 0.979.
        const auto attack = std::exp (-1.0f / (s * (settings.attackMs * 0.001f)));
        const auto release = std::exp (-1.0f / (s * (settings.releaseMs * 0.001f)));
        smoother.setTargetValue (settings.frequencyHz);

        const auto numFrames = audio.empty() ? 0 : audio.front().size();

        for (size_t k = 0; k < numFrames; ++k)
        {
            // The smoother advances once per frame, outside the channel loop; inside it, a stereo
            // ramp would run twice as fast.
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

                // The detector is fed the squared high band, so the envelope is a mean square and
                // not an amplitude.
                c.envelope = plain::followEnvelope (c.envelope, high * high, attack, release);
                const auto g = plain::gain (c.envelope, settings.thresholdDb, settings.ratio);

                c.gain = g;
                audio[ch][k] = g * high + low;
            }
        }
    }

    // Reports the gain of the last frame processed, or of the initial 1 before that.
    float gainReductionDb (size_t channel) const
    {
        return plain::decibels (channels[channel].gain);
    }

    const Channel& channel (size_t index) const { return channels[index]; }

private:
    double sampleRate;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother;
    std::vector<Channel> channels;
};
