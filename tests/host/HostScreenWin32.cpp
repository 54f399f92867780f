#include "HostScreen.h"

#include <windows.h>

struct HostScreen::Native
{
    HDC screen = GetDC (nullptr);
};

HostScreen::HostScreen() : native (std::make_unique<Native>()) {}

HostScreen::~HostScreen()
{
    if (native->screen != nullptr)
        ReleaseDC (nullptr, native->screen);
}

bool HostScreen::isOpen() const
{
    return native->screen != nullptr;
}

juce::Image HostScreen::grab (juce::Rectangle<int> area) const
{
    // Wine 8 leaves DXGI's WaitForVBlank unimplemented, and JUCE 7 holds each repaint for the next
    // vertical blank, so every window is asked to paint itself before the screen is read.
    EnumThreadWindows (GetCurrentThreadId(), [] (HWND window, LPARAM) -> BOOL
                       {
                           RedrawWindow (window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                           return TRUE;
                       }, 0);

    // Wine hands what was painted to the X server from the message loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    // Copied off the screen into a top-down 32-bit bitmap, then read pixel by pixel.
    const auto width = area.getWidth(), height = area.getHeight();
    auto* memory = CreateCompatibleDC (native->screen);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    auto* bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    juce::Image result;

    if (bitmap != nullptr)
    {
        auto* previous = SelectObject (memory, bitmap);

        if (BitBlt (memory, 0, 0, width, height, native->screen, area.getX(), area.getY(), SRCCOPY))
        {
            result = juce::Image (juce::Image::RGB, width, height, false);
            const auto* pixels = static_cast<const juce::uint32*> (bits);

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    result.setPixelAt (x, y, juce::Colour (pixels[y * width + x] | 0xff000000u));
        }

        SelectObject (memory, previous);
        DeleteObject (bitmap);
    }

    DeleteDC (memory);
    return result;
}

void HostScreen::movePointer (juce::Point<int> position) const
{
    SetCursorPos (position.x, position.y);
}

void HostScreen::button (bool down) const
{
    INPUT input {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput (1, &input, sizeof (input));
}
