#pragma once

#include "Biquad.h"

#include <atomic>

// A float the audio thread publishes for other threads, as one relaxed atomic value. Copies
// carry the value, so the records that hold one can live in a resizable array.
class PublishedFloat
{
public:
    PublishedFloat() = default;
    PublishedFloat (const PublishedFloat& other) noexcept : value (other.load()) {}

    PublishedFloat& operator= (const PublishedFloat& other) noexcept
    {
        store (other.load());
        return *this;
    }

    float load (std::memory_order order = std::memory_order_relaxed) const noexcept { return value.load (order); }
    void store (float newValue, std::memory_order order = std::memory_order_relaxed) noexcept { value.store (newValue, order); }

private:
    std::atomic<float> value { 0.0f };
};

// One channel's memory of the split-band path, carried from block to block.
struct ChannelState
{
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
    PublishedFloat gainReductionDb;
};
