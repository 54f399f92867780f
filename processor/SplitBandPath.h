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

    SplitBandPath();

    // Sizes the records to max(numChannels, 2), resets them, and starts the crossover at
    // frequencyHz and the band network at filterMode with nothing in progress.
    void prepare (double sampleRate, int numChannels, float frequencyHz, Parameters::FilterMode filterMode);

    // Resets every record, keeping their number, the crossover and the sample rate.
    void reset() noexcept;

    // Processes numChannels channels in place. Channels without a record pass untouched.
    void process (float* const* channels, int numChannels, int numSamples, const Settings& settings) noexcept;

    // The bypassed block: audio untouched, nothing changes but the published reductions.
    void bypass() noexcept;

    const std::vector<ChannelState>& getChannelStates() const noexcept { return channelStates; }
    double getSampleRate() const noexcept { return currentSampleRate; }
    const juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& getFrequencySmoother() const noexcept { return frequencySmoother; }

private:
    // Frames are processed in chunks so each frame's coefficients are made once for every channel.
    static constexpr int chunkFrames = 32;

    // A frame's sections in the lanes of a channel pair, [left, right, left, right]: the split
    // (low-pass, low-pass, high-pass, high-pass at f; both Linkwitz-Riley stages use it), the
    // octave low-pass at 2f on the high band beside the all-pass at 2f on the sum, and the
    // octave's second low-pass (its last two lanes idle).
    struct FrameCoefficients
    {
        BiquadLaneCoefficients split, octaveAndAlign, octave;
    };

    // Two channels' records in lanes while a block runs: sections as above, and the detectors,
    // gains and reductions as [high band left, right, octave band left, right].
    struct PairLanes
    {
        BiquadLanes split1, split2, octaveAndAlign, octave;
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
        // exponential for all four lanes, and none when no lane is above.
        Lanes gains (Lanes envelopes, Lanes candidates) const noexcept;

        // The same gains in dB, -100 to 0; only the last frame of a chunk needs them.
        Lanes reductionsDb (Lanes envelopes, Lanes candidates) const noexcept;

        Lanes gatePower, inverseThresholdPower, gainOctavesPerOctave;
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
    void processChunk (PairLanes& pair, float* left, float* right, int numFrames, const BlockConstants& constants) noexcept;
    void reduceSteadyChunk (PairLanes& pair, float* left, float* right, int numFrames, const GainComputer& gainComputer, bool bandpass) noexcept;
    void reduceFadingChunk (PairLanes& pair, float* left, float* right, int numFrames, const GainComputer& gainComputer) noexcept;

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

    // A pair's chunk between its recursive pass and its gain pass.
    std::array<Lanes, chunkFrames> chunkDetected, chunkUnreduced, chunkEnvelopes;
};
