/*
 * Drives the plug-in window without a user or a host and checks what comes out of it: slider and
 * parameter values, the gestures reported to the host, the labels, the pixels drawn and the areas
 * asked to be repainted. The shared fixture holds a processor, a recorder of host events, the
 * editor and a driver that sends it mouse events and timer ticks. A test normally sets parameters,
 * opens the editor, moves time on by calling the driver and then compares results, so nothing
 * waits on a real clock. Derived fixtures start from a later state: the opening animation
 * finished, measuring artwork in place, or the window fully settled. When a test closes the window
 * itself, it drops the driver before the editor the driver was built on.
 */
#include "ComponentTestSupport.h"
#include "EditorDriver.h"
#include "HostRecorder.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using Artwork = QUELLORAudioProcessorEditor::Artwork;

    // The editor with the browser launch recorded instead of performed.
    class TestEditor : public QUELLORAudioProcessorEditor
    {
    public:
        using QUELLORAudioProcessorEditor::QUELLORAudioProcessorEditor;

        juce::StringArray openedPages;

    private:
        // The false argument leaves any query parameters out of the recorded text, so tests
        // compare the plain page address.
        void openProductPage (const juce::URL& page) override { openedPages.add (page.toString (false)); }
    };

    // PNG bytes that live for the whole run: the image cache is keyed by their address. They are
    // kept in plain storage, as JUCE objects left at exit trip its leak checks in Debug.
    Artwork::Png keepPng (const juce::Image& image)
    {
        // Blocks are appended and not removed, so an address handed out earlier keeps its bytes
        // and cannot come back with a different picture, which the address-keyed cache would
        // mistake for the first one.
        static std::list<std::vector<char>> blocks;
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);

        const auto* bytes = static_cast<const char*> (out.getData());
        // The stream and its buffer end with this call, so the bytes are copied into the list
        // before a pointer to them is returned.
        const auto& kept = blocks.emplace_back (bytes, bytes + out.getDataSize());
        return { kept.data(), (int) kept.size() };
    }

    juce::Image filled (int size, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, size, size, true);
        image.clear (image.getBounds(), colour);
        return image;
    }

    // Black face, a solid blue handle square and an indicator that is a red dot 56.6 pixels out
    // along the lower-left diagonal, so positions can be read off a snapshot.
    const Artwork& measuringArtwork()
    {
        // Built on first use and then shared, so repeated openings pass the same addresses and
        // find the images already decoded.
        static const Artwork artwork = []
        {
            juce::Image indicator (juce::Image::ARGB, 234, 234, true);
            juce::Graphics g (indicator);
            g.setColour (juce::Colours::red);
            // The ellipse is given by its top-left corner, hence the extra 8 pixels of radius. Its
            // centre is (77, 157), which is 40 left of and 40 below the image centre of 117. Drawn
            // at half size that becomes 20 and 20, the offsets IndicatorTest starts from.
            g.fillEllipse (117.0f - 40.0f - 8.0f, 117.0f + 40.0f - 8.0f, 16.0f, 16.0f);

            // Starting from the embedded set keeps the glow mask real; the three images replaced
            // below have the same pixel sizes as the embedded ones, so the layout is not affected.
            auto a = Artwork::embedded();
            a.background = keepPng (filled (826, juce::Colours::black));
            a.sliderHandle = keepPng (filled (127, juce::Colour (0xff0000ff)));
            a.knobIndicator = keepPng (indicator);
            return a;
        }();

        return artwork;
    }

    // Returns the smallest rectangle around the pixels that satisfy the predicate, or an empty one
    // if none does. Matches at (3, 5) and (7, 6) give x 3, y 5, width 5, height 2. Stray matches
    // anywhere in the image widen the result, so a predicate has to be narrow enough to pick out
    // one drawn part.
    template <typename Predicate>
    juce::Rectangle<int> boundsOfPixels (const juce::Image& image, Predicate&& matches)
    {
        juce::Rectangle<int> bounds;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (matches (image.getPixelAt (x, y)))
                    bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

        return bounds;
    }

    class EditorTest : public testing::Test
    {
    protected:
        void open (const Artwork& artwork = Artwork::embedded())
        {
            // The new editor is built before the old pointer is replaced, and the old driver would
            // still refer to the old editor. A test that opens twice therefore resets the driver
            // and then the editor first.
            editor = std::make_unique<TestEditor> (processor, artwork);
            driver = std::make_unique<EditorDriver> (*editor);
        }

        void setParameter (const char* id, float value) { harness::setParameter (processor, id, value); }
        float parameter (const char* id) { return harness::rawValue (processor, id); }

        // Members are destroyed in reverse order: driver, editor, host recorder, processor. The
        // editor and the recorder both work on the processor, so it has to be declared before them
        // and outlive them.
        QUELLORAudioProcessor processor;
        HostRecorder host { processor };
        std::unique_ptr<TestEditor> editor;
        std::unique_ptr<EditorDriver> driver;
    };
}

//==============================================================================
TEST_F (EditorTest, ProcessorCreatesTheWindow)
{
    EXPECT_TRUE (processor.hasEditor());
    // createEditor hands over a new object that the caller must delete, so a smart pointer takes
    // it at once.
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    ASSERT_NE (dynamic_cast<QUELLORAudioProcessorEditor*> (created.get()), nullptr);
    EXPECT_EQ (created->getBounds(), juce::Rectangle<int> (0, 0, 400, 400));
}

// Eight children are the two buttons, the two sliders, the two labels, the meter and the glow. The
// sliders are visible but have no area, so they hold values and parameter links without drawing or
// taking clicks. The labels start hidden with fully transparent text.
TEST_F (EditorTest, BuildsItsChildrenBackToFrontWithTheOverlayInFront)
{
    open();

    ASSERT_EQ (editor->getNumChildComponents(), 8);
    EXPECT_EQ (driver->presetButton().getButtonText(), "H");
    EXPECT_EQ (driver->filterModeButton().getButtonText(), "");
    EXPECT_NE (dynamic_cast<PresetButtonLookAndFeel*> (&driver->presetButton().getLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<PresetButtonLookAndFeel*> (&driver->filterModeButton().getLookAndFeel()), nullptr);
    EXPECT_EQ (driver->presetButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));
    EXPECT_EQ (driver->presetButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xffffffff));

    for (auto* slider : { &driver->thresholdSlider(), &driver->frequencySlider() })
    {
        EXPECT_TRUE (slider->isVisible());
        EXPECT_TRUE (slider->getBounds().isEmpty());
    }

    for (auto* label : { &driver->frequencyLabel(), &driver->thresholdLabel() })
    {
        EXPECT_FALSE (label->isVisible());
        EXPECT_EQ (label->getText(), "");
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0x00000000));
    }

    // The sliders carry the parameters' own ranges in real units.
    EXPECT_DOUBLE_EQ (driver->thresholdSlider().getMinimum(), -80.0);
    EXPECT_DOUBLE_EQ (driver->thresholdSlider().getMaximum(), -10.0);
    EXPECT_DOUBLE_EQ (driver->frequencySlider().getMinimum(), 1000.0);
    EXPECT_DOUBLE_EQ (driver->frequencySlider().getMaximum(), 20000.0);
}

TEST_F (EditorTest, ClicksOverTheButtonsReachTheButtonsDespiteTheOverlay)
{
    open();
    // JUCE's getComponentAt finds nothing in an invisible component, so without this line the
    // lookups below would return null.
    editor->setVisible (true);

    // The overlay, the labels and the zero-size sliders let the mouse through.
    EXPECT_EQ (editor->getComponentAt (160, 280), &driver->presetButton());
    EXPECT_EQ (editor->getComponentAt (244, 302), &driver->filterModeButton());
    EXPECT_EQ (editor->getComponentAt (280, 200), &driver->meter());
    // The knob and the threshold handle have no component of their own: at their centres the
    // editor itself receives the mouse, which is why its own handlers can run both drags.
    EXPECT_EQ (editor->getComponentAt (200, 200), editor.get());
    EXPECT_EQ (editor->getComponentAt (130, 223), editor.get());

    // A later layout pass raises the buttons in front of the overlay.
    auto& glow = driver->glow();
    auto& presetButton = driver->presetButton();
    auto& filterModeButton = driver->filterModeButton();
    editor->resized();
    // A higher child index is nearer the front. With eight children, 7 is the front place, so both
    // buttons now lie over the glow at 5.
    EXPECT_EQ (editor->getIndexOfChildComponent (&glow), 5);
    EXPECT_EQ (editor->getIndexOfChildComponent (&presetButton), 6);
    EXPECT_EQ (editor->getIndexOfChildComponent (&filterModeButton), 7);
}

//==============================================================================
struct OpeningStart
{
    const char* name;
    float thresholdDb, frequencyHz, startThresholdDb, startFrequencyHz;
};

class OpeningAnimationStart : public EditorTest, public testing::WithParamInterface<OpeningStart> {};

// The animation starts 9 dB and 1200 Hz below the parameters. From the defaults that is -38 - 9 =
// -47 dB and 12000 - 1200 = 10800 Hz. From -75 dB and 1500 Hz it would be -84 dB and 300 Hz,
// outside the ranges, so the sliders start at -80 dB and 1000 Hz.
TEST_P (OpeningAnimationStart, StartsBelowTheParametersClampedToTheirRanges)
{
    setParameter (Parameters::ID::threshold, GetParam().thresholdDb);
    setParameter (Parameters::ID::frequency, GetParam().frequencyHz);
    open();

    EXPECT_NEAR (driver->thresholdSlider().getValue(), GetParam().startThresholdDb, 1e-4);
    EXPECT_NEAR (driver->frequencySlider().getValue(), GetParam().startFrequencyHz, 1e-2);
}

INSTANTIATE_TEST_SUITE_P (Editor, OpeningAnimationStart,
                          testing::Values (OpeningStart { "AtTheDefaults", -38.0f, 12000.0f, -47.0f, 10800.0f },
                                           OpeningStart { "ClampedToTheLowerEnds", -75.0f, 1500.0f, -80.0f, 1000.0f },
                                           OpeningStart { "AtTheUpperEnds", -10.0f, 20000.0f, -19.0f, 18800.0f }),
                          CaseName());

struct OpeningTick
{
    const char* name;
    int tick;
    double thresholdOffsetDb, frequencyOffsetHz;
};

class OpeningAnimationTicks : public EditorTest, public testing::WithParamInterface<OpeningTick> {};

// The expected offsets follow the starting offset times the square of the remaining share of
// fifteen ticks. After 5 ticks 10/15 remains, its square is 0.444, and -9 dB and -1200 Hz shrink
// to -4.0 dB and -533.3 Hz. After 14 ticks 1/225 is left: -0.04 dB and -5.3 Hz.
TEST_P (OpeningAnimationTicks, EasesOutTowardsTheParametersWithoutTouchingThem)
{
    open();
    driver->tick (GetParam().tick);

    // Within half a step of the eased offset: the sliders snap to 0.1 dB and 10 Hz.
    EXPECT_NEAR (driver->thresholdSlider().getValue(), -38.0 + GetParam().thresholdOffsetDb, 0.05 + 1e-4);
    EXPECT_NEAR (driver->frequencySlider().getValue(), 12000.0 + GetParam().frequencyOffsetHz, 5.0 + 1e-2);
    // The sliders are attached to the parameters, so a step that notified listeners would write
    // the animated value to the host. An empty record and unchanged parameters show that the
    // animation moves the sliders silently.
    EXPECT_TRUE (host.events.empty());
    EXPECT_FLOAT_EQ (parameter (Parameters::ID::threshold), -38.0f);
    EXPECT_FLOAT_EQ (parameter (Parameters::ID::frequency), 12000.0f);
}

INSTANTIATE_TEST_SUITE_P (Editor, OpeningAnimationTicks,
                          testing::Values (OpeningTick { "AfterOneTick", 1, -7.84, -1045.3 },
                                           OpeningTick { "AfterThreeTicks", 3, -5.76, -768.0 },
                                           OpeningTick { "AfterFiveTicks", 5, -4.0, -533.3 },
                                           OpeningTick { "AfterTenTicks", 10, -1.0, -133.3 },
                                           OpeningTick { "AfterFourteenTicks", 14, -0.04, -5.3 }),
                          CaseName());

TEST_F (EditorTest, OpeningAnimationEndsExactlyOnTheParametersAndStaysThere)
{
    setParameter (Parameters::ID::threshold, -51.3f);
    setParameter (Parameters::ID::frequency, 7550.0f);
    // The two parameter changes above are preparation, so the record is emptied before the part
    // whose silence is checked at the end.
    host.events.clear();
    open();

    driver->tick (15);
    // Compared as floats and for equality: the last tick has to land on the parameter's own value,
    // not on an eased value close to it. The looser checks below then confirm that this value is
    // the one set above.
    EXPECT_EQ ((float) driver->thresholdSlider().getValue(), parameter (Parameters::ID::threshold));
    EXPECT_EQ ((float) driver->frequencySlider().getValue(), parameter (Parameters::ID::frequency));
    EXPECT_NEAR (driver->thresholdSlider().getValue(), -51.3, 1e-4);
    EXPECT_NEAR (driver->frequencySlider().getValue(), 7550.0, 1e-2);

    // Ticks after the fifteenth leave the sliders alone.
    driver->thresholdSlider().setValue (-60.0, juce::dontSendNotification);
    // The silent move to -60 left the parameter at -51.3, so an animation that was still running
    // would pull the slider back to it here.
    driver->tick (3);
    EXPECT_DOUBLE_EQ (driver->thresholdSlider().getValue(), -60.0);

    EXPECT_TRUE (host.events.empty());
}

// The window's timer paces the opening and the meter's readings.
TEST_F (EditorTest, OpeningLastsHalfASecondAndTheMeterGetsAReadingForEachOfItsSteps)
{
    open();
    ASSERT_TRUE (editor->isTimerRunning());

    // Each tick of the opening sets the slider again; the first tick after it leaves it alone.
    auto& slider = driver->thresholdSlider();
    // Counts the ticks that moved the slider. The marker value of -60 works because the opening
    // runs from -47 up to -38 dB and does not pass it. The limit of 1000 ends the loop if the
    // animation does not finish.
    auto openingTicks = 0;

    for (; openingTicks < 1000; ++openingTicks)
    {
        slider.setValue (-60.0, juce::dontSendNotification);
        driver->tick();

        if (slider.getValue() == -60.0)
            break;
    }

    // With the fifteen ticks of the tests above, the timer interval has to lie between 32 and 35
    // ms to pass. Changing the tick count or the interval alone would change how long the opening
    // lasts.
    EXPECT_NEAR (openingTicks * editor->getTimerInterval(), 500, 25) << openingTicks << " ticks";

    // The window reads the processor on each tick: at least once for every easing step of the meter.
    EXPECT_LE (editor->getTimerInterval(), driver->meter().getTimerInterval());
}

// Whatever moves a parameter while the window opens ends the animation with both sliders on their
// parameters, so no slider is later pulled back to the value the window opened with.
TEST_F (EditorTest, HostChangeDuringTheOpeningEndsItAtOnce)
{
    open();
    driver->tick (3);

    setParameter (Parameters::ID::frequency, 5000.0f);
    // No tick lies between the change and these checks, so the slider follows at once on the
    // message thread. The threshold slider, not touched by the host, also leaves its position of
    // about -43.8 dB after three ticks and goes straight to -38.
    EXPECT_DOUBLE_EQ (driver->frequencySlider().getValue(), 5000.0);
    EXPECT_NEAR (driver->thresholdSlider().getValue(), -38.0, 1e-4);

    driver->tick (15);
    EXPECT_DOUBLE_EQ (driver->frequencySlider().getValue(), 5000.0);
    EXPECT_NEAR (driver->thresholdSlider().getValue(), -38.0, 1e-4);
}

TEST_F (EditorTest, HostChangeFromAnotherThreadEndsTheOpeningOnTheNextTick)
{
    open();
    driver->tick (2);

    // Off the message thread the attachment only queues the value; the tick still sees the parameter.
    std::thread ([this] { setParameter (Parameters::ID::threshold, -20.0f); }).join();
    driver->tick();

    EXPECT_NEAR (driver->thresholdSlider().getValue(), -20.0, 1e-4);
    EXPECT_DOUBLE_EQ (driver->frequencySlider().getValue(), 12000.0);

    driver->tick (15);
    EXPECT_NEAR (driver->thresholdSlider().getValue(), -20.0, 1e-4);
}

TEST_F (EditorTest, PresetDuringTheOpeningEndsItOnThePresetValues)
{
    open();
    driver->tick (2);

    driver->presetButton().onClick();
    driver->tick (15);

    // One click from the opening label H selects HM: 7500 Hz and -43 dB. The fifteen extra ticks
    // would show an animation still heading for the old values.
    EXPECT_DOUBLE_EQ (driver->frequencySlider().getValue(), 7500.0);
    EXPECT_NEAR (driver->thresholdSlider().getValue(), -43.0, 1e-4);
    EXPECT_FLOAT_EQ (parameter (Parameters::ID::frequency), 7500.0f);
}

TEST_F (EditorTest, KnobDragDuringTheOpeningStartsFromTheParameter)
{
    open();
    driver->tick (2);

    driver->press (200.0f, 200.0f);
    driver->drag (200.0f, 198.0f);

    // Two pixels at 95 Hz each give 190 Hz, counted from the parameter at 12000. After two ticks
    // the slider still showed about 11100 Hz, so starting from the slider would have made the
    // sound jump down on the first movement.
    EXPECT_FLOAT_EQ (parameter (Parameters::ID::frequency), 12000.0f + 190.0f);
    EXPECT_NEAR (driver->thresholdSlider().getValue(), -38.0, 1e-4);
}

//==============================================================================
class MouseTest : public EditorTest
{
protected:
    // The opening is completed first so that the sliders sit on the default parameters, -38 dB and
    // 12000 Hz, and a press does not have to end an animation. The expected numbers in the tests
    // built on this fixture count from those defaults.
    void SetUp() override
    {
        open();
        driver->finishOpening();
    }
};

TEST_F (MouseTest, KnobDragOfTwoHundredPixelsSpansTheWholeRange)
{
    setParameter (Parameters::ID::frequency, 1000.0f);

    driver->press (200.0f, 240.0f);
    driver->drag (200.0f, 239.0f);
    EXPECT_FLOAT_EQ (parameter (Parameters::ID::frequency), 1100.0f); // 95 Hz, snapped to the 10 Hz step

    // Movement is sent one pixel at a time because the value is snapped after each event. The
    // check is therefore that the small snapped steps also reach the top by y 40, 200 pixels above
    // the press.
    for (int y = 238; y >= 40; --y)
        driver->drag (200.0f, (float) y);

    EXPECT_FLOAT_EQ (parameter (Parameters::ID::frequency), 20000.0f);

    // Beyond the end the value holds, and the first step back moves it at once.
    driver->drag (200.0f, 0.0f);
    EXPECT_FLOAT_EQ (parameter (Parameters::ID::frequency), 20000.0f);
    driver->drag (200.0f, 2.0f);
    // Two pixels back from the end give 20000 - 2 x 95 = 19810. The 40 pixels dragged past the end
    // were dropped, not stored, or the value would still be held at the maximum.
    EXPECT_FLOAT_EQ (parameter (Parameters::ID::frequency), 19810.0f);

    driver->release (200.0f, 2.0f);
    EXPECT_FLOAT_EQ (parameter (Parameters::ID::threshold), -38.0f);
}

// A pixel is worth 95 Hz and half a step is 5 Hz, so 0.05 pixels, 4.75 Hz, rounds away. The second
// drag tells the two possible anchors apart: 0.95 pixels from the new one give 90.25 Hz and 12090,
// while a full pixel from the press would give 95 Hz and round to 12100.
TEST_F (MouseTest, KnobStepBelowHalfAFrequencyStepChangesNothingButMovesTheAnchor)
{
    driver->press (200.0f, 200.0f);
    driver->drag (200.0f, 199.95f); // 4.75 Hz
    EXPECT_FLOAT_EQ (parameter (Parameters::ID::frequency), 12000.0f);
    driver->drag (200.0f, 199.0f);  // 90.25 Hz from the new anchor
    EXPECT_FLOAT_EQ (parameter (Parameters::ID::frequency), 12090.0f);
}

struct ThresholdPress
{
    const char* name;
    float y;
    float expectedDb;
};

class ThresholdPressTest : public MouseTest, public testing::WithParamInterface<ThresholdPress> {};

// At -38 dB the handle's centre is at y 223.
TEST_P (ThresholdPressTest, JumpsOnlyWhenMoreThanTwentyPixelsFromTheHandle)
{
    // The track runs from y 173 at -10 dB to y 298 at -80 dB, 70 dB over 125 pixels or 0.56 dB a
    // pixel. A press at y 244 is 21 pixels below the handle, so it jumps: 71 x 0.56 = 39.76 below
    // -10 gives -49.76, snapped to -49.8. At exactly 20 pixels the value stays.
    driver->press (130.0f, GetParam().y);
    EXPECT_NEAR (parameter (Parameters::ID::threshold), GetParam().expectedDb, 1e-4);
}

INSTANTIATE_TEST_SUITE_P (Editor, ThresholdPressTest,
                          testing::Values (ThresholdPress { "TwentyPixelsBelowKeepsTheValue", 243.0f, -38.0f },
                                           ThresholdPress { "TwentyPixelsAboveKeepsTheValue", 203.0f, -38.0f },
                                           ThresholdPress { "TwentyOnePixelsBelowJumps", 244.0f, -49.8f },
                                           ThresholdPress { "TopOfTheTrackJumpsToTheMaximum", 173.0f, -10.0f },
                                           ThresholdPress { "AboveTheTrackStopsAtTheMaximum", 133.0f, -10.0f },
                                           ThresholdPress { "BottomOfTheTrackJumpsToTheMinimum", 298.0f, -80.0f },
                                           ThresholdPress { "BelowTheTrackStopsAtTheMinimum", 307.0f, -80.0f }),
                          CaseName());

TEST_F (MouseTest, ThresholdDragKeepsTheHandlesOffsetToThePointer)
{
    // The press is 7 pixels below the handle's centre, near enough not to jump, and that distance
    // is kept. At y 255 the centre is at 248, 75 pixels down the track: -10 - 75 x 0.56 = -52 dB.
    driver->press (130.0f, 230.0f);
    driver->drag (130.0f, 255.0f);
    EXPECT_NEAR (parameter (Parameters::ID::threshold), -52.0f, 1e-4);

    // Past the end of the track the value holds, and moves again once the handle re-enters it.
    driver->drag (130.0f, 400.0f);
    EXPECT_NEAR (parameter (Parameters::ID::threshold), -80.0f, 1e-4);
    driver->drag (130.0f, 305.0f);
    // With the 7 pixels taken off, y 305 puts the centre at 298, the very end of the track, so the
    // value is still -80. At y 280 the centre is at 273, which gives -66.
    EXPECT_NEAR (parameter (Parameters::ID::threshold), -80.0f, 1e-4);
    driver->drag (130.0f, 280.0f);
    EXPECT_NEAR (parameter (Parameters::ID::threshold), -66.0f, 1e-4);

    // The drag goes on outside the zone and the window.
    driver->drag (-50.0f, 150.0f);
    // The horizontal position plays no part once the drag has begun, and y 150 less 7 is above the
    // top of the track, so the value stops at the maximum.
    EXPECT_NEAR (parameter (Parameters::ID::threshold), -10.0f, 1e-4);
}

enum class Drag { none, knob, threshold };

struct ZonePoint
{
    const char* name;
    float x, y;
    Drag expected;
};

class ZoneTest : public MouseTest, public testing::WithParamInterface<ZonePoint> {};

// The knob and threshold zones include their left and top edges and exclude the right and bottom ones.
TEST_P (ZoneTest, PressStartsTheDragOfItsZone)
{
    const auto& point = GetParam();
    driver->press (point.x, point.y);
    // A press on the knob changes nothing by itself, so 10 pixels of upward movement, 950 Hz, are
    // added to reveal which drag began. In the threshold cases the press is already far enough
    // from the handle to jump.
    driver->drag (point.x, point.y - 10.0f);

    const auto frequencyMoved = parameter (Parameters::ID::frequency) != 12000.0f;
    const auto thresholdMoved = parameter (Parameters::ID::threshold) != -38.0f;
    EXPECT_EQ (frequencyMoved, point.expected == Drag::knob);
    EXPECT_EQ (thresholdMoved, point.expected == Drag::threshold);
}

INSTANTIATE_TEST_SUITE_P (Editor, ZoneTest,
                          testing::Values (ZonePoint { "KnobTopLeftCorner", 150.0f, 150.0f, Drag::knob },
                                           ZonePoint { "KnobJustInsideItsBottomRight", 249.9f, 249.9f, Drag::knob },
                                           ZonePoint { "KnobRightEdgeIsOutside", 250.0f, 200.0f, Drag::none },
                                           ZonePoint { "KnobBottomEdgeIsOutside", 200.0f, 250.0f, Drag::none },
                                           ZonePoint { "OverlapGoesToTheKnob", 155.0f, 200.0f, Drag::knob },
                                           ZonePoint { "ThresholdTopLeftCorner", 95.0f, 133.0f, Drag::threshold },
                                           ZonePoint { "ThresholdJustInsideItsRight", 164.9f, 300.0f, Drag::threshold },
                                           ZonePoint { "JustLeftOfTheThreshold", 94.9f, 200.0f, Drag::none },
                                           ZonePoint { "ThresholdRightEdgeIsOutside", 165.0f, 290.0f, Drag::none },
                                           ZonePoint { "JustAboveTheThreshold", 130.0f, 132.9f, Drag::none },
                                           ZonePoint { "ThresholdBottomEdgeIsOutside", 130.0f, 308.0f, Drag::none },
                                           ZonePoint { "TheLogo", 200.0f, 60.0f, Drag::none }),
                          CaseName());

//==============================================================================
TEST_F (MouseTest, HoverShowsTheBubblesOfItsZonesOnTheNextTick)
{
    // Over the overlap both bubbles are wanted.
    driver->move (160.0f, 200.0f);
    // Moving the pointer only records what is wanted; the labels change their visibility on the
    // timer tick.
    EXPECT_FALSE (driver->frequencyLabel().isVisible());
    driver->tick();

    ASSERT_TRUE (driver->frequencyLabel().isVisible());
    ASSERT_TRUE (driver->thresholdLabel().isVisible());
    EXPECT_EQ (driver->frequencyLabel().getText(), "12.0 kHz");
    EXPECT_EQ (driver->thresholdLabel().getText(), "-38.0 dB");

    const auto f = driver->frequencyLabel().getBounds();
    EXPECT_EQ (f.getY(), 137);
    EXPECT_EQ (f.getHeight(), 20);
    EXPECT_NEAR (f.getX() + f.getWidth() / 2.0, 200.0, 1.0);
    EXPECT_GT (f.getWidth(), 12 + 30);

    const auto t = driver->thresholdLabel().getBounds();
    // The threshold bubble's top is 45 pixels above the handle's centre: 223 - 45 = 178.
    EXPECT_EQ (t.getPosition(), juce::Point<int> (139, 178));
    EXPECT_EQ (t.getHeight(), 20);

    // Leaving the zones hides both on the next tick and leaves their places.
    driver->move (300.0f, 60.0f);
    driver->tick();
    EXPECT_FALSE (driver->frequencyLabel().isVisible());
    EXPECT_FALSE (driver->thresholdLabel().isVisible());
    EXPECT_EQ (driver->frequencyLabel().getBounds(), f);
}

struct ThresholdBubble
{
    const char* name;
    float thresholdDb;
    int top;
};

class ThresholdBubbleTest : public MouseTest, public testing::WithParamInterface<ThresholdBubble> {};

TEST_P (ThresholdBubbleTest, SitsBesideTheHandle)
{
    setParameter (Parameters::ID::threshold, GetParam().thresholdDb);
    // The pointer is inside the threshold zone but away from the handle in the cases below, so the
    // expected places can come only from the value. The handle centres 173, 223 and 298 less 45
    // give tops of 128, 178 and 253.
    driver->move (100.0f, 140.0f);
    driver->tick();
    EXPECT_EQ (driver->thresholdLabel().getPosition(), juce::Point<int> (139, GetParam().top));
}

INSTANTIATE_TEST_SUITE_P (Editor, ThresholdBubbleTest,
                          testing::Values (ThresholdBubble { "AtTheTop", -10.0f, 128 },
                                           ThresholdBubble { "AtTheDefault", -38.0f, 178 },
                                           ThresholdBubble { "AtTheBottom", -80.0f, 253 }),
                          CaseName());

TEST_F (MouseTest, BubbleTextsUseSinglePrecisionKilohertz)
{
    // These values sit on a rounding tie where float and double part. 7.55 as a float is slightly
    // above the tie and reads 7.6, as a double slightly below and would read 7.5. 1.05 as a float
    // is slightly below and reads 1.0, as a double it would read 1.1.
    for (auto [hz, text] : { std::pair { 7550.0f, "7.6 kHz" }, std::pair { 1050.0f, "1.0 kHz" }, std::pair { 20000.0f, "20.0 kHz" } })
    {
        setParameter (Parameters::ID::frequency, hz);
        driver->move (200.0f, 200.0f);
        // The text is checked without a tick, since a pointer move is enough to refresh it even
        // while the label is hidden.
        EXPECT_EQ (driver->frequencyLabel().getText(), text);
    }
}

TEST_F (MouseTest, KnobDragKeepsItsBubbleAndReleaseHidesBoth)
{
    // This point lies in both zones, so both bubbles are wanted while the drag belongs to the
    // knob. Twenty pixels up add 1900 Hz, hence 13.9 kHz.
    driver->move (155.0f, 200.0f);
    driver->press (155.0f, 200.0f);
    driver->drag (155.0f, 180.0f);
    EXPECT_EQ (driver->frequencyLabel().getText(), "13.9 kHz");

    // During the drag the pointer leaving the window hides nothing.
    driver->exit (500.0f, 500.0f);
    driver->tick();
    EXPECT_TRUE (driver->frequencyLabel().isVisible());
    EXPECT_TRUE (driver->thresholdLabel().isVisible());

    driver->release (155.0f, 180.0f);
    // The release point is still inside both zones, yet the bubbles go: the release itself clears
    // them, and the tick then hides the labels.
    driver->tick();
    EXPECT_FALSE (driver->frequencyLabel().isVisible());
    EXPECT_FALSE (driver->thresholdLabel().isVisible());
}

TEST_F (MouseTest, PointingHandOnlyOverTheLinkZone)
{
    const auto hand = juce::MouseCursor (juce::MouseCursor::PointingHandCursor);

    // The points fix the link zone's edges: x from 180 up to but not including 220, y from 31 up
    // to but not including 96. The handling is half-open like that of the drag zones.
    for (auto [x, y, inside] : { std::tuple { 180.0f, 31.0f, true }, std::tuple { 219.0f, 95.0f, true },
                                 std::tuple { 220.0f, 95.0f, false }, std::tuple { 219.0f, 96.0f, false },
                                 std::tuple { 179.0f, 60.0f, false }, std::tuple { 200.0f, 30.0f, false } })
    {
        driver->move (x, y);
        EXPECT_EQ (editor->getMouseCursor() == hand, inside) << x << ", " << y;
    }
}

TEST_F (MouseTest, ReleaseInTheLinkZoneOpensTheProductPage)
{
    driver->click (200.0f, 60.0f);
    driver->click (219.0f, 95.0f);
    ASSERT_EQ (editor->openedPages.size(), 2);
    EXPECT_EQ (editor->openedPages[0], JucePlugin_ManufacturerWebsite "/all-plugins");

    // A press that started nothing counts wherever it was; a release outside opens nothing.
    driver->press (320.0f, 60.0f);
    driver->release (200.0f, 60.0f);
    driver->press (200.0f, 60.0f);
    driver->release (220.0f, 60.0f);
    // Two pages came from the clicks and one from the release over the logo after a press
    // elsewhere. The last release, at x 220, is just past the right edge and adds none.
    EXPECT_EQ (editor->openedPages.size(), 3);
}

TEST_F (MouseTest, DragThatEndsOverTheLogoOpensNothing)
{
    // Both kinds of drag are tried, because either one has to mark its release as the end of a
    // drag and not as a click on the link.
    driver->press (200.0f, 200.0f);
    driver->drag (200.0f, 60.0f);
    driver->release (200.0f, 60.0f);

    driver->press (130.0f, 223.0f);
    driver->drag (200.0f, 60.0f);
    driver->release (200.0f, 60.0f);

    EXPECT_TRUE (editor->openedPages.isEmpty());

    // The next plain click on the logo still opens it.
    driver->click (200.0f, 60.0f);
    EXPECT_EQ (editor->openedPages.size(), 1);
}

//==============================================================================
// Touch and latch automation need each drag and each click framed by a gesture.
TEST_F (MouseTest, KnobDragIsOneGestureFromPressToRelease)
{
    host.events.clear();
    driver->press (200.0f, 200.0f);
    // The gesture opens on the press, before any value has changed, so a host in touch mode knows
    // that the control is held even if the pointer stays still.
    EXPECT_EQ (host.events, std::vector<std::string> { "begin frequency" });

    driver->drag (200.0f, 190.0f);
    driver->drag (200.0f, 180.0f);
    driver->release (200.0f, 180.0f);
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin frequency", "change frequency", "change frequency", "end frequency" }));
}

TEST_F (MouseTest, ThresholdJumpBelongsToTheDragsGesture)
{
    host.events.clear();
    // A press at y 290 is 67 pixels below the handle and so changes the value at once. That change
    // has to come after the begin event, and the later drag must not open a second gesture.
    driver->press (130.0f, 290.0f);
    driver->drag (130.0f, 280.0f);
    driver->release (130.0f, 280.0f);
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin threshold", "change threshold", "change threshold", "end threshold" }));
}

TEST_F (MouseTest, ClosingDuringADragEndsItsGesture)
{
    driver->press (200.0f, 200.0f);
    driver->drag (200.0f, 150.0f);
    const auto reached = parameter (Parameters::ID::frequency);
    host.events.clear();

    // The button is still down here, so no release will come: destroying the editor has to send
    // the missing end event. Without it the host would regard the parameter as held after the
    // window is gone.
    driver.reset();
    editor.reset();

    EXPECT_EQ (host.events, std::vector<std::string> { "end frequency" });
    EXPECT_FLOAT_EQ (parameter (Parameters::ID::frequency), reached);
}

TEST_F (MouseTest, PresetClicksCycleAndWriteFrequencyBeforeThresholdEachInAGesture)
{
    const std::vector<std::string> bothChanged { "begin frequency", "change frequency", "end frequency",
                                                 "begin threshold", "change threshold", "end threshold" };
    // The window opens on H, so the first click selects HM and the fourth comes back to H.
    // Neighbouring rows differ in both values, and the first row differs from the defaults, so
    // each click must produce both complete gestures.
    const std::vector<std::tuple<const char*, float, float>> expected { { "HM", -43.0f, 7500.0f },
                                                                        { "LM", -44.0f, 6700.0f },
                                                                        { "L", -40.0f, 5500.0f },
                                                                        { "H", -42.0f, 12000.0f },
                                                                        { "HM", -43.0f, 7500.0f } };

    for (const auto& [name, thresholdDb, frequencyHz] : expected)
    {
        host.events.clear();
        driver->presetButton().onClick();

        EXPECT_EQ (driver->presetButton().getButtonText(), name);
        EXPECT_FLOAT_EQ (parameter (Parameters::ID::threshold), thresholdDb);
        EXPECT_FLOAT_EQ (parameter (Parameters::ID::frequency), frequencyHz);
        EXPECT_EQ ((float) driver->thresholdSlider().getValue(), thresholdDb);
        EXPECT_EQ ((float) driver->frequencySlider().getValue(), frequencyHz);
        EXPECT_EQ (host.events, bothChanged) << name;
    }
}

TEST_F (MouseTest, PresetThatMatchesTheParametersTellsTheHostNothing)
{
    setParameter (Parameters::ID::threshold, -43.0f);
    setParameter (Parameters::ID::frequency, 7500.0f);
    host.events.clear();

    driver->presetButton().onClick();

    EXPECT_EQ (driver->presetButton().getButtonText(), "HM");
    // Not even an empty begin and end pair is allowed, as some hosts take a gesture without a
    // change as a touch and write automation for it.
    EXPECT_TRUE (host.events.empty());
}

TEST_F (MouseTest, FilterModeClickFlipsTheModeWithOneFramedChange)
{
    auto* mode = processor.parameters.getParameter (Parameters::ID::filterMode);
    // The starting mode is read instead of assumed, so the test shows that two clicks come back to
    // it whatever the default is.
    const auto start = mode->getValue();

    host.events.clear();
    driver->filterModeButton().onClick();
    EXPECT_NE (mode->getValue(), start);
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin filterMode", "change filterMode", "end filterMode" }));

    driver->filterModeButton().onClick();
    EXPECT_EQ (mode->getValue(), start);
}

TEST_F (EditorTest, ReopenedWindowStartsOnPresetHAndKeepsTheParameters)
{
    open();
    driver->presetButton().onClick();
    driver->presetButton().onClick();
    driver.reset();
    editor.reset();

    // The preset position belongs to the window and starts again at H, while the values belong to
    // the processor. Two clicks had reached LM, so 6700 Hz and -44 dB remain although the button
    // reads H.
    open();
    EXPECT_EQ (driver->presetButton().getButtonText(), "H");
    EXPECT_FLOAT_EQ (parameter (Parameters::ID::frequency), 6700.0f);
    EXPECT_FLOAT_EQ (parameter (Parameters::ID::threshold), -44.0f);
}

//==============================================================================
namespace
{
    // The meter read off the drawn window, top dot first: '#' full, '+' half lit, '.' as when dark,
    // '?' anything else.
    std::string meterDots (const juce::Image& window, const juce::Image& darkWindow)
    {
        std::string dots;

        // The four pixels around dot i's centre, (282, 160 + 7i) in the window, are wholly inside it.
        for (int i = 0; i < 20; ++i)
        {
            const auto pixels = [i] (const juce::Image& image)
            {
                std::vector<juce::Colour> colours;

                for (int y = 159 + 7 * i; y <= 160 + 7 * i; ++y)
                    for (int x = 281; x <= 282; ++x)
                        colours.push_back (image.getPixelAt (x, y));

                return colours;
            };

            const auto drawn = pixels (window);
            const auto allAre = [&drawn] (juce::Colour colour)
            {
                return std::all_of (drawn.begin(), drawn.end(), [colour] (juce::Colour c) { return c == colour; });
            };

            // The two lit colours must match exactly in the four pixels, while an unlit dot is
            // compared with the same place in the dark picture, since the artwork shows through
            // there. A dot caught between states gives '?' and fails the comparison instead of
            // being rounded to a neighbour.
            dots += allAre (juce::Colours::white) ? '#'
                    : allAre (juce::Colour (0xffe6d1b5)) ? '+'
                    : drawn == pixels (darkWindow) ? '.'
                                                   : '?';
        }

        return dots;
    }
}

TEST_F (EditorTest, MeterLightsOneDotPerDecibelOfTheProcessorsReduction)
{
    harness::prepare (processor, juce::AudioChannelSet::stereo(), 48000.0);
    setParameter (Parameters::ID::frequency, 2000.0f);
    setParameter (Parameters::ID::filterMode, 1.0f);
    setParameter (Parameters::ID::threshold, -15.0f);
    setParameter (Parameters::ID::ratio, 12.0f);
    setParameter (Parameters::ID::attack, 100.0f);
    setParameter (Parameters::ID::release, 100.0f);
    open();
    driver->finishOpening();
    // Taken before any audio is processed, this is the reference that tells unlit dots from the
    // artwork behind them.
    const auto dark = driver->snapshot();

    // A steady tone far above the crossover, its mean square at -9 dB, 6 dB over the threshold: at a
    // ratio of 12, 5.5 dB of reduction.
    const auto tone = harness::sine (48000.0, 9000.0f, std::sqrt (2.0f) * juce::Decibels::decibelsToGain (-9.0f), 96000);
    harness::Audio audio { tone, tone };
    harness::process (processor, audio);
    // Checking the processor's figure first separates the two halves: if this holds and the dots
    // are wrong, the cause lies in the window or the meter.
    ASSERT_NEAR (processor.getMeterGainReductionDb(), -5.5f, 0.05f);

    // The window hands the reading to the meter on its tick; the meter eases to it on its own.
    driver->tick();

    for (int i = 0; i < 40; ++i)
        driver->meter().timerCallback();

    // Five and a half decibels appear as five full dots and one half-lit dot, counted from the
    // top, and fourteen dark ones.
    EXPECT_EQ (meterDots (driver->snapshot(), dark), "#####+..............");
}

//==============================================================================
class DrawingTest : public EditorTest
{
protected:
    juce::Image drawnAt (float thresholdDb, float frequencyHz)
    {
        // Parameters are set before the window opens, so the sliders head for these values from
        // the start and the picture shows them once the opening is finished. A second call in one
        // test needs the driver and the editor reset first.
        setParameter (Parameters::ID::threshold, thresholdDb);
        setParameter (Parameters::ID::frequency, frequencyHz);
        open (measuringArtwork());
        driver->finishOpening();
        return driver->snapshot();
    }
};

TEST_F (DrawingTest, HandleIsAHalfSizeSquareOnTheTrack)
{
    const auto isBlue = [] (juce::Colour c) { return c.getBlue() > 128 && c.getRed() < 64; };

    EXPECT_EQ (boundsOfPixels (drawnAt (-10.0f, 12000.0f), isBlue), juce::Rectangle<int> (98, 141, 63, 63));
    driver.reset();
    editor.reset();
    // The tops at 141 and 266 are 125 pixels apart, the length of the track that the mouse tests
    // use, so what is drawn and what can be grabbed stay together.
    EXPECT_EQ (boundsOfPixels (drawnAt (-80.0f, 12000.0f), isBlue), juce::Rectangle<int> (98, 266, 63, 63));
}

struct IndicatorCase
{
    const char* name;
    float frequencyHz, degrees;
};

class IndicatorTest : public DrawingTest, public testing::WithParamInterface<IndicatorCase> {};

// The indicator turns with the linear proportion of the value, not the parameter's skew.
TEST_P (IndicatorTest, TurnsClockwiseAboutTheKnobCentre)
{
    const auto image = drawnAt (-38.0f, GetParam().frequencyHz);

    // Finds the dot's centre as the average pixel position weighted by red, so that softened edge
    // pixels count in part and the result is finer than one pixel.
    double sx = 0, sy = 0, weight = 0;

    for (int y = 140; y < 270; ++y)
        for (int x = 140; x < 260; ++x)
            if (const auto c = image.getPixelAt (x, y); c.getRed() > 32 && c.getBlue() < 64)
            {
                // Half a pixel is added because pixel x covers x to x + 1; without it the average
                // would be half a pixel off, as much as the tolerance.
                sx += (x + 0.5) * c.getRed();
                sy += (y + 0.5) * c.getRed();
                weight += c.getRed();
            }

    ASSERT_GT (weight, 0.0);

    // The dot sits at (-20, 20) from the centre at half size, turned clockwise on screen.
    const auto angle = juce::degreesToRadians ((double) GetParam().degrees);
    const auto expectedX = 200.0 + (-20.0 * std::cos (angle) - 20.0 * std::sin (angle));
    // The turn runs from 1 to 261 degrees: 12000 Hz is 11000/19000 of the range, and 0.5789 x 260
    // + 1 = 151.53. At the minimum the dot is expected near (179.7, 223.7), lower left. The drawn
    // knob's centre is at y 204, not at 200, the middle of its mouse zone.
    const auto expectedY = 204.0 + (-20.0 * std::sin (angle) + 20.0 * std::cos (angle));
    EXPECT_NEAR (sx / weight, expectedX, 0.5);
    EXPECT_NEAR (sy / weight, expectedY, 0.5);
}

INSTANTIATE_TEST_SUITE_P (Editor, IndicatorTest,
                          testing::Values (IndicatorCase { "AtTheMinimum", 1000.0f, 1.0f },
                                           IndicatorCase { "AtTheDefault", 12000.0f, 151.5263f },
                                           IndicatorCase { "AtTheMaximum", 20000.0f, 261.0f }),
                          CaseName());

TEST_F (DrawingTest, FilterModeGlyphFollowsTheParameter)
{
    // The measuring artwork's face is black, so a bright pixel at these places comes from the
    // glyph itself.
    const auto bright = [] (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getBrightness() > 0.5f; };

    // Bandpass: a trapezoid open at the bottom.
    auto image = drawnAt (-38.0f, 12000.0f);
    EXPECT_TRUE (bright (image, 227, 287));
    EXPECT_TRUE (bright (image, 221, 290));
    EXPECT_TRUE (bright (image, 233, 290));
    EXPECT_FALSE (bright (image, 234, 287));

    // Highpass: a slope rising to a flat top.
    driver->filterModeButton().onClick();
    image = driver->snapshot();
    EXPECT_TRUE (bright (image, 232, 287));
    EXPECT_TRUE (bright (image, 224, 290));
    EXPECT_FALSE (bright (image, 233, 290));
    EXPECT_FALSE (bright (image, 236, 293));
}

TEST_F (DrawingTest, BubbleIsDrawnOnlyOnceItsLabelIsShown)
{
    const auto bubbleBody = [] (juce::Colour c)
    {
        // The range picks out the bubble's brown and leaves out the black, pure blue and pure red
        // of the measuring artwork, so the rectangle found is that of the bubble.
        return c.getRed() > 60 && c.getRed() < 110 && c.getGreen() > 40 && c.getGreen() < 80 && c.getBlue() > 25 && c.getBlue() < 60;
    };
    drawnAt (-38.0f, 12000.0f);

    driver->move (200.0f, 200.0f);
    EXPECT_TRUE (boundsOfPixels (driver->snapshot(), bubbleBody).isEmpty());

    driver->tick();
    // The drawn bubble begins at the same y 137 as the frequency label's bounds, which ties the
    // painting to the label's place.
    EXPECT_EQ (boundsOfPixels (driver->snapshot(), bubbleBody).getY(), 137);
}

TEST_F (EditorTest, MissingBackgroundShowsThePlainFillAndTheMessage)
{
    // Static storage keeps this address from being used again for other image data while the
    // cache, which goes by address, may still look it up.
    static const char notPng[] = "not a PNG at all";
    auto artwork = Artwork::embedded();
    artwork.background = { notPng, (int) sizeof (notPng) };
    open (artwork);
    driver->finishOpening();

    const auto image = driver->snapshot();
    EXPECT_EQ (image.getPixelAt (60, 100), juce::Colour (0xfff0ebe5));

    const auto isRed = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80; };
    // The message has to be centred on the middle of the 400 pixel window. The minimum width rules
    // out a few stray red pixels that happen to lie there.
    const auto text = boundsOfPixels (image, isRed);
    EXPECT_NEAR (text.getCentreX(), 200, 2);
    EXPECT_NEAR (text.getCentreY(), 200, 2);
    EXPECT_GT (text.getWidth(), 100);

    // The handle still appears over the fill.
    EXPECT_NE (image.getPixelAt (127, 214), juce::Colour (0xfff0ebe5));
}

TEST_F (EditorTest, ReopenedWindowReusesTheDecodedImages)
{
    const auto embedded = Artwork::embedded();
    const auto cached = [&]
    {
        std::vector<juce::ImagePixelData*> pixels;

        // An image's data address serves as its cache key. A key that is not in the cache gives an
        // invalid image whose pixel data is null, so this lookup reports a missing entry and does
        // not decode it afresh.
        for (const auto& png : { embedded.background, embedded.knobIndicator, embedded.sliderHandle, embedded.glowMask })
            pixels.push_back (juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) png.data).getPixelData());

        return pixels;
    };

    open();
    driver.reset();
    editor.reset();
    // The pointers are taken after the window has closed, so they show that the images stay cached
    // without an editor using them. Equal pointers after the second opening mean that nothing was
    // decoded again.
    const auto first = cached();

    for (auto* p : first)
        EXPECT_NE (p, nullptr);

    open();
    driver.reset();
    editor.reset();
    EXPECT_EQ (cached(), first);
}

TEST_F (EditorTest, ArtworkHasItsSizes)
{
    const auto embedded = Artwork::embedded();
    const auto size = [] (const Artwork::Png& png) { return juce::ImageCache::getFromMemory (png.data, png.size).getBounds(); };

    EXPECT_EQ (size (embedded.background), juce::Rectangle<int> (826, 826));
    EXPECT_EQ (size (embedded.knobIndicator), juce::Rectangle<int> (234, 234));
    EXPECT_EQ (size (embedded.sliderHandle), juce::Rectangle<int> (127, 127));
    EXPECT_EQ (size (embedded.glowMask), juce::Rectangle<int> (326, 326));
}

//==============================================================================
class RepaintTest : public EditorTest
{
protected:
    // The window long after opening: the flash over, the pointer highlight settled, the meter dark.
    void openAndSettle()
    {
        open();
        driver->finishOpening();
        driver->frame (300);
    }
};

TEST_F (RepaintTest, IdleWindowRequestsNoRepaint)
{
    openAndSettle();
    // The counter is installed after the window has settled, so the repaints of the opening do not
    // count.
    auto& repaints = RepaintCounter::installOn (*editor);

    driver->frame (5);

    EXPECT_EQ (repaints.requests, 0);
}

TEST_F (RepaintTest, MeterChangeRepaintsOnlyTheMeter)
{
    openAndSettle();
    auto& repaints = RepaintCounter::installOn (*editor);

    driver->meter().setGainReduction (-6.0f);
    driver->meter().timerCallback();

    // The count is checked as well as the area, so that a meter that asked for nothing at all does
    // not pass.
    EXPECT_GT (repaints.requests, 0);
    EXPECT_TRUE (driver->meter().getBounds().contains (repaints.area.getBounds())) << repaints.area.getBounds().toString();
}

// Drawn after every frame, as a window is, the window changes only where it asked to be repainted,
// whatever moved its parts: the opening, the host, a hovering pointer, the meter, the glow.
TEST_F (RepaintTest, ChangesOnlyWhereItAskedForARepaint)
{
    open();
    auto& repaints = RepaintCounter::installOn (*editor);
    auto previous = driver->snapshot();

    const auto frame = [&] (const char* what, const std::function<void()>& change)
    {
        repaints.reset();
        change();
        driver->frame();
        const auto current = driver->snapshot();

        const auto unasked = firstChangeOutside (previous, current, repaints.area);
        // An assertion inside a lambda leaves only the lambda. The reference picture is then not
        // replaced, and the following frames are compared with the last one that passed.
        ASSERT_FALSE (unasked.has_value()) << what << ": " << unasked->toString() << " changed unasked";

        previous = current;
    };

    for (int i = 0; i < 20; ++i)
        frame ("opening", [] {});

    frame ("host threshold", [&] { setParameter (Parameters::ID::threshold, -70.0f); });
    frame ("host frequency", [&] { setParameter (Parameters::ID::frequency, 3000.0f); });
    frame ("host filter mode", [&] { setParameter (Parameters::ID::filterMode, 1.0f); });
    // The pointer at x 110 is in the threshold zone but outside the knob's. The bubble this brings
    // up is then carried along by the host's jump from -70 to -20 dB, so both its old and its new
    // place have to be repainted.
    frame ("hover", [&] { driver->move (110.0f, 250.0f); });
    frame ("host threshold under the bubble", [&] { setParameter (Parameters::ID::threshold, -20.0f); });

    for (int i = 0; i < 5; ++i)
        frame ("meter and glow", [&] { driver->meter().setGainReduction (-4.0f * (float) i); driver->glow().setPulsing (true); });
}

// The artwork is copied from an image drawn once; at every scale it must look as drawn directly.
TEST_F (EditorTest, ArtworkAtEveryScaleLooksAsDrawnDirectly)
{
    open();
    driver->finishOpening();
    const auto background = juce::ImageCache::getFromMemory (Artwork::embedded().background.data, Artwork::embedded().background.size);

    // The title and the logo: no other part draws there.
    const juce::Rectangle<int> artworkOnly { 60, 40, 280, 75 };

    // Returning to 1.0 at the end checks that an image prepared for 1.5 is not reused at the wrong
    // scale.
    for (const auto scale : { 1.0f, 2.0f, 1.5f, 1.0f })
    {
        const auto shown = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
        const auto direct = renderImage (shown.getWidth(), shown.getHeight(), [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            g.fillAll (juce::Colours::white);
            g.drawImage (background, editor->getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        });

        auto largest = 0;
        // The compared area grows with the picture: at a scale of 2 it is x 120, y 80, 560 wide
        // and 150 high.
        const auto area = (artworkOnly.toFloat() * scale).toNearestInt();

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = shown.getPixelAt (x, y), q = direct.getPixelAt (x, y);
                // Keeps the largest difference found in a colour channel. One level out of 255 is
                // accepted, which leaves room for rounding but not for a softer or shifted
                // picture.
                largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()));
            }

        EXPECT_LE (largest, 1) << "at " << scale << "x";
    }
}
