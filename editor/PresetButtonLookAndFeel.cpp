/*
 * Draws the editor's small text buttons: JUCE calls the background method first and the text
 * method after it, so the label lies over the pressed capsule. Colours come from the button
 * itself, while font and capsule are fixed here.
 */
#include "PresetButtonLookAndFeel.h"

void PresetButtonLookAndFeel::drawButtonBackground (juce::Graphics& g,
                                                    juce::Button& button,
                                                    const juce::Colour&,
                                                    bool,
                                                    bool shouldDrawButtonAsDown)
{
    // Hovering deliberately changes nothing: the buttons sit in recesses of the artwork.
    if (! shouldDrawButtonAsDown)
        return;

    // White at about a tenth of full opacity. Half the height as corner radius gives round ends,
    // and jmax keeps the capsule's height from going negative on a tiny button.
    const auto height = (float) button.getHeight();

    g.setColour (juce::Colour (0x1affffff));
    g.fillRoundedRectangle (0.0f,
                            1.75f,
                            (float) button.getWidth(),
                            juce::jmax (0.0f, height - 1.5f),
                            height * 0.5f);
}

// Ignores the button's height, so the label stays the same size on any button; drawButtonText
// takes its font from here.
juce::Font PresetButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (12.0f, juce::Font::bold);
}

void PresetButtonLookAndFeel::drawButtonText (juce::Graphics& g,
                                              juce::TextButton& button,
                                              bool,
                                              bool shouldDrawButtonAsDown)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    // The label follows the press, not the toggle state, so it never stays lit after a click.
    g.setColour (button.findColour (shouldDrawButtonAsDown ? juce::TextButton::textColourOnId
                                                           : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // For a 35 by 27 button yIndent is 4 and cornerSize 13. Both side indents are the smaller of 7
    // and 8, so the text gets 35 - 14 = 21 pixels. A side joined to another button uses 2 + 13 / 4
    // = 5 instead.
    const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const auto cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;

    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = button.getWidth() - leftIndent - rightIndent;

    // One pixel lower than JUCE's layout centres the bold caps in the artwork's recess.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(),
                          leftIndent,
                          yIndent + 1,
                          textWidth,
                          button.getHeight() - yIndent * 2,
                          juce::Justification::centred,
                          2);
}
