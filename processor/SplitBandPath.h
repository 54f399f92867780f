#pragma once

#include "ChannelState.h"
#include "Parameters.h"

#include <array>
#include <vector>

// The de-essing path without a host: split at a smoothed crossover, follow the high band,
// reduce it above the threshold, sum the bands. The processor hands it plain values.
class SplitBandPath
{
public:
    struct Settings
    {
        float thresholdDb = -38.0f;
        float frequencyHz = 12000.0f;
        float attackMs = 1.0f;
        float releaseMs = 50.0f;
        float ratio = 8.0f;
        Parameters::FilterMode filterMode = Parameters::FilterMode::bandpass;
    };

    // The crossover glides to a new frequency over this long (floor of 0.05 × the sample rate frames).
    static constexpr double crossoverRampSeconds = 0.05;

    // A change of filter mode fades between the two band networks over this long.
    static constexpr double modeFadeSeconds = 0.02;

    // The coefficients never reach Nyquist, so the filters stay stable at low sample rates.
    static constexpr double maximumCrossoverRatio = 0.49;

    // Which build of the per-sample code runs: AVX2 where the processor and the system offer
    // it, or the SSE2 baseline everywhere (the two give the same results).
    enum class InstructionSet
    {
        best,
        baseline
    };

    explicit SplitBandPath (InstructionSet instructionSet = InstructionSet::best);

    bool usesAvx2() const noexcept { return useAvx2; }

    // Sizes the records to max(numChannels, 2), resets them, and starts the crossover at
    // frequencyHz and the band network at filterMode with nothing in progress.
    void prepare (double sampleRate, int numChannels, float frequencyHz, Parameters::FilterMode filterMode);

    // Resets every record, keeping their number, the crossover and the sample rate.
    void reset() noexcept;

    // Processes numChannels channels in place. Channels without a record pass untouched.
    void process (float* const* channels, int numChannels, int numSamples, const Settings& settings) noexcept;

    const std::vector<ChannelState>& getChannelStates() const noexcept { return channelStates; }
    double getSampleRate() const noexcept { return currentSampleRate; }
    const juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& getFrequencySmoother() const noexcept { return frequencySmoother; }

private:
    // Frames are processed in chunks so each frame's coefficients are made once for every channel.
    static constexpr int chunkFrames = 64;

    // A frame's sections in the lanes of a channel pair, [left, right, left, right]: the split
    // (low-pass, low-pass, high-pass, high-pass at f; both Linkwitz-Riley stages use it), the
    // octave low-pass at 2f on the high band beside the all-pass at 2f on the sum, and the
    // octave's second low-pass (its last two lanes idle).
    struct FrameCoefficients
    {
        BiquadLaneCoefficients<Lanes> split, octaveAndAlign, octave;
    };

    // Two channels' records in lanes while a block runs: sections as above, and the detectors,
    // gains and reductions as [high band left, right, octave band left, right].
    struct PairLanes
    {
        BiquadLanes<Lanes> split1, split2, octaveAndAlign, octave;
        Lanes envelopes, gains, reductionsDb;
    };

    // The block's settings as the per-sample loop uses them.
    struct BlockConstants
    {
        float gatePower;             // envelopes above this are reduced
        float inverseThresholdPower; // 1 / the threshold as a power
        float gainOctavesPerOctave;  // log2 of the gain per octave of power above the threshold
        float attackWeight, releaseWeight; // 1 - the attack and release coefficients
    };

    // The hard knee on lanes of envelopes, with the block's threshold and ratio.
    struct GainComputer
    {
        explicit GainComputer (const BlockConstants& constants) noexcept;

        // Gains of the candidate lanes above the threshold, 1 elsewhere: one logarithm and one
        // exponential for all the lanes, and none when no lane is above.
        template <typename LaneType>
        LaneType gains (LaneType envelopes, LaneType candidates) const noexcept;

        // The same in two steps: the gains' base-2 logarithms (0 where nothing is reduced),
        // and the gains from those.
        template <typename LaneType>
        LaneType exponents (LaneType envelopes, LaneType candidates) const noexcept;
        template <typename LaneType>
        LaneType gainsOf (LaneType gainOctaves) const noexcept;

        // The same gains in dB, -100 to 0; only the last frame of a chunk needs them.
        Lanes reductionsDb (Lanes envelopes, Lanes candidates) const noexcept;

        float gatePower, inverseThresholdPower, gainOctavesPerOctave;
    };

    // Coefficients of four frames from their clamped crossovers.
    void makeCoefficients (const float* crossoversHz, FrameCoefficients* frames) const noexcept;
    Lanes prewarpedTangents (Lanes frequenciesHz) const noexcept;
    Lanes octaveInverseTangents (Lanes crossoversHz, Lanes tangents) const noexcept;
    void makeChunkCoefficients (int numFrames) noexcept;
    static void gather (PairLanes& lanes, const ChannelState& left, const ChannelState& right) noexcept;
    static void scatter (const PairLanes& lanes, ChannelState& left, ChannelState& right) noexcept;
    void fillCrossoverChunk (int numFrames) noexcept;
    void fillModeChunk (int numFrames) noexcept;

    // One pair's chunk: first the recursive pass (bands, octave network and detectors), then
    // the gains, which feed nothing back. Each pass is built twice from the same code, with
    // eight-lane values in two SSE2 registers and in one AVX2 register, and runs in the build
    // that the processor offers.
    void processChunk (PairLanes& pair, float* left, float* right, int numFrames, const BlockConstants& constants) noexcept;
    void filterChunkBaseline (PairLanes& pair, const float* left, const float* right, int numFrames, const BlockConstants& constants) noexcept;
    void reduceChunkBaseline (PairLanes& pair, float* left, float* right, int numFrames, const BlockConstants& constants) noexcept;
   #if QUELLOR_AVX2_PATH
    QUELLOR_AVX2_TARGET void filterChunkAvx2 (PairLanes& pair, const float* left, const float* right, int numFrames, const BlockConstants& constants) noexcept;
    QUELLOR_AVX2_TARGET void reduceChunkAvx2 (PairLanes& pair, float* left, float* right, int numFrames, const BlockConstants& constants) noexcept;
   #endif
    template <typename EightLanes>
    void filterChunk (PairLanes& pair, const float* left, const float* right, int numFrames, const BlockConstants& constants) noexcept;
    template <typename EightLanes>
    void reduceChunk (PairLanes& pair, float* left, float* right, int numFrames, const BlockConstants& constants) noexcept;
    template <typename EightLanes>
    void reduceSteadyChunk (PairLanes& pair, float* left, float* right, int numFrames, const GainComputer& gainComputer, bool bandpass) noexcept;
    void reduceFadingChunk (PairLanes& pair, float* left, float* right, int numFrames, const GainComputer& gainComputer) noexcept;

    const bool useAvx2;
    double currentSampleRate = 44100.0;
    float clampedOctaveInverseTangent = 0.0f; // 1 / tan of the highest stable octave top, made in prepare

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> frequencySmoother;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> modeMix; // 0 "Highpass", 1 "Bandpass"
    std::vector<ChannelState> channelStates;
    std::vector<PairLanes> pairs;

    // An odd channel count pairs the last channel with silence, which stays silent.
    ChannelState spareRecord;
    std::array<float, chunkFrames> spareChannel {};

    // Coefficients for the frequency they were last made for: a steady crossover makes none.
    FrameCoefficients steadyCoefficients;
    float steadyFrequency = -1.0f;

    std::array<FrameCoefficients, chunkFrames> chunkCoefficients;
    std::array<float, chunkFrames> chunkModeMix;
    const FrameCoefficients* frameCoefficients = nullptr;
    int coefficientStride = 0;
    float steadyModeMix = 1.0f;
    const float* frameModeMix = nullptr;
    int modeMixStride = 0;

    // A pair's chunk between its recursive pass and its gain pass, kept per network (0
    // "Highpass", 1 "Bandpass") with [left, right] of each frame side by side, so that four
    // frames of the heard network are one load.
    using ChunkValues = std::array<float, 2 * chunkFrames>;

    struct ChunkNetwork
    {
        ChunkValues detected, unreduced, envelopes;
    };

    std::array<ChunkNetwork, 2> chunkNetworks;
    ChunkValues chunkGainOctaves; // the steady gain pass's logarithms, before its exponentials

    // A frame's values of both networks in the lanes' order.
    Lanes frameValues (ChunkValues ChunkNetwork::*values, int frame) const noexcept;
};
