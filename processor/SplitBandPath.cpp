#include "SplitBandPath.h"

#if QUELLOR_AVX2_PATH
 // The eight-lane AVX2 values only pass between inlined functions; outside AVX2 functions the
 // compiler warns that 32-byte vectors would travel through memory.
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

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

    // The compiler's check looks at both the processor and whether the system saves the
    // 256-bit registers.
    bool systemHasAvx2() noexcept
    {
       #if QUELLOR_AVX2_PATH
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2");
       #else
        return false;
       #endif
    }

    float stableFrequencyLimit (double sampleRate) noexcept
    {
        return (float) (sampleRate * SplitBandPath::maximumCrossoverRatio);
    }
}

SplitBandPath::SplitBandPath (InstructionSet instructionSet)
    : useAvx2 (instructionSet == InstructionSet::best && systemHasAvx2())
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
        return BiquadLanes<Lanes> { Lanes::of ((left.*low).s1, (right.*low).s1, (left.*high).s1, (right.*high).s1),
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
    const auto sections = [&] (const BiquadLanes<Lanes>& section, BiquadState ChannelState::*low, BiquadState ChannelState::*high)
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

template <typename EightLanes>
forcedinline void SplitBandPath::filterChunk (PairLanes& pair, const float* left, const float* right, int numFrames,
                                              const BlockConstants& constants) noexcept
{
    const auto attackWeight = Lanes::broadcast (constants.attackWeight);
    const auto releaseWeight = Lanes::broadcast (constants.releaseWeight);
    auto lanes = pair;

    // Each frame passes four sections in a row, so the sections are staggered: one step runs
    // the first section on frame k, the second on frame k - 1, and so on, and its four
    // recursions overlap.
    Lanes split1Out {}, bands {}, delayedBands {}, octaveAndAligned {};

    const auto coefficientsOf = [this] (int frame) -> const FrameCoefficients& { return frameCoefficients[frame * coefficientStride]; };

    // The other network keeps running so that a mode change meets settled filters.
    // [high L, high R, low + high L, low + high R] -> [octave', octave', aligned L, aligned R]
    const auto octaveInput = [] (Lanes lowsAndHighs) { return highThenLow (lowsAndHighs, lowsAndHighs + highHalves (lowsAndHighs, lowsAndHighs)); };

    // [high L, high R, octave L, octave R], its envelope, and the unreduced outputs.
    const auto finishFrame = [&] (int frame, Lanes octave)
    {
        const auto detected = highThenLow (delayedBands, octave);
        const auto square = detected * detected;
        lanes.envelopes = (square - lanes.envelopes) * select (square > lanes.envelopes, attackWeight, releaseWeight) + lanes.envelopes;

        const auto unreduced = lowThenHigh (delayedBands, octaveAndAligned); // [low L, low R, aligned L, aligned R]
        const auto position = (size_t) (2 * frame);

        for (size_t network = 0; network < 2; ++network)
        {
            auto& values = chunkNetworks[network];
            const auto store = [network] (Lanes x, float* destination) { network == 0 ? x.storeLowHalf (destination) : x.storeHighHalf (destination); };
            store (detected, values.detected.data() + position);
            store (unreduced, values.unreduced.data() + position);
            store (lanes.envelopes, values.envelopes.data() + position);
        }
    };

    // A step at either end of the chunk, where some of the four frames lie outside it.
    const auto edgeStep = [&] (int k)
    {
        const auto runs = [numFrames] (int frame) { return frame >= 0 && frame < numFrames; };

        if (runs (k - 3))
            finishFrame (k - 3, lanes.octave.process (octaveAndAligned, coefficientsOf (k - 3).octave));

        if (runs (k - 2))
        {
            octaveAndAligned = lanes.octaveAndAlign.process (octaveInput (bands), coefficientsOf (k - 2).octaveAndAlign);
            delayedBands = bands;
        }

        // [low L, low R, high L, high R]
        if (runs (k - 1))
            bands = lanes.split2.process (split1Out, coefficientsOf (k - 1).split);

        if (runs (k))
            split1Out = lanes.split1.process (Lanes::pair (left[k], right[k]), coefficientsOf (k).split);
    };

    constexpr int stages = 4;
    const auto firstFullStep = juce::jmin (stages - 1, numFrames);

    for (int k = 0; k < firstFullStep; ++k)
        edgeStep (k);

    if (firstFullStep < numFrames)
    {
        // The full steps hold two sections in each eight-lane value: [first on k | second on
        // k - 1] and [third on k - 2 | fourth on k - 3].
        const auto joined = [] (const BiquadLanes<Lanes>& low, const BiquadLanes<Lanes>& high)
        {
            return BiquadLanes<EightLanes> { EightLanes::join (low.s1, high.s1), EightLanes::join (low.s2, high.s2) };
        };

        const auto joinedCoefficients = [] (const BiquadLaneCoefficients<Lanes>& low, const BiquadLaneCoefficients<Lanes>& high)
        {
            return BiquadLaneCoefficients<EightLanes> { EightLanes::join (low.b0, high.b0), EightLanes::join (low.b1, high.b1),
                                                       EightLanes::join (low.b2, high.b2), EightLanes::join (low.a1, high.a1),
                                                       EightLanes::join (low.a2, high.a2) };
        };

        auto firstTwo = joined (lanes.split1, lanes.split2);
        auto lastTwo = joined (lanes.octaveAndAlign, lanes.octave);

        const auto fullStep = [&] (int k, const BiquadLaneCoefficients<EightLanes>& firstTwoCoefficients,
                                   const BiquadLaneCoefficients<EightLanes>& lastTwoCoefficients)
        {
            const auto firstOut = firstTwo.process (EightLanes::join (Lanes::pair (left[k], right[k]), split1Out), firstTwoCoefficients);
            const auto lastOut = lastTwo.process (EightLanes::join (octaveInput (bands), octaveAndAligned), lastTwoCoefficients);
            finishFrame (k - 3, lastOut.high());

            delayedBands = bands;
            octaveAndAligned = lastOut.low();
            bands = firstOut.high();
            split1Out = firstOut.low();
        };

        if (coefficientStride == 0)
        {
            const auto firstTwoCoefficients = joinedCoefficients (frameCoefficients->split, frameCoefficients->split);
            const auto lastTwoCoefficients = joinedCoefficients (frameCoefficients->octaveAndAlign, frameCoefficients->octave);

            for (int k = firstFullStep; k < numFrames; ++k)
                fullStep (k, firstTwoCoefficients, lastTwoCoefficients);
        }
        else
        {
            for (int k = firstFullStep; k < numFrames; ++k)
                fullStep (k, joinedCoefficients (coefficientsOf (k).split, coefficientsOf (k - 1).split),
                          joinedCoefficients (coefficientsOf (k - 2).octaveAndAlign, coefficientsOf (k - 3).octave));
        }

        lanes.split1 = { firstTwo.s1.low(), firstTwo.s2.low() };
        lanes.split2 = { firstTwo.s1.high(), firstTwo.s2.high() };
        lanes.octaveAndAlign = { lastTwo.s1.low(), lastTwo.s2.low() };
        lanes.octave = { lastTwo.s1.high(), lastTwo.s2.high() };
    }

    for (int k = juce::jmax (numFrames, firstFullStep); k < numFrames + stages - 1; ++k)
        edgeStep (k);

    pair = lanes;
}

template <typename EightLanes>
forcedinline void SplitBandPath::reduceChunk (PairLanes& pair, float* left, float* right, int numFrames, const BlockConstants& constants) noexcept
{
    const GainComputer gainComputer (constants);

    if (modeMixStride == 0)
        reduceSteadyChunk<EightLanes> (pair, left, right, numFrames, gainComputer, steadyModeMix >= 1.0f);
    else
        reduceFadingChunk (pair, left, right, numFrames, gainComputer);
}

SplitBandPath::GainComputer::GainComputer (const BlockConstants& constants) noexcept
    : gatePower (constants.gatePower),
      inverseThresholdPower (constants.inverseThresholdPower),
      gainOctavesPerOctave (constants.gainOctavesPerOctave)
{
}

template <typename LaneType>
forcedinline LaneType SplitBandPath::GainComputer::exponents (LaneType envelopes, LaneType candidates) const noexcept
{
    const auto reduced = (envelopes > LaneType::broadcast (gatePower)) & candidates;

    if (! anyOf (reduced))
        return LaneType::broadcast (0.0f);

    // log2 g = -(1 - 1/ratio)/2 · log2 (e / threshold)
    return LaneType::broadcast (gainOctavesPerOctave) * log2 (envelopes * LaneType::broadcast (inverseThresholdPower)) & reduced;
}

template <typename LaneType>
forcedinline LaneType SplitBandPath::GainComputer::gainsOf (LaneType gainOctaves) const noexcept
{
    const auto one = LaneType::broadcast (1.0f);
    const auto reduced = gainOctaves < LaneType::broadcast (0.0f);

    if (! anyOf (reduced))
        return one;

    // Gains from -100 dB down are silence.
    const auto audible = gainOctaves > LaneType::broadcast (silentGainOctaves);
    return select (reduced, exp2 (gainOctaves) & audible, one);
}

template <typename LaneType>
forcedinline LaneType SplitBandPath::GainComputer::gains (LaneType envelopes, LaneType candidates) const noexcept
{
    return gainsOf (exponents (envelopes, candidates));
}

Lanes SplitBandPath::GainComputer::reductionsDb (Lanes envelopes, Lanes candidates) const noexcept
{
    const auto gainOctaves = min (exponents (envelopes, candidates), Lanes::broadcast (0.0f));
    return max (gainOctaves * Lanes::broadcast (decibelsPerOctave), Lanes::broadcast (-100.0f));
}

Lanes SplitBandPath::frameValues (ChunkValues ChunkNetwork::*values, int frame) const noexcept
{
    const auto position = (size_t) (2 * frame);
    return Lanes::halves ((chunkNetworks[0].*values).data() + position, (chunkNetworks[1].*values).data() + position);
}

template <typename EightLanes>
forcedinline void SplitBandPath::reduceSteadyChunk (PairLanes& pair, float* left, float* right, int numFrames,
                                                    const GainComputer& gainComputer, bool bandpass) noexcept
{
    // Only one network is heard, so two frames of it fill four lanes and four frames eight.
    // The bandpass output adds (g - 1) of its band rather than g of it.
    const auto gainOffset = bandpass ? 1.0f : 0.0f;
    const auto& heard = chunkNetworks[bandpass ? 1 : 0];
    const auto fourFrameGroups = numFrames / 4 * 4;
    auto gains = Lanes::broadcast (1.0f);

    // The logarithms first, then the exponentials: two short chains per group of frames keep
    // more groups in flight than one long one.
    for (int k = 0; k < fourFrameGroups; k += 4)
    {
        const auto position = (size_t) (2 * k);
        const auto allLanes = EightLanes::broadcast (0.0f) < EightLanes::broadcast (1.0f);
        gainComputer.exponents (EightLanes::load (heard.envelopes.data() + position), allLanes).store (chunkGainOctaves.data() + position);
    }

    for (int k = 0; k < fourFrameGroups; k += 4)
    {
        const auto position = (size_t) (2 * k);
        const auto fourGains = gainComputer.gainsOf (EightLanes::load (chunkGainOctaves.data() + position));
        const auto outputs = (fourGains - EightLanes::broadcast (gainOffset)) * EightLanes::load (heard.detected.data() + position)
                           + EightLanes::load (heard.unreduced.data() + position);

        evenLanes (outputs.low(), outputs.high()).store (left + k);
        oddLanes (outputs.low(), outputs.high()).store (right + k);
        gains = fourGains.high();
    }

    // The last frames; an odd one pairs with itself.
    for (int k = fourFrameGroups; k < numFrames; k += 2)
    {
        const auto next = juce::jmin (k + 1, numFrames - 1);
        const auto twoFrames = [k, next] (const ChunkValues& values) { return Lanes::halves (values.data() + 2 * k, values.data() + 2 * next); };

        const auto allLanes = Lanes::broadcast (0.0f) < Lanes::broadcast (1.0f);
        gains = gainComputer.gains (twoFrames (heard.envelopes), allLanes);
        const Lanes outputs = (gains - Lanes::broadcast (gainOffset)) * twoFrames (heard.detected) + twoFrames (heard.unreduced);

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
    pair.reductionsDb = gainComputer.reductionsDb (frameValues (&ChunkNetwork::envelopes, numFrames - 1), heardLanes);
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
        pair.gains = gainComputer.gains (frameValues (&ChunkNetwork::envelopes, k), activeLanes (k));

        // [g·high + low, the same for the other channel, aligned + (g - 1)·octave, the same]
        const auto outputs = (pair.gains - gainOffsets) * frameValues (&ChunkNetwork::detected, k) + frameValues (&ChunkNetwork::unreduced, k);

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

    pair.reductionsDb = gainComputer.reductionsDb (frameValues (&ChunkNetwork::envelopes, numFrames - 1), activeLanes (numFrames - 1));
}

void SplitBandPath::processChunk (PairLanes& pair, float* left, float* right, int numFrames, const BlockConstants& constants) noexcept
{
   #if QUELLOR_AVX2_PATH
    if (useAvx2)
    {
        filterChunkAvx2 (pair, left, right, numFrames, constants);
        reduceChunkAvx2 (pair, left, right, numFrames, constants);
        return;
    }
   #endif

    filterChunkBaseline (pair, left, right, numFrames, constants);
    reduceChunkBaseline (pair, left, right, numFrames, constants);
}

void SplitBandPath::filterChunkBaseline (PairLanes& pair, const float* left, const float* right, int numFrames, const BlockConstants& constants) noexcept
{
    filterChunk<LanePair> (pair, left, right, numFrames, constants);
}

void SplitBandPath::reduceChunkBaseline (PairLanes& pair, float* left, float* right, int numFrames, const BlockConstants& constants) noexcept
{
    reduceChunk<LanePair> (pair, left, right, numFrames, constants);
}

#if QUELLOR_AVX2_PATH
QUELLOR_AVX2_TARGET void SplitBandPath::filterChunkAvx2 (PairLanes& pair, const float* left, const float* right, int numFrames,
                                                         const BlockConstants& constants) noexcept
{
    filterChunk<WideLanes> (pair, left, right, numFrames, constants);
}

QUELLOR_AVX2_TARGET void SplitBandPath::reduceChunkAvx2 (PairLanes& pair, float* left, float* right, int numFrames, const BlockConstants& constants) noexcept
{
    reduceChunk<WideLanes> (pair, left, right, numFrames, constants);
}
#endif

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
