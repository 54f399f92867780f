#include "SplitBandPath.h"

namespace
{
    // Bandpass weight of the output mix for a mode.
    float mixTargetFor (Parameters::FilterMode mode) noexcept
    {
        return mode == Parameters::FilterMode::bandpass ? 1.0f : 0.0f;
    }

    float followEnvelope (float envelope, float square, float attackCoefficient, float releaseCoefficient) noexcept
    {
        const auto coefficient = square > envelope ? attackCoefficient : releaseCoefficient;
        return (square - envelope) * (1.0f - coefficient) + envelope;
    }

    // ln 10 / 20: decibels to the exponent of a gain.
    constexpr float nepersPerDecibel = 0.11512925f;

    float clampToStableFrequency (double sampleRate, float frequencyHz) noexcept
    {
        return juce::jmin (frequencyHz, (float) (sampleRate * SplitBandPath::maximumCrossoverRatio));
    }
}

SplitBandPath::SplitBandPath()
{
    frequencySmoother.setCurrentAndTargetValue (7500.0f);
    modeMix.setCurrentAndTargetValue (mixTargetFor (Parameters::FilterMode::bandpass));
}

void SplitBandPath::prepare (double sampleRate, int numChannels, float frequencyHz, Parameters::FilterMode filterMode)
{
    currentSampleRate = sampleRate;

    channelStates.resize ((size_t) juce::jmax (numChannels, 2));
    reset();

    frequencySmoother.reset (sampleRate, crossoverRampSeconds);
    frequencySmoother.setCurrentAndTargetValue (frequencyHz);

    modeMix.reset (sampleRate, modeFadeSeconds);
    modeMix.setCurrentAndTargetValue (mixTargetFor (filterMode));

    steadyFrequency = -1.0f;
}

void SplitBandPath::reset() noexcept
{
    for (auto& record : channelStates)
        record.reset();
}

void SplitBandPath::bypass() noexcept
{
    for (auto& record : channelStates)
        record.gainReductionDb.store (0.0f, std::memory_order_relaxed);
}

// Hard knee: unity at or below the threshold and for levels at or below -80 dB. The level
// 20·log10(√e) is 10·log10(e), so the comparisons happen on the envelope's power and only
// a reduced sample pays for one logarithm and one exponential.
void SplitBandPath::reduce (float envelope, const BlockConstants& constants, float& gain, float& reductionDb) noexcept
{
    if (! (envelope > constants.gatePower))
    {
        gain = 1.0f;
        reductionDb = 0.0f;
        return;
    }

    const auto d = constants.decibelsPerLogPower * (std::log (envelope) - constants.logThresholdPower);

    if (! (d > -100.0f))
    {
        gain = 0.0f;
        reductionDb = -100.0f;
        return;
    }

    gain = std::exp (d * nepersPerDecibel);
    reductionDb = d;
}

SplitBandPath::FrameCoefficients SplitBandPath::makeCoefficients (double sampleRate, float frequencyHz) noexcept
{
    const auto crossover = clampToStableFrequency (sampleRate, frequencyHz);
    const auto octaveTop = clampToStableFrequency (sampleRate, 2.0f * frequencyHz);

    return { BiquadCoefficients::lowPass (sampleRate, crossover),
             BiquadCoefficients::highPass (sampleRate, crossover),
             BiquadCoefficients::lowPass (sampleRate, octaveTop),
             BiquadCoefficients::allPass (sampleRate, octaveTop) };
}

void SplitBandPath::fillCrossoverChunk (int numFrames) noexcept
{
    if (frequencySmoother.isSmoothing())
    {
        for (int k = 0; k < numFrames; ++k)
            chunkCoefficients[(size_t) k] = makeCoefficients (currentSampleRate, frequencySmoother.getNextValue());

        frameCoefficients = chunkCoefficients.data();
        coefficientStride = 1;
        return;
    }

    const auto frequency = frequencySmoother.getTargetValue();

    if (frequency != steadyFrequency)
    {
        steadyCoefficients = makeCoefficients (currentSampleRate, frequency);
        steadyFrequency = frequency;
    }

    frameCoefficients = &steadyCoefficients;
    coefficientStride = 0;
}

void SplitBandPath::fillModeChunk (int numFrames) noexcept
{
    if (modeMix.isSmoothing())
    {
        for (int k = 0; k < numFrames; ++k)
            chunkModeMix[(size_t) k] = modeMix.getNextValue();

        frameModeMix = chunkModeMix.data();
        modeMixStride = 1;
        return;
    }

    steadyModeMix = modeMix.getTargetValue();
    frameModeMix = &steadyModeMix;
    modeMixStride = 0;
}

void SplitBandPath::processChunk (float* samples, int numFrames, ChannelState& record, const BlockConstants& constants) noexcept
{
    for (int k = 0; k < numFrames; ++k)
    {
        const auto& c = frameCoefficients[k * coefficientStride];
        const auto bandpassWeight = frameModeMix[k * modeMixStride];
        const auto x = samples[k];

        const auto low = record.lowPass2.process (record.lowPass1.process (x, c.lowPass), c.lowPass);
        const auto high = record.highPass2.process (record.highPass1.process (x, c.highPass), c.highPass);

        // The other network keeps running so that a mode change meets settled filters.
        const auto octave = record.octaveLowPass2.process (record.octaveLowPass1.process (high, c.octaveLowPass), c.octaveLowPass);
        const auto aligned = record.alignAllPass.process (low + high, c.alignAllPass);

        record.envelope = followEnvelope (record.envelope, high * high, constants.attackCoefficient, constants.releaseCoefficient);
        record.octaveEnvelope = followEnvelope (record.octaveEnvelope, octave * octave, constants.attackCoefficient, constants.releaseCoefficient);

        float highpassOut = 0.0f, bandpassOut = 0.0f;

        if (bandpassWeight < 1.0f)
        {
            reduce (record.envelope, constants, record.gain, record.reductionDb);
            highpassOut = record.gain * high + low;
        }

        if (bandpassWeight > 0.0f)
        {
            // The bands sum to the all-passed input; only the octave band moves.
            reduce (record.octaveEnvelope, constants, record.octaveGain, record.octaveReductionDb);
            bandpassOut = aligned + (record.octaveGain - 1.0f) * octave;
        }

        if (bandpassWeight <= 0.0f)
            samples[k] = highpassOut;
        else if (bandpassWeight >= 1.0f)
            samples[k] = bandpassOut;
        else
            samples[k] = (1.0f - bandpassWeight) * highpassOut + bandpassWeight * bandpassOut;
    }
}

void SplitBandPath::process (float* const* channels, int numChannels, int numSamples, const Settings& settings) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    const auto sampleRate = (float) currentSampleRate;
    const auto slope = 1.0f - 1.0f / settings.ratio;
    const auto logThresholdPower = settings.thresholdDb * (nepersPerDecibel * 2.0f);

    // Levels at or below -80 dB (an envelope of 1e-8) are never reduced.
    const BlockConstants constants {
        juce::jmax (std::exp (logThresholdPower), 1.0e-8f),
        logThresholdPower,
        -slope / (nepersPerDecibel * 2.0f),
        std::exp (-1.0f / (sampleRate * (settings.attackMs * 0.001f))),
        std::exp (-1.0f / (sampleRate * (settings.releaseMs * 0.001f)))
    };

    frequencySmoother.setTargetValue (settings.frequencyHz);
    modeMix.setTargetValue (mixTargetFor (settings.filterMode));

    const auto channelsWithRecords = juce::jmin (numChannels, (int) channelStates.size());

    for (int start = 0; start < numSamples; start += chunkFrames)
    {
        const auto numFrames = juce::jmin (chunkFrames, numSamples - start);
        fillCrossoverChunk (numFrames);
        fillModeChunk (numFrames);

        for (int ch = 0; ch < channelsWithRecords; ++ch)
            processChunk (channels[ch] + start, numFrames, channelStates[(size_t) ch], constants);
    }

    const auto reportsBandpass = modeMix.getTargetValue() > 0.5f;

    for (int ch = 0; ch < channelsWithRecords; ++ch)
    {
        auto& record = channelStates[(size_t) ch];

        // A NaN or infinity from upstream would otherwise stay in the feedback forever.
        if (! record.isFinite())
        {
            record.reset();
            continue;
        }

        if (numSamples > 0)
            record.gainReductionDb.store (reportsBandpass ? record.octaveReductionDb : record.reductionDb, std::memory_order_relaxed);
    }
}
