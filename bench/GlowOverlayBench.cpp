#include "GlowOverlay.h"

#include <benchmark/benchmark.h>

// The glow overlay at the editor's size and settings. The mask is drawn here in the shape the
// artwork's has (a 326 by 326 device body with a soft shadow), plus a one-pixel outline of the same
// body, the worst case for the feather search since nearly every position has to be searched.
namespace
{
    constexpr int overlaySize = 400;
    constexpr int maskSize = 326;

    const auto bodyArea = juce::Rectangle<float> (30.0f, 30.0f, 266.0f, 266.0f);

    juce::Image bodyMask()
    {
        juce::Image mask (juce::Image::ARGB, maskSize, maskSize, true);
        juce::Graphics g (mask);

        juce::Path body;
        body.addRoundedRectangle (bodyArea, 40.0f);
        juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 16, { 4, 6 }).drawForPath (g, body);

        g.setColour (juce::Colours::black.withAlpha (0.9f));
        g.fillPath (body);
        return mask;
    }

    juce::Image outlineMask()
    {
        juce::Image mask (juce::Image::ARGB, maskSize, maskSize, true);
        juce::Graphics g (mask);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (bodyArea, 40.0f, 1.0f);
        return mask;
    }

    // Pulsing mid-flash with the pointer highlight up, so both gradients are drawn and masked, and
    // every tick changes them.
    std::unique_ptr<GlowOverlay> glowingOverlay (const juce::Image& mask)
    {
        auto overlay = std::make_unique<GlowOverlay> (GlowSettings {});
        overlay->stopTimer();
        overlay->setBounds (0, 0, overlaySize, overlaySize);
        overlay->setMaskImage (mask);
        overlay->setPointerPosition (0.3f, 0.6f);
        overlay->setPulsing (true);
        overlay->triggerFlash();

        for (int tick = 0; tick < 13; ++tick)
            overlay->timerCallback();

        return overlay;
    }

    void paintFrames (benchmark::State& state, const juce::Image& mask, bool rebuildEveryFrame)
    {
        auto overlay = glowingOverlay (mask);
        juce::Image frame (juce::Image::ARGB, overlaySize, overlaySize, true);
        juce::Graphics g (frame);

        overlay->paint (g);   // builds the cache once

        for (auto _ : state)
        {
            if (rebuildEveryFrame)
                overlay->setMaskImage (mask);

            overlay->timerCallback();
            overlay->paint (g);
            benchmark::ClobberMemory();
        }
    }

    // One tick and the frame it draws, the cache already built.
    void paintMasked (benchmark::State& state) { paintFrames (state, bodyMask(), false); }
    void paintUnmasked (benchmark::State& state) { paintFrames (state, {}, false); }

    // The mask cache costs the difference between these and the masked paint.
    void paintRebuildingBody (benchmark::State& state) { paintFrames (state, bodyMask(), true); }
    void paintRebuildingOutline (benchmark::State& state) { paintFrames (state, outlineMask(), true); }
}

BENCHMARK (paintMasked)->Name ("GlowOverlay/Paint400/Masked")->Unit (benchmark::kMillisecond);
BENCHMARK (paintUnmasked)->Name ("GlowOverlay/Paint400/Unmasked")->Unit (benchmark::kMillisecond);
BENCHMARK (paintRebuildingBody)->Name ("GlowOverlay/MaskBuildAndPaint/Body326")->Unit (benchmark::kMillisecond);
BENCHMARK (paintRebuildingOutline)->Name ("GlowOverlay/MaskBuildAndPaint/Outline326")->Unit (benchmark::kMillisecond);
