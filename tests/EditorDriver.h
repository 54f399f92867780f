/*
 * Steps an open editor synchronously, so a test can act, tick and then read a label, a slider or a
 * picture at once. A press stores its position and time, and later events carry them until the
 * next press, so a drag or release belongs after a press. Child components are looked up afresh on
 * each call.
 */
#pragma once

#include "PluginEditor.h"

// Drives an open editor as JUCE would: timer ticks, and mouse events from the desktop's main mouse
// source delivered to the editor's own callbacks. Its children are reached in their z-order.
class EditorDriver
{
public:
    explicit EditorDriver (QUELLORAudioProcessorEditor& editorToDrive) : editor (editorToDrive) {}

    void tick (int count = 1)
    {
        // Calling through the Timer base, where timerCallback is public, works whatever access the
        // editor gives its override.
        for (int i = 0; i < count; ++i)
            static_cast<juce::Timer&> (editor).timerCallback();
    }

    // The opening animation lasts 15 ticks.
    void finishOpening() { tick (15); }

    // The window's own tick, the meter's and the glow's, as the message loop runs all three timers.
    void frame (int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            tick();
            meter().timerCallback();
            glow().timerCallback();
        }
    }

    void move (float x, float y) { editor.mouseMove (event ({ x, y }, false)); }
    void exit (float x, float y) { editor.mouseExit (event ({ x, y }, false)); }

    void press (float x, float y)
    {
        // Stored before the event is built, because event() reads both members.
        downPosition = { x, y };
        downTime = juce::Time::getCurrentTime();
        editor.mouseDown (event (downPosition, false));
    }

    void drag (float x, float y) { editor.mouseDrag (event ({ x, y }, true)); }
    // Counts as dragged only if it ends away from the press: pressed at (200, 200), a release at
    // (200, 190) is a drag, one at (200, 200) is not, even after drags in between.
    void release (float x, float y) { editor.mouseUp (event ({ x, y }, juce::Point<float> (x, y) != downPosition)); }

    void click (float x, float y)
    {
        press (x, y);
        release (x, y);
    }

    // These indices are the editor's child order, so adding or reordering children there means
    // renumbering here.
    juce::TextButton& presetButton() const { return child<juce::TextButton> (0); }
    juce::TextButton& filterModeButton() const { return child<juce::TextButton> (1); }
    GRMeter& meter() const { return child<GRMeter> (2); }
    juce::Slider& thresholdSlider() const { return child<juce::Slider> (3); }
    juce::Slider& frequencySlider() const { return child<juce::Slider> (4); }
    juce::Label& frequencyLabel() const { return child<juce::Label> (5); }
    juce::Label& thresholdLabel() const { return child<juce::Label> (6); }
    GlowOverlay& glow() const { return child<GlowOverlay> (7); }

    // At scale 1 a picture's pixels match the editor's coordinates.
    juce::Image snapshot() const { return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f); }

private:
    template <typename Type>
    Type& child (int index) const
    {
        // Null for an index out of range or a child of another type.
        auto* c = dynamic_cast<Type*> (editor.getChildComponent (index));
        jassert (c != nullptr);
        return *c;
    }

    juce::MouseEvent event (juce::Point<float> position, bool dragged) const
    {
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 position,
                 juce::ModifierKeys(),
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &editor,
                 &editor,
                 juce::Time::getCurrentTime(),
                 downPosition,
                 downTime,
                 1,
                 dragged };
    }

    // Not owned: the editor must outlive the driver's use.
    QUELLORAudioProcessorEditor& editor;
    juce::Point<float> downPosition;
    juce::Time downTime;
};
