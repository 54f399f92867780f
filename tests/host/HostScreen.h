#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

// The real screen that a hosted editor draws on: the plug-in draws into a native window of its own
// inside the host's, so a test looks at the screen's pixels and moves the real pointer. Through the
// X server on Linux, through Win32 on Windows.
class HostScreen
{
public:
    HostScreen();
    ~HostScreen();

    bool isOpen() const;

    juce::Image grab (juce::Rectangle<int> area) const;
    void movePointer (juce::Point<int> position) const;
    void button (bool down) const;

private:
    struct Native;
    std::unique_ptr<Native> native;
};
