#pragma once

#include <algorithm>
#include <cmath>

// The detector and the hard knee written out from their formulas, for the test reference and the
// benchmark's scalar baseline: log10 and pow, no folding.
namespace plain
{
    inline float followEnvelope (float envelope, float square, float attack, float release)
    {
        const auto kappa = square > envelope ? attack : release;
        return (square - envelope) * (1.0f - kappa) + envelope;
    }

    inline float decibels (float gain)
    {
        return gain > 0.0f ? std::max (20.0f * std::log10 (gain), -100.0f) : -100.0f;
    }

    inline float gain (float envelope, float thresholdDb, float ratio)
    {
        const auto u = std::sqrt (envelope);

        if (! (u > 0.0001f))
            return 1.0f;

        const auto levelDb = decibels (u);

        if (! (levelDb > thresholdDb))
            return 1.0f;

        const auto d = -((1.0f - 1.0f / ratio) * (levelDb - thresholdDb));
        return d > -100.0f ? std::pow (10.0f, d * 0.05f) : 0.0f;
    }
}
