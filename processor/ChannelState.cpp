#include "ChannelState.h"

ChannelState::ChannelState (const ChannelState& other) noexcept
{
    *this = other;
}

ChannelState& ChannelState::operator= (const ChannelState& other) noexcept
{
    lowPass1 = other.lowPass1;
    lowPass2 = other.lowPass2;
    highPass1 = other.highPass1;
    highPass2 = other.highPass2;
    octaveLowPass1 = other.octaveLowPass1;
    octaveLowPass2 = other.octaveLowPass2;
    alignAllPass = other.alignAllPass;
    envelope = other.envelope;
    gain = other.gain;
    octaveEnvelope = other.octaveEnvelope;
    octaveGain = other.octaveGain;
    reductionDb = other.reductionDb;
    octaveReductionDb = other.octaveReductionDb;
    gainReductionDb.store (other.gainReductionDb.load (std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
}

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

    return std::isfinite (envelope) && std::isfinite (octaveEnvelope);
}
