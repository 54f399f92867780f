/*
 * Draws the plug-in's window and turns mouse input into parameter changes. Mouse drags and preset
 * clicks write to two sliders that serve as value holders; their attachments pass each change on
 * to the processor's parameters, and painting reads the slider values back. A timer tick feeds the
 * meter and the glow overlay, places the value bubbles, advances a short opening animation and
 * then asks for a repaint of whatever differs from what paint() last drew. The animation moves
 * only the sliders, without notification, so code that reads or writes a value on the user's
 * behalf has to end it first. Drags and presets wrap their writes in host gestures, and a gesture
 * that was begun has to be ended before the drag flags are cleared.
 */
#include "PluginEditor.h"

#include "BinaryData.h"

#include <array>
#include <cmath>

namespace
{
    // The name doubles as the button's text. The two values are in the parameters' own units, not
    // in the 0 to 1 form.
    struct Preset
    {
        const char* name;
        float thresholdDb;
        float frequencyHz;
    };

    // In button order; the window opens on index 2, so the first click gives "HM".
    constexpr std::array<Preset, 4> presets {{
        { "LM", -44.0f, 6700.0f },
        { "L", -40.0f, 5500.0f },
        { "H", -42.0f, 12000.0f },
        { "HM", -43.0f, 7500.0f },
    }};

    // At the 33 ms timer set in the constructor, 15 ticks make the opening last about half a
    // second.
    constexpr int introTicks = 15;
    // Both sliders start this far below their parameters' values and rise to them. The slider
    // limits what it is given to its range, so a target close to the minimum makes it rest at that
    // end for the first steps.
    constexpr float introThresholdOffsetDb = 9.0f;
    constexpr float introFrequencyOffsetHz = 1200.0f;

    // In window coordinates. mouseMove() and mouseUp() both test it, so the hand cursor and the
    // click agree on where the link is.
    const juce::Rectangle<int> linkZone { 180, 31, 40, 65 };

    juce::Font bubbleFont()
    {
        return juce::Font (12.0f, juce::Font::plain);
    }

    // Measured in the font drawBubble() uses, or the text could be cut short. The extra 12 pixels
    // leave 6 on each side of the centred text.
    int bubbleWidth (const juce::Label& label)
    {
        return (int) std::ceil (bubbleFont().getStringWidthFloat (label.getText())) + 12;
    }

    // Data that cannot be decoded gives a null image rather than an error, which is why the
    // drawing code tests isValid() before using one.
    juce::Image decode (const QUELLORAudioProcessorEditor::Artwork::Png& png)
    {
        return juce::ImageCache::getFromMemory (png.data, png.size);
    }

    // Where a slider's value lies in its range, linearly: the knob and the handle ignore the skew.
    float sliderProportion (const juce::Slider& slider)
    {
        const auto value = (double) (float) slider.getValue();
        return (float) ((value - slider.getMinimum()) / (slider.getMaximum() - slider.getMinimum()));
    }

    // Every colour but the text is clear, so the artwork painted by the editor shows through the
    // button. The button keeps only a pointer to the look-and-feel, which the destructor has to
    // take back.
    void styleButton (juce::TextButton& button, juce::LookAndFeel& lookAndFeel)
    {
        button.setLookAndFeel (&lookAndFeel);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
        button.setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffff));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    void styleBubbleLabel (juce::Label& label)
    {
        label.setFont (bubbleFont());
        // The label never shows its own text: it only stores the text, place and visibility from
        // which drawBubble() paints the bubble.
        label.setColour (juce::Label::textColourId, juce::Colour (0x00000000));
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
        label.setJustificationType (juce::Justification::centred);
        label.setInterceptsMouseClicks (false, false);
    }
}

QUELLORAudioProcessorEditor::Artwork QUELLORAudioProcessorEditor::Artwork::embedded()
{
    // Filled by position, so the entries must stay in the order in which Artwork declares its
    // images, each with its data before its size.
    return { { BinaryData::quellor_background_png, BinaryData::quellor_background_pngSize },
             { BinaryData::knob_line_indicator_quellor_png, BinaryData::knob_line_indicator_quellor_pngSize },
             { BinaryData::threshold_slider_handle_6_png, BinaryData::threshold_slider_handle_6_pngSize },
             { BinaryData::QUELLOR_glow_mask_png, BinaryData::QUELLOR_glow_mask_pngSize } };
}

QUELLORAudioProcessorEditor::QUELLORAudioProcessorEditor (QUELLORAudioProcessor& p)
    : QUELLORAudioProcessorEditor (p, Artwork::embedded())
{
}

QUELLORAudioProcessorEditor::QUELLORAudioProcessorEditor (QUELLORAudioProcessor& p, const Artwork& artwork)
    : AudioProcessorEditor (p),
      processorRef (p)
{
    backgroundImage = decode (artwork.background);
    knobIndicatorImage = decode (artwork.knobIndicator);
    sliderHandleImage = decode (artwork.sliderHandle);

    // This calls resized() at once, while glowOverlay is still null and the children have not been
    // added.
    setSize (400, 400);

    presetButton.setButtonText (presetName (presetIndex));
    styleButton (presetButton, presetLookAndFeel);
    presetButton.setBounds (157, 276, 35, 27);
    presetButton.onClick = [this] { cyclePreset(); };
    addAndMakeVisible (presetButton);

    styleButton (filterModeButton, presetLookAndFeel);
    filterModeButton.setBounds (210, 276, 35, 27);
    filterModeButton.onClick = [this] { toggleFilterMode(); };
    addAndMakeVisible (filterModeButton);

    grMeter.resetSegments();
    grMeter.setBounds (272, 158, 20, 140);
    addAndMakeVisible (grMeter);

    // The sliders get no bounds here and so cover nothing on screen. They hold the range and value
    // from which the handle and the knob are painted.
    addChildComponent (thresholdSlider);
    addChildComponent (frequencySlider);

    // Creating an attachment gives the slider the parameter's range, on which all the position
    // arithmetic rests, and its current value. The onValueChange handlers are set afterwards, so
    // this first delivery does not reach sliderValueChanged().
    thresholdAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processorRef.parameters, Parameters::ID::threshold, thresholdSlider);
    frequencyAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processorRef.parameters, Parameters::ID::frequency, frequencySlider);

    thresholdSlider.onValueChange = [this] { sliderValueChanged(); };
    frequencySlider.onValueChange = [this] { sliderValueChanged(); };

    for (auto* label : { &frequencyLabel, &thresholdLabel })
    {
        styleBubbleLabel (*label);
        addChildComponent (*label);
        label->toFront (false);
    }

    glowMaskImage = decode (artwork.glowMask);

    // GlowSettings' defaults are this window's glow.
    glowOverlay = std::make_unique<GlowOverlay> (GlowSettings());

    glowOverlay->setMaskImage (glowMaskImage);
    glowOverlay->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*glowOverlay);
    // The resized() call made by setSize() came before the overlay existed, so its first bounds
    // are set here.
    glowOverlay->setBounds (0, 0, 400, 400);
    glowOverlay->toFront (false);
    glowOverlay->triggerFlash();

    // The targets come from the parameters, not the sliders: inside a host the attachments may deliver
    // the parameters' values only later, and until then the sliders hold their range ends.
    introThresholdTarget = parameterValue (Parameters::ID::threshold);
    introFrequencyTarget = parameterValue (Parameters::ID::frequency);
    // Puts the sliders at the animation's starting point before the first paint, so the final
    // values do not flash up first.
    showIntroStep();

    startTimer (33);
}

QUELLORAudioProcessorEditor::~QUELLORAudioProcessorEditor()
{
    stopTimer();

    // A window closed in the middle of a drag must not leave the host's gesture open.
    endDragGesture();

    // Neither button may still point at presetLookAndFeel when the members are destroyed, whatever
    // order that happens in.
    presetButton.setLookAndFeel (nullptr);
    filterModeButton.setLookAndFeel (nullptr);

    // An attachment refers to both its slider and its parameter, so it goes while both still
    // exist.
    thresholdAttachment.reset();
    frequencyAttachment.reset();

    juce::ImageCache::releaseUnusedImages();
}

//==============================================================================
juce::RangedAudioParameter& QUELLORAudioProcessorEditor::parameter (const char* id) const
{
    // The ID must belong to a parameter of the processor. The assertion checks this in debug
    // builds only, and the reference returned is used without further tests.
    auto* p = processorRef.parameters.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

float QUELLORAudioProcessorEditor::parameterValue (const char* id) const
{
    const auto& p = parameter (id);
    return p.convertFrom0to1 (p.getValue());
}

// One host gesture around one write, sent only when the write changes the parameter, so a preset
// that matches the current values tells the host nothing.
void QUELLORAudioProcessorEditor::setWithGesture (juce::Slider& slider, const char* id, double value)
{
    auto& p = parameter (id);

    // Both sides are in the 0 to 1 form, since that is what getValue() returns.
    if (p.getValue() == p.convertTo0to1 ((float) value))
        return;

    // The slider must hold the parameter's value, not an animated one, or an equal write is dropped.
    finishIntro();

    p.beginChangeGesture();
    // The synchronous notification makes the attachment write the parameter before this call
    // returns, and so inside the gesture. An asynchronous one would arrive after
    // endChangeGesture().
    slider.setValue (value, juce::sendNotificationSync);
    p.endChangeGesture();
}

void QUELLORAudioProcessorEditor::beginDragGesture()
{
    // Reads the drag flags, so mouseDown() has to set one of them first.
    if (draggingKnob)
        parameter (Parameters::ID::frequency).beginChangeGesture();
    else if (draggingThreshold)
        parameter (Parameters::ID::threshold).beginChangeGesture();
}

void QUELLORAudioProcessorEditor::endDragGesture()
{
    // Does nothing when no drag runs, so the destructor can call it unconditionally. The flags
    // must still be set here: cleared earlier, they would leave the host's gesture open.
    if (draggingKnob)
        parameter (Parameters::ID::frequency).endChangeGesture();
    else if (draggingThreshold)
        parameter (Parameters::ID::threshold).endChangeGesture();
}

void QUELLORAudioProcessorEditor::finishIntro()
{
    if (! introRunning)
        return;

    introRunning = false;
    // Takes the parameters' present values, not the intro targets, because a moved parameter may
    // be the reason for ending. No notification is sent, as the parameters already hold these
    // values.
    thresholdSlider.setValue (parameterValue (Parameters::ID::threshold), juce::dontSendNotification);
    frequencySlider.setValue (parameterValue (Parameters::ID::frequency), juce::dontSendNotification);
    writeShownBubbleTexts();
}

void QUELLORAudioProcessorEditor::showIntroStep()
{
    const auto t = (float) introStep / (float) introTicks;
    // Eases out: fast at first, slower towards the target. At step 5 of 15, t is 1/3 and e is 1 -
    // (2/3)², about 0.556, so a threshold with a target of -42 dB stands at -51 + 5 = -46 dB.
    const auto e = 1.0f - (1.0f - t) * (1.0f - t);
    thresholdSlider.setValue (e * introThresholdOffsetDb + (introThresholdTarget - introThresholdOffsetDb),
                              juce::dontSendNotification);
    frequencySlider.setValue (e * introFrequencyOffsetHz + (introFrequencyTarget - introFrequencyOffsetHz),
                              juce::dontSendNotification);
    writeShownBubbleTexts();
}

void QUELLORAudioProcessorEditor::sliderValueChanged()
{
    // Any change that reaches a slider while the window opens, from the mouse, a preset or the host,
    // ends the opening animation so the slider is not pulled back to a stale target. An attachment
    // that only hands over the unchanged value, as hosts do at any moment, must not show the
    // animation's end before its time: the slider goes back to the current step.
    finishIntroIfParametersMoved();

    // showIntroStep() and finishIntro() set the sliders without notification, so this handler is
    // not entered again from within itself.
    if (introRunning)
        showIntroStep();
    else
        writeShownBubbleTexts();
}

void QUELLORAudioProcessorEditor::finishIntroIfParametersMoved()
{
    // An exact comparison of floats works here because the targets were read through the same
    // parameterValue() conversion: an untouched parameter gives the identical number.
    if (introRunning
        && (parameterValue (Parameters::ID::threshold) != introThresholdTarget
            || parameterValue (Parameters::ID::frequency) != introFrequencyTarget))
        finishIntro();
}

//==============================================================================
void QUELLORAudioProcessorEditor::resized()
{
    for (auto* child : std::initializer_list<juce::Component*> { &presetButton, &filterModeButton, &grMeter,
                                                                 &thresholdSlider, &frequencySlider })
        child->setVisible (true);

    // Null during the call that setSize() makes from the constructor.
    if (glowOverlay != nullptr)
    {
        glowOverlay->setBounds (getLocalBounds());
        glowOverlay->setVisible (true);
        glowOverlay->toFront (false);
    }

    // Raised after the overlay, so the glow lies under the buttons' text. Clicks reach them in
    // either order, because the overlay takes none.
    presetButton.toFront (false);
    filterModeButton.toFront (false);
}

//==============================================================================
void QUELLORAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The opaque artwork comes first and the bubbles last, so they lie over the handle and the
    // knob. The draw methods for the moving parts also record what they drew, and
    // repaintChangedParts() compares the next tick with that record.
    drawArtwork (g);
    drawThresholdHandle (g);
    drawKnobIndicator (g);
    drawFilterModeGlyph (g);
    drawBubble (g, shownBubble (frequencyLabel, showFrequencyBubble), shownFrequencyBubble);
    drawBubble (g, shownBubble (thresholdLabel, showThresholdBubble), shownThresholdBubble);
}

// A tick repaints only the parts whose drawn value changed: an idle window asks for nothing.
void QUELLORAudioProcessorEditor::repaintChangedParts()
{
    // These come from the same functions the draw methods use, so a tick and a paint agree on what
    // counts as a change. The handle is compared as a rectangle of whole pixels, so a move too
    // small to shift it asks for no repaint.
    const auto handle = thresholdHandleArea();
    const auto angle = knobIndicatorAngle();
    const auto frequencyBubble = shownBubble (frequencyLabel, showFrequencyBubble);
    const auto thresholdBubble = shownBubble (thresholdLabel, showThresholdBubble);

    for (const auto& area : { shownHandle.areaToRepaint (handle, handle),
                              shownIndicator.areaToRepaint (angle, knobIndicatorArea (angle)),
                              shownHighpass.areaToRepaint (showsHighpass(), filterModeButton.getBounds()),
                              shownFrequencyBubble.areaToRepaint (frequencyBubble, frequencyBubble.bounds),
                              shownThresholdBubble.areaToRepaint (thresholdBubble, thresholdBubble.bounds) })
        if (! area.isEmpty())
            repaint (area);
}

// The artwork never changes: it is drawn once at the physical scale of the context, so that copying
// it is as sharp as drawing it, and again only when that scale changes.
void QUELLORAudioProcessorEditor::drawArtwork (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (! artworkCache.isValid() || scale != artworkCacheScale)
    {
        // Opaque, so kept without alpha: copying it then blends nothing.
        const auto size = (getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
        // At a scale of 1.5 the 400 by 400 window gets a cache of 600 by 600. Only the scale
        // decides whether the cache is rebuilt, which relies on the window keeping its size.
        artworkCache = juce::Image (juce::Image::RGB, size.getWidth(), size.getHeight(), true);
        artworkCacheScale = scale;

        juce::Graphics cacheGraphics (artworkCache);
        // Lets renderArtwork() work in window coordinates whatever the scale is.
        cacheGraphics.addTransform (juce::AffineTransform::scale (scale));
        renderArtwork (cacheGraphics);
    }

    // Shrinking by 1 / scale cancels the context's own scaling, so one cache pixel lands on one
    // physical pixel.
    g.drawImageTransformed (artworkCache, juce::AffineTransform::scale (1.0f / scale));
}

void QUELLORAudioProcessorEditor::renderArtwork (juce::Graphics& g)
{
    // The cache has no alpha channel, so anything transparent in the background image needs a
    // colour beneath it.
    g.fillAll (juce::Colour (0xffffffff));

    if (backgroundImage.isValid())
    {
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    else
    {
        g.fillAll (juce::Colour (0xfff0ebe5));
        g.setColour (juce::Colour (0xffff0000));
        g.drawText ("BACKGROUND PNG NOT FOUND", getLocalBounds().toFloat(), juce::Justification::centred, true);
    }
}

juce::Rectangle<int> QUELLORAudioProcessorEditor::thresholdHandleArea() const
{
    if (! sliderHandleImage.isValid())
        return {};

    const auto y = thresholdHandleY();
    // The image is drawn at half its pixel size, so it stays sharp on a display with twice the
    // density.
    const auto w = (float) sliderHandleImage.getWidth() * 0.5f;
    const auto h = (float) sliderHandleImage.getHeight() * 0.5f;

    return { (int) (thresholdTrackX - w / 2.0f), (int) (y - h / 2.0f), (int) w, (int) h };
}

void QUELLORAudioProcessorEditor::drawThresholdHandle (juce::Graphics& g)
{
    const auto area = thresholdHandleArea();

    if (area.isEmpty())
        return;

    g.drawImage (sliderHandleImage,
                 area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 0, 0, sliderHandleImage.getWidth(), sliderHandleImage.getHeight());
    shownHandle.drawn (area, area);
}

// The middle of the slider's range gives 130 + 1 = 131 degrees.
float QUELLORAudioProcessorEditor::knobIndicatorAngle() const
{
    // 260 degrees of travel, starting 1 degree past the image's own lower-left pointer.
    return sliderProportion (frequencySlider) * 4.537856f + 0.017453292f;
}

juce::AffineTransform QUELLORAudioProcessorEditor::knobIndicatorTransform (float angle) const
{
    // The order matters: the image is halved, moved so that its centre is at the origin, turned
    // about that point and only then placed on the knob. A quarter of the full size is half of the
    // halved size: an image 200 wide becomes 100 wide and moves left by 50.
    return juce::AffineTransform::scale (0.5f)
        .translated (-(float) knobIndicatorImage.getWidth() / 4.0f, -(float) knobIndicatorImage.getHeight() / 4.0f)
        .rotated (angle)
        .translated (knobBounds.getCentreX(), knobBounds.getCentreY() + 4.0f);
}

juce::Rectangle<int> QUELLORAudioProcessorEditor::knobIndicatorArea (float angle) const
{
    if (! knobIndicatorImage.isValid())
        return {};

    // A pixel more all round for the resampled edges.
    return knobIndicatorImage.getBounds().toFloat().transformedBy (knobIndicatorTransform (angle)).getSmallestIntegerContainer().expanded (1);
}

void QUELLORAudioProcessorEditor::drawKnobIndicator (juce::Graphics& g)
{
    if (! knobIndicatorImage.isValid())
        return;

    const auto angle = knobIndicatorAngle();
    g.drawImageTransformed (knobIndicatorImage, knobIndicatorTransform (angle));
    shownIndicator.drawn (angle, knobIndicatorArea (angle));
}

bool QUELLORAudioProcessorEditor::showsHighpass() const
{
    // Read from the parameter itself, so a change made by the host also shows at the next tick.
    // toggleFilterMode() splits at the same 0.5.
    return parameter (Parameters::ID::filterMode).getValue() > 0.5f;
}

void QUELLORAudioProcessorEditor::drawFilterModeGlyph (juce::Graphics& g)
{
    const auto highpass = showsHighpass();
    // The glyph is painted by the editor beneath the clear button. With the button at 210, 276 and
    // 35 by 27 in size, its centre is 227.5, 290.5, and the lines stay within 9 pixels across and
    // 3 up or down of it.
    const auto bounds = filterModeButton.getBounds().toFloat();
    const auto cx = bounds.getX() + bounds.getWidth() / 2.0f;
    const auto cy = bounds.getY() + bounds.getHeight() / 2.0f + 1.0f;

    juce::Path glyph;
    glyph.startNewSubPath (cx - 9.0f, cy + 3.0f);

    if (highpass)
    {
        // Highpass: a slope rising to a flat top.
        glyph.lineTo (cx + 2.25f, cy - 3.0f);
        glyph.lineTo (cx + 7.2f, cy - 3.0f);
    }
    else
    {
        // Bandpass: a trapezoid open at the bottom.
        glyph.lineTo (cx - 2.7f, cy - 3.0f);
        glyph.lineTo (cx + 2.7f, cy - 3.0f);
        glyph.lineTo (cx + 9.0f, cy + 3.0f);
    }

    g.setColour (juce::Colour (0xffffffff));
    g.strokePath (glyph, juce::PathStrokeType (1.5f));
    shownHighpass.drawn (highpass, filterModeButton.getBounds());
}

// A bubble shows once its label does, in the label's place.
QUELLORAudioProcessorEditor::Bubble QUELLORAudioProcessorEditor::shownBubble (const juce::Label& label, bool wanted) const
{
    // The label turns visible only in timerCallback(), after it has been placed, so a newly wanted
    // bubble waits for the next tick instead of appearing at an old position. An empty Bubble has
    // empty bounds, which drawBubble() skips.
    if (! wanted || ! label.isVisible())
        return {};

    return { label.getText(), label.getBounds() };
}

void QUELLORAudioProcessorEditor::drawBubble (juce::Graphics& g, const Bubble& bubble, ShownPart<Bubble>& shown)
{
    if (bubble.bounds.isEmpty())
        return;

    const auto r = bubble.bounds.toFloat();

    g.setColour (juce::Colour (0xd95a4632));
    g.fillRoundedRectangle (r, 4.0f);

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (bubbleFont());
    g.drawText (bubble.text, r, juce::Justification::centred, true);
    shown.drawn (bubble, bubble.bounds);
}

//==============================================================================
juce::Rectangle<float> QUELLORAudioProcessorEditor::thresholdZone() const
{
    // The zone reaches 35 pixels to either side of the track and 40 above it. As it starts 40
    // higher and is 50 taller than the track, it ends 10 pixels below it.
    return { thresholdTrackX - 35.0f,
             thresholdTrackTop - 40.0f,
             70.0f,
             (thresholdTrackBottom - thresholdTrackTop) + 50.0f };
}

float QUELLORAudioProcessorEditor::thresholdHandleY() const
{
    // The maximum is at the top, where y is smallest, hence the subtraction from the bottom.
    return thresholdTrackBottom - sliderProportion (thresholdSlider) * (thresholdTrackBottom - thresholdTrackTop);
}

float QUELLORAudioProcessorEditor::clampToTrack (float y) const
{
    return y < thresholdTrackTop ? thresholdTrackTop : juce::jmin (y, thresholdTrackBottom);
}

double QUELLORAudioProcessorEditor::thresholdForHandleY (float y) const
{
    // The inverse of thresholdHandleY(): a quarter of the way down the track gives 0.75 of the
    // range. A y outside the track would give a value outside the range, so callers pass it
    // through clampToTrack() first.
    const auto proportion = 1.0f - (y - thresholdTrackTop) / (thresholdTrackBottom - thresholdTrackTop);
    const auto minimum = thresholdSlider.getMinimum();
    return minimum + (double) proportion * (thresholdSlider.getMaximum() - minimum);
}

void QUELLORAudioProcessorEditor::writeFrequencyBubbleText()
{
    // Divided in single precision: 7550 Hz shows 7.6 kHz.
    const auto kHz = (float) frequencySlider.getValue() / 1000.0f;
    frequencyLabel.setText (juce::String ((double) kHz, 1) + " kHz", juce::dontSendNotification);
}

void QUELLORAudioProcessorEditor::writeThresholdBubbleText()
{
    const auto dB = (float) thresholdSlider.getValue();
    thresholdLabel.setText (juce::String ((double) dB, 1) + " dB", juce::dontSendNotification);
}

// A shown bubble reads its slider whatever moved it: the mouse, the host, a preset or the opening.
void QUELLORAudioProcessorEditor::writeShownBubbleTexts()
{
    if (showFrequencyBubble)
        writeFrequencyBubbleText();

    if (showThresholdBubble)
        writeThresholdBubbleText();
}

bool QUELLORAudioProcessorEditor::isDragRunning() const
{
    return draggingKnob || draggingThreshold;
}

bool QUELLORAudioProcessorEditor::comesFromAnotherSourceThanTheDrag (const juce::MouseEvent& e) const
{
    // False when no drag runs, so an ordinary release still gets through mouseUp().
    return isDragRunning() && e.source != dragSource;
}

void QUELLORAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    if (! draggingKnob)
    {
        // A dragged control keeps its bubble wherever the pointer is, and during a drag the other
        // control shows none. The text is written on showing, because writeShownBubbleTexts()
        // passes over hidden bubbles and it may be out of date.
        showFrequencyBubble = knobBounds.contains (e.position) && ! draggingThreshold;

        if (showFrequencyBubble)
            writeFrequencyBubbleText();
    }

    if (! draggingThreshold)
    {
        showThresholdBubble = thresholdZone().contains (e.position) && ! draggingKnob;

        if (showThresholdBubble)
            writeThresholdBubbleText();
    }

    setMouseCursor (linkZone.contains (e.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                        : juce::MouseCursor::NormalCursor);
    repaint();
}

void QUELLORAudioProcessorEditor::mouseExit (const juce::MouseEvent&)
{
    // A drag may leave the window and keep its bubble; mouseUp() hides it.
    if (draggingKnob || draggingThreshold)
        return;

    showFrequencyBubble = false;
    showThresholdBubble = false;
    repaint();
}

void QUELLORAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto inKnob = knobBounds.contains (e.position);

    // One press, one gesture: while a pointer drags, another pointer's press starts nothing.
    if (isDragRunning() || (! inKnob && ! thresholdZone().contains (e.position)))
        return;

    // Set before either drag flag, as the other mouse handlers compare against it once a drag
    // runs.
    dragSource = e.source;

    // A drag starts from the parameter's value, never from an animated one.
    finishIntro();

    if (inKnob)
    {
        draggingKnob = true;
        beginDragGesture();
        dragAnchorY = e.position.y;
        showFrequencyBubble = true;
        writeFrequencyBubbleText();
        return;
    }

    draggingThreshold = true;
    showThresholdBubble = true;
    // Opened before the handle may jump to the pointer below, so that write belongs to the gesture
    // too.
    beginDragGesture();

    auto h = thresholdHandleY();
    dragAnchorY = e.position.y;

    // A press more than 20 pixels from the handle moves the handle to the pointer first.
    if (std::abs (e.position.y - h) > 20.0f)
    {
        // With the handle at 200, a press at 215 leaves it there, while one at 230 moves it to
        // 230, or to the end of the track if that comes first.
        h = clampToTrack (e.position.y);
        thresholdSlider.setValue (thresholdForHandleY (h), juce::sendNotificationSync);
    }

    handleYAtMouseDown = h;
    writeThresholdBubbleText();
    repaint();
}

void QUELLORAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (comesFromAnotherSourceThanTheDrag (e))
        return;

    if (draggingKnob)
    {
        // 200 pixels span the whole range; the anchor follows the pointer, so the ends do not stick.
        const auto span = (float) (frequencySlider.getMaximum() - frequencySlider.getMinimum());
        // y shrinks upwards, so moving up raises the value: 40 pixels up add 40 × 0.005 = 0.2 of
        // the range. The slider limits the result, and the next event goes on from that limited
        // value.
        const auto value = span * (dragAnchorY - e.position.y) * 0.005f + (float) frequencySlider.getValue();
        frequencySlider.setValue (value, juce::sendNotificationSync);
        dragAnchorY = e.position.y;
        repaint();
    }
    else if (draggingThreshold)
    {
        // Measured from the press, not step by step as for the knob: with the handle at 195 and
        // the press at 200, a pointer at 230 puts the handle at 225. A pointer that overshoots the
        // track has to come back before the handle moves again.
        const auto h = clampToTrack ((e.position.y - dragAnchorY) + handleYAtMouseDown);
        thresholdSlider.setValue (thresholdForHandleY (h), juce::sendNotificationSync);
        repaint();
    }
}

void QUELLORAudioProcessorEditor::mouseUp (const juce::MouseEvent& e)
{
    // The release of a press that a running drag ignored ends nothing.
    if (comesFromAnotherSourceThanTheDrag (e))
        return;

    // A drag that ends over the logo is still a drag, not a click on the link.
    if (linkZone.contains (e.getPosition()) && ! isDragRunning())
        openProductPage (juce::URL (juce::String (JucePlugin_ManufacturerWebsite) + "/all-plugins"));

    // Has to come before the flags are cleared, as they tell it which parameter's gesture to end.
    endDragGesture();

    draggingKnob = false;
    draggingThreshold = false;
    showFrequencyBubble = false;
    showThresholdBubble = false;
    repaint();
}

void QUELLORAudioProcessorEditor::openProductPage (const juce::URL& page)
{
    page.launchInDefaultBrowser();
}

//==============================================================================
void QUELLORAudioProcessorEditor::timerCallback()
{
    grMeter.setGainReduction (processorRef.getMeterGainReductionDb());

    // A bubble is moved only while it is wanted; a hidden one keeps its last place.
    if (showFrequencyBubble)
    {
        // A null image measures 0 by 0, which puts the bubble lower but still in place.
        const auto h = (float) knobIndicatorImage.getHeight();
        const auto w = bubbleWidth (frequencyLabel);
        // A quarter of the image's height is half its drawn height, so the bubble's top is 8
        // pixels above that of the unturned indicator, whose centre sits 4 pixels below the
        // knob's.
        frequencyLabel.setBounds ((int) (knobBounds.getCentreX() - (float) w / 2.0f),
                                  (int) (knobBounds.getCentreY() - h / 4.0f - 4.0f), w, 20);
    }

    frequencyLabel.setVisible (showFrequencyBubble);

    if (showThresholdBubble)
    {
        const auto iw = (float) sliderHandleImage.getWidth();
        const auto ih = (float) sliderHandleImage.getHeight();
        thresholdLabel.setBounds ((int) (thresholdTrackX + iw / 4.0f - 22.0f),
                                  (int) (thresholdHandleY() - ih / 4.0f - 13.0f), bubbleWidth (thresholdLabel), 20);
    }

    thresholdLabel.setVisible (showThresholdBubble);

    // Checked before the next step, because a host can change a parameter before its attachment
    // has told the slider.
    finishIntroIfParametersMoved();

    if (introRunning)
    {
        // The last tick shows no step of its own: finishIntro() sets the parameters' values, which
        // is where the curve ends.
        if (++introStep < introTicks)
            showIntroStep();
        else
            finishIntro();
    }

    if (glowOverlay != nullptr)
    {
        // Relaxed order is enough for a lone flag: nothing else is read here on the strength of
        // it.
        glowOverlay->setPulsing (processorRef.signalPresent.load (std::memory_order_relaxed));

        // Polled, not taken from mouseMove(), which the editor does not get while the pointer is
        // over a button. Outside the window the position stays at the edge: x = 500 in a width of
        // 400 gives 1.25, limited to 1.
        const auto mouse = getMouseXYRelative();
        glowOverlay->setPointerPosition (juce::jlimit (0.0f, 1.0f, (float) mouse.x / (float) getWidth()),
                                         juce::jlimit (0.0f, 1.0f, (float) mouse.y / (float) getHeight()));
    }

    // Last, so that it sees the bubbles, sliders and filter mode as this tick leaves them.
    repaintChangedParts();
}

//==============================================================================
juce::String QUELLORAudioProcessorEditor::presetName (int index)
{
    // The index is not checked; cyclePreset() keeps it within the table.
    return presets[(size_t) index].name;
}

void QUELLORAudioProcessorEditor::applyPreset (int index)
{
    const auto& preset = presets[(size_t) index];
    // Each value has its own gesture, and one that already matches sends none. The filter mode is
    // not part of a preset.
    setWithGesture (frequencySlider, Parameters::ID::frequency, preset.frequencyHz);
    setWithGesture (thresholdSlider, Parameters::ID::threshold, preset.thresholdDb);
    repaint();
}

void QUELLORAudioProcessorEditor::cyclePreset()
{
    // Wraps after the last entry: from 2 to 3, then to 0.
    presetIndex = (presetIndex + 1) % (int) presets.size();
    applyPreset (presetIndex);
    presetButton.setButtonText (presetName (presetIndex));
    repaint();
}

void QUELLORAudioProcessorEditor::toggleFilterMode()
{
    auto& mode = parameter (Parameters::ID::filterMode);
    mode.beginChangeGesture();
    // The value is in the 0 to 1 form, so a toggle always lands on one of the two ends.
    mode.setValueNotifyingHost (mode.getValue() > 0.5f ? 0.0f : 1.0f);
    mode.endChangeGesture();
    repaint();
}
