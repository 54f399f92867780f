#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// One second-order section in transposed direct form II, with the same arithmetic order as
// juce::dsp::IIR::Filter, so its output matches the framework's filter bit for bit. The
// coefficients live outside the state so that every channel shares one set per frame.
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    // From the framework's coefficient makers' {b0, b1, b2, a0, a1, a2}, where a0 is always 1.
    static BiquadCoefficients fromArray (const std::array<float, 6>& c) noexcept
    {
        return { c[0] / c[3], c[1] / c[3], c[2] / c[3], c[4] / c[3], c[5] / c[3] };
    }

    static BiquadCoefficients lowPass (double sampleRate, float frequency) noexcept
    {
        return fromArray (juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (sampleRate, frequency));
    }

    static BiquadCoefficients highPass (double sampleRate, float frequency) noexcept
    {
        return fromArray (juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, frequency));
    }

    static BiquadCoefficients allPass (double sampleRate, float frequency) noexcept
    {
        return fromArray (juce::dsp::IIR::ArrayCoefficients<float>::makeAllPass (sampleRate, frequency));
    }
};

struct BiquadState
{
    float s1 = 0.0f, s2 = 0.0f;

    float process (float x, const BiquadCoefficients& c) noexcept
    {
        const auto y = (c.b0 * x) + s1;
        s1 = (c.b1 * x) - (c.a1 * y) + s2;
        s2 = (c.b2 * x) - (c.a2 * y);
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    bool isFinite() const noexcept { return std::isfinite (s1) && std::isfinite (s2); }
};
