#include "HostedEditorSupport.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>
#include <string>

using namespace HostedEditorSupport;

namespace
{
    // A window manager names its check window on the root window of the screen it manages.
    bool windowManagerRuns()
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
        const auto read = check != None && XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining, &data) == Success;
        const auto named = read && count == 1;

        if (data != nullptr)
            XFree (data);

        XCloseDisplay (display);
        return named;
    }

    // The window manager's frame around a top-level client window: the root window's child that holds
    // it, and the client's place inside that frame.
    struct Frame
    {
        juce::String id;
        juce::Point<int> clientOffset;
    };

    std::optional<Frame> frameAround (const juce::String& clientId)
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return {};

        const auto client = (Window) clientId.getLargeIntValue();
        auto frame = client;
        std::optional<Frame> found;

        for (int depth = 0; depth < 8 && ! found; ++depth)
        {
            Window root = None, parent = None, *children = nullptr;
            unsigned int count = 0;

            if (XQueryTree (display, frame, &root, &parent, &children, &count) == 0)
                break;

            if (children != nullptr)
                XFree (children);

            if (parent == root)
            {
                int x = 0, y = 0;
                Window child = None;

                if (frame != client && XTranslateCoordinates (display, client, frame, 0, 0, &x, &y, &child))
                    found = Frame { juce::String ((juce::pointer_sized_uint) frame), { x, y } };

                break;
            }

            frame = parent;
        }

        XCloseDisplay (display);
        return found;
    }

    // Runs a command-line tool to its end while the host's message loop goes on, since the windows it
    // acts on answer through that loop. Returns what went wrong, or nothing.
    std::string runTool (const juce::StringArray& command)
    {
        juce::ChildProcess tool;

        if (! tool.start (command))
            return "could not start " + command[0].toStdString();

        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (tool.isRunning() && juce::Time::getMillisecondCounter() < deadline)
            runFor (20);

        if (tool.isRunning())
        {
            tool.kill();
            return command.joinIntoString (" ").toStdString() + ": no end within 10 s";
        }

        const auto output = tool.readAllProcessOutput();
        return tool.getExitCode() == 0 ? std::string() : command.joinIntoString (" ").toStdString() + ": " + output.toStdString();
    }

    // The centre of the preset button and a point on the threshold track 50 pixels below the handle
    // at -38 dB, which a press there moves to -66 dB.
    constexpr juce::Point<int> presetButton { 174, 289 }, belowTheHandle { 130, 273 };
} // namespace

// The hosted editor in a host's top-level window with a title bar from the window manager, on the
// display that own-display.sh makes, driven through the X server as a user drives it.
class HostedWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (windowManagerRuns()) << "needs a display with a window manager: run through own-display.sh";

        hosted = HostedPlugin::create();
        ASSERT_NE (hosted, nullptr);
        values().set (Parameters::ID::frequency, 12000.0f);
        values().set (Parameters::ID::threshold, -38.0f);

        auto* editor = hosted->createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<juce::DocumentWindow> ("QUELLOR", juce::Colours::black, juce::DocumentWindow::closeButton);
        window->setUsingNativeTitleBar (true);
        window->setContentOwned (editor, true);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);

        // Well past the 15 ticks of the opening animation.
        runFor (1500);
        ASSERT_EQ (editor->getBounds().getWidth(), 400);
        ASSERT_NE (window->getPeer(), nullptr);
        windowId = juce::String ((juce::pointer_sized_uint) window->getPeer()->getNativeHandle());
    }

    void TearDown() override
    {
        window.reset();
        runFor (100);
    }

    RealUnits values() const { return { *hosted, reference }; }

    // xdotool's pointer actions, with positions in the window's client area, which the editor fills.
    std::string pointer (std::initializer_list<juce::String> actions) const
    {
        juce::StringArray command { "xdotool" };

        for (const auto& action : actions)
            command.addArray (juce::StringArray::fromTokens (action.replace ("WINDOW", windowId), false));

        auto failure = runTool (command);
        runFor (200);
        return failure;
    }

    static juce::String moveTo (juce::Point<int> position)
    {
        return "mousemove --window WINDOW " + juce::String (position.x) + " " + juce::String (position.y) + " sleep 0.2";
    }

    std::string click (juce::Point<int> position) const
    {
        return pointer ({ moveTo (position), "click 1" });
    }

    QUELLORAudioProcessor reference;
    std::unique_ptr<juce::AudioPluginInstance> hosted;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::String windowId;
};

TEST_F (HostedWindow, KnobDragRaisesFrequencyAsTheHostSeesIt)
{
    // 10 pixels up: 95 Hz a pixel from 12000 Hz.
    const auto failure = pointer ({ moveTo ({ 200, 200 }), "mousedown 1 sleep 0.2", moveTo ({ 200, 190 }), "mouseup 1" });
    ASSERT_TRUE (failure.empty()) << failure;

    EXPECT_NEAR (values().get (Parameters::ID::frequency), 12950.0f, 0.5f);
    EXPECT_NEAR (values().get (Parameters::ID::threshold), -38.0f, 1.0e-4f);
}

TEST_F (HostedWindow, PressOnTheThresholdTrackJumpsTheThreshold)
{
    const auto failure = click (belowTheHandle);
    ASSERT_TRUE (failure.empty()) << failure;

    EXPECT_NEAR (values().get (Parameters::ID::threshold), -66.0f, 1.0e-4f);
    EXPECT_NEAR (values().get (Parameters::ID::frequency), 12000.0f, 0.5f);
}

// The first preset click of a newly opened window applies "HM"; the X server's picture of the window
// then shows the knob and handle that the plug-in's code draws at the values the host sees.
TEST_F (HostedWindow, PresetClickAppliesHMAndTheScreenShowsIt)
{
    const auto failure = click (presetButton);
    ASSERT_TRUE (failure.empty()) << failure;

    EXPECT_NEAR (values().get (Parameters::ID::frequency), 7500.0f, 0.5f);
    EXPECT_NEAR (values().get (Parameters::ID::threshold), -43.0f, 1.0e-4f);

    // The whole top-level window with the window manager's frame, left in the build folder, where
    // ctest runs this test.
    const auto frame = frameAround (windowId);
    ASSERT_TRUE (frame.has_value()) << "the window manager did not frame the window";
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("hosted-window.png");
    file.deleteFile();
    const auto grabFailure = runTool ({ "import", "-window", frame->id, file.getFullPathName() });
    ASSERT_TRUE (grabFailure.empty()) << grabFailure;

    const auto screenshot = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (screenshot.isValid()) << file.getFullPathName();
    const auto client = juce::Rectangle<int> (400, 400) + frame->clientOffset;
    ASSERT_TRUE (screenshot.getBounds().contains (client));
    const auto shown = screenshot.getClippedImage (client);

    for (const auto* id : { Parameters::ID::frequency, Parameters::ID::threshold })
        reference.parameters.getParameter (id)->setValueNotifyingHost (values().hostedParameter (id).getValue());

    const auto expected = drawnAfterOpening (reference);
    EXPECT_LT (differingShare (shown, expected, knobArea), 0.002) << "knob";
    EXPECT_LT (differingShare (shown, expected, thresholdArea), 0.002) << "threshold handle";
}
