#pragma once

#include "Biquad.h"

#include <atomic>

// One channel's memory of the split-band path, carried from block to block.
struct ChannelState
{
    ChannelState() = default;

    // Records live in a resizable array; a copy carries the published value across.
    ChannelState (const ChannelState& other) noexcept;
    ChannelState& operator= (const ChannelState& other) noexcept;

    // Filter memories to zero, detectors idle, no reduction.
    void reset() noexcept;

    // False once a non-finite sample has reached the filters or the detectors.
    bool isFinite() const noexcept;

    // The Linkwitz-Riley pair at the crossover f.
    BiquadState lowPass1, lowPass2, highPass1, highPass2;

    // "Bandpass" mode: the high band's lower octave (low-pass at 2f, twice), and the
    // all-pass at 2f that keeps the rest of the signal in phase with it.
    BiquadState octaveLowPass1, octaveLowPass2, alignAllPass;

    float envelope = 0.0f;       // mean square of the high band
    float gain = 1.0f;           // last gain applied to the high band
    float octaveEnvelope = 0.0f; // mean square of the octave band
    float octaveGain = 1.0f;     // last gain applied to the octave band
    float reductionDb = 0.0f;       // that gain of the high band in dB, -100 to 0
    float octaveReductionDb = 0.0f; // that gain of the octave band in dB, -100 to 0

    // The reduction of the current mode in dB, -100 to 0; read by the editor's meter.
    std::atomic<float> gainReductionDb { 0.0f };
};
