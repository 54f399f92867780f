/*
 * Reads the screen and moves the pointer through one connection to the X server, opened with the
 * object and closed with it. Only isOpen checks that the connection exists, so callers ask it
 * before they call grab, movePointer or button. Pointer actions are sent as XTest events, which
 * the server treats like input from a device.
 */
#include "HostScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

struct HostScreen::Native
{
    // A null name takes the display from the DISPLAY variable; the result is null when no server
    // answers.
    Display* display = XOpenDisplay (nullptr);
};

HostScreen::HostScreen() : native (std::make_unique<Native>())
{
    // A window manager creates these atoms, and a bare Xvfb has none; JUCE looks them up
    // without creating them, and uses some of them on its windows without checking.
    if (native->display != nullptr)
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                            "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                            "_NET_FRAME_EXTENTS", "_NET_WORKAREA" })
            XInternAtom (native->display, name, False);
}

HostScreen::~HostScreen()
{
    if (native->display != nullptr)
        XCloseDisplay (native->display);
}

bool HostScreen::isOpen() const
{
    return native->display != nullptr;
}

juce::Image HostScreen::grab (juce::Rectangle<int> area) const
{
    juce::Image result (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    auto* shot = XGetImage (native->display, DefaultRootWindow (native->display), area.getX(), area.getY(),
                            (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);

    if (shot == nullptr)
        return {};

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // The shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
            // 0x336699 gives 0x33, 0x66 and 0x99.
            const auto pixel = XGetPixel (shot, x, y);
            result.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & shot->red_mask) >> 16),
                                                   (juce::uint8) ((pixel & shot->green_mask) >> 8),
                                                   (juce::uint8) (pixel & shot->blue_mask)));
        }

    XDestroyImage (shot);
    return result;
}

void HostScreen::movePointer (juce::Point<int> position) const
{
    XTestFakeMotionEvent (native->display, -1, position.x, position.y, CurrentTime);
    // Xlib queues requests, so without the flush the event could wait here unsent.
    XFlush (native->display);
}

void HostScreen::button (bool down) const
{
    XTestFakeButtonEvent (native->display, 1, down ? True : False, CurrentTime);
    XFlush (native->display);
}
