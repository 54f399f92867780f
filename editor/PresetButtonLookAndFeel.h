#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the editor's two small text buttons: nothing behind them until pressed, a faint capsule
// while held down, and a bold 12-pixel label sitting one pixel lower than JUCE's standard layout.
class PresetButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g,
                               juce::Button& button,
                               const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

    void drawButtonText (juce::Graphics& g,
                         juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};
