#include "SplitBandPath.h"

namespace
{
    // Bandpass weight of the output mix for a mode.
    float mixTargetFor (Parameters::FilterMode mode) noexcept
    {
        return mode == Parameters::FilterMode::bandpass ? 1.0f : 0.0f;
    }

    // ln 10 / 20: decibels to the exponent of a gain.
    constexpr float nepersPerDecibel = 0.11512925f;

    // 20 log10 2: a gain's octaves in dB; gains from -100 dB down are silence.
    constexpr float decibelsPerOctave = 6.0205999f;
    constexpr float silentGainOctaves = -100.0f / decibelsPerOctave;

    float stableFrequencyLimit (double sampleRate) noexcept
    {
        return (float) (sampleRate * SplitBandPath::maximumCrossoverRatio);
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
    clampedOctaveInverseTangent = 1.0f / prewarpedTangents (Lanes::broadcast (stableFrequencyLimit (sampleRate))).get<0>();

    channelStates.resize ((size_t) juce::jmax (numChannels, 2));
    pairs.resize ((channelStates.size() + 1) / 2);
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

void SplitBandPath::makeCoefficients (const float* crossoversHz, FrameCoefficients* frames) const noexcept
{
    // The framework's Butterworth designs (Q = 1/√2) in its own arithmetic order, one frame
    // per lane: n is 1 / tan for the low- and all-passes and tan for the high-pass, and the
    // two at 2f share n and c1.
    const auto one = Lanes::broadcast (1.0f);
    const auto two = Lanes::broadcast (2.0f);
    const auto frequencies = Lanes::load (crossoversHz);
    const auto tangents = prewarpedTangents (frequencies);
    const auto inverseQ = Lanes::broadcast (1.0f / 0.70710678118654752440f);

    struct Design
    {
        Lanes c1, b1, a1, a2;
    };

    const auto design = [&] (Lanes n, bool highPass)
    {
        const auto nSquared = n * n;
        const auto c1 = one / (one + inverseQ * n + nSquared);
        return Design { c1,
                        c1 * (highPass ? Lanes::broadcast (-2.0f) : two),
                        c1 * two * (highPass ? nSquared - one : one - nSquared),
                        c1 * (one - inverseQ * n + nSquared) };
    };

    const auto low = design (one / tangents, false);
    const auto high = design (tangents, true);
    const auto octave = design (octaveInverseTangents (frequencies, tangents), false);

    // The all-pass at 2f is {a2, a1, 1} over {1, a1, a2} of the octave low-pass.
    const auto frame = [&] (auto lane) -> FrameCoefficients
    {
        constexpr int i = decltype (lane)::value;
        return { { Lanes::spread<i> (low.c1, high.c1), Lanes::spread<i> (low.b1, high.b1), Lanes::spread<i> (low.c1, high.c1),
                   Lanes::spread<i> (low.a1, high.a1), Lanes::spread<i> (low.a2, high.a2) },
                 { Lanes::spread<i> (octave.c1, octave.a2), Lanes::spread<i> (octave.b1, octave.a1), Lanes::spread<i> (octave.c1, one),
                   Lanes::spread<i> (octave.a1, octave.a1), Lanes::spread<i> (octave.a2, octave.a2) },
                 { Lanes::spread<i> (octave.c1, octave.c1), Lanes::spread<i> (octave.b1, octave.b1), Lanes::spread<i> (octave.c1, octave.c1),
                   Lanes::spread<i> (octave.a1, octave.a1), Lanes::spread<i> (octave.a2, octave.a2) } };
    };

    frames[0] = frame (std::integral_constant<int, 0>());
    frames[1] = frame (std::integral_constant<int, 1>());
    frames[2] = frame (std::integral_constant<int, 2>());
    frames[3] = frame (std::integral_constant<int, 3>());
}

Lanes SplitBandPath::prewarpedTangents (Lanes frequenciesHz) const noexcept
{
    // tan (π f / s) as the framework's designs compute it, so the sections stay bit-identical.
    float angles[4];
    (Lanes::broadcast (juce::MathConstants<float>::pi) * frequenciesHz / Lanes::broadcast ((float) currentSampleRate)).store (angles);
    return Lanes::of (std::tan (angles[0]), std::tan (angles[1]), std::tan (angles[2]), std::tan (angles[3]));
}

Lanes SplitBandPath::octaveInverseTangents (Lanes crossoversHz, Lanes tangents) const noexcept
{
    // The octave network has no outside design to match, so 1 / tan 2θ comes from t = tan θ
    // as (1 - t²) / 2t rather than from a second tangent; (1 - t)(1 + t) stays accurate as t
    // nears 1. Where 2f reaches the clamp the octave top is the clamp's.
    const auto one = Lanes::broadcast (1.0f);
    const auto fromDoubleAngle = (one - tangents) * (one + tangents) / (Lanes::broadcast (2.0f) * tangents);
    const auto clamped = Lanes::broadcast (stableFrequencyLimit (currentSampleRate));
    return select (Lanes::broadcast (2.0f) * crossoversHz < clamped, fromDoubleAngle, Lanes::broadcast (clampedOctaveInverseTangent));
}

void SplitBandPath::makeChunkCoefficients (int numFrames) noexcept
{
    // Frequencies first (the smoother steps one frame at a time), then four frames at a time.
    // A short last group repeats its last frame.
    // The smoother steps in a local copy, which stays in registers rather than going through
    // memory every frame.
    std::array<float, chunkFrames> crossovers;
    auto smoother = frequencySmoother;
    const auto limit = stableFrequencyLimit (currentSampleRate);
    auto f = 0.0f;

    for (int k = 0; k < (numFrames + 3) / 4 * 4; ++k)
    {
        if (k < numFrames)
            f = smoother.getNextValue();

        crossovers[(size_t) k] = juce::jmin (f, limit);
    }

    frequencySmoother = smoother;

    for (int k = 0; k < numFrames; k += 4)
        makeCoefficients (crossovers.data() + k, chunkCoefficients.data() + k);
}

void SplitBandPath::gather (PairLanes& lanes, const ChannelState& left, const ChannelState& right) noexcept
{
    const auto sections = [&] (BiquadState ChannelState::*low, BiquadState ChannelState::*high)
    {
        return BiquadLanes { Lanes::of ((left.*low).s1, (right.*low).s1, (left.*high).s1, (right.*high).s1),
                             Lanes::of ((left.*low).s2, (right.*low).s2, (left.*high).s2, (right.*high).s2) };
    };

    lanes.split1 = sections (&ChannelState::lowPass1, &ChannelState::highPass1);
    lanes.split2 = sections (&ChannelState::lowPass2, &ChannelState::highPass2);
    lanes.octaveAndAlign = sections (&ChannelState::octaveLowPass1, &ChannelState::alignAllPass);
    lanes.octave = sections (&ChannelState::octaveLowPass2, &ChannelState::octaveLowPass2);
    lanes.envelopes = Lanes::of (left.envelope, right.envelope, left.octaveEnvelope, right.octaveEnvelope);
    lanes.gains = Lanes::of (left.gain, right.gain, left.octaveGain, right.octaveGain);
    lanes.reductionsDb = Lanes::of (left.reductionDb, right.reductionDb, left.octaveReductionDb, right.octaveReductionDb);
}

void SplitBandPath::scatter (const PairLanes& lanes, ChannelState& left, ChannelState& right) noexcept
{
    const auto sections = [&] (const BiquadLanes& section, BiquadState ChannelState::*low, BiquadState ChannelState::*high)
    {
        left.*low = { section.s1.get<0>(), section.s2.get<0>() };
        right.*low = { section.s1.get<1>(), section.s2.get<1>() };

        if (high != low)
        {
            left.*high = { section.s1.get<2>(), section.s2.get<2>() };
            right.*high = { section.s1.get<3>(), section.s2.get<3>() };
        }
    };

    sections (lanes.split1, &ChannelState::lowPass1, &ChannelState::highPass1);
    sections (lanes.split2, &ChannelState::lowPass2, &ChannelState::highPass2);
    sections (lanes.octaveAndAlign, &ChannelState::octaveLowPass1, &ChannelState::alignAllPass);
    sections (lanes.octave, &ChannelState::octaveLowPass2, &ChannelState::octaveLowPass2);

    const auto spread = [] (Lanes values, float& leftHigh, float& rightHigh, float& leftOctave, float& rightOctave)
    {
        leftHigh = values.get<0>();
        rightHigh = values.get<1>();
        leftOctave = values.get<2>();
        rightOctave = values.get<3>();
    };

    spread (lanes.envelopes, left.envelope, right.envelope, left.octaveEnvelope, right.octaveEnvelope);
    spread (lanes.gains, left.gain, right.gain, left.octaveGain, right.octaveGain);
    spread (lanes.reductionsDb, left.reductionDb, right.reductionDb, left.octaveReductionDb, right.octaveReductionDb);
}

void SplitBandPath::fillCrossoverChunk (int numFrames) noexcept
{
    if (frequencySmoother.isSmoothing())
    {
        makeChunkCoefficients (numFrames);
        frameCoefficients = chunkCoefficients.data();
        coefficientStride = 1;
        return;
    }

    const auto frequency = frequencySmoother.getTargetValue();

    if (frequency != steadyFrequency)
    {
        std::array<float, 4> crossover;
        crossover.fill (juce::jmin (frequency, stableFrequencyLimit (currentSampleRate)));
        std::array<FrameCoefficients, 4> frames;
        makeCoefficients (crossover.data(), frames.data());
        steadyCoefficients = frames[0];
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

void SplitBandPath::processChunk (PairLanes& pair, float* left, float* right, int numFrames, const BlockConstants& constants) noexcept
{
    const auto attackWeight = Lanes::broadcast (constants.attackWeight);
    const auto releaseWeight = Lanes::broadcast (constants.releaseWeight);
    auto lanes = pair;

    // First the recursive part: bands, octave network and detectors. Each frame passes four
    // sections in a row, so the sections are staggered: one step runs the first section on
    // frame k, the second on frame k - 1, and so on, and its four recursions overlap.
    Lanes split1Out {}, bands {}, delayedBands {}, octaveAndAligned {};

    const auto step = [&] (int k, auto guarded)
    {
        constexpr bool checked = decltype (guarded)::value;
        const auto runs = [numFrames] (int frame) { return ! checked || (frame >= 0 && frame < numFrames); };

        // [high L, high R, octave L, octave R], its envelope, and the unreduced outputs.
        if (runs (k - 3))
        {
            const auto octave = lanes.octave.process (octaveAndAligned, frameCoefficients[(k - 3) * coefficientStride].octave);
            const auto detected = highThenLow (delayedBands, octave);
            const auto square = detected * detected;
            lanes.envelopes = (square - lanes.envelopes) * select (square > lanes.envelopes, attackWeight, releaseWeight) + lanes.envelopes;

            chunkDetected[(size_t) (k - 3)] = detected;
            chunkUnreduced[(size_t) (k - 3)] = lowThenHigh (delayedBands, octaveAndAligned); // [low L, low R, aligned L, aligned R]
            chunkEnvelopes[(size_t) (k - 3)] = lanes.envelopes;
        }

        // The other network keeps running so that a mode change meets settled filters.
        // [high L, high R, low + high L, low + high R] -> [octave', octave', aligned L, aligned R]
        if (runs (k - 2))
        {
            octaveAndAligned = lanes.octaveAndAlign.process (highThenLow (bands, bands + highHalves (bands, bands)),
                                                             frameCoefficients[(k - 2) * coefficientStride].octaveAndAlign);
            delayedBands = bands;
        }

        // [low L, low R, high L, high R]
        if (runs (k - 1))
            bands = lanes.split2.process (split1Out, frameCoefficients[(k - 1) * coefficientStride].split);

        if (runs (k))
            split1Out = lanes.split1.process (Lanes::pair (left[k], right[k]), frameCoefficients[k * coefficientStride].split);
    };

    constexpr int stages = 4;
    const auto firstFullStep = juce::jmin (stages - 1, numFrames);

    for (int k = 0; k < firstFullStep; ++k)
        step (k, std::true_type());

    for (int k = firstFullStep; k < numFrames; ++k)
        step (k, std::false_type());

    for (int k = juce::jmax (numFrames, firstFullStep); k < numFrames + stages - 1; ++k)
        step (k, std::true_type());

    pair = lanes;

    // Then the gains, which feed nothing back: frames overlap in the pipeline, so the long
    // logarithm and exponential cost their throughput rather than their latency.
    const GainComputer gainComputer (constants);

    if (modeMixStride == 0)
        reduceSteadyChunk (pair, left, right, numFrames, gainComputer, steadyModeMix >= 1.0f);
    else
        reduceFadingChunk (pair, left, right, numFrames, gainComputer);
}

SplitBandPath::GainComputer::GainComputer (const BlockConstants& constants) noexcept
    : gatePower (Lanes::broadcast (constants.gatePower)),
      inverseThresholdPower (Lanes::broadcast (constants.inverseThresholdPower)),
      gainOctavesPerOctave (Lanes::broadcast (constants.gainOctavesPerOctave))
{
}

forcedinline Lanes SplitBandPath::GainComputer::gains (Lanes envelopes, Lanes candidates) const noexcept
{
    const auto one = Lanes::broadcast (1.0f);
    const auto reduced = (envelopes > gatePower) & candidates;

    if (! anyOf (reduced))
        return one;

    // g = (e / threshold)^-(1 - 1/ratio)/2, and 0 from -100 dB down.
    const auto gainOctaves = gainOctavesPerOctave * log2 (envelopes * inverseThresholdPower);
    const auto audible = gainOctaves > Lanes::broadcast (silentGainOctaves);
    return select (reduced, exp2 (gainOctaves) & audible, one);
}

Lanes SplitBandPath::GainComputer::reductionsDb (Lanes envelopes, Lanes candidates) const noexcept
{
    const auto reduced = (envelopes > gatePower) & candidates;
    const auto gainOctaves = gainOctavesPerOctave * log2 (envelopes * inverseThresholdPower);
    return max (gainOctaves * Lanes::broadcast (decibelsPerOctave), Lanes::broadcast (-100.0f)) & reduced;
}

void SplitBandPath::reduceSteadyChunk (PairLanes& pair, float* left, float* right, int numFrames,
                                       const GainComputer& gainComputer, bool bandpass) noexcept
{
    // Only one network is heard, so two frames share the lanes: [left, right] of frame k and
    // of frame k + 1, taken from the heard network's half.
    const auto heardHalves = [bandpass] (Lanes a, Lanes b) { return bandpass ? highHalves (a, b) : lowHalves (a, b); };
    const auto gainOffset = Lanes::broadcast (bandpass ? 1.0f : 0.0f);
    const auto allLanes = Lanes::broadcast (0.0f) < Lanes::broadcast (1.0f);
    auto gains = Lanes::broadcast (1.0f);

    const auto outputsOfFrames = [&] (size_t frame, size_t next)
    {
        gains = gainComputer.gains (heardHalves (chunkEnvelopes[frame], chunkEnvelopes[next]), allLanes);
        return (gains - gainOffset) * heardHalves (chunkDetected[frame], chunkDetected[next])
             + heardHalves (chunkUnreduced[frame], chunkUnreduced[next]);
    };

    int k = 0;

    for (; k + 4 <= numFrames; k += 4)
    {
        const auto first = outputsOfFrames ((size_t) k, (size_t) k + 1);
        const auto second = outputsOfFrames ((size_t) k + 2, (size_t) k + 3);
        evenLanes (first, second).store (left + k);
        oddLanes (first, second).store (right + k);
    }

    // The last frames; an odd one pairs with itself.
    for (; k < numFrames; k += 2)
    {
        const auto next = (size_t) juce::jmin (k + 1, numFrames - 1);
        const auto outputs = outputsOfFrames ((size_t) k, next);
        left[k] = outputs.get<0>();
        right[k] = outputs.get<1>();
        left[next] = outputs.get<2>();
        right[next] = outputs.get<3>();
    }

    // The record keeps the last frame's values (the upper half), the silent network unreduced.
    const auto one = Lanes::broadcast (1.0f);
    const auto bandpassLanes = Lanes::of (0.0f, 0.0f, 1.0f, 1.0f);
    const auto heardLanes = bandpass ? bandpassLanes > Lanes::broadcast (0.5f) : bandpassLanes < Lanes::broadcast (0.5f);
    pair.gains = bandpass ? highHalves (one, gains) : highThenLow (gains, one);
    pair.reductionsDb = gainComputer.reductionsDb (chunkEnvelopes[(size_t) numFrames - 1], heardLanes);
}

void SplitBandPath::reduceFadingChunk (PairLanes& pair, float* left, float* right, int numFrames, const GainComputer& gainComputer) noexcept
{
    // The highpass lanes count while the bandpass weight is below 1, the bandpass ones while it
    // is above 0; and the bandpass output adds (g - 1) of its band rather than g of it.
    const auto weightSigns = Lanes::of (1.0f, 1.0f, -1.0f, -1.0f);
    const auto activeBelow = Lanes::of (1.0f, 1.0f, 0.0f, 0.0f);
    const auto gainOffsets = Lanes::of (0.0f, 0.0f, 1.0f, 1.0f);
    const auto activeLanes = [&] (int k) { return Lanes::broadcast (frameModeMix[k]) * weightSigns < activeBelow; };

    for (int k = 0; k < numFrames; ++k)
    {
        const auto bandpassWeight = frameModeMix[k];
        pair.gains = gainComputer.gains (chunkEnvelopes[(size_t) k], activeLanes (k));

        // [g·high + low, the same for the other channel, aligned + (g - 1)·octave, the same]
        const auto outputs = (pair.gains - gainOffsets) * chunkDetected[(size_t) k] + chunkUnreduced[(size_t) k];

        if (bandpassWeight <= 0.0f)
        {
            left[k] = outputs.get<0>();
            right[k] = outputs.get<1>();
        }
        else if (bandpassWeight >= 1.0f)
        {
            left[k] = outputs.get<2>();
            right[k] = outputs.get<3>();
        }
        else
        {
            const auto weighted = outputs * Lanes::of (1.0f - bandpassWeight, 1.0f - bandpassWeight, bandpassWeight, bandpassWeight);
            const auto mixed = weighted + highHalves (weighted, weighted);
            left[k] = mixed.get<0>();
            right[k] = mixed.get<1>();
        }
    }

    pair.reductionsDb = gainComputer.reductionsDb (chunkEnvelopes[(size_t) numFrames - 1], activeLanes (numFrames - 1));
}

void SplitBandPath::process (float* const* channels, int numChannels, int numSamples, const Settings& settings) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    const auto sampleRate = (float) currentSampleRate;
    const auto slope = 1.0f - 1.0f / settings.ratio;
    const auto thresholdPower = std::exp (settings.thresholdDb * (nepersPerDecibel * 2.0f));

    // Levels at or below -80 dB (an envelope of 1e-8) are never reduced.
    const BlockConstants constants {
        juce::jmax (thresholdPower, 1.0e-8f),
        1.0f / thresholdPower,
        -0.5f * slope,
        1.0f - std::exp (-1.0f / (sampleRate * (settings.attackMs * 0.001f))),
        1.0f - std::exp (-1.0f / (sampleRate * (settings.releaseMs * 0.001f)))
    };

    frequencySmoother.setTargetValue (settings.frequencyHz);
    modeMix.setTargetValue (mixTargetFor (settings.filterMode));

    const auto channelsWithRecords = juce::jmin (numChannels, (int) channelStates.size());
    const auto numPairs = (channelsWithRecords + 1) / 2;

    const auto rightOf = [&] (int pairIndex) -> ChannelState&
    {
        const auto ch = 2 * pairIndex + 1;
        return ch < channelsWithRecords ? channelStates[(size_t) ch] : spareRecord;
    };

    for (int p = 0; p < numPairs; ++p)
        gather (pairs[(size_t) p], channelStates[(size_t) (2 * p)], rightOf (p));

    for (int start = 0; start < numSamples; start += chunkFrames)
    {
        const auto numFrames = juce::jmin (chunkFrames, numSamples - start);
        fillCrossoverChunk (numFrames);
        fillModeChunk (numFrames);

        for (int p = 0; p < numPairs; ++p)
        {
            const auto rightChannel = 2 * p + 1;
            auto* right = rightChannel < channelsWithRecords ? channels[rightChannel] + start : spareChannel.data();
            processChunk (pairs[(size_t) p], channels[2 * p] + start, right, numFrames, constants);
        }
    }

    for (int p = 0; p < numPairs; ++p)
        scatter (pairs[(size_t) p], channelStates[(size_t) (2 * p)], rightOf (p));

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
