#include "ComponentTestSupport.h"
#include "GRMeter.h"

#include <gtest/gtest.h>

namespace
{
    // The drawn level in dB, read back through the dots: with 20 dots each lights by 1 dB.
    float displayedLevel (const GRMeter& meter)
    {
        // Stops at 20, so levels above 20 dB can't be told apart this way.
        auto sum = 0.0f;

        for (int i = 0; i < 20; ++i)
            sum += meter.segmentFill (i);

        return sum;
    }

    // Leaves the meter resting on a level. Each tick covers at least half of the remaining
    // distance, so 200 ticks leave nothing that matters.
    void settle (GRMeter& meter, float gainReductionDb)
    {
        meter.setGainReduction (gainReductionDb);

        for (int tick = 0; tick < 200; ++tick)
            meter.timerCallback();
    }

    // paint is called directly and draws in the meter's own coordinates, so the position 272, 158
    // doesn't shift the dots in the image.
    juce::Image renderMeter (GRMeter& meter)
    {
        meter.setBounds (272, 158, 20, 140);
        return renderImage (20, 140, [&] (juce::Graphics& g) { meter.paint (g); });
    }
}

TEST (GRMeter, RunsItsOwn33msTimer)
{
    GRMeter meter;
    EXPECT_TRUE (meter.isTimerRunning());
    EXPECT_EQ (meter.getTimerInterval(), 33);
}

TEST (GRMeter, StoringAReadingNeitherMovesNorRepaints)
{
    GRMeter meter;
    auto& counter = RepaintCounter::installOn (meter);

    meter.setGainReduction (-12.0f);

    // A reading is just stored; the next tick is what moves the level and asks for a repaint.
    EXPECT_EQ (counter.requests, 0);
    EXPECT_EQ (displayedLevel (meter), 0.0f);
}

TEST (GRMeter, ResetSegmentsRepaints)
{
    GRMeter meter;
    auto& counter = RepaintCounter::installOn (meter);

    meter.resetSegments();

    EXPECT_EQ (counter.requests, 1);
}

struct EasingCase
{
    const char* name;
    float startDb;            // level settled on before the sequence
    float targetDb;           // reading handed in for the sequence
    std::vector<float> levels;  // displayed level after each tick
    std::vector<bool> repaints; // whether each tick repaints: only when a dot's look changes
};

class GRMeterEasing : public testing::TestWithParam<EasingCase>
{
};

TEST_P (GRMeterEasing, FollowsTheReadingTickByTick)
{
    const auto& param = GetParam();

    GRMeter meter;
    meter.setBounds (272, 158, 20, 140);
    settle (meter, param.startDb);
    auto& counter = RepaintCounter::installOn (meter);

    meter.setGainReduction (param.targetDb);

    for (size_t tick = 0; tick < param.levels.size(); ++tick)
    {
        const auto requestsBefore = counter.requests;
        meter.timerCallback();

        EXPECT_NEAR (displayedLevel (meter), param.levels[tick], 1.0e-4f) << "tick " << tick + 1;
        EXPECT_EQ (counter.requests > requestsBefore, param.repaints[tick]) << "tick " << tick + 1;
    }
}

INSTANTIATE_TEST_SUITE_P (
    GRMeter,
    GRMeterEasing,
    testing::Values (
        // Dot 9 turns from mid to hot at 9.92 dB, and stays hot after.
        EasingCase { "EasesUpByPointEight", 0.0f, -10.0f, { 8.0f, 9.6f, 9.92f, 9.984f, 9.9968f }, { true, true, true, false, false } },
        EasingCase { "PositiveReadingEasesTheSame", 0.0f, 10.0f, { 8.0f, 9.6f, 9.92f, 9.984f, 9.9968f }, { true, true, true, false, false } },
        // Below 0.4 dB dot 0 is low until 0.1 dB, and off from there.
        EasingCase { "EasesDownByHalf",
                     10.0f,
                     0.0f,
                     { 5.0f, 2.5f, 1.25f, 0.625f, 0.3125f, 0.15625f, 0.078125f, 0.0390625f, 0.01953125f, 0.009765625f },
                     { true, true, true, true, true, false, true, false, false, false } },
        EasingCase { "SettledLevelRequestsNoRepaint", 6.0f, -6.0f, { 6.0f, 6.0f }, { false, false } }),
    CaseName());

TEST (GRMeter, RepaintsTheDotsWhoseLookChangedWithTheirHalos)
{
    GRMeter meter;
    meter.setBounds (272, 158, 20, 140);
    settle (meter, -5.5f);
    auto& counter = RepaintCounter::installOn (meter);

    // 5.5 eases to 6.3 dB: dot 5 turns from mid to hot, dot 6 from off to low.
    meter.setGainReduction (-6.5f);
    meter.timerCallback();

    EXPECT_EQ (counter.area.getBounds(), juce::Rectangle<int> (7, 34, 6, 13));
}

// Painted after every tick, the meter changes only where it asked to be repainted.
TEST (GRMeter, ChangesOnlyWhereItAskedForARepaint)
{
    GRMeter meter;
    meter.setBounds (272, 158, 20, 140);
    auto& counter = RepaintCounter::installOn (meter);
    auto previous = renderMeter (meter);
    juce::Random random (3);

    for (int tick = 0; tick < 200; ++tick)
    {
        if (tick % 7 == 0)
            meter.setGainReduction (-24.0f * random.nextFloat());

        counter.reset();
        meter.timerCallback();
        const auto current = renderMeter (meter);

        const auto unasked = firstChangeOutside (previous, current, counter.area);
        ASSERT_FALSE (unasked.has_value()) << "tick " << tick << ": " << unasked->toString() << " changed unasked";

        previous = current;
    }
}

TEST (GRMeter, HundredDecibelsStaysFullForTwoTicksOnTheWayDown)
{
    GRMeter meter;
    settle (meter, -100.0f);
    // The level itself isn't capped at the 20 dB the dots can show. Were it capped, two halvings
    // would leave 5 dB and the last dot would be dark.
    meter.setGainReduction (0.0f);

    meter.timerCallback();   // 50 dB
    meter.timerCallback();   // 25 dB
    EXPECT_EQ (meter.segmentFill (19), 1.0f);

    meter.timerCallback();   // 12.5 dB
    EXPECT_EQ (meter.segmentFill (11), 1.0f);
    EXPECT_NEAR (meter.segmentFill (12), 0.5f, 1.0e-5f);
    EXPECT_EQ (meter.segmentFill (13), 0.0f);
}

TEST (GRMeter, DotsFillFromTheTopOneDecibelEach)
{
    GRMeter meter;
    settle (meter, -5.5f);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (meter.segmentFill (i), 1.0f) << "dot " << i;

    EXPECT_NEAR (meter.segmentFill (5), 0.5f, 1.0e-5f);

    for (int i = 6; i < 20; ++i)
        EXPECT_EQ (meter.segmentFill (i), 0.0f) << "dot " << i;
}

TEST (GRMeter, DrawsDotsOnASevenPixelPitchWithHalosOnFullDots)
{
    GRMeter meter;
    settle (meter, -5.5f);
    const auto image = renderMeter (meter);

    const auto white = solidPixel (juce::Colours::white);
    const auto mid = solidPixel (juce::Colour (0xffe6d1b5));
    // An unlit dot is still painted, in a faint colour, so it differs from the empty background.
    const auto off = solidPixel (juce::Colour (0x146c4c28));

    for (int i = 0; i < 20; ++i)
    {
        const auto top = 7 * i;
        // With 5.5 dB shown, dots 0 to 4 are full and dot 5 is half lit, which falls in the middle
        // colour range.
        const auto expected = i < 5 ? white : (i == 5 ? mid : off);

        // The pixels around the dot's centre (10, 7i + 2) are fully covered by the 4-pixel circle.
        for (auto [x, y] : { std::pair { 9, top + 1 }, { 10, top + 1 }, { 9, top + 2 }, { 10, top + 2 } })
            EXPECT_EQ (image.getPixelAt (x, y), expected) << "dot " << i << " at " << x << ", " << y;

        // Outside x 7 to 13 nothing is ever drawn.
        for (int y = top; y < top + 4; ++y)
        {
            EXPECT_EQ (image.getPixelAt (6, y).getAlpha(), 0) << "dot " << i;
            EXPECT_EQ (image.getPixelAt (13, y).getAlpha(), 0) << "dot " << i;
        }

        // The row above the dot belongs to the halo alone: faint white on full dots, empty otherwise.
        if (i > 0)
        {
            const auto above = image.getPixelAt (9, top - 1);

            if (i < 5)
            {
                EXPECT_GT (above.getAlpha(), 0) << "dot " << i;
                EXPECT_LE (above.getAlpha(), 0x4c) << "dot " << i;
            }
            else
            {
                EXPECT_EQ (above.getAlpha(), 0) << "dot " << i;
            }
        }
    }

    // Below the last dot (which ends at y 137) the meter stays empty.
    for (int y = 137; y < 140; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

// A level below 1 dB lights dot 0 by just that amount, so the cases step across the limits 0.1,
// 0.4 and 0.7. The value 0.7 itself already counts as the top range.
struct ColourCase
{
    const char* name;
    float displayedDb;   // lights dot 0 by this much (below 1)
    juce::uint32 colour;
};

class GRMeterColour : public testing::TestWithParam<ColourCase>
{
};

TEST_P (GRMeterColour, PartlyLitDotTakesTheColourOfItsRange)
{
    GRMeter meter;
    settle (meter, GetParam().displayedDb);
    const auto image = renderMeter (meter);

    // Pixel (10, 2) lies at the centre of dot 0, where no edge smoothing dilutes the colour.
    EXPECT_EQ (image.getPixelAt (10, 2), solidPixel (juce::Colour (GetParam().colour)));
}

INSTANTIATE_TEST_SUITE_P (
    GRMeter,
    GRMeterColour,
    testing::Values (
        ColourCase { "BelowPointOneIsOff", 0.09f, 0x146c4c28 },
        ColourCase { "AbovePointOneIsLow", 0.11f, 0x9ee6d1b5 },
        ColourCase { "BelowPointFourIsLow", 0.39f, 0x9ee6d1b5 },
        ColourCase { "AbovePointFourIsMid", 0.41f, 0xffe6d1b5 },
        ColourCase { "BelowPointSevenIsMid", 0.69f, 0xffe6d1b5 },
        ColourCase { "ExactlyPointSevenIsHot", 0.7f, 0xffffffff }),
    CaseName());

TEST (GRMeter, DarkOnceTheLevelIsBelowPointOne)
{
    GRMeter meter;
    settle (meter, -10.0f);
    meter.setGainReduction (0.0f);

    // Seven halvings of 10 dB leave 0.078 dB, while six would leave 0.156 and still show the low
    // colour.
    for (int tick = 0; tick < 7; ++tick)
        meter.timerCallback();

    // Both bounds matter: the level has to be under the limit yet above zero, or the test would
    // just show an empty meter.
    ASSERT_LT (displayedLevel (meter), 0.1f);
    ASSERT_GT (displayedLevel (meter), 0.05f);

    const auto image = renderMeter (meter);
    const auto off = solidPixel (juce::Colour (0x146c4c28));

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (image.getPixelAt (10, 7 * i + 2), off) << "dot " << i;
}
