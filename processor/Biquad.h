#pragma once

#include "Lanes.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

// One second-order section's memory in transposed direct form II.
struct BiquadState
{
    float s1 = 0.0f, s2 = 0.0f;

    void reset() noexcept { s1 = s2 = 0.0f; }

    bool isFinite() const noexcept { return std::isfinite (s1) && std::isfinite (s2); }
};

// Sections side by side, one per lane (four in Lanes, eight in WideLanes), each with its
// own coefficients (a0 = 1).
template <typename LaneType>
struct BiquadLaneCoefficients
{
    LaneType b0, b1, b2, a1, a2;
};

// The lanes' memories. The arithmetic order is juce::dsp::IIR::Filter's, so every lane
// matches the framework's filter bit for bit.
template <typename LaneType>
struct BiquadLanes
{
    LaneType s1, s2;

    LaneType process (LaneType x, const BiquadLaneCoefficients<LaneType>& c) noexcept
    {
        const auto y = (c.b0 * x) + s1;
        s1 = (c.b1 * x) - (c.a1 * y) + s2;
        s2 = (c.b2 * x) - (c.a2 * y);
        return y;
    }
};
