/*
 * Checks the four-lane float type, and the eight-lane types beside it, against literal values, the
 * standard library or one another. Most results pass through `lanesOf` into an array, which gtest
 * can compare and print. The eight-lane suite is typed: it runs for LanePair alone, or for
 * LanePair and WideLanes when QUELLOR_AVX2_PATH is set. It takes the four-lane results as its
 * reference, so a mistake shared by both widths shows up only in the tests written for Lanes.
 */
#include "Lanes.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <random>

// Built twice: with the SSE2 lanes of x86_64 and with the plain fallback, which must give the
// same answers.
namespace
{
    // The arrays compare with float ==, so -0.0f passes for 0.0f and a NaN lane equals nothing.
    // Where the sign or exact bits matter, the tests use `std::signbit` or `bitsOf` instead.
    std::array<float, 4> lanesOf (Lanes x)
    {
        return { x.get<0>(), x.get<1>(), x.get<2>(), x.get<3>() };
    }

    using Four = std::array<float, 4>;

    // Eight different values, so each result shows which operand and which lane it was taken from.
    const auto a = Lanes::of (1.0f, 2.0f, 3.0f, 4.0f);
    const auto b = Lanes::of (5.0f, 6.0f, 7.0f, 8.0f);
}

TEST (Lanes, ShufflesTakeTheNamedHalves)
{
    EXPECT_EQ (lanesOf (Lanes::pair (1.0f, 2.0f)), (Four { 1.0f, 2.0f, 1.0f, 2.0f }));
    EXPECT_EQ (lanesOf (highHalves (a, b)), (Four { 3.0f, 4.0f, 7.0f, 8.0f }));
    EXPECT_EQ (lanesOf (lowThenHigh (a, b)), (Four { 1.0f, 2.0f, 7.0f, 8.0f }));
    EXPECT_EQ (lanesOf (highThenLow (a, b)), (Four { 3.0f, 4.0f, 5.0f, 6.0f }));
    EXPECT_EQ (lanesOf (Lanes::spread<0> (a, b)), (Four { 1.0f, 1.0f, 5.0f, 5.0f }));
    EXPECT_EQ (lanesOf (Lanes::spread<3> (a, a)), (Four { 4.0f, 4.0f, 4.0f, 4.0f }));
    EXPECT_EQ (lanesOf (evenLanes (a, b)), (Four { 1.0f, 3.0f, 5.0f, 7.0f }));
    EXPECT_EQ (lanesOf (oddLanes (a, b)), (Four { 2.0f, 4.0f, 6.0f, 8.0f }));
}

TEST (Lanes, HalvesLoadAndStoreAsPairs)
{
    // The -1 entries follow the two floats each half should read; one of them in the result would
    // mean a wrong offset.
    const std::array<float, 4> low { 1.0f, 2.0f, -1.0f, -1.0f }, high { 3.0f, 4.0f, -1.0f, -1.0f };
    EXPECT_EQ (lanesOf (Lanes::halves (low.data(), high.data())), (Four { 1.0f, 2.0f, 3.0f, 4.0f }));

    // The nines show that storing a half writes two floats and no more. They survive the first
    // store, then the second, at offset 2, replaces them and leaves 7 and 8 alone.
    Four stored { 0.0f, 0.0f, 9.0f, 9.0f };
    b.storeHighHalf (stored.data());
    EXPECT_EQ (stored, (Four { 7.0f, 8.0f, 9.0f, 9.0f }));
    a.storeLowHalf (stored.data() + 2);
    EXPECT_EQ (stored, (Four { 7.0f, 8.0f, 1.0f, 2.0f }));
}

TEST (Lanes, ArithmeticIsLaneByLane)
{
    float stored[4];
    // The temporary array lives until the end of the full expression, so its pointer is still
    // valid while the lanes are loaded and stored.
    Lanes::load (std::array<float, 4> { 4.0f, 3.0f, 2.0f, 1.0f }.data()).store (stored);
    EXPECT_EQ ((Four { stored[0], stored[1], stored[2], stored[3] }), (Four { 4.0f, 3.0f, 2.0f, 1.0f }));

    EXPECT_EQ (lanesOf (a + b), (Four { 6.0f, 8.0f, 10.0f, 12.0f }));
    EXPECT_EQ (lanesOf (b - a), (Four { 4.0f, 4.0f, 4.0f, 4.0f }));
    EXPECT_EQ (lanesOf (a * b), (Four { 5.0f, 12.0f, 21.0f, 32.0f }));
    EXPECT_EQ (lanesOf (b / a), (Four { 5.0f, 3.0f, 7.0f / 3.0f, 2.0f }));
}

TEST (Lanes, MasksSelectAndCombine)
{
    // Against a = 1, 2, 3, 4 these thresholds give greater, less, equal, less. `above` is
    // therefore set in lane 0 and `below` in lanes 1 and 3; lane 2 is in neither, because both
    // comparisons are strict.
    const auto threshold = Lanes::of (0.0f, 3.0f, 3.0f, 9.0f);
    const auto above = a > threshold;
    const auto below = a < threshold;

    EXPECT_EQ (lanesOf (select (above, a, b)), (Four { 1.0f, 6.0f, 7.0f, 8.0f }));
    EXPECT_EQ (lanesOf (select (below, a, b)), (Four { 5.0f, 2.0f, 7.0f, 4.0f }));
    EXPECT_EQ (lanesOf (select (above | below, a, b)), (Four { 1.0f, 2.0f, 7.0f, 4.0f }));
    EXPECT_EQ (lanesOf (select (above & below, a, b)), lanesOf (b));
    // Combining a mask with values keeps the value where the mask is set and leaves zero
    // elsewhere.
    EXPECT_EQ (lanesOf (above & a), (Four { 1.0f, 0.0f, 0.0f, 0.0f }));
    EXPECT_TRUE (anyOf (above));
    EXPECT_FALSE (anyOf (above & below));
}

TEST (Lanes, MinAndMaxTakeTheSecondArgumentForNaN)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // Argument order matters in lane 0: comparisons with NaN are false and the second argument
    // wins, so a limit in second place replaces NaN. With the arguments swapped, the NaN would
    // come through.
    const auto x = Lanes::of (nan, 1.0f, -2.0f, 5.0f);
    const auto limit = Lanes::broadcast (0.0f);

    EXPECT_EQ (lanesOf (max (x, limit)), (Four { 0.0f, 1.0f, 0.0f, 5.0f }));
    EXPECT_EQ (lanesOf (min (x, limit)), (Four { 0.0f, 0.0f, -2.0f, 0.0f }));
}

TEST (Lanes, RoundingAndPowersOfTwoAreExact)
{
    // Ties go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and -2.5 gives -2. 2.75 is no tie
    // and goes to the nearest integer.
    EXPECT_EQ (lanesOf (roundToInteger (Lanes::of (0.5f, 1.5f, -2.5f, 2.75f))), (Four { 0.0f, 2.0f, -2.0f, 3.0f }));
    // -126 and 127 are the lowest and highest exponents of normal single-precision numbers, so
    // this covers both ends of that range.
    EXPECT_EQ (lanesOf (powerOfTwo (Lanes::of (0.0f, 10.0f, -126.0f, 127.0f))),
               (Four { 1.0f, 1024.0f, std::ldexp (1.0f, -126), std::ldexp (1.0f, 127) }));
}

TEST (Lanes, Log2AndExp2AgreeWithTheLibraryWithinTwoUnitsInTheLastPlace)
{
    // The gain computer's range: envelope over threshold from 1 up to 1e12 and a little below,
    // gains from 1e-5 up to 1.
    std::mt19937 random (3);
    // 2^40 is about 1.1e12 and 2^-16.7 about 9.4e-6, so both ranges reach slightly past the limits
    // given above.
    std::uniform_real_distribution<float> octaves (-1.0f, 40.0f), exponents (-16.7f, 0.0f);
    constexpr auto twoUlps = 2.0 * std::numeric_limits<float>::epsilon();

    for (int i = 0; i < 100000; ++i)
    {
        const auto x = std::exp2 (octaves (random));
        // The reference is computed in double from the already rounded float x, so the rounding in
        // making x does not count as an error of `log2`.
        const auto expectedLog = std::log2 ((double) x);
        // The tolerance is relative for logarithms beyond 1 in size and absolute below that. Near
        // x = 1 the logarithm approaches zero, and a purely relative bound would shrink to nothing
        // with it. At x = 2^40 it allows 40 times `twoUlps`.
        ASSERT_NEAR (log2 (Lanes::broadcast (x)).get<3>(), expectedLog, twoUlps * std::max (1.0, std::abs (expectedLog))) << x;

        const auto y = exponents (random);
        const auto expectedExp = std::exp2 ((double) y);
        ASSERT_NEAR (exp2 (Lanes::broadcast (y)).get<1>(), expectedExp, twoUlps * expectedExp) << y;
    }
}

TEST (Lanes, Log2IsExactAtPowersOfTwo)
{
    EXPECT_EQ (lanesOf (log2 (Lanes::of (1.0f, 2.0f, 0.5f, 1024.0f))), (Four { 0.0f, 1.0f, -1.0f, 10.0f }));
}

TEST (Lanes, Exp2ClampsNaNAndHugeArguments)
{
    // 2^1000 is far beyond the float range, so a finite lane 2 means the argument was limited. The
    // exact limits are left open: NaN may give any finite value, and -1000 any result that is not
    // negative or NaN.
    const auto results = exp2 (Lanes::of (std::numeric_limits<float>::quiet_NaN(), -1000.0f, 1000.0f, 0.0f));

    EXPECT_TRUE (std::isfinite (results.get<0>()));
    EXPECT_GE (results.get<1>(), 0.0f);
    EXPECT_TRUE (std::isfinite (results.get<2>()));
    EXPECT_FLOAT_EQ (results.get<3>(), 1.0f);
}

// Eight lanes in either form must give, half by half, the four-lane results bit for bit: the
// two builds of the signal path rely on it.
#if QUELLOR_AVX2_PATH
 // Outside AVX2 functions the compiler's 32-byte vectors travel through memory, which it warns about.
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace
{
    // Empty, because it only carries the type parameter; the typed tests read it as `TypeParam`.
    template <typename EightLanes>
    class EightLanesTest : public testing::Test {};

   #if QUELLOR_AVX2_PATH
    using EightLaneTypes = testing::Types<LanePair, WideLanes>;
   #else
    using EightLaneTypes = testing::Types<LanePair>;
   #endif

    TYPED_TEST_SUITE (EightLanesTest, EightLaneTypes);

    // Comparing bits tells -0.0f from 0.0f and lets two NaNs with the same pattern count as equal,
    // neither of which float == does. `memcpy` reads the representation without breaking the
    // aliasing rules.
    std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    // Every operation of the eight-lane type against Lanes on each half.
    template <typename EightLanes>
    void expectSameAsHalves (const std::array<float, 8>& x, const std::array<float, 8>& y)
    {
        const auto wideX = EightLanes::load (x.data());
        const auto wideY = EightLanes::load (y.data());
        const auto lowX = Lanes::load (x.data()), highX = Lanes::load (x.data() + 4);
        const auto lowY = Lanes::load (y.data()), highY = Lanes::load (y.data() + 4);

        // Runs `eight` once on the whole vectors and `four` once on each half, then compares the
        // stored lanes by their bits. The operand values go into the message so that a failing
        // random case can be identified.
        const auto check = [&] (const char* name, auto eight, auto four)
        {
            std::array<float, 8> wide;
            eight (wideX, wideY).store (wide.data());
            std::array<float, 8> halves;
            four (lowX, lowY).store (halves.data());
            four (highX, highY).store (halves.data() + 4);

            for (size_t i = 0; i < 8; ++i)
                EXPECT_EQ (bitsOf (wide[i]), bitsOf (halves[i])) << name << " lane " << i << " of " << x[i] << ", " << y[i];
        };

        // One generic lambda is instantiated for both widths, so the unqualified calls inside it
        // pick the overload for the type they are given.
        const auto both = [&] (const char* name, auto operation) { check (name, operation, operation); };
        both ("+", [] (auto p, auto q) { return p + q; });
        both ("-", [] (auto p, auto q) { return p - q; });
        both ("*", [] (auto p, auto q) { return p * q; });
        both ("/", [] (auto p, auto q) { return p / q; });
        // Masks are stored and compared like numbers, so both widths must use the same bit
        // patterns for true and false.
        both (">", [] (auto p, auto q) { return p > q; });
        both ("<", [] (auto p, auto q) { return p < q; });
        both ("min", [] (auto p, auto q) { return min (p, q); });
        both ("max", [] (auto p, auto q) { return max (p, q); });
        // With NaN in either operand `p < q` is false and `select` takes p, whereas `max` would
        // take its second argument, q.
        both ("select", [] (auto p, auto q) { return select (p < q, q, p); });
        // Rounding is compared only within -126 to 126. The limits stand second in `max` and
        // `min`, so NaN becomes -126 and infinity 126 before the rounding.
        both ("round", [] (auto p, auto) { return roundToInteger (min (max (p, decltype (p)::broadcast (-126.0f)), decltype (p)::broadcast (126.0f))); });
        both ("exponent", [] (auto p, auto) { return exponentField (p); });
        both ("significand", [] (auto p, auto) { return significandInHalfToOne (p); });
        both ("log2", [] (auto p, auto) { return log2 (p); });
        both ("exp2", [] (auto p, auto) { return exp2 (p); });

        // `anyOf` gives one bool for the whole vector, so it cannot go through `check`; it must
        // equal the OR of the two halves.
        EXPECT_EQ (anyOf (wideX < wideY), anyOf (lowX < lowY) || anyOf (highX < highY));
    }
}

TYPED_TEST (EightLanesTest, EveryOperationMatchesFourLanesOnEachHalf)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    // Hand-picked operands: rounding ties, zeros of opposite sign that compare equal, NaN on
    // either side, infinities and extreme magnitudes. Only agreement between the widths is asked,
    // so inputs such as a negative number for `log2` are fine here.
    expectSameAsHalves<TypeParam> ({ 0.5f, -1.5f, 2.5f, -0.0f, 1.0e-30f, 3.0e30f, nan, infinity },
                                   { -0.5f, 2.5f, nan, 0.0f, -infinity, 7.0f, 1.0f, 1.0f });

    std::mt19937 random (5);
    std::uniform_real_distribution<float> octaves (-130.0f, 130.0f);
    std::uniform_int_distribution<int> signs (0, 1);

    for (int i = 0; i < 2000; ++i)
    {
        std::array<float, 8> x, y;

        for (size_t lane = 0; lane < 8; ++lane)
        {
            // x spreads its magnitude evenly over octaves, from 2^-32.5 to 2^32.5 with either
            // sign, so small values come up as often as large ones. y is spread evenly from -130
            // to 130.
            x[lane] = (signs (random) == 0 ? 1.0f : -1.0f) * std::exp2 (octaves (random) / 4.0f);
            y[lane] = octaves (random);
        }

        expectSameAsHalves<TypeParam> (x, y);
    }
}

TYPED_TEST (EightLanesTest, HalvesJoinAndSplitInOrder)
{
    const auto joined = TypeParam::join (Lanes::of (1.0f, 2.0f, 3.0f, 4.0f), Lanes::of (5.0f, 6.0f, 7.0f, 8.0f));
    EXPECT_EQ (lanesOf (joined.low()), (Four { 1.0f, 2.0f, 3.0f, 4.0f }));
    EXPECT_EQ (lanesOf (joined.high()), (Four { 5.0f, 6.0f, 7.0f, 8.0f }));
    EXPECT_EQ (lanesOf (TypeParam::broadcast (-0.0f).high()), (Four { -0.0f, -0.0f, -0.0f, -0.0f }));
    // The array comparison above would accept 0.0f as well, so this line is the one that proves
    // the sign survives. `template` is needed because the type of `low()` depends on `TypeParam`.
    EXPECT_TRUE (std::signbit (TypeParam::broadcast (-0.0f).low().template get<2>()));
}
