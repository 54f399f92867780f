/*
 * Drives the overlay by calling timerCallback by hand and judges it by painting it into images and
 * reading pixels back. Most tests choose settings that make a pixel easy to interpret: with rates
 * of 1 and no highlight the centre alpha is the level of the last tick, and with a saturated white
 * glow the painted alpha is the mask's multiplier. Repaint requests are gathered by a
 * RepaintCounter and held against the pixels that really changed. Gradients, masks and stored
 * pointer positions are compared with slower references built here, mostly for exact equality.
 */
#include "ComponentTestSupport.h"
#include "GlowOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
    // Levels that jump straight to their target and no pointer highlight, so the centre pixel of the
    // glow reads the pulse level of the last tick.
    GlowSettings immediateSettings()
    {
        GlowSettings settings;
        settings.riseRate = 1.0f;
        settings.fallRate = 1.0f;
        settings.baseTarget = 0.0f;
        return settings;
    }

    // One tick of this flash saturates every stop of an all-white centre glow: the whole overlay is
    // then opaque white, and the mask's multipliers show up unchanged as the painted alpha.
    GlowSettings opaqueSettings (int featherRadius, int offsetX = 37, int offsetY = 37)
    {
        auto settings = immediateSettings();
        settings.middleColour = juce::Colours::white;
        settings.maskOffsetX = (float) offsetX;
        settings.maskOffsetY = (float) offsetY;
        // One tick gives a level of sin (1.5) × 100 ≈ 99.7, so even a stop with a factor of 0.1 is
        // clamped to full alpha. That stop sits at 0.85 of the radius, or 0.81 of the larger side,
        // while a corner is at most 0.71 of that side from the centre, so the corners are opaque
        // at any size.
        settings.maxLevel = 100.0f;
        settings.flashStep = 1.5f;
        settings.featherRadius = featherRadius;
        return settings;
    }

    // Paints at the overlay's own size, so it suits overlays with bounds. Tests of an overlay
    // without a size call renderImage with fixed dimensions instead.
    juce::Image paintOverlay (GlowOverlay& overlay)
    {
        return renderImage (overlay.getWidth(), overlay.getHeight(), [&] (juce::Graphics& g) { overlay.paint (g); });
    }

    // The centre stop has a factor of 1, so its alpha is the level in steps of 1 / 255. That
    // rounding is why callers allow 2 or 3 steps of difference.
    float centreLevel (GlowOverlay& overlay)
    {
        return (float) paintOverlay (overlay).getPixelAt (overlay.getWidth() / 2, overlay.getHeight() / 2).getAlpha() / 255.0f;
    }

    // An overlay that has been sized, flashed and ticked once. Its users do not tick it again, so
    // the glow stays saturated while they change mask or size.
    struct OpaqueOverlay
    {
        explicit OpaqueOverlay (const GlowSettings& settings, int width = 400, int height = 400) :
            overlay (settings)
        {
            overlay.setBounds (0, 0, width, height);
            overlay.triggerFlash();
            overlay.timerCallback();
        }

        GlowOverlay overlay;
    };

    using MaskPixels = std::vector<std::tuple<int, int, juce::uint8>>;

    // The image starts out cleared, so whatever is not listed is transparent. Each entry is x, y
    // and alpha in the mask's own coordinates.
    juce::Image maskWithPixels (int width, int height, const MaskPixels& pixels)
    {
        juce::Image mask (juce::Image::ARGB, width, height, true);

        for (auto [x, y, alpha] : pixels)
            mask.setPixelAt (x, y, juce::Colour::fromRGBA (0, 0, 0, alpha));

        return mask;
    }

    // Soft blobs with anti-aliased edges and a few single pixels of the lowest alpha.
    juce::Image blobMask (int width, int height)
    {
        juce::Image mask (juce::Image::ARGB, width, height, true);
        // A fixed seed gives the same blobs on each run, so a failing layout can be reproduced.
        juce::Random random (1234);

        {
            // The inner block ends the Graphics before single pixels are written straight into the
            // image.
            juce::Graphics g (mask);

            for (int i = 0; i < 6; ++i)
            {
                g.setColour (juce::Colours::black.withAlpha (random.nextFloat()));
                g.fillEllipse (random.nextFloat() * (float) width,
                               random.nextFloat() * (float) height,
                               4.0f + random.nextFloat() * (float) width * 0.3f,
                               4.0f + random.nextFloat() * (float) height * 0.3f);
            }
        }

        // An alpha of 1 is the least a mask pixel can have and still cut, so a threshold above 0
        // would show up here.
        for (int i = 0; i < 12; ++i)
            mask.setPixelAt (random.nextInt (width), random.nextInt (height), juce::Colour::fromRGBA (0, 0, 0, 1));

        return mask;
    }

    // The multipliers exactly as the cut-out and the feather search define them, searched naively.
    std::vector<int> referenceMaskValues (const juce::Image& mask, int width, int height, int offsetX, int offsetY, int radius)
    {
        // Row by row, one value per overlay pixel: 255 leaves the glow alone, 0 cuts it out, and
        // values between them form the feathered rim.
        std::vector<int> values ((size_t) (width * height), 255);
        std::vector<bool> cut (values.size(), false);

        // Takes overlay coordinates, whereas solid below takes mask coordinates; the offset
        // converts from mask to overlay.
        const auto inside = [&] (int x, int y) { return x >= 0 && x < width && y >= 0 && y < height; };
        const auto index = [&] (int x, int y) { return (size_t) (y * width + x); };
        // Positions beyond the mask image count as empty, so the search may run over its edges.
        // Any alpha above 0 is solid.
        const auto solid = [&] (int mx, int my)
        {
            return mx >= 0 && mx < mask.getWidth() && my >= 0 && my < mask.getHeight() && mask.getPixelAt (mx, my).getAlpha() > 0;
        };

        // The cut-out is finished before the feathering starts, since the second pass relies on
        // cut to know which pixels to leave at 0.
        for (int my = 0; my < mask.getHeight(); ++my)
            for (int mx = 0; mx < mask.getWidth(); ++mx)
                if (solid (mx, my) && inside (mx + offsetX, my + offsetY))
                {
                    values[index (mx + offsetX, my + offsetY)] = 0;
                    cut[index (mx + offsetX, my + offsetY)] = true;
                }

        // Goes radius pixels past the mask on each side, because the rim also falls outside the
        // image. Nothing further out can lie within the radius of a solid pixel.
        for (int my = -radius; my < mask.getHeight() + radius; ++my)
        {
            for (int mx = -radius; mx < mask.getWidth() + radius; ++mx)
            {
                const auto tx = mx + offsetX;
                const auto ty = my + offsetY;

                if (! inside (tx, ty) || cut[index (tx, ty)])
                    continue;

                // radius + 1 stands for nothing found. With a radius of 0 the search sees only the
                // pixel itself, which is not solid here, so d stays 1, fails the check below and
                // never reaches the division by the radius.
                auto d = (float) (radius + 1);

                for (int dy = -radius; dy <= radius; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx)
                        if (solid (mx + dx, my + dy))
                            d = std::min (d, std::sqrt ((float) (dx * dx + dy * dy)));

                // The search covers a square, so its corners can report distances beyond the
                // radius: 6 across and 6 down is 8.49, which a radius of 8 rejects. Accepted
                // distances are truncated, so d = 1 gives 31.875 and is stored as 31.
                if (d <= (float) radius)
                    values[index (tx, ty)] = (int) (d / (float) radius * 255.0f);
            }
        }

        return values;
    }

    // The glow scaled by the multipliers one juce::Colour at a time.
    juce::Image referenceMasked (const juce::Image& glow, const std::vector<int>& values)
    {
        // Copying a juce::Image shares its pixels, so a real copy is needed to leave the caller's
        // glow unchanged.
        auto result = glow.createCopy();

        for (int y = 0; y < result.getHeight(); ++y)
        {
            for (int x = 0; x < result.getWidth(); ++x)
            {
                const auto m = values[(size_t) (y * result.getWidth() + x)];

                // Untouched pixels are skipped rather than multiplied by 255 / 255, because the
                // trip through juce::Colour and back could itself round a translucent colour
                // differently.
                if (m == 255)
                    continue;

                const auto c = result.getPixelAt (x, y);
                // Integer arithmetic that rounds down: an alpha of 200 with a multiplier of 31
                // gives 6200 / 255 = 24. The comparison is exact, so the rounding belongs to what
                // is expected.
                result.setPixelAt (x, y, m == 0 ? juce::Colour() : c.withAlpha ((juce::uint8) (c.getAlpha() * m / 255)));
            }
        }

        return result;
    }

    // Goes row by row, the same order as referenceMaskValues, so the two vectors can be compared
    // directly.
    std::vector<int> paintedAlpha (const juce::Image& image)
    {
        std::vector<int> alpha;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha.push_back (image.getPixelAt (x, y).getAlpha());

        return alpha;
    }
}

//==============================================================================
struct TimerRateCase
{
    const char* name;
    int framesPerSecond;
    // Whole milliseconds, rounded down: 1000 / 30 gives 33 and 1000 / 60 gives 16.
    int expectedInterval;
};

class GlowOverlayTimerRate : public testing::TestWithParam<TimerRateCase>
{
};

// Nothing here starts the timer, so the constructor has to have done it from the settings it was
// given.
TEST_P (GlowOverlayTimerRate, RunsAtTheSettingsRate)
{
    GlowSettings settings;
    settings.framesPerSecond = GetParam().framesPerSecond;
    GlowOverlay overlay (settings);

    ASSERT_TRUE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getTimerInterval(), GetParam().expectedInterval);
}

INSTANTIATE_TEST_SUITE_P (GlowOverlay,
                          GlowOverlayTimerRate,
                          testing::Values (TimerRateCase { "ThirtyFramesASecond", 30, 33 },
                                           TimerRateCase { "SixtyFramesASecond", 60, 16 }),
                          CaseName());

//==============================================================================
TEST (GlowOverlay, DarkTicksRequestNoRepaintAndDrawNothing)
{
    GlowOverlay overlay (immediateSettings());
    overlay.setBounds (0, 0, 400, 400);
    // Installed after setBounds, so repaints caused by the resize are not counted.
    auto& counter = RepaintCounter::installOn (overlay);
    const juce::Image empty (juce::Image::ARGB, 400, 400, true);

    EXPECT_TRUE (imagesEqual (paintOverlay (overlay), empty));

    for (int tick = 1; tick <= 3; ++tick)
    {
        overlay.timerCallback();
        EXPECT_EQ (counter.requests, 0) << "tick " << tick;
        EXPECT_TRUE (imagesEqual (paintOverlay (overlay), empty)) << "tick " << tick;
    }
}

// With the default settings the gap to the target shrinks by 5 % a tick. After 300 ticks it is
// about 0.5 × 0.95^300 ≈ 1e-7, far less than the 1 / 255 that would alter a pixel.
TEST (GlowOverlay, SettledHighlightRequestsNoRepaint)
{
    GlowOverlay overlay (GlowSettings {});
    overlay.setBounds (0, 0, 400, 400);
    overlay.setPointerPosition (0.2f, 0.7f);

    // The highlight's level keeps easing, but after a few seconds no longer by a step of alpha.
    for (int tick = 0; tick < 300; ++tick)
        overlay.timerCallback();

    auto& counter = RepaintCounter::installOn (overlay);
    const auto settled = paintOverlay (overlay);
    overlay.timerCallback();

    EXPECT_EQ (counter.requests, 0);
    EXPECT_TRUE (imagesEqual (paintOverlay (overlay), settled));
}

namespace
{
    // A mask like the artwork's: a solid body in the middle, soft at its rim.
    juce::Image bodyMask()
    {
        juce::Image mask (juce::Image::ARGB, 326, 326, true);
        juce::Graphics g (mask);
        // Translucent on purpose: any alpha above 0 cuts completely, so the body is still a full
        // cut-out.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRoundedRectangle ({ 2.0f, 2.0f, 322.0f, 322.0f }, 40.0f);
        return mask;
    }

    // One tick's worth of input. The name only serves to tell in a failure message which phase of
    // the sequence broke.
    struct GlowStep
    {
        const char* name;
        std::function<void (GlowOverlay&)> apply;
    };

    // Flash, pulse, a pulse that stops, then pointer moves near and far, each followed by a tick.
    std::vector<GlowStep> glowSteps (juce::Random& random)
    {
        std::vector<GlowStep> steps;
        // Adds the same change once per tick, so a change listed with several ticks is applied
        // again before each of them.
        const auto add = [&] (const char* name, int ticks, std::function<void (GlowOverlay&)> change)
        {
            for (int i = 0; i < ticks; ++i)
                steps.push_back ({ name, change });
        };

        add ("flash", 1, [] (GlowOverlay& o) { o.triggerFlash(); });
        add ("flashing", 8, [] (GlowOverlay&) {});
        add ("pulsing", 12, [] (GlowOverlay& o) { o.setPulsing (true); });
        add ("falling", 60, [] (GlowOverlay& o) { o.setPulsing (false); });
        // Holds random by reference and draws when the step is applied, not when the list is
        // built. The generator therefore has to outlive the steps, and its seed at the time of the
        // loop decides the positions.
        add ("pointer steps", 6, [&random] (GlowOverlay& o) { o.setPointerPosition (0.05f + 0.1f * random.nextFloat(), 0.9f); });
        add ("pointer jumps", 6, [&random] (GlowOverlay& o) { o.setPointerPosition (random.nextFloat(), random.nextFloat()); });
        return steps;
    }
}

// Painted after every tick, as a window does, the overlay must change only where it asked to be
// repainted, and end up as an overlay that draws the same state in one go.
TEST (GlowOverlay, ChangesOnlyWhereItAskedForARepaint)
{
    juce::Random random (7);
    GlowOverlay overlay (GlowSettings {});
    overlay.setBounds (0, 0, 400, 400);
    overlay.setMaskImage (bodyMask());
    auto& counter = RepaintCounter::installOn (overlay);
    // The picture before the first step, so that the first tick has something to be compared with.
    auto previous = paintOverlay (overlay);

    for (const auto& step : glowSteps (random))
    {
        // Cleared before the step is applied, so the area holds what the setter asks for as well
        // as what the tick asks for.
        counter.reset();
        step.apply (overlay);
        overlay.timerCallback();
        const auto current = paintOverlay (overlay);

        const auto unasked = firstChangeOutside (previous, current, counter.area);
        ASSERT_FALSE (unasked.has_value()) << step.name << ": " << unasked->toString() << " changed unasked";

        previous = current;
    }

    // The first loop has used up random numbers. Seeding again and rebuilding the steps gives this
    // overlay the same pointer positions.
    random.setSeed (7);
    GlowOverlay unpainted (GlowSettings {});
    unpainted.setBounds (0, 0, 400, 400);
    unpainted.setMaskImage (bodyMask());

    for (const auto& step : glowSteps (random))
    {
        step.apply (unpainted);
        unpainted.timerCallback();
    }

    // Painting once at the end must give the same picture as painting after each tick, so nothing
    // the overlay keeps between paints may go stale.
    EXPECT_TRUE (imagesEqual (previous, paintOverlay (unpainted)));
}

TEST (GlowOverlay, PulseRepaintsNothingInsideTheMasksSolidCore)
{
    GlowOverlay overlay (GlowSettings {});
    overlay.setBounds (0, 0, 400, 400);
    overlay.setMaskImage (bodyMask());
    overlay.setPulsing (true);
    overlay.timerCallback();
    // Installed after the first tick, so only the request made by one further step of a running
    // pulse is recorded.
    auto& counter = RepaintCounter::installOn (overlay);

    overlay.timerCallback();

    EXPECT_GT (counter.requests, 0);
    EXPECT_TRUE (counter.area.containsRectangle ({ 0, 0, 400, 39 }));   // the glow around the body
    // This square runs from 90 to 310 on both axes, deep inside the body, where the mask
    // multiplies the glow by 0. A repaint there could not change a pixel.
    EXPECT_FALSE (counter.area.intersectsRectangle ({ 90, 90, 220, 220 }));
}

TEST (GlowOverlay, DrawsNothingBeforeItHasASize)
{
    GlowOverlay overlay (immediateSettings());
    overlay.triggerFlash();
    overlay.timerCallback();

    // The overlay has no width or height yet, so the target gets a size of its own. Painting must
    // cope with there being no glow image and leave the target transparent.
    const auto image = renderImage (50, 50, [&] (juce::Graphics& g) { overlay.paint (g); });

    EXPECT_TRUE (imagesEqual (image, juce::Image (juce::Image::ARGB, 50, 50, true)));
}

TEST (GlowOverlay, ZeroSizeKeepsThePreviousGlowImage)
{
    OpaqueOverlay opaque (opaqueSettings (8));
    opaque.overlay.setSize (0, 0);

    // Rendered at the former size, because getWidth and getHeight are now 0. The last corner being
    // white shows that the whole 400 by 400 glow was kept, not a part of it.
    const auto image = renderImage (400, 400, [&] (juce::Graphics& g) { opaque.overlay.paint (g); });

    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (399, 399), juce::Colours::white);
}

//==============================================================================
TEST (GlowOverlay, FlashIsActiveFor26TicksOfPointTwelve)
{
    GlowOverlay overlay (immediateSettings());
    overlay.setBounds (0, 0, 100, 100);
    overlay.triggerFlash();

    // Added up tick by tick instead of multiplying, so that it gathers float rounding as a running
    // phase does.
    auto phase = 0.0f;

    for (int tick = 1; tick <= 26; ++tick)
    {
        overlay.timerCallback();
        phase += 0.12f;
        // The flash is half a sine wave: it peaks around tick 13, at a phase of 1.56 and a level
        // of about 0.9, and falls off again towards π.
        EXPECT_NEAR (centreLevel (overlay), std::sin (phase) * 0.9f, 2.0f / 255.0f) << "tick " << tick;
    }

    EXPECT_GT (centreLevel (overlay), 0.0f);   // phase 3.12: still a faint glow

    // Tick 27 would bring the phase to 3.24, past π ≈ 3.14. The flash is over, and with a fall
    // rate of 1 nothing of it lingers.
    overlay.timerCallback();
    EXPECT_EQ (centreLevel (overlay), 0.0f);
}

TEST (GlowOverlay, TriggerFlashDuringAFlashRestartsIt)
{
    GlowOverlay overlay (immediateSettings());
    overlay.setBounds (0, 0, 100, 100);
    overlay.triggerFlash();

    // Takes the phase to 1.56, close to the peak, so a flash that simply went on would be near 0.9
    // instead of the 0.108 expected after the restart.
    for (int tick = 0; tick < 13; ++tick)
        overlay.timerCallback();

    overlay.triggerFlash();
    overlay.timerCallback();
    EXPECT_NEAR (centreLevel (overlay), std::sin (0.12f) * 0.9f, 2.0f / 255.0f);

    // Together with the tick above this makes 26 since the restart, so the new flash is shown to
    // last its full length.
    for (int tick = 2; tick <= 26; ++tick)
        overlay.timerCallback();

    EXPECT_GT (centreLevel (overlay), 0.0f);

    overlay.timerCallback();
    EXPECT_EQ (centreLevel (overlay), 0.0f);
}

TEST (GlowOverlay, PulsePhaseAdvancesBeneathTheFlash)
{
    GlowOverlay overlay (immediateSettings());
    overlay.setBounds (0, 0, 100, 100);
    overlay.setPulsing (true);
    overlay.triggerFlash();

    // The flash covers 26 of these ticks and hides the pulse; the last one is the first to show
    // it.
    for (int tick = 0; tick < 27; ++tick)
        overlay.timerCallback();

    // The first tick after the flash takes the pulse at 27 × 0.14, not at 0.14.
    auto phase = 0.0f;

    for (int tick = 0; tick < 27; ++tick)
        phase += 0.14f;

    // A phase of 3.78 gives about 0.18. Had the pulse stood still during the flash, its first
    // phase of 0.14 would give about 0.51.
    EXPECT_NEAR (centreLevel (overlay), (std::sin (phase) + 1.0f) * 0.5f * 0.9f, 2.0f / 255.0f);
}

TEST (GlowOverlay, PulseWrapKeepsTheExcessOverTwoPi)
{
    // A steep swing around 0.5 makes small phases visible: level = 0.5 + 20 × sin (phase).
    auto settings = immediateSettings();
    // The pulse swings between minLevel and maxLevel, so the middle is (20.5 - 19.5) / 2 = 0.5 and
    // the swing is 20 to either side. Painting clamps whatever falls outside 0 to 1.
    settings.maxLevel = 20.5f;
    settings.minLevel = -19.5f;

    GlowOverlay overlay (settings);
    overlay.setBounds (0, 0, 100, 100);
    overlay.setPulsing (true);

    for (int tick = 0; tick < 44; ++tick)
        overlay.timerCallback();

    // At 6.16 the level is 0.5 + 20 × sin (6.16) ≈ -2, which is painted as 0.
    EXPECT_EQ (centreLevel (overlay), 0.0f);   // phase 6.16, just below 2π

    overlay.timerCallback();   // 6.30 wraps to about 0.017

    auto phase = 0.0f;

    for (int tick = 0; tick < 45; ++tick)
        phase += 0.14f;

    const auto wrapped = phase - juce::MathConstants<float>::twoPi;
    ASSERT_NEAR (wrapped, 0.017f, 0.001f);
    // The excess of 0.017 gives a level of about 0.84. Starting again from 0 at the wrap would
    // give 0.5, well outside the tolerance.
    EXPECT_NEAR (centreLevel (overlay), 0.5f + 20.0f * std::sin (wrapped), 3.0f / 255.0f);
}

TEST (GlowOverlay, PulseLevelRisesByRiseRateAndFallsByFallRate)
{
    // A quarter-turn flash step: the target is 0.8 on the first tick, then the flash ends and it is 0.
    auto settings = immediateSettings();
    settings.riseRate = 0.5f;
    settings.fallRate = 0.25f;
    settings.maxLevel = 0.8f;
    settings.flashStep = juce::MathConstants<float>::halfPi;

    GlowOverlay overlay (settings);
    overlay.setBounds (0, 0, 100, 100);
    overlay.triggerFlash();

    auto tick = 0;

    // Rising covers half the gap to 0.8, giving 0.4. From then on the target is 0 and each tick
    // takes away a quarter: 0.3, 0.225, 0.16875. Rising and falling at one rate would miss the
    // second value.
    for (auto expected : { 0.4f, 0.3f, 0.225f, 0.16875f })
    {
        overlay.timerCallback();
        EXPECT_NEAR (centreLevel (overlay), expected, 2.0f / 255.0f) << "tick " << ++tick;
    }
}

// Nothing flashes or pulses, so the highlight is the only light. Its centre at (0.25, 0.75) of 400
// pixels is pixel (100, 300).
TEST (GlowOverlay, HighlightRisesTowardsBaseTarget)
{
    for (int ticks : { 1, 10, 60 })
    {
        GlowOverlay overlay (GlowSettings {});
        overlay.setBounds (0, 0, 400, 400);
        overlay.setPointerPosition (0.25f, 0.75f);

        for (int tick = 0; tick < ticks; ++tick)
            overlay.timerCallback();

        // Each tick closes 5 % of the gap to 0.5, which gives 0.025 after one tick, about 0.20
        // after ten and about 0.48 after sixty.
        const auto expected = 0.5f * (1.0f - std::pow (0.95f, (float) ticks));
        EXPECT_NEAR ((float) paintOverlay (overlay).getPixelAt (100, 300).getAlpha() / 255.0f, expected, 2.0f / 255.0f) << ticks << " ticks";
    }
}

//==============================================================================
enum class Stop
{
    white,
    middle,
    outer
};

struct GradientCase
{
    const char* name;
    bool highlight;     // the pointer highlight rather than the centre glow
    // Cases sample at the stops themselves, where colour and alpha are not blended from two
    // neighbours.
    float proportion;   // of the gradient's radius
    Stop colour;
    float factor;       // of the level, for the alpha
};

class GlowOverlayGradient : public testing::TestWithParam<GradientCase>
{
};

// Both gradients at a level of 0.8, with stop colours far apart. The centre glow fills a 400 by 400
// overlay with a radius of 380 and is sampled along the diagonal, where it reaches furthest. The
// highlight sits in the middle of a 200 by 400 overlay; its radius of 100 follows the larger side and
// is sampled straight down.
TEST_P (GlowOverlayGradient, StopsCarryTheirColourAndAlphaFactor)
{
    const auto& param = GetParam();

    auto settings = immediateSettings();
    settings.middleColour = juce::Colour (0x40ff0000);   // their own alpha must not show
    settings.outerColour = juce::Colour (0x100000ff);
    settings.maxLevel = 0.8f;
    // sin (π / 2) is 1, so a single tick puts the level at exactly maxLevel.
    settings.flashStep = juce::MathConstants<float>::halfPi;
    // Only one of the two gradients is lit in a case, so the other cannot tint the sampled pixel.
    settings.baseTarget = param.highlight ? 0.8f : 0.0f;

    GlowOverlay overlay (settings);
    overlay.setBounds (0, 0, param.highlight ? 200 : 400, 400);

    if (! param.highlight)
        overlay.triggerFlash();

    overlay.timerCallback();
    const auto image = paintOverlay (overlay);

    const auto centreX = overlay.getWidth() / 2;
    // The distance is split over both axes: 0.7 × 380 / √2 ≈ 188 puts the sample at (388, 388).
    // Going straight across would need 266 pixels, but the edge is 200 from the centre.
    const auto diagonalStep = juce::roundToInt (param.proportion * 380.0f / std::sqrt (2.0f));
    const auto x = param.highlight ? centreX : centreX + diagonalStep;
    const auto y = 200 + (param.highlight ? juce::roundToInt (param.proportion * 100.0f) : diagonalStep);
    const auto pixel = image.getPixelAt (x, y);

    EXPECT_NEAR (pixel.getAlpha(), 0.8f * param.factor * 255.0f, 3.0f) << x << ", " << y;

    const auto stopColour = [] (Stop stop)
    {
        return stop == Stop::white ? juce::Colours::white : (stop == Stop::middle ? juce::Colours::red : juce::Colours::blue);
    };

    // At a low alpha the colour read back is coarse, so it is not compared for equality. It only
    // has to be nearer to the expected stop than to the other two.
    const auto rgbDistance = [&] (Stop stop)
    {
        const auto c = stopColour (stop);
        return std::abs (c.getRed() - pixel.getRed()) + std::abs (c.getGreen() - pixel.getGreen()) + std::abs (c.getBlue() - pixel.getBlue());
    };

    // A transparent pixel has no colour left to judge.
    if (param.factor == 0.0f)
        return;

    for (auto other : { Stop::white, Stop::middle, Stop::outer })
    {
        if (other != param.colour)
        {
            EXPECT_LT (rgbDistance (param.colour), rgbDistance (other)) << pixel.toDisplayString (true);
        }
    }
}

// The centre glow has no case for its stop at 0.85: that lies 323 pixels out, and even the corner
// of the overlay is only 283 from the centre.
INSTANTIATE_TEST_SUITE_P (
    GlowOverlay,
    GlowOverlayGradient,
    testing::Values (
        GradientCase { "CentreAtZero", false, 0.0f, Stop::white, 1.0f },
        GradientCase { "CentreAtFifteenHundredths", false, 0.15f, Stop::white, 0.95f },
        GradientCase { "CentreAtThreeTenths", false, 0.3f, Stop::middle, 0.85f },
        GradientCase { "CentreAtHalf", false, 0.5f, Stop::middle, 0.6f },
        GradientCase { "CentreAtSevenTenths", false, 0.7f, Stop::outer, 0.3f },
        GradientCase { "HighlightAtZero", true, 0.0f, Stop::white, 1.0f },
        GradientCase { "HighlightAtTwoTenths", true, 0.2f, Stop::white, 0.9f },
        GradientCase { "HighlightAtFourTenths", true, 0.4f, Stop::middle, 0.6f },
        GradientCase { "HighlightAtSixtyFiveHundredths", true, 0.65f, Stop::outer, 0.25f },
        GradientCase { "HighlightAtEightyFiveHundredths", true, 0.85f, Stop::outer, 0.05f },
        GradientCase { "HighlightFadesOutAtItsRadius", true, 1.0f, Stop::outer, 0.0f }),
    CaseName());

//==============================================================================
struct GlowSizeCase
{
    const char* name;
    int width, height;
    float pointerX, pointerY;
};

class GlowOverlayLevels : public testing::TestWithParam<GlowSizeCase>
{
};

// The overlay draws its gradients from tables of its own; at every 8-bit level of the centre glow,
// with the highlight over it, each pixel must be the one JUCE's gradient fills give.
TEST_P (GlowOverlayLevels, EveryLevelMatchesJucesGradientFills)
{
    const auto& param = GetParam();
    const auto middle = juce::Colour (0xffff8040);
    const auto outer = juce::Colour (0xff2080ff);

    // Builds the reference gradient. The second point lies one radius to the right of the centre,
    // which is how a radial juce::ColourGradient takes its radius.
    const auto gradient = [&] (float level, float cx, float cy, float radius,
                               const std::vector<std::tuple<double, juce::Colour, float>>& stops)
    {
        juce::ColourGradient result;
        result.isRadial = true;
        result.point1 = { cx, cy };
        result.point2 = { cx + radius, cy };

        for (auto [position, colour, factor] : stops)
            result.addColour (position, colour.withAlpha (juce::jlimit (0.0f, 1.0f, level * factor)));

        // The end stop keeps the outer colour and drops only its alpha, so the last stretch fades
        // out without changing hue.
        result.addColour (1.0, outer.withAlpha (0.0f));
        return result;
    };

    const auto w = (float) param.width;
    const auto h = (float) param.height;
    const auto largerSide = juce::jmax (w, h);
    const auto highlightLevel = 0.5f;
    const auto white = juce::Colours::white;

    // A new overlay for each level, taken there in one tick: the flash target is maxLevel × 1 and
    // the rise rate is 1, so the level is step / 255.
    for (int step = 1; step <= 255; ++step)
    {
        const auto level = (float) step / 255.0f;

        auto settings = immediateSettings();
        settings.middleColour = middle;
        settings.outerColour = outer;
        settings.maxLevel = level;
        settings.flashStep = juce::MathConstants<float>::halfPi;
        settings.baseTarget = highlightLevel;

        GlowOverlay overlay (settings);
        overlay.setBounds (0, 0, param.width, param.height);
        overlay.setPointerPosition (param.pointerX, param.pointerY);
        overlay.triggerFlash();
        overlay.timerCallback();

        const auto expected = renderImage (param.width, param.height, [&] (juce::Graphics& g)
        {
            // The centre glow goes down first and the highlight is blended over it; the other
            // order would give different pixels where both are translucent. For a larger side of
            // 400 the radii are 380 and 100.
            g.setGradientFill (gradient (level, 0.5f * w, 0.5f * h, 0.95f * largerSide,
                                         { { 0.0, white, 1.0f }, { 0.15, white, 0.95f }, { 0.3, middle, 0.85f },
                                           { 0.5, middle, 0.6f }, { 0.7, outer, 0.3f }, { 0.85, outer, 0.1f } }));
            g.fillAll();
            g.setGradientFill (gradient (highlightLevel, w * param.pointerX, h * param.pointerY, 0.25f * largerSide,
                                         { { 0.0, white, 1.0f }, { 0.2, white, 0.9f }, { 0.4, middle, 0.6f },
                                           { 0.65, outer, 0.25f }, { 0.85, outer, 0.05f } }));
            g.fillAll();
        });

        ASSERT_TRUE (imagesEqual (paintOverlay (overlay), expected)) << "level " << step << " / 255";
    }
}

// The odd size puts the centre of the glow at half pixels, (150.5, 93.5). The tall one puts the
// highlight's centre on the right edge, so half of it falls outside.
INSTANTIATE_TEST_SUITE_P (
    GlowOverlay,
    GlowOverlayLevels,
    testing::Values (
        GlowSizeCase { "TheWindow", 400, 400, 0.5f, 0.5f },
        GlowSizeCase { "OddAndWide", 301, 187, 0.3f, 0.7f },
        GlowSizeCase { "TallWithThePointerAtAnEdge", 120, 333, 1.0f, 0.1f }),
    CaseName());

//==============================================================================
struct PointerCase
{
    const char* name;
    // Positions handed in one after the other, starting from an overlay that has not been told of
    // any.
    std::vector<std::pair<float, float>> calls;
    std::pair<float, float> stored;
};

class GlowOverlayPointer : public testing::TestWithParam<PointerCase>
{
};

// Judged by the drawn highlight: it must match one drawn for the expected position directly.
TEST_P (GlowOverlayPointer, StoresClampedMovesBeyondOneHundredth)
{
    const auto litHighlight = [] (const std::vector<std::pair<float, float>>& calls)
    {
        GlowSettings settings;
        // Brings the highlight to its full level in the single tick below, so that the drawings
        // differ only by position.
        settings.riseRate = 1.0f;

        GlowOverlay overlay (settings);
        overlay.setBounds (0, 0, 400, 400);

        for (auto [x, y] : calls)
            overlay.setPointerPosition (x, y);

        overlay.timerCallback();
        return paintOverlay (overlay);
    };

    const auto& param = GetParam();
    const auto drawn = litHighlight (param.calls);

    // The reference gets there from the far corner, so both of its moves are stored whatever the rule.
    const auto [x, y] = param.stored;
    // Picks the far end of each axis, so both coordinates are at least 0.5 away from the expected
    // position. For (1, 0) the corner is (0, 1).
    const std::pair farCorner { x > 0.5f ? 0.0f : 1.0f, y > 0.5f ? 0.0f : 1.0f };

    EXPECT_TRUE (imagesEqual (drawn, litHighlight ({ farCorner, param.stored })));
    // Makes sure the match above means something: if the position did not affect the drawing, this
    // would be equal as well.
    EXPECT_FALSE (imagesEqual (drawn, litHighlight ({ { 0.3f, 0.3f } })));
}

// A highlight that moved along either axis, or rose in place, is drawn anew: painted after every
// tick it must end as an overlay that went through the same ticks and was painted once at the end.
TEST (GlowOverlay, RisingAndMovingHighlightMatchesOnePaintedOnlyAtTheEnd)
{
    // Replays the same positions in both calls; the flag decides whether intermediate paints
    // happen, which is where something cached could be left behind.
    const auto drawnAlong = [] (const std::vector<std::pair<float, float>>& positions, bool paintEveryTick)
    {
        auto settings = immediateSettings();
        settings.baseTarget = 0.5f;
        // Halves the gap each tick: after ten ticks 0.5 × 0.5^10 ≈ 0.0005 is left, less than one
        // step of alpha.
        settings.riseRate = 0.5f;

        GlowOverlay overlay (settings);
        overlay.setBounds (0, 0, 400, 400);
        overlay.setMaskImage (bodyMask());

        for (auto [x, y] : positions)
        {
            overlay.setPointerPosition (x, y);
            overlay.timerCallback();

            if (paintEveryTick)
                paintOverlay (overlay);
        }

        return paintOverlay (overlay);
    };

    // It rises in place and settles within ten ticks, then moves along x, along y, and along both.
    std::vector<std::pair<float, float>> path (10, { 0.2f, 0.2f });
    // The last position comes twice, which adds a tick on which nothing moves after the jump along
    // both axes.
    path.insert (path.end(), { { 0.3f, 0.2f }, { 0.3f, 0.8f }, { 0.9f, 0.1f }, { 0.9f, 0.1f } });

    // Runs each beginning of the path from scratch, so the message names the first tick at which
    // the two drawings part.
    for (size_t end = 1; end <= path.size(); ++end)
    {
        const std::vector<std::pair<float, float>> start (path.begin(), path.begin() + (std::ptrdiff_t) end);
        EXPECT_TRUE (imagesEqual (drawnAlong (start, true), drawnAlong (start, false))) << "after tick " << end;
    }
}

INSTANTIATE_TEST_SUITE_P (
    GlowOverlay,
    GlowOverlayPointer,
    testing::Values (
        PointerCase { "StartsInTheMiddle", {}, { 0.5f, 0.5f } },
        PointerCase { "ClampsToTheEdges", { { 1.5f, -2.0f } }, { 1.0f, 0.0f } },
        PointerCase { "IgnoresSmallMoves", { { 0.505f, 0.495f } }, { 0.5f, 0.5f } },
        PointerCase { "SlowMovesGatherIntoOneStep", { { 0.505f, 0.5f }, { 0.509f, 0.5f }, { 0.515f, 0.5f } }, { 0.515f, 0.5f } },
        PointerCase { "EitherAxisMovesBoth", { { 0.505f, 0.6f } }, { 0.505f, 0.6f } }),
    CaseName());

//==============================================================================
TEST (GlowOverlay, WithoutAMaskTheGlowCoversEverything)
{
    // The mask tests depend on this as well: the bare glow is 255 at each pixel, so any lower
    // alpha they read comes from the mask.
    OpaqueOverlay opaque (opaqueSettings (8));

    for (auto alpha : paintedAlpha (paintOverlay (opaque.overlay)))
        ASSERT_EQ (alpha, 255);
}

// A mask of a few pixels over an opaque white glow, so the painted alpha is the multiplier itself.
struct SparseMask
{
    int featherRadius;
    // Where the top left corner of the mask image lands in the overlay: pixel (20, 20) with an
    // offset of (37, 37) lands at (57, 57).
    int offsetX, offsetY;
    int width, height;
    MaskPixels pixels;
};

// One solid pixel, landing at (57, 57), with the window's rim and a wider one.
const SparseMask singlePixel { 8, 37, 37, 41, 41, { { 20, 20, 255 } } };
const SparseMask singlePixelWideRim { 14, 37, 37, 41, 41, { { 20, 20, 255 } } };

// The faintest and the fullest alpha, landing at (42, 42) and (47, 47), with a hard edge.
const SparseMask faintAndFullPixels { 0, 37, 37, 20, 20, { { 5, 5, 1 }, { 10, 10, 255 } } };

// The mask image's corner pixel, landing at (50, 50).
const SparseMask cornerPixel { 8, 50, 50, 10, 10, { { 0, 0, 255 } } };

// A pixel landing at (-3, 100), outside the overlay.
const SparseMask pixelOutside { 8, -5, 100, 10, 10, { { 2, 0, 255 } } };

struct RimCase
{
    const char* name;
    SparseMask mask;
    // In overlay coordinates, with the mask's offset already added.
    int x, y;
    int alpha;
};

class GlowOverlayRim : public testing::TestWithParam<RimCase>
{
};

TEST_P (GlowOverlayRim, FadesInByDistanceToTheMask)
{
    const auto& param = GetParam();
    const auto& mask = param.mask;
    OpaqueOverlay opaque (opaqueSettings (mask.featherRadius, mask.offsetX, mask.offsetY));
    opaque.overlay.setMaskImage (maskWithPixels (mask.width, mask.height, mask.pixels));

    EXPECT_EQ (paintOverlay (opaque.overlay).getPixelAt (param.x, param.y).getAlpha(), param.alpha);
}

// The expected alpha is distance / radius × 255, rounded down: a distance of 3 at radius 8 gives
// 95.6, so 95. The corner pixel and the one at (-3, 100) check that the rim is neither clipped to
// the mask image nor lost when its source lies outside the overlay.
INSTANTIATE_TEST_SUITE_P (
    GlowOverlay,
    GlowOverlayRim,
    testing::Values (
        RimCase { "MaskPixelIsCut", singlePixel, 57, 57, 0 },
        RimCase { "DistanceOne", singlePixel, 58, 57, 31 },
        RimCase { "DistanceRootTwo", singlePixel, 58, 58, 45 },
        RimCase { "DistanceTwoAbove", singlePixel, 57, 55, 63 },
        RimCase { "DistanceRootFive", singlePixel, 55, 58, 71 },
        RimCase { "DistanceThree", singlePixel, 60, 57, 95 },
        RimCase { "DistanceFourBelow", singlePixel, 57, 61, 127 },
        RimCase { "DistanceFive", singlePixel, 61, 60, 159 },
        RimCase { "DistanceSixLeft", singlePixel, 51, 57, 191 },
        RimCase { "DistanceSeven", singlePixel, 57, 64, 223 },
        RimCase { "DistanceOfTheRadiusIsUntouched", singlePixel, 65, 57, 255 },
        RimCase { "BeyondTheRadiusIsUntouched", singlePixel, 66, 57, 255 },
        RimCase { "DiagonalBeyondTheRadiusIsUntouched", singlePixel, 63, 63, 255 },
        // Any alpha in the mask cuts fully; a radius of 0 leaves the neighbours untouched.
        RimCase { "LowestMaskAlphaCuts", faintAndFullPixels, 42, 42, 0 },
        RimCase { "FullMaskAlphaCuts", faintAndFullPixels, 47, 47, 0 },
        RimCase { "HardEdgeLeavesTheNeighbourBeside", faintAndFullPixels, 41, 42, 255 },
        RimCase { "HardEdgeLeavesTheNeighbourDiagonal", faintAndFullPixels, 43, 43, 255 },
        // At a radius of 14 the offset (7, 1) from the mask gives the value 128.
        RimCase { "WideRimScalesTheAlphaByDistance", singlePixelWideRim, 64, 58, 128 },
        RimCase { "WideRimEndsAtItsRadius", singlePixelWideRim, 72, 57, 255 },
        RimCase { "ReachesLeftOfTheMaskImage", cornerPixel, 49, 50, 31 },
        RimCase { "ReachesFarLeftOfTheMaskImage", cornerPixel, 43, 50, 223 },
        RimCase { "ReachesDiagonallyOutOfTheMaskImage", cornerPixel, 45, 45, 225 },   // d = √50 ≈ 7.07
        RimCase { "EndsBeyondTheRadiusOutsideTheMaskImage", cornerPixel, 42, 50, 255 },
        RimCase { "FeathersFromOutsideTheOverlay", pixelOutside, 0, 100, 95 },
        RimCase { "FeathersFurtherFromOutsideTheOverlay", pixelOutside, 1, 100, 127 },
        RimCase { "FeathersDiagonallyFromOutsideTheOverlay", pixelOutside, 0, 101, 100 }),   // d = √10 ≈ 3.16
    CaseName());

struct MaskLayoutCase
{
    const char* name;
    int featherRadius;
    int offsetX;
    int offsetY;
    int width;
    int height;
};

class GlowOverlayMaskLayout : public testing::TestWithParam<MaskLayoutCase>
{
};

// Compares the alpha of the whole overlay at once, so pixels that should stay untouched are
// checked along with the rim.
TEST_P (GlowOverlayMaskLayout, MultipliersMatchTheNaiveSearch)
{
    const auto& param = GetParam();
    const auto mask = blobMask (80, 60);

    OpaqueOverlay opaque (opaqueSettings (param.featherRadius, param.offsetX, param.offsetY), param.width, param.height);
    opaque.overlay.setMaskImage (mask);

    EXPECT_EQ (paintedAlpha (paintOverlay (opaque.overlay)),
               referenceMaskValues (mask, param.width, param.height, param.offsetX, param.offsetY, param.featherRadius));
}

// The layouts move the 80 by 60 mask over and past the edges. At an offset of 165 the image starts
// beyond the 160 wide overlay, but column 159 is only 6 pixels from it, so a rim of 8 can still
// reach in.
INSTANTIATE_TEST_SUITE_P (
    GlowOverlay,
    GlowOverlayMaskLayout,
    testing::Values (
        MaskLayoutCase { "Inside", 8, 37, 37, 160, 120 },
        MaskLayoutCase { "HardEdge", 0, 37, 37, 160, 120 },
        MaskLayoutCase { "NarrowRim", 1, 10, 20, 160, 120 },
        MaskLayoutCase { "WideRim", 20, 30, 25, 160, 120 },
        MaskLayoutCase { "HangsOffTopLeft", 8, -30, -25, 160, 120 },
        MaskLayoutCase { "HangsOffBottomRight", 8, 110, 80, 160, 120 },
        MaskLayoutCase { "LargerThanTheOverlay", 5, -10, -10, 50, 40 },
        MaskLayoutCase { "EntirelyOutside", 8, 165, 10, 160, 120 }),
    CaseName());

// Uses the default colours with flash and highlight lit together, so the scaling is checked on
// translucent, coloured pixels rather than on opaque white.
TEST (GlowOverlay, MaskedPixelsMatchColourByColourScaling)
{
    const auto mask = blobMask (80, 60);
    GlowSettings settings;
    settings.maskOffsetX = 30.0f;
    settings.maskOffsetY = 20.0f;

    // Both calls go through the same 12 ticks, which end close to the peak of the flash, so the
    // mask is the only difference between the two pictures.
    const auto paintAfterTicks = [&] (const juce::Image& maskImage)
    {
        GlowOverlay overlay (settings);
        overlay.setBounds (0, 0, 160, 120);
        overlay.setMaskImage (maskImage);
        overlay.setPointerPosition (0.4f, 0.3f);
        overlay.triggerFlash();

        for (int tick = 0; tick < 12; ++tick)
            overlay.timerCallback();

        return paintOverlay (overlay);
    };

    // An empty image means no mask, which gives the plain glow the reference is scaled from.
    const auto unmasked = paintAfterTicks ({});
    const auto masked = paintAfterTicks (mask);

    // The offsets and the radius of 8 have to agree with the settings used above, where the
    // feather radius is left at its default.
    EXPECT_TRUE (imagesEqual (masked, referenceMasked (unmasked, referenceMaskValues (mask, 160, 120, 30, 20, 8))));
}

TEST (GlowOverlay, CacheIsRebuiltOnlyWhenTheMaskIsSetOrTheSizeChanges)
{
    auto mask = maskWithPixels (41, 41, { { 20, 20, 255 } });
    OpaqueOverlay opaque (opaqueSettings (8));
    opaque.overlay.setMaskImage (mask);
    // Paints once before the mask is altered, so the cut-out is known to be in place.
    ASSERT_EQ (paintOverlay (opaque.overlay).getPixelAt (57, 57).getAlpha(), 0);

    // The held image shares these pixels, yet the cache keeps the old cut-out...
    mask.clear (mask.getBounds());
    // With the offset of 37 the new pixel belongs at (37, 37), far enough from (57, 57) that its
    // rim of 8 cannot reach there.
    mask.setPixelAt (0, 0, juce::Colours::black);
    EXPECT_EQ (paintOverlay (opaque.overlay).getPixelAt (57, 57).getAlpha(), 0);

    // ...until the same image is set again.
    opaque.overlay.setMaskImage (mask);
    auto image = paintOverlay (opaque.overlay);
    // The old hole is gone and the new one has taken its place, so setting the mask replaces the
    // earlier cut-out instead of adding to it.
    EXPECT_EQ (image.getPixelAt (57, 57).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (37, 37).getAlpha(), 0);

    // A new size rebuilds it as well.
    mask.clear (mask.getBounds());
    mask.setPixelAt (1, 1, juce::Colours::black);
    opaque.overlay.setSize (300, 300);
    image = paintOverlay (opaque.overlay);
    // Pixel (1, 1) now lands at (38, 38). Its left neighbour is at a distance of 1 and so gets 31,
    // although it was cut to 0 before the resize.
    EXPECT_EQ (image.getPixelAt (37, 38).getAlpha(), 31);
    EXPECT_EQ (image.getPixelAt (38, 38).getAlpha(), 0);
}
