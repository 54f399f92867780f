#include "HostedEditorSupport.h"
#include "HostedPlugin.h"
#include "ProcessorHarness.h"
#include "PluginEditor.h"
#include "HostScreen.h"

#include <gtest/gtest.h>

using namespace HostedEditorSupport;

// The bundle's window on the screen, opened at 12000 Hz and -38 dB, beside an in-process processor
// that the tests keep at the same values to draw what the window should show.
class HostedEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (screen.isOpen()) << "needs a display (run under xvfb-run)";

        hosted = HostedPlugin::create();
        ASSERT_NE (hosted, nullptr);
        values().set (Parameters::ID::frequency, 12000.0f);
        values().set (Parameters::ID::threshold, -38.0f);

        window.reset (hosted->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        window->setTopLeftPosition (100, 100);
        window->addToDesktop (0);
        window->setVisible (true);
    }

    void TearDown() override
    {
        window.reset();
        runFor (100);
    }

    RealUnits values() const { return { *hosted, reference }; }

    const HostScreen screen;
    std::unique_ptr<juce::AudioPluginInstance> hosted;
    QUELLORAudioProcessor reference;
    std::unique_ptr<juce::AudioProcessorEditor> window;
};

// Inside a host the slider attachments deliver the parameters' values only after the window is built;
// the window must still open onto them and start a drag from them.
TEST_F (HostedEditor, OpensOnTheParametersAndDragsFromThem)
{
    // Well past the 15 ticks of the opening animation.
    runFor (1500);
    ASSERT_EQ (window->getBounds().getWidth(), 400);
    const auto origin = window->getScreenPosition();

    // The same window in-process, after its animation, at the same values.
    const auto expected = drawnAfterOpening (reference);
    const auto shown = grabOnceItShows (screen, origin, expected, { knobArea, thresholdArea });
    ASSERT_TRUE (shown.isValid());

    // Left with this build's other results, so that the window as this platform drew it can be seen.
    if (const auto folder = HostedPlugin::resultsToLeave(); folder != juce::File())
    {
        ASSERT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile ("editor.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (shown, out));
    }

    EXPECT_LT (differingShare (shown, expected, knobArea), 0.002) << "knob";
    EXPECT_LT (differingShare (shown, expected, thresholdArea), 0.002) << "threshold handle";

    // A 10-pixel upward drag on the knob: 95 Hz a pixel from the parameter's 12000 Hz.
    screen.movePointer (origin + juce::Point<int> (200, 200));
    runFor (200);
    screen.button (true);
    runFor (200);
    screen.movePointer (origin + juce::Point<int> (200, 190));
    runFor (200);
    screen.button (false);
    runFor (200);

    EXPECT_NEAR (values().get (Parameters::ID::frequency), 12950.0f, 0.5f);
    EXPECT_NEAR (values().get (Parameters::ID::threshold), -38.0f, 1.0e-4f);
}

// The host moves the parameter of the control the pointer rests on, as automation, a preset or a
// restore does: the bubble shows the new value at once, not the one the pointer arrived at.
TEST_F (HostedEditor, BubbleUnderARestingPointerFollowsTheHost)
{
    const auto origin = window->getScreenPosition();

    // Once the opening is over.
    ASSERT_TRUE (grabOnceItShows (screen, origin, drawnAfterOpening (reference), { knobArea, thresholdArea }).isValid());

    struct Rest
    {
        juce::Point<int> pointer;
        const char* id;
        float movedTo;
    };

    for (const auto& [pointer, id, movedTo] : { Rest { { 200, 200 }, Parameters::ID::frequency, 2000.0f },
                                                Rest { { 130, 223 }, Parameters::ID::threshold, -70.0f } })
    {
        screen.movePointer (origin + pointer);
        const auto arrived = drawnWithThePointerAt (reference, pointer);
        auto shown = grabOnceItShows (screen, origin, arrived.image, { arrived.bubbleArea });
        ASSERT_LT (differingShare (shown, arrived.image, arrived.bubbleArea), 0.002) << id << ": bubble under the pointer";

        values().set (id, movedTo);
        harness::setParameter (reference, id, movedTo);
        const auto moved = drawnWithThePointerAt (reference, pointer);
        shown = grabOnceItShows (screen, origin, moved.image, { moved.bubbleArea });
        EXPECT_LT (differingShare (shown, moved.image, moved.bubbleArea), 0.002) << id << ": bubble after the host's move";
    }
}
