#include "Lanes.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <random>

// Built twice: with the SSE2 lanes of x86_64 and with the plain fallback, which must give the
// same answers.
namespace
{
    std::array<float, 4> lanesOf (Lanes x)
    {
        return { x.get<0>(), x.get<1>(), x.get<2>(), x.get<3>() };
    }

    using Four = std::array<float, 4>;

    const auto a = Lanes::of (1.0f, 2.0f, 3.0f, 4.0f);
    const auto b = Lanes::of (5.0f, 6.0f, 7.0f, 8.0f);
}

TEST (Lanes, ShufflesTakeTheNamedHalves)
{
    EXPECT_EQ (lanesOf (Lanes::pair (1.0f, 2.0f)), (Four { 1.0f, 2.0f, 1.0f, 2.0f }));
    EXPECT_EQ (lanesOf (lowHalves (a, b)), (Four { 1.0f, 2.0f, 5.0f, 6.0f }));
    EXPECT_EQ (lanesOf (highHalves (a, b)), (Four { 3.0f, 4.0f, 7.0f, 8.0f }));
    EXPECT_EQ (lanesOf (lowThenHigh (a, b)), (Four { 1.0f, 2.0f, 7.0f, 8.0f }));
    EXPECT_EQ (lanesOf (highThenLow (a, b)), (Four { 3.0f, 4.0f, 5.0f, 6.0f }));
    EXPECT_EQ (lanesOf (Lanes::spread<0> (a, b)), (Four { 1.0f, 1.0f, 5.0f, 5.0f }));
    EXPECT_EQ (lanesOf (Lanes::spread<3> (a, a)), (Four { 4.0f, 4.0f, 4.0f, 4.0f }));
}

TEST (Lanes, ArithmeticIsLaneByLane)
{
    float stored[4];
    Lanes::load (std::array<float, 4> { 4.0f, 3.0f, 2.0f, 1.0f }.data()).store (stored);
    EXPECT_EQ ((Four { stored[0], stored[1], stored[2], stored[3] }), (Four { 4.0f, 3.0f, 2.0f, 1.0f }));

    EXPECT_EQ (lanesOf (a + b), (Four { 6.0f, 8.0f, 10.0f, 12.0f }));
    EXPECT_EQ (lanesOf (b - a), (Four { 4.0f, 4.0f, 4.0f, 4.0f }));
    EXPECT_EQ (lanesOf (a * b), (Four { 5.0f, 12.0f, 21.0f, 32.0f }));
    EXPECT_EQ (lanesOf (b / a), (Four { 5.0f, 3.0f, 7.0f / 3.0f, 2.0f }));
}

TEST (Lanes, MasksSelectAndCombine)
{
    const auto threshold = Lanes::of (0.0f, 3.0f, 3.0f, 9.0f);
    const auto above = a > threshold;
    const auto below = a < threshold;

    EXPECT_EQ (lanesOf (select (above, a, b)), (Four { 1.0f, 6.0f, 7.0f, 8.0f }));
    EXPECT_EQ (lanesOf (select (below, a, b)), (Four { 5.0f, 2.0f, 7.0f, 4.0f }));
    EXPECT_EQ (lanesOf (select (above | below, a, b)), (Four { 1.0f, 2.0f, 7.0f, 4.0f }));
    EXPECT_EQ (lanesOf (select (above & below, a, b)), lanesOf (b));
    EXPECT_EQ (lanesOf (above & a), (Four { 1.0f, 0.0f, 0.0f, 0.0f }));
    EXPECT_TRUE (anyOf (above));
    EXPECT_FALSE (anyOf (above & below));
}

TEST (Lanes, MinAndMaxTakeTheSecondArgumentForNaN)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto x = Lanes::of (nan, 1.0f, -2.0f, 5.0f);
    const auto limit = Lanes::broadcast (0.0f);

    EXPECT_EQ (lanesOf (max (x, limit)), (Four { 0.0f, 1.0f, 0.0f, 5.0f }));
    EXPECT_EQ (lanesOf (min (x, limit)), (Four { 0.0f, 0.0f, -2.0f, 0.0f }));
}

TEST (Lanes, RoundingAndPowersOfTwoAreExact)
{
    EXPECT_EQ (lanesOf (roundToInteger (Lanes::of (0.5f, 1.5f, -2.5f, 2.75f))), (Four { 0.0f, 2.0f, -2.0f, 3.0f }));
    EXPECT_EQ (lanesOf (powerOfTwo (Lanes::of (0.0f, 10.0f, -126.0f, 127.0f))),
               (Four { 1.0f, 1024.0f, std::ldexp (1.0f, -126), std::ldexp (1.0f, 127) }));
}

TEST (Lanes, Log2AndExp2AgreeWithTheLibraryWithinTwoUnitsInTheLastPlace)
{
    // The gain computer's range: envelope over threshold from 1 up to 1e12 and a little below,
    // gains from 1e-5 up to 1.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> octaves (-1.0f, 40.0f), exponents (-16.7f, 0.0f);
    constexpr auto twoUlps = 2.0 * std::numeric_limits<float>::epsilon();

    for (int i = 0; i < 100000; ++i)
    {
        const auto x = std::exp2 (octaves (random));
        const auto expectedLog = std::log2 ((double) x);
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
    const auto results = exp2 (Lanes::of (std::numeric_limits<float>::quiet_NaN(), -1000.0f, 1000.0f, 0.0f));

    EXPECT_TRUE (std::isfinite (results.get<0>()));
    EXPECT_GE (results.get<1>(), 0.0f);
    EXPECT_TRUE (std::isfinite (results.get<2>()));
    EXPECT_FLOAT_EQ (results.get<3>(), 1.0f);
}
