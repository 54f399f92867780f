#pragma once

#include "GRMeter.h"
#include "GlowOverlay.h"
#include "PluginProcessor.h"
#include "PresetButtonLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's fixed 400 x 400 window. The knob and the threshold handle are drawn from images; their
// values live in two zero-size sliders that attachments bind to "frequency" and "threshold".
class QUELLORAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer
{
public:
    // The PNG bytes of the four images. The window decodes them through juce::ImageCache, keyed by
    // their address, so every window of the process shares one decoded copy.
    struct Artwork
    {
        struct Png
        {
            const void* data = nullptr;
            int size = 0;
        };

        Png background, knobIndicator, sliderHandle, glowMask;

        static Artwork embedded();
    };

    explicit QUELLORAudioProcessorEditor (QUELLORAudioProcessor& processor);
    QUELLORAudioProcessorEditor (QUELLORAudioProcessor& processor, const Artwork& artwork);
    ~QUELLORAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

protected:
    // Opens the maker's product page; overridable so tests can see the launch without a browser.
    virtual void openProductPage (const juce::URL& page);

private:
    static juce::String presetName (int index);
    void applyPreset (int index);
    void cyclePreset();
    void toggleFilterMode();

    // A part of the window drawn from one value. It keeps the value the last tick asked for and every
    // place a paint drew the part since, so that a tick repaints all of them when the value changed,
    // whatever moved it meanwhile, and nothing when it did not.
    template <typename Value>
    struct ShownPart
    {
        void drawn (const Value& value, juce::Rectangle<int> area)
        {
            shownArea = shownArea.getUnion (area);
            stale = stale || ! (value == asked);
        }

        juce::Rectangle<int> areaToRepaint (const Value& value, juce::Rectangle<int> area)
        {
            if (value == asked && ! stale)
                return {};

            const auto changed = shownArea.getUnion (area);
            asked = value;
            shownArea = area;
            stale = false;
            return changed;
        }

        Value asked {};
        juce::Rectangle<int> shownArea;
        bool stale = true;
    };

    struct Bubble
    {
        juce::String text;
        juce::Rectangle<int> bounds;   // empty while the bubble is hidden

        bool operator== (const Bubble& other) const { return text == other.text && bounds == other.bounds; }
    };

    void repaintChangedParts();

    void drawArtwork (juce::Graphics& g);
    void renderArtwork (juce::Graphics& g);
    void drawThresholdHandle (juce::Graphics& g);
    void drawKnobIndicator (juce::Graphics& g);
    void drawFilterModeGlyph (juce::Graphics& g);
    void drawBubble (juce::Graphics& g, const Bubble& bubble, ShownPart<Bubble>& shown);

    juce::Rectangle<int> thresholdHandleArea() const;
    float knobIndicatorAngle() const;
    juce::AffineTransform knobIndicatorTransform (float angle) const;
    juce::Rectangle<int> knobIndicatorArea (float angle) const;
    bool showsHighpass() const;
    Bubble shownBubble (const juce::Label& label, bool wanted) const;

    juce::Rectangle<float> thresholdZone() const;
    float thresholdHandleY() const;
    float clampToTrack (float y) const;
    double thresholdForHandleY (float y) const;
    void writeFrequencyBubbleText();
    void writeThresholdBubbleText();
    void writeShownBubbleTexts();

    juce::RangedAudioParameter& parameter (const char* id) const;
    float parameterValue (const char* id) const;
    void setWithGesture (juce::Slider& slider, const char* id, double value);
    void beginDragGesture();
    void endDragGesture();

    bool isDragRunning() const;
    bool comesFromAnotherSourceThanTheDrag (const juce::MouseEvent& e) const;

    void finishIntro();
    void finishIntroIfParametersMoved();
    void showIntroStep();
    void sliderValueChanged();

    QUELLORAudioProcessor& processorRef;

    juce::Image backgroundImage;
    juce::Image knobIndicatorImage;
    juce::Image sliderHandleImage;

    // The background drawn once at the physical scale of the context it is shown in.
    juce::Image artworkCache;
    float artworkCacheScale = 0.0f;

    ShownPart<juce::Rectangle<int>> shownHandle;
    ShownPart<float> shownIndicator;
    ShownPart<bool> shownHighpass;
    ShownPart<Bubble> shownFrequencyBubble;
    ShownPart<Bubble> shownThresholdBubble;

    juce::Rectangle<float> knobBounds { 150.0f, 150.0f, 100.0f, 100.0f };
    float thresholdTrackX = 130.0f;
    float thresholdTrackTop = 173.0f;
    float thresholdTrackBottom = 298.0f;

    bool draggingKnob = false;
    bool draggingThreshold = false;
    // The pointer whose press started the running drag; only its moves and release reach the drag.
    juce::MouseInputSource dragSource = juce::Desktop::getInstance().getMainMouseSource();
    float dragAnchorY = 0.0f;
    float handleYAtMouseDown = 0.0f;

    juce::TextButton presetButton;
    juce::TextButton filterModeButton;
    PresetButtonLookAndFeel presetLookAndFeel;
    int presetIndex = 2;

    GRMeter grMeter;

    juce::Label frequencyLabel;
    juce::Label thresholdLabel;
    bool showFrequencyBubble = false;
    bool showThresholdBubble = false;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> thresholdAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> frequencyAttachment;
    juce::Slider thresholdSlider;
    juce::Slider frequencySlider;

    std::unique_ptr<GlowOverlay> glowOverlay;
    juce::Image glowMaskImage;

    bool introRunning = true;
    int introStep = 0;
    float introThresholdTarget = 0.0f;
    float introFrequencyTarget = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUELLORAudioProcessorEditor)
};
