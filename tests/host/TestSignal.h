#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Noise under sibilant sine bursts, a different tone per channel, continuing from block to block.
class TestSignal
{
public:
    explicit TestSignal (double sampleRateToUse, juce::int64 seed = 1234) :
        sampleRate (sampleRateToUse), random (seed) {}

    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        {
            // Bursts of 50 ms every 100 ms, so the detector both attacks and releases.
            const auto burstOn = (position / (juce::int64) (0.05 * sampleRate)) % 2 == 0;

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                const auto toneHz = 3000.0 + 1700.0 * ch;
                const auto tone = burstOn ? 0.5 * std::sin (juce::MathConstants<double>::twoPi * toneHz * (double) position / sampleRate) : 0.0;
                buffer.setSample (ch, i, (float) tone + 0.05f * (random.nextFloat() * 2.0f - 1.0f));
            }
        }
    }

private:
    double sampleRate;
    juce::Random random;
    juce::int64 position = 0;
};
