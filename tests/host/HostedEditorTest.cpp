#include "HostedEditorSupport.h"
#include "HostedPlugin.h"
#include "PluginEditor.h"
#include "HostScreen.h"

#include <gtest/gtest.h>

using namespace HostedEditorSupport;

// Inside a host the slider attachments deliver the parameters' values only after the window is built;
// the window must still open onto them and start a drag from them.
TEST (HostedEditor, OpensOnTheParametersAndDragsFromThem)
{
    const HostScreen screen;
    ASSERT_TRUE (screen.isOpen()) << "needs a display (run under xvfb-run)";

    auto hosted = HostedPlugin::create();
    ASSERT_NE (hosted, nullptr);
    QUELLORAudioProcessor reference;
    const RealUnits values { *hosted, reference };
    values.set (Parameters::ID::frequency, 12000.0f);
    values.set (Parameters::ID::threshold, -38.0f);

    std::unique_ptr<juce::AudioProcessorEditor> window (hosted->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    window->setTopLeftPosition (100, 100);
    window->addToDesktop (0);
    window->setVisible (true);

    // Well past the 15 ticks of the opening animation.
    runFor (1500);
    ASSERT_EQ (window->getBounds().getWidth(), 400);
    const auto origin = window->getScreenPosition();
    auto shown = screen.grab ({ origin.x, origin.y, 400, 400 });
    ASSERT_TRUE (shown.isValid());

    // The same window in-process, after its animation, at the same values.
    const auto expected = drawnAfterOpening (reference);
    auto showsTheExpectedControls = [&expected] (const juce::Image& image)
    {
        return differingShare (image, expected, knobArea) < 0.002 && differingShare (image, expected, thresholdArea) < 0.002;
    };

    // A loaded machine or a sanitizer build may deliver the animation's ticks late: the window gets
    // up to ten seconds in all to settle.
    for (int wait = 0; wait < 85 && ! showsTheExpectedControls (shown); ++wait)
    {
        runFor (100);
        shown = screen.grab ({ origin.x, origin.y, 400, 400 });
    }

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

    EXPECT_NEAR (values.get (Parameters::ID::frequency), 12950.0f, 0.5f);
    EXPECT_NEAR (values.get (Parameters::ID::threshold), -38.0f, 1.0e-4f);

    window.reset();
    runFor (100);
}
