/*
 * Supplies the steps a test strings together to run the plugin: set parameters, prepare for a
 * layout, generate a signal, push it through processBlock and measure the result. Audio holds one
 * vector per channel and process overwrites it, so a caller that needs the input later keeps a
 * copy. The helpers hold no state of their own; whatever carries over between calls lives in the
 * processor.
 */
#pragma once

#include "CaseName.h"
#include "PluginProcessor.h"

#include <cmath>
#include <random>
#include <vector>

// Drives a real processor the way a host does: layout, preparation, parameter changes, blocks.
namespace harness
{
    using Audio = std::vector<std::vector<float>>;

    // Takes the value in the parameter's own unit and normalises it, since hosts speak 0 to 1. The
    // id must exist.
    inline void setParameter (QUELLORAudioProcessor& processor, const char* id, float realValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
    }

    // The processor on a reference's settings, in "Highpass" mode, the one the reference follows.
    template <typename ReferenceSettings>
    void applySettings (QUELLORAudioProcessor& processor, const ReferenceSettings& s)
    {
        setParameter (processor, "threshold", s.thresholdDb);
        setParameter (processor, "frequency", s.frequencyHz);
        setParameter (processor, "attack", s.attackMs);
        setParameter (processor, "release", s.releaseMs);
        setParameter (processor, "ratio", s.ratio);
        setParameter (processor, "filterMode", 1.0f);
    }

    inline float rawValue (QUELLORAudioProcessor& processor, const char* id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    // The layout goes in first, so the channel count is settled when prepareToPlay runs.
    inline void prepare (QUELLORAudioProcessor& processor, const juce::AudioChannelSet& layout, double sampleRate, int blockSize = 512)
    {
        QUELLORAudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        processor.setBusesLayout (buses);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // Runs the audio through processBlock in blocks of blockSize, in place.
    inline void process (QUELLORAudioProcessor& processor, Audio& audio, int blockSize = 512)
    {
        const auto numChannels = (int) audio.size();
        const auto numFrames = audio.empty() ? 0 : (int) audio.front().size();
        juce::MidiBuffer midi;

        for (int start = 0; start < numFrames; start += blockSize)
        {
            // The last block may be shorter: 12000 frames in blocks of 512 give 23 full ones and
            // one of 224.
            const auto n = std::min (blockSize, numFrames - start);
            std::vector<float*> pointers;

            for (auto& channel : audio)
                pointers.push_back (channel.data() + start);

            // The buffer refers to the vectors' memory instead of copying it, so the output lands
            // in audio. All channels need the first one's length.
            juce::AudioBuffer<float> buffer (pointers.data(), numChannels, n);
            processor.processBlock (buffer, midi);
        }
    }

    // Phase is in radians. Frames count from zero, so two calls with equal arguments give
    // identical samples.
    inline std::vector<float> sine (double sampleRate, float frequencyHz, float amplitude, int numFrames, float phase = 0.0f)
    {
        std::vector<float> samples ((size_t) numFrames);

        for (int i = 0; i < numFrames; ++i)
            samples[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequencyHz * i / sampleRate + phase);

        return samples;
    }

    // White noise in bursts with silent gaps: exercises attack, release and the threshold both ways.
    inline std::vector<float> noiseBursts (int numFrames, float amplitude, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> samples ((size_t) numFrames);

        for (int i = 0; i < numFrames; ++i)
        {
            // Every third segment of 3000 frames is silent, the others step through four levels:
            // the first four segments run at 0.25, 0.5, 0 and 1 times the amplitude.
            const auto burst = (i / 3000) % 3 != 2;
            const auto level = burst ? amplitude * (0.25f + 0.75f * (float) ((i / 3000) % 4) / 3.0f) : 0.0f;
            samples[(size_t) i] = level * noise (random);
        }

        return samples;
    }

    inline float peak (const std::vector<float>& samples)
    {
        float result = 0.0f;

        for (auto s : samples)
            result = std::max (result, std::abs (s));

        return result;
    }

    // Root mean square from a frame to the end.
    inline float rms (const std::vector<float>& samples, size_t from = 0)
    {
        // The start frame must lie below the size, or there is nothing to average.
        double sum = 0.0;

        for (auto i = from; i < samples.size(); ++i)
            sum += (double) samples[i] * samples[i];

        return (float) std::sqrt (sum / (double) (samples.size() - from));
    }

    // The largest jump between neighbouring samples, where a click would show; fewer than two
    // samples give 0.
    inline float largestStep (const std::vector<float>& samples)
    {
        float result = 0.0f;

        for (size_t i = 1; i < samples.size(); ++i)
            result = std::max (result, std::abs (samples[i] - samples[i - 1]));

        return result;
    }
}
