#include "EditorDriver.h"
#include "ComponentTestSupport.h"
#include "HostRecorder.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // The knob and the threshold track lie inside the device body, where the glow never draws.
    const juce::Rectangle<int> knobArea { 150, 150, 100, 100 }, thresholdArea { 95, 133, 55, 175 };

    bool sameIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        return imagesEqual (a.getClippedImage (area).createCopy(), b.getClippedImage (area).createCopy());
    }

    void setBoth (QUELLORAudioProcessor& processor, float thresholdDb, float frequencyHz)
    {
        harness::setParameter (processor, Parameters::ID::threshold, thresholdDb);
        harness::setParameter (processor, Parameters::ID::frequency, frequencyHz);
    }

    // A window opened on its own processor at these values, after its opening.
    struct OpenedWindow
    {
        OpenedWindow (float thresholdDb, float frequencyHz)
        {
            setBoth (processor, thresholdDb, frequencyHz);
            editor = std::make_unique<QUELLORAudioProcessorEditor> (processor);
            driver = std::make_unique<EditorDriver> (*editor);
            driver->finishOpening();
        }

        QUELLORAudioProcessor processor;
        std::unique_ptr<QUELLORAudioProcessorEditor> editor;
        std::unique_ptr<EditorDriver> driver;
    };

    // What such a window shows with the pointer resting at a point, once its bubbles are placed.
    juce::Image hoveredAt (float thresholdDb, float frequencyHz, juce::Point<float> pointer)
    {
        OpenedWindow window (thresholdDb, frequencyHz);
        window.driver->move (pointer.x, pointer.y);
        window.driver->tick();
        return window.driver->snapshot();
    }
}

//==============================================================================
// While a bubble is shown its text follows the value, whatever moved it.
struct BubbleCase
{
    const char* name;
    juce::Point<float> pointer;
    bool frequencyBubble;
    std::function<void (QUELLORAudioProcessor&, EditorDriver&)> moveValue;
    const char* text;
    float thresholdDb, frequencyHz;

    friend void PrintTo (const BubbleCase& c, std::ostream* os) { *os << c.name; }
};

class BubbleFollowsItsValue : public testing::TestWithParam<BubbleCase>
{
protected:
    QUELLORAudioProcessor processor;
    QUELLORAudioProcessorEditor editor { processor };
    EditorDriver driver { editor };
};

TEST_P (BubbleFollowsItsValue, WhileThePointerRestsOnItsControl)
{
    const auto& c = GetParam();
    auto& label = c.frequencyBubble ? driver.frequencyLabel() : driver.thresholdLabel();
    driver.finishOpening();
    driver.move (c.pointer.x, c.pointer.y);
    driver.tick();
    ASSERT_TRUE (label.isVisible());

    c.moveValue (processor, driver);
    EXPECT_EQ (label.getText(), c.text);

    // Once placed, the bubble is the one a window opened on the new value shows under the pointer.
    driver.tick();
    const auto expected = hoveredAt (c.thresholdDb, c.frequencyHz, c.pointer), shown = driver.snapshot();
    EXPECT_TRUE (sameIn (shown, expected, label.getBounds()));
    EXPECT_TRUE (sameIn (shown, expected, c.frequencyBubble ? knobArea : thresholdArea));
}

namespace
{
    void restore (QUELLORAudioProcessor& processor, float thresholdDb, float frequencyHz)
    {
        QUELLORAudioProcessor saved;
        setBoth (saved, thresholdDb, frequencyHz);
        juce::MemoryBlock state;
        saved.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    const juce::Point<float> onTheKnob { 200.0f, 200.0f }, onTheHandle { 130.0f, 223.0f };
}

INSTANTIATE_TEST_SUITE_P (
    Editor, BubbleFollowsItsValue,
    testing::Values (
        BubbleCase { "KnobMovedByTheHost", onTheKnob, true,
                     [] (auto& p, auto&) { setBoth (p, -38.0f, 2000.0f); }, "2.0 kHz", -38.0f, 2000.0f },
        BubbleCase { "HandleMovedByTheHost", onTheHandle, false,
                     [] (auto& p, auto&) { setBoth (p, -70.0f, 12000.0f); }, "-70.0 dB", -70.0f, 12000.0f },
        BubbleCase { "KnobMovedByAPreset", onTheKnob, true,
                     [] (auto&, auto& d) { d.presetButton().onClick(); }, "7.5 kHz", -43.0f, 7500.0f },
        BubbleCase { "HandleMovedByAPreset", onTheHandle, false,
                     [] (auto&, auto& d) { d.presetButton().onClick(); }, "-43.0 dB", -43.0f, 7500.0f },
        BubbleCase { "KnobMovedByARestore", onTheKnob, true,
                     [] (auto& p, auto&) { restore (p, -61.5f, 3060.0f); }, "3.1 kHz", -61.5f, 3060.0f },
        BubbleCase { "HandleMovedByARestore", onTheHandle, false,
                     [] (auto& p, auto&) { restore (p, -61.5f, 3060.0f); }, "-61.5 dB", -61.5f, 3060.0f }),
    CaseName());

// A pointer that comes to rest while the window opens sees the sweep, not the value it arrived at.
TEST (EditorBubble, FollowsTheOpeningAnimationUnderARestingPointer)
{
    QUELLORAudioProcessor processor;
    QUELLORAudioProcessorEditor editor (processor);
    EditorDriver driver (editor);

    // Over the overlap of both zones, before the first tick.
    driver.move (160.0f, 200.0f);
    EXPECT_EQ (driver.frequencyLabel().getText(), "10.8 kHz");
    EXPECT_EQ (driver.thresholdLabel().getText(), "-47.0 dB");

    driver.tick (3);
    EXPECT_EQ (driver.frequencyLabel().getText(), "11.2 kHz");
    EXPECT_EQ (driver.thresholdLabel().getText(), "-43.8 dB");

    driver.tick (12);
    EXPECT_EQ (driver.frequencyLabel().getText(), "12.0 kHz");
    EXPECT_EQ (driver.thresholdLabel().getText(), "-38.0 dB");
}

//==============================================================================
// The window opens on the animation's start, 9 dB and 1200 Hz below the parameters, and sweeps up.
class EditorFirstFrame : public testing::Test
{
protected:
    static void handOverUnchangedValues (QUELLORAudioProcessor& p)
    {
        for (auto* id : { Parameters::ID::threshold, Parameters::ID::frequency })
        {
            auto* parameter = p.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->getValue());
        }
    }

    QUELLORAudioProcessor processor;
};

TEST_F (EditorFirstFrame, APaintBeforeTheFirstTickShowsTheStartState)
{
    const auto start = OpenedWindow (-47.0f, 10800.0f).driver->snapshot();

    QUELLORAudioProcessorEditor editor (processor);
    EditorDriver driver (editor);
    auto first = driver.snapshot();
    EXPECT_TRUE (sameIn (first, start, knobArea));
    EXPECT_TRUE (sameIn (first, start, thresholdArea));

    // A host may hand the attachments the parameters' unchanged values at any moment; from another
    // thread they arrive the same way, only later.
    handOverUnchangedValues (processor);
    first = driver.snapshot();
    EXPECT_TRUE (sameIn (first, start, knobArea));
    EXPECT_TRUE (sameIn (first, start, thresholdArea));
}

TEST_F (EditorFirstFrame, UnchangedValuesHandedOverDuringTheSweepChangeNoFrame)
{
    QUELLORAudioProcessor undisturbedProcessor;
    QUELLORAudioProcessorEditor undisturbed (undisturbedProcessor), editor (processor);
    EditorDriver undisturbedDriver (undisturbed), driver (editor);

    for (int tick = 0; tick <= 15; ++tick)
    {
        handOverUnchangedValues (processor);
        const auto frame = driver.snapshot(), expected = undisturbedDriver.snapshot();
        EXPECT_TRUE (sameIn (frame, expected, knobArea)) << "tick " << tick;
        EXPECT_TRUE (sameIn (frame, expected, thresholdArea)) << "tick " << tick;

        driver.tick();
        undisturbedDriver.tick();
    }

    EXPECT_EQ (driver.frequencySlider().getValue(), 12000.0);
    EXPECT_NEAR (driver.thresholdSlider().getValue(), -38.0, 1e-4);
}

//==============================================================================
namespace
{
    enum class Pointer { mouse, pen };

    // A native window that exists for JUCE alone: it takes the system's mouse events and draws nowhere.
    class HeadlessPeer : public juce::ComponentPeer
    {
    public:
        using ComponentPeer::ComponentPeer;
        using ComponentPeer::localToGlobal;
        using ComponentPeer::globalToLocal;

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return false; }
        void grabFocus() override {}
        void repaint (const juce::Rectangle<int>&) override {}
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return {}; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    private:
        juce::Rectangle<int> bounds;
    };

    // A host's window on the desktop holding the plug-in's window, and two pointers, the mouse and a
    // pen, whose events reach it through the window's peer as the system delivers them.
    class TwoPointers
    {
    public:
        explicit TwoPointers (juce::Component& window)
        {
            hostWindow.setBounds (0, 0, 400, 400);
            hostWindow.addAndMakeVisible (window);
            hostWindow.addToDesktop (0);
            hostWindow.setVisible (true);

            // JUCE only creates a pointer's source on its first event, which it then drops; a real pen
            // hovers before it touches.
            hover (Pointer::pen, 0.0f, 0.0f);
        }

        // Both pointers are let go, so no later test meets a source still held down.
        ~TwoPointers()
        {
            release (Pointer::mouse, 0.0f, 0.0f);
            release (Pointer::pen, 0.0f, 0.0f);
        }

        void press (Pointer p, float x, float y) { send (p, { x, y }, juce::ModifierKeys::leftButtonModifier); }
        void drag (Pointer p, float x, float y) { send (p, { x, y }, juce::ModifierKeys::leftButtonModifier); }
        void release (Pointer p, float x, float y) { send (p, { x, y }, {}); }
        void hover (Pointer p, float x, float y) { send (p, { x, y }, {}); }

    private:
        struct HostWindow : public juce::Component
        {
            juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new HeadlessPeer (*this, styleFlags); }
        };

        void send (Pointer p, juce::Point<float> position, juce::ModifierKeys buttons)
        {
            hostWindow.getPeer()->handleMouseEvent (p == Pointer::mouse ? juce::MouseInputSource::InputSourceType::mouse
                                                                        : juce::MouseInputSource::InputSourceType::pen,
                                                    position, buttons, juce::MouseInputSource::defaultPressure,
                                                    juce::MouseInputSource::defaultOrientation, ++time);
        }

        HostWindow hostWindow;
        juce::int64 time = juce::Time::currentTimeMillis();
    };

    struct Point
    {
        Pointer pointer;
        float x, y;
    };

    // A drag by one pointer that another pointer presses into, drags and releases in the middle of.
    struct SecondPressCase
    {
        const char* name;
        Point first, second;
        const char* draggedId;
        float draggedTo;

        friend void PrintTo (const SecondPressCase& c, std::ostream* os) { *os << c.name; }
    };
}

class SecondPress : public testing::TestWithParam<SecondPressCase>
{
protected:
    SecondPress()
    {
        EditorDriver (editor).finishOpening();
    }

    float value (const char* id) { return harness::rawValue (processor, id); }

    QUELLORAudioProcessor processor;
    HostRecorder host { processor };
    QUELLORAudioProcessorEditor editor { processor };
};

TEST_P (SecondPress, DuringADragStartsAndEndsNothing)
{
    const auto& [name, first, second, draggedId, draggedTo] = GetParam();
    const std::string dragged = draggedId, other = dragged == "frequency" ? "threshold" : "frequency";
    TwoPointers pointers (editor);

    pointers.press (first.pointer, first.x, first.y);
    pointers.drag (first.pointer, first.x, first.y - 10.0f);
    pointers.press (second.pointer, second.x, second.y);
    pointers.drag (second.pointer, second.x, second.y - 30.0f);
    pointers.drag (first.pointer, first.x, first.y - 20.0f);
    pointers.release (second.pointer, second.x, second.y - 30.0f);
    pointers.drag (first.pointer, first.x, first.y - 30.0f);
    EXPECT_FLOAT_EQ (value (other.c_str()), other == "frequency" ? 12000.0f : -38.0f);
    EXPECT_NEAR (value (draggedId), draggedTo, 1e-4);
    pointers.release (first.pointer, first.x, first.y - 30.0f);

    EXPECT_EQ (host.events, (std::vector<std::string> { "begin " + dragged, "change " + dragged, "change " + dragged,
                                                        "change " + dragged, "end " + dragged }));

    // The second pointer's next press starts a drag of its own.
    host.events.clear();
    pointers.press (second.pointer, second.x, second.y);
    pointers.release (second.pointer, second.x, second.y);
    ASSERT_FALSE (host.events.empty());
    EXPECT_EQ (host.events.front().rfind ("begin ", 0), 0u);
    EXPECT_TRUE (host.openGestures().empty());
}

// 10 pixels are 950 Hz on the knob and 5.6 dB on the track; a press more than 20 pixels from the
// handle, at -38 dB on y 223, would move it there.
INSTANTIATE_TEST_SUITE_P (
    Editor, SecondPress,
    testing::Values (SecondPressCase { "PenOnTheFarTrackDuringAKnobDrag", { Pointer::mouse, 200.0f, 200.0f },
                                       { Pointer::pen, 130.0f, 290.0f }, "frequency", 14850.0f },
                     SecondPressCase { "PenOnTheKnobDuringAKnobDrag", { Pointer::mouse, 200.0f, 200.0f },
                                       { Pointer::pen, 220.0f, 230.0f }, "frequency", 14850.0f },
                     SecondPressCase { "MouseOnTheKnobDuringAHandleDrag", { Pointer::pen, 130.0f, 223.0f },
                                       { Pointer::mouse, 200.0f, 200.0f }, "threshold", -21.2f },
                     SecondPressCase { "MouseOnTheFarTrackDuringAHandleDrag", { Pointer::pen, 130.0f, 223.0f },
                                       { Pointer::mouse, 130.0f, 160.0f }, "threshold", -21.2f }),
    CaseName());

TEST (EditorSecondPress, WindowClosedDuringBothPressesLeavesNoGestureOpen)
{
    QUELLORAudioProcessor processor;
    HostRecorder host (processor);
    auto editor = std::make_unique<QUELLORAudioProcessorEditor> (processor);
    EditorDriver (*editor).finishOpening();
    TwoPointers pointers (*editor);

    pointers.press (Pointer::mouse, 200.0f, 200.0f);
    pointers.drag (Pointer::mouse, 200.0f, 190.0f);
    pointers.press (Pointer::pen, 130.0f, 290.0f);
    editor.reset();

    EXPECT_EQ (host.events, (std::vector<std::string> { "begin frequency", "change frequency", "end frequency" }));
    EXPECT_TRUE (host.openGestures().empty());
}
