/*
 * Puts one channel's split-band memory back to rest and tests whether a non-finite value has
 * entered its filters or detectors.
 */
#include "ChannelState.h"

void ChannelState::reset() noexcept
{
    for (auto* section : { &lowPass1, &lowPass2, &highPass1, &highPass2, &octaveLowPass1, &octaveLowPass2, &alignAllPass })
        section->reset();

    envelope = 0.0f;
    gain = 1.0f;
    octaveEnvelope = 0.0f;
    octaveGain = 1.0f;
    reductionDb = 0.0f;
    octaveReductionDb = 0.0f;
    gainReductionDb.store (0.0f, std::memory_order_relaxed);
}

bool ChannelState::isFinite() const noexcept
{
    for (auto* section : { &lowPass1, &lowPass2, &highPass1, &highPass2, &octaveLowPass1, &octaveLowPass2, &alignAllPass })
        if (! section->isFinite())
            return false;

    // Gains and dB values are not examined, so a NaN held only there still returns true.
    return std::isfinite (envelope) && std::isfinite (octaveEnvelope);
}
