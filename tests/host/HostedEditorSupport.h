#pragma once

#include "EditorDriver.h"
#include "HostScreen.h"
#include "PluginEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

// What the tests of a hosted editor share: the host's message loop, the hosted parameters in real
// units, and the window as the plug-in's own code draws it in-process.
namespace HostedEditorSupport
{
    // Lets the host's message loop run: it carries the plug-in's timers and window events too.
    inline void runFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Hosted parameters in real units, through the in-process processor's identical parameters.
    struct RealUnits
    {
        juce::AudioProcessorParameter& hostedParameter (const char* id) const
        {
            return *hosted.getParameters()[reference.parameters.getParameter (id)->getParameterIndex()];
        }

        float get (const char* id) const { return reference.parameters.getParameter (id)->convertFrom0to1 (hostedParameter (id).getValue()); }
        void set (const char* id, float value) const { hostedParameter (id).setValueNotifyingHost (reference.parameters.getParameter (id)->convertTo0to1 (value)); }

        juce::AudioPluginInstance& hosted;
        const QUELLORAudioProcessor& reference;
    };

    // The window an in-process editor shows once its opening animation has run.
    inline juce::Image drawnAfterOpening (QUELLORAudioProcessor& processor)
    {
        QUELLORAudioProcessorEditor editor (processor);
        EditorDriver driver (editor);
        driver.finishOpening();
        return driver.snapshot();
    }

    // The same window with the pointer resting at a point, once its bubbles are placed, and where the
    // bubble shown there is.
    struct Hovered
    {
        juce::Image image;
        juce::Rectangle<int> bubbleArea;
    };

    inline Hovered drawnWithThePointerAt (QUELLORAudioProcessor& processor, juce::Point<int> pointer)
    {
        QUELLORAudioProcessorEditor editor (processor);
        EditorDriver driver (editor);
        driver.finishOpening();
        driver.move ((float) pointer.x, (float) pointer.y);
        driver.tick();

        const auto& bubble = driver.frequencyLabel().isVisible() ? driver.frequencyLabel() : driver.thresholdLabel();
        jassert (bubble.isVisible());
        return { driver.snapshot(), bubble.getBounds() };
    }

    // The share of pixels in an area whose colour differs by more than a rounding error.
    inline double differingShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int differing = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

                if (std::abs (p.getRed() - q.getRed()) > 8 || std::abs (p.getGreen() - q.getGreen()) > 8
                    || std::abs (p.getBlue() - q.getBlue()) > 8)
                    ++differing;
            }

        return (double) differing / (double) (area.getWidth() * area.getHeight());
    }

    // The knob and the threshold track lie inside the device body, where the glow never draws.
    inline const juce::Rectangle<int> knobArea { 150, 150, 100, 100 }, thresholdArea { 95, 133, 55, 175 };

    // The window on the screen, grabbed until it shows what `expected` shows in each area: a loaded
    // machine or a sanitizer build may deliver the window's ticks late, so it gets up to ten seconds.
    inline juce::Image grabOnceItShows (const HostScreen& screen, juce::Point<int> origin, const juce::Image& expected,
                                        std::initializer_list<juce::Rectangle<int>> areas)
    {
        const auto shows = [&] (const juce::Image& image)
        {
            return std::all_of (areas.begin(), areas.end(), [&] (auto area) { return differingShare (image, expected, area) < 0.002; });
        };

        auto shown = screen.grab ({ origin.x, origin.y, 400, 400 });

        for (int wait = 0; wait < 100 && shown.isValid() && ! shows (shown); ++wait)
        {
            runFor (100);
            shown = screen.grab ({ origin.x, origin.y, 400, 400 });
        }

        return shown;
    }
} // namespace HostedEditorSupport
