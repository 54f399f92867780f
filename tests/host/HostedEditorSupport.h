#pragma once

#include "EditorDriver.h"
#include "PluginEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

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
} // namespace HostedEditorSupport
