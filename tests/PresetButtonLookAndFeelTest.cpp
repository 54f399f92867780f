/*
 * Draws a button's background and label into images and compares them with pixels or images worked
 * out independently. The fixture joins a button to the look-and-feel and calls the drawing
 * overrides directly, so that each test picks its own hover and press flags. Expected labels are
 * drawn with plain JUCE calls into a given box, which lets two tables check colour and placement
 * separately. The last test paints the whole button, to show that JUCE reaches the same overrides
 * by itself.
 */
#include "ComponentTestSupport.h"
#include "PresetButtonLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    // Both are opaque and clearly different, so a label drawn in the wrong one can't pass for the
    // right one.
    constexpr juce::uint32 textOn = 0xffff2020;
    constexpr juce::uint32 textOff = 0xff20ff20;

    struct ButtonFixture
    {
        explicit ButtonFixture (int width = 35, int height = 27, const juce::String& text = "H")
        {
            button.setButtonText (text);
            button.setSize (width, height);
            button.setLookAndFeel (&lookAndFeel);
            button.setColour (juce::TextButton::textColourOnId, juce::Colour (textOn));
            button.setColour (juce::TextButton::textColourOffId, juce::Colour (textOff));
        }

        // A JUCE component doesn't own its look-and-feel, so the button lets go of it before the
        // fixture's members are destroyed.
        ~ButtonFixture() { button.setLookAndFeel (nullptr); }

        // Hover and press are passed as arguments and the button's own state stays as it is.
        juce::Image background (bool highlighted, bool down, juce::Colour colour = juce::Colours::black)
        {
            return renderImage (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g)
                                { lookAndFeel.drawButtonBackground (g, button, colour, highlighted, down); });
        }

        juce::Image text (bool highlighted, bool down)
        {
            return renderImage (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g)
                                { lookAndFeel.drawButtonText (g, button, highlighted, down); });
        }

        // What the label must look like: the bold 12-pixel text fitted centred into `area`.
        juce::Image expectedText (juce::Rectangle<int> area, juce::Colour colour) const
        {
            return renderImage (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g)
                                {
                                    g.setFont (juce::Font (12.0f, juce::Font::bold));
                                    g.setColour (colour);
                                    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 2);
                                });
        }

        PresetButtonLookAndFeel lookAndFeel;
        juce::TextButton button;
    };

    // The last argument clears the reference image, so it is transparent throughout.
    bool isEmpty (const juce::Image& image)
    {
        return imagesEqual (image, juce::Image (juce::Image::ARGB, image.getWidth(), image.getHeight(), true));
    }
}

TEST (PresetButtonLookAndFeel, UpButtonHasNoBackgroundEvenWhenHovered)
{
    ButtonFixture fixture;

    EXPECT_TRUE (isEmpty (fixture.background (false, false)));
    EXPECT_TRUE (isEmpty (fixture.background (true, false, juce::Colours::red)));
}

TEST (PresetButtonLookAndFeel, DownButtonShowsAFaintCapsuleOnePixelLow)
{
    ButtonFixture fixture;
    const auto image = fixture.background (false, true);
    // White at alpha 0x1a, which is 26 of 255 or about a tenth.
    const auto capsule = solidPixel (juce::Colour (0x1affffff));

    for (int x = 0; x < 35; ++x)
        EXPECT_EQ (image.getPixelAt (x, 0).getAlpha(), 0) << "row 0 is above the capsule, x " << x;

    // Row 1 holds only the capsule's top quarter pixel (it starts at y 1.75).
    EXPECT_GT (image.getPixelAt (17, 1).getAlpha(), 0);
    // A quarter of 26 is between 6 and 7, so the row must be fainter than the full capsule without
    // being clear.
    EXPECT_LT (image.getPixelAt (17, 1).getAlpha(), 0x1a);

    // Rows 2 to 26 have the full colour, so the capsule reaches the button's bottom edge.
    for (int y = 2; y < 27; ++y)
        EXPECT_EQ (image.getPixelAt (17, y), capsule) << "y " << y;

    // Semicircular ends: the corners stay clear, the middle of each end is reached.
    for (auto [x, y] : { std::pair { 0, 2 }, { 34, 2 }, { 0, 26 }, { 34, 26 } })
        EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    // From y 1.75 to 27 the middle lies at 14.375, in row 14, where the ends reach furthest out.
    // The curve may cover these pixels only in part, so no exact colour is expected.
    EXPECT_GT (image.getPixelAt (0, 14).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (34, 14).getAlpha(), 0);
}

TEST (PresetButtonLookAndFeel, BackgroundIgnoresColourAndHover)
{
    ButtonFixture fixture;

    EXPECT_TRUE (imagesEqual (fixture.background (true, true, juce::Colours::red), fixture.background (false, true)));
}

TEST (PresetButtonLookAndFeel, ButtonUnderOneAndAHalfPixelsFillsNothing)
{
    ButtonFixture fixture (35, 1);

    EXPECT_TRUE (isEmpty (fixture.background (false, true)));
}

struct TextColourCase
{
    const char* name;
    bool toggledOn;
    bool down;
    bool highlighted;
    bool enabled;
    juce::uint32 colour;
};

class PresetButtonTextColour : public testing::TestWithParam<TextColourCase>
{
};

TEST_P (PresetButtonTextColour, FollowsThePressNotTheToggle)
{
    const auto& param = GetParam();
    ButtonFixture fixture;
    // The toggle is set on the button while the press goes in as a flag, so the two can disagree
    // and show which one picks the colour.
    fixture.button.setToggleState (param.toggledOn, juce::dontSendNotification);
    fixture.button.setEnabled (param.enabled);

    const auto image = fixture.text (param.highlighted, param.down);

    // Without this check, two blank images would compare equal and the test would pass with no
    // label drawn.
    ASSERT_FALSE (isEmpty (image));
    EXPECT_TRUE (imagesEqual (image, fixture.expectedText ({ 7, 5, 21, 19 }, juce::Colour (param.colour))));
}

// The disabled row expects the off colour with its alpha cut from 0xff to 0x80.
INSTANTIATE_TEST_SUITE_P (
    PresetButtonLookAndFeel,
    PresetButtonTextColour,
    testing::Values (
        TextColourCase { "IdleUsesOffColour", false, false, false, true, textOff },
        TextColourCase { "HoverLooksIdle", false, false, true, true, textOff },
        TextColourCase { "DownUsesOnColour", false, true, false, true, textOn },
        TextColourCase { "ToggledOnButUpUsesOffColour", true, false, false, true, textOff },
        TextColourCase { "ToggledOnAndDownUsesOnColour", true, true, false, true, textOn },
        TextColourCase { "DisabledHasHalfAlpha", false, false, false, false, 0x8020ff20 }),
    CaseName());

struct TextBoxCase
{
    const char* name;
    int width;
    int height;
    // JUCE's connected-edge flags; 0 means that no side joins another button.
    int connectedEdges;
    juce::Rectangle<int> textBox;   // empty: no text drawn
};

class PresetButtonTextBox : public testing::TestWithParam<TextBoxCase>
{
};

TEST_P (PresetButtonTextBox, SitsOnePixelBelowTheStandardLayout)
{
    const auto& param = GetParam();
    ButtonFixture fixture (param.width, param.height);
    fixture.button.setConnectedEdges (param.connectedEdges);

    const auto image = fixture.text (false, false);

    if (param.textBox.isEmpty())
    {
        EXPECT_TRUE (isEmpty (image));
    }
    else
    {
        ASSERT_FALSE (isEmpty (image));
        EXPECT_TRUE (imagesEqual (image, fixture.expectedText (param.textBox, juce::Colour (textOff))));
    }
}

// The first box leaves 5 pixels above and 24 to 27, so 3, below: a centred box moved down by one.
// A connected side has an indent of 5 instead of 7, which widens the text to 35 - 5 - 7 = 23. The
// short button leaves 4 above and 2 below. At a width of 6 the indents use up all the room.
INSTANTIATE_TEST_SUITE_P (
    PresetButtonLookAndFeel,
    PresetButtonTextBox,
    testing::Values (
        TextBoxCase { "EditorButton", 35, 27, 0, { 7, 5, 21, 19 } },
        TextBoxCase { "ConnectedOnLeft", 35, 27, juce::Button::ConnectedOnLeft, { 5, 5, 23, 19 } },
        TextBoxCase { "ConnectedOnRight", 35, 27, juce::Button::ConnectedOnRight, { 7, 5, 23, 19 } },
        TextBoxCase { "ShortButton", 35, 10, 0, { 4, 4, 27, 4 } },
        TextBoxCase { "NoRoomForText", 6, 27, 0, {} }),
    CaseName());

TEST (PresetButtonLookAndFeel, EmptyTextDrawsNothingEvenWhenDown)
{
    ButtonFixture fixture (35, 27, {});

    EXPECT_TRUE (isEmpty (fixture.text (false, true)));
}

TEST (PresetButtonLookAndFeel, TextButtonPaintsThroughTheseOverrides)
{
    ButtonFixture fixture;
    // Here the press comes from the button's real state, not from a flag, so the painting has to
    // pass it on.
    fixture.button.setState (juce::Button::buttonDown);

    const auto painted = renderImage (35, 27, [&] (juce::Graphics& g) { fixture.button.paintEntireComponent (g, true); });
    // The background goes first, as the label must lie over the capsule.
    const auto expected = renderImage (35, 27, [&] (juce::Graphics& g)
                                       {
                                           g.drawImageAt (fixture.background (false, true), 0, 0);
                                           g.drawImageAt (fixture.expectedText ({ 7, 5, 21, 19 }, juce::Colour (textOn)), 0, 0);
                                       });

    EXPECT_TRUE (imagesEqual (painted, expected));
}
