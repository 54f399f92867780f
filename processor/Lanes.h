#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if (defined (__SSE2__) || defined (_M_X64) || defined (__amd64__)) && ! defined (QUELLOR_GENERIC_LANES)
 #define QUELLOR_SSE2_LANES 1
 #include <emmintrin.h>
#else
 #define QUELLOR_SSE2_LANES 0
#endif

// Four floats processed side by side: SSE2 on x86_64, plain loops elsewhere. Both give the
// same IEEE results lane by lane, so the signal path is written once against this type. A
// mask is a Lanes value whose lanes are all ones (true) or all zeros (false); min and max
// return their second argument when either is NaN, as SSE2 does.
struct Lanes
{
#if QUELLOR_SSE2_LANES
    __m128 v;

    static Lanes of (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    static Lanes broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }

    // [x0, x1, x0, x1]: one frame of a channel pair in both chains.
    static Lanes pair (float x0, float x1) noexcept
    {
        const auto low = _mm_unpacklo_ps (_mm_set_ss (x0), _mm_set_ss (x1));
        return { _mm_movelh_ps (low, low) };
    }

    static Lanes load (const float* source) noexcept { return { _mm_loadu_ps (source) }; }
    void store (float* destination) const noexcept { _mm_storeu_ps (destination, v); }

    // [low0, low1, high0, high1], and lanes 0 and 1 or 2 and 3 stored as a pair.
    static Lanes halves (const float* low, const float* high) noexcept
    {
        return { _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (low)), reinterpret_cast<const __m64*> (high)) };
    }

    void storeLowHalf (float* destination) const noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (destination), v); }
    void storeHighHalf (float* destination) const noexcept { _mm_storeh_pi (reinterpret_cast<__m64*> (destination), v); }

    template <int index>
    float get() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (index, index, index, index))); }

    // [a_i, a_i, b_i, b_i]
    template <int index>
    static Lanes spread (Lanes a, Lanes b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (index, index, index, index)) }; }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend Lanes operator/ (Lanes a, Lanes b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
    friend Lanes operator& (Lanes a, Lanes b) noexcept { return { _mm_and_ps (a.v, b.v) }; }
    friend Lanes operator| (Lanes a, Lanes b) noexcept { return { _mm_or_ps (a.v, b.v) }; }
    friend Lanes operator> (Lanes a, Lanes b) noexcept { return { _mm_cmpgt_ps (a.v, b.v) }; }
    friend Lanes operator< (Lanes a, Lanes b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
    friend Lanes min (Lanes a, Lanes b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
    friend Lanes max (Lanes a, Lanes b) noexcept { return { _mm_max_ps (a.v, b.v) }; }

    friend Lanes select (Lanes mask, Lanes whenTrue, Lanes whenFalse) noexcept
    {
        return { _mm_or_ps (_mm_and_ps (mask.v, whenTrue.v), _mm_andnot_ps (mask.v, whenFalse.v)) };
    }

    friend bool anyOf (Lanes mask) noexcept { return _mm_movemask_ps (mask.v) != 0; }

    // [a2, a3, b2, b3], [a0, a1, b2, b3] and [a2, a3, b0, b1].
    friend Lanes highHalves (Lanes a, Lanes b) noexcept { return { _mm_movehl_ps (b.v, a.v) }; }
    friend Lanes lowThenHigh (Lanes a, Lanes b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 2, 1, 0)) }; }
    friend Lanes highThenLow (Lanes a, Lanes b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (1, 0, 3, 2)) }; }

    // [a0, a2, b0, b2] and [a1, a3, b1, b3]: two frames of pairs back into two channels.
    friend Lanes evenLanes (Lanes a, Lanes b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (2, 0, 2, 0)) }; }
    friend Lanes oddLanes (Lanes a, Lanes b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 1, 3, 1)) }; }

    // The nearest integer, ties to even (the default rounding mode).
    friend Lanes roundToInteger (Lanes x) noexcept { return { _mm_cvtepi32_ps (_mm_cvtps_epi32 (x.v)) }; }

    // The biased exponent field as a float, and the significand moved into [0.5, 1).
    friend Lanes exponentField (Lanes x) noexcept { return { _mm_cvtepi32_ps (_mm_srli_epi32 (_mm_castps_si128 (x.v), 23)) }; }
    friend Lanes significandInHalfToOne (Lanes x) noexcept
    {
        const auto bits = _mm_and_si128 (_mm_castps_si128 (x.v), _mm_set1_epi32 (0x007fffff));
        return { _mm_castsi128_ps (_mm_or_si128 (bits, _mm_set1_epi32 (0x3f000000))) };
    }

    // 2^n for integral n from -126 to 127.
    friend Lanes powerOfTwo (Lanes n) noexcept
    {
        return { _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (_mm_cvtps_epi32 (n.v), _mm_set1_epi32 (127)), 23)) };
    }
#else
    float v[4];

    static Lanes of (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    static Lanes broadcast (float x) noexcept { return { { x, x, x, x } }; }
    static Lanes pair (float x0, float x1) noexcept { return { { x0, x1, x0, x1 } }; }

    static Lanes load (const float* source) noexcept { return { { source[0], source[1], source[2], source[3] } }; }
    void store (float* destination) const noexcept { std::memcpy (destination, v, sizeof (v)); }

    static Lanes halves (const float* low, const float* high) noexcept { return { { low[0], low[1], high[0], high[1] } }; }
    void storeLowHalf (float* destination) const noexcept { std::memcpy (destination, v, 2 * sizeof (float)); }
    void storeHighHalf (float* destination) const noexcept { std::memcpy (destination, v + 2, 2 * sizeof (float)); }

    template <int index>
    float get() const noexcept { return v[index]; }

    template <int index>
    static Lanes spread (Lanes a, Lanes b) noexcept { return { { a.v[index], a.v[index], b.v[index], b.v[index] } }; }

    template <typename Operation>
    static Lanes map (Lanes a, Lanes b, Operation operation) noexcept
    {
        return { { operation (a.v[0], b.v[0]), operation (a.v[1], b.v[1]), operation (a.v[2], b.v[2]), operation (a.v[3], b.v[3]) } };
    }

    static std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    static float fromBits (std::uint32_t bits) noexcept
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    static float maskOf (bool condition) noexcept { return fromBits (condition ? 0xffffffffu : 0u); }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return map (a, b, [] (float x, float y) { return x + y; }); }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return map (a, b, [] (float x, float y) { return x - y; }); }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return map (a, b, [] (float x, float y) { return x * y; }); }
    friend Lanes operator/ (Lanes a, Lanes b) noexcept { return map (a, b, [] (float x, float y) { return x / y; }); }
    friend Lanes operator& (Lanes a, Lanes b) noexcept { return map (a, b, [] (float x, float y) { return fromBits (bitsOf (x) & bitsOf (y)); }); }
    friend Lanes operator| (Lanes a, Lanes b) noexcept { return map (a, b, [] (float x, float y) { return fromBits (bitsOf (x) | bitsOf (y)); }); }
    friend Lanes operator> (Lanes a, Lanes b) noexcept { return map (a, b, [] (float x, float y) { return maskOf (x > y); }); }
    friend Lanes operator< (Lanes a, Lanes b) noexcept { return map (a, b, [] (float x, float y) { return maskOf (x < y); }); }
    friend Lanes min (Lanes a, Lanes b) noexcept { return map (a, b, [] (float x, float y) { return x < y ? x : y; }); }
    friend Lanes max (Lanes a, Lanes b) noexcept { return map (a, b, [] (float x, float y) { return x > y ? x : y; }); }

    friend Lanes select (Lanes mask, Lanes whenTrue, Lanes whenFalse) noexcept
    {
        Lanes result;

        for (int i = 0; i < 4; ++i)
            result.v[i] = bitsOf (mask.v[i]) != 0 ? whenTrue.v[i] : whenFalse.v[i];

        return result;
    }

    friend bool anyOf (Lanes mask) noexcept
    {
        return (bitsOf (mask.v[0]) | bitsOf (mask.v[1]) | bitsOf (mask.v[2]) | bitsOf (mask.v[3])) != 0;
    }

    friend Lanes highHalves (Lanes a, Lanes b) noexcept { return { { a.v[2], a.v[3], b.v[2], b.v[3] } }; }
    friend Lanes lowThenHigh (Lanes a, Lanes b) noexcept { return { { a.v[0], a.v[1], b.v[2], b.v[3] } }; }
    friend Lanes highThenLow (Lanes a, Lanes b) noexcept { return { { a.v[2], a.v[3], b.v[0], b.v[1] } }; }
    friend Lanes evenLanes (Lanes a, Lanes b) noexcept { return { { a.v[0], a.v[2], b.v[0], b.v[2] } }; }
    friend Lanes oddLanes (Lanes a, Lanes b) noexcept { return { { a.v[1], a.v[3], b.v[1], b.v[3] } }; }

    friend Lanes roundToInteger (Lanes x) noexcept { return map (x, x, [] (float y, float) { return std::nearbyint (y); }); }

    friend Lanes exponentField (Lanes x) noexcept { return map (x, x, [] (float y, float) { return (float) (bitsOf (y) >> 23); }); }
    friend Lanes significandInHalfToOne (Lanes x) noexcept
    {
        return map (x, x, [] (float y, float) { return fromBits ((bitsOf (y) & 0x007fffffu) | 0x3f000000u); });
    }

    friend Lanes powerOfTwo (Lanes n) noexcept
    {
        return map (n, n, [] (float y, float) { return fromBits ((std::uint32_t) ((int) y + 127) << 23); });
    }
#endif
};

// Eight floats side by side as two Lanes: the eight-lane type of the baseline signal path
// and of other architectures. Its low half is lanes 0 to 3, its high half 4 to 7.
struct LanePair
{
    Lanes lowHalf, highHalf;

    static LanePair broadcast (float x) noexcept { return { Lanes::broadcast (x), Lanes::broadcast (x) }; }
    static LanePair join (Lanes low, Lanes high) noexcept { return { low, high }; }
    static LanePair load (const float* source) noexcept { return { Lanes::load (source), Lanes::load (source + 4) }; }
    void store (float* destination) const noexcept { lowHalf.store (destination); highHalf.store (destination + 4); }
    Lanes low() const noexcept { return lowHalf; }
    Lanes high() const noexcept { return highHalf; }

    template <typename Operation>
    static LanePair map (LanePair a, LanePair b, Operation operation) noexcept
    {
        return { operation (a.lowHalf, b.lowHalf), operation (a.highHalf, b.highHalf) };
    }

    friend LanePair operator+ (LanePair a, LanePair b) noexcept { return map (a, b, [] (Lanes x, Lanes y) { return x + y; }); }
    friend LanePair operator- (LanePair a, LanePair b) noexcept { return map (a, b, [] (Lanes x, Lanes y) { return x - y; }); }
    friend LanePair operator* (LanePair a, LanePair b) noexcept { return map (a, b, [] (Lanes x, Lanes y) { return x * y; }); }
    friend LanePair operator/ (LanePair a, LanePair b) noexcept { return map (a, b, [] (Lanes x, Lanes y) { return x / y; }); }
    friend LanePair operator& (LanePair a, LanePair b) noexcept { return map (a, b, [] (Lanes x, Lanes y) { return x & y; }); }
    friend LanePair operator| (LanePair a, LanePair b) noexcept { return map (a, b, [] (Lanes x, Lanes y) { return x | y; }); }
    friend LanePair operator> (LanePair a, LanePair b) noexcept { return map (a, b, [] (Lanes x, Lanes y) { return x > y; }); }
    friend LanePair operator< (LanePair a, LanePair b) noexcept { return map (a, b, [] (Lanes x, Lanes y) { return x < y; }); }
    friend LanePair min (LanePair a, LanePair b) noexcept { return map (a, b, [] (Lanes x, Lanes y) { return min (x, y); }); }
    friend LanePair max (LanePair a, LanePair b) noexcept { return map (a, b, [] (Lanes x, Lanes y) { return max (x, y); }); }

    friend LanePair select (LanePair mask, LanePair whenTrue, LanePair whenFalse) noexcept
    {
        return { select (mask.lowHalf, whenTrue.lowHalf, whenFalse.lowHalf), select (mask.highHalf, whenTrue.highHalf, whenFalse.highHalf) };
    }

    friend bool anyOf (LanePair mask) noexcept { return anyOf (mask.lowHalf | mask.highHalf); }

    friend LanePair roundToInteger (LanePair x) noexcept { return { roundToInteger (x.lowHalf), roundToInteger (x.highHalf) }; }
    friend LanePair exponentField (LanePair x) noexcept { return { exponentField (x.lowHalf), exponentField (x.highHalf) }; }
    friend LanePair significandInHalfToOne (LanePair x) noexcept { return { significandInHalfToOne (x.lowHalf), significandInHalfToOne (x.highHalf) }; }
    friend LanePair powerOfTwo (LanePair n) noexcept { return { powerOfTwo (n.lowHalf), powerOfTwo (n.highHalf) }; }
};

#if QUELLOR_SSE2_LANES && defined (__GNUC__)
 // A second build of the signal path for processors with AVX2, chosen at run time.
 #define QUELLOR_AVX2_PATH 1
 #define QUELLOR_AVX2_TARGET __attribute__ ((target ("avx2")))

 // Outside an AVX2 function a 32-byte vector travels through memory; the eight-lane type
 // below is only ever inlined into one.
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wpsabi"

// Eight floats in one of the compiler's own vectors: inside a function compiled for AVX2 one
// 256-bit register per value. The same operations as LanePair, with the same results.
struct WideLanes
{
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef std::int32_t Integers __attribute__ ((vector_size (32)));
    typedef std::uint32_t Unsigned __attribute__ ((vector_size (32)));
    Floats v;

    // From four lanes: GCC builds a literal eight-lane vector of a variable element by element.
    static WideLanes broadcast (float x) noexcept { return join (Lanes::broadcast (x), Lanes::broadcast (x)); }

    static WideLanes join (Lanes low, Lanes high) noexcept { return { __builtin_shufflevector (low.v, high.v, 0, 1, 2, 3, 4, 5, 6, 7) }; }
    Lanes low() const noexcept { return { __builtin_shufflevector (v, v, 0, 1, 2, 3) }; }
    Lanes high() const noexcept { return { __builtin_shufflevector (v, v, 4, 5, 6, 7) }; }

    static WideLanes load (const float* source) noexcept
    {
        WideLanes loaded;
        std::memcpy (&loaded.v, source, sizeof (loaded.v));
        return loaded;
    }

    void store (float* destination) const noexcept { std::memcpy (destination, &v, sizeof (v)); }

    static Integers bitsOf (Floats x) noexcept { return (Integers) x; }
    static WideLanes fromBits (Integers bits) noexcept { return { (Floats) bits }; }

    friend WideLanes operator+ (WideLanes a, WideLanes b) noexcept { return { a.v + b.v }; }
    friend WideLanes operator- (WideLanes a, WideLanes b) noexcept { return { a.v - b.v }; }
    friend WideLanes operator* (WideLanes a, WideLanes b) noexcept { return { a.v * b.v }; }
    friend WideLanes operator/ (WideLanes a, WideLanes b) noexcept { return { a.v / b.v }; }
    friend WideLanes operator& (WideLanes a, WideLanes b) noexcept { return fromBits (bitsOf (a.v) & bitsOf (b.v)); }
    friend WideLanes operator| (WideLanes a, WideLanes b) noexcept { return fromBits (bitsOf (a.v) | bitsOf (b.v)); }
    friend WideLanes operator> (WideLanes a, WideLanes b) noexcept { return fromBits (a.v > b.v); }
    friend WideLanes operator< (WideLanes a, WideLanes b) noexcept { return fromBits (a.v < b.v); }

    // As minps and maxps: the second argument where the comparison fails (NaN).
    friend WideLanes min (WideLanes a, WideLanes b) noexcept { return select (a < b, a, b); }
    friend WideLanes max (WideLanes a, WideLanes b) noexcept { return select (a > b, a, b); }

    friend WideLanes select (WideLanes mask, WideLanes whenTrue, WideLanes whenFalse) noexcept
    {
        const auto bits = bitsOf (mask.v);
        return fromBits ((bits & bitsOf (whenTrue.v)) | (~bits & bitsOf (whenFalse.v)));
    }

    friend bool anyOf (WideLanes mask) noexcept { return anyOf (mask.low() | mask.high()); }

    // Adding and taking away 1.5·2^23 rounds to the nearest integer, ties to even, as
    // cvtps2dq does, for the |x| < 2^22 that the functions below pass.
    friend WideLanes roundToInteger (WideLanes x) noexcept
    {
        const auto shift = broadcast (12582912.0f);
        return (x + shift) - shift;
    }

    friend WideLanes exponentField (WideLanes x) noexcept { return { __builtin_convertvector ((Integers) ((Unsigned) bitsOf (x.v) >> 23), Floats) }; }
    friend WideLanes significandInHalfToOne (WideLanes x) noexcept { return fromBits ((bitsOf (x.v) & 0x007fffff) | 0x3f000000); }
    friend WideLanes powerOfTwo (WideLanes n) noexcept { return fromBits ((__builtin_convertvector (n.v, Integers) + 127) << 23); }
};

 #pragma GCC diagnostic pop
#else
 #define QUELLOR_AVX2_PATH 0
#endif

// a·x + b with the coefficients as constants; the polynomials below pair their terms this
// way (Estrin's scheme) so that their chains of dependent operations stay short.
template <typename LaneType>
inline LaneType linear (LaneType x, float a, float b) noexcept { return LaneType::broadcast (a) * x + LaneType::broadcast (b); }

// Base-2 logarithm of positive normal lanes, within two units in the last place (of 1 for
// results below 1); other lanes give unspecified finite or NaN values.
// With x = m·2^k and m in [√½, √2), log2 x = k + (2 / ln 2)·atanh u for u = (m - 1) / (m + 1),
// |u| < 0.172, whose odd series converges to single precision by its u^9 term.
template <typename LaneType>
inline LaneType log2 (LaneType x) noexcept
{
    const auto one = LaneType::broadcast (1.0f);
    auto exponent = exponentField (x) - LaneType::broadcast (126.0f);
    auto m = significandInHalfToOne (x);

    const auto small = m < LaneType::broadcast (0.70710678f);
    exponent = exponent - (small & one);
    m = m + (small & m);

    const auto u = (m - one) / (m + one);
    const auto z = u * u;
    const auto z2 = z * z;
    constexpr float c = 2.8853900817779268f; // 2 / ln 2
    const auto series = ((LaneType::broadcast (c / 9.0f) * z2 + linear (z, c / 7.0f, c / 5.0f)) * z2 + linear (z, c / 3.0f, c)) * u;

    return exponent + series;
}

// 2^x within two units in the last place; lanes outside [-126, 126], NaN included, are
// clamped into that range. With n the nearest integer, 2^x = 2^n·2^f for |f| <= ½, and 2^f
// comes from the Cephes single-precision polynomial.
template <typename LaneType>
inline LaneType exp2 (LaneType x) noexcept
{
    x = min (max (x, LaneType::broadcast (-126.0f)), LaneType::broadcast (126.0f));

    const auto n = roundToInteger (x);
    const auto f = x - n;
    const auto f2 = f * f;
    const auto p = (linear (f, 1.535336188319500e-4f, 1.339887440266574e-3f) * f2 + linear (f, 9.618437357674640e-3f, 5.550332471162809e-2f)) * f2
                 + linear (f, 2.402264791363012e-1f, 6.931472028550421e-1f);

    return (p * f + LaneType::broadcast (1.0f)) * powerOfTwo (n);
}
