#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// Fixed values of the glow, filled once by the editor; the defaults are the editor's own look.
// A level is an opacity from 0 to 1.
struct GlowSettings
{
    float maskOffsetX = 37.0f;                  // the mask image's left edge in the overlay, whole pixels
    float maskOffsetY = 37.0f;                  // its top edge
    juce::Colour outerColour { 0xffffffff };   // outer stops of both gradients; its own alpha is ignored
    juce::Colour middleColour { 0xfffff5ee };  // middle stops of both gradients; its own alpha is ignored
    float pulseStep = 0.14f;                    // radians per tick while pulsing
    float flashStep = 0.12f;                    // radians per tick while the opening flash runs
    float riseRate = 0.05f;                     // share of the gap closed per tick by the highlight and a rising pulse
    float fallRate = 0.25f;                     // share of the gap closed per tick by a falling pulse
    float baseTarget = 0.5f;                    // level the pointer highlight settles at
    float highlightRadius = 0.25f;              // highlight radius as a share of the overlay's larger side
    float maxLevel = 0.9f;                      // top of the pulse swing and peak of the flash
    float minLevel = 0.0f;                      // bottom of the pulse swing
    int featherRadius = 8;                      // width in pixels of the soft rim around the mask's cut-out
    int framesPerSecond = 30;                   // animation rate; 0 or below runs no timer
};

// A transparent, click-through layer over the whole editor: a radial glow from the centre that pulses
// while a signal is present and flashes once on opening, plus a small highlight under the pointer.
// Every pixel with any alpha in the mask image keeps the glow out; around that shape it fades in over
// featherRadius pixels.
// It keeps its last drawn frame and repaints only where a tick changes it, so a glow at rest costs nothing.
class GlowOverlay : public juce::Component,
                    public juce::Timer
{
public:
    explicit GlowOverlay (const GlowSettings& glowSettings);
    ~GlowOverlay() override;

    void setMaskImage (const juce::Image& newMaskImage);
    void triggerFlash();
    void setPulsing (bool shouldPulse);

    // x and y are proportions of the overlay's width and height, limited to 0 to 1.
    void setPointerPosition (float x, float y);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    // What one frame of the glow draws: its gradients' inner stops, whose 8-bit alphas carry the
    // levels, and where the highlight sits. Frames that draw the same compare equal.
    struct Frame
    {
        std::array<juce::Colour, 6> centreStops;      // all clear when the centre glow is not drawn
        std::array<juce::Colour, 5> highlightStops;   // all clear when the highlight is not drawn
        float pointerX = 0.5f;
        float pointerY = 0.5f;

        bool showsCentre() const;
        bool showsHighlight() const;
        bool operator== (const Frame& other) const;
    };

    Frame frameToShow() const;
    juce::Rectangle<int> highlightReach (const Frame& frame) const;
    void updateMaskCache();
    void invalidate (juce::RectangleList<int> area);
    void renderGlow (const juce::RectangleList<int>& area);
    juce::ColourGradient centreGradient (const Frame& frame) const;
    void fillCentre (const juce::RectangleList<int>& area);
    void updateCentreLookup();
    void blendHighlight (const juce::RectangleList<int>& area);
    void applyMask (const juce::RectangleList<int>& area);
    void rebuildMask();
    void findMaskCore();
    void listMaskedPixels();

    GlowSettings settings;
    juce::Image maskImage;
    juce::Image glowImage;   // holds shownFrame, except over staleArea
    Frame shownFrame;
    juce::RectangleList<int> staleArea;
    float pulsePhase = 0.0f;
    float pulseLevel = 0.0f;
    float highlightLevel = 0.0f;
    float pointerX = 0.5f;
    float pointerY = 0.5f;
    bool flashActive = false;
    float flashPhase = 0.0f;
    bool pulsing = false;
    juce::Image maskCache;   // per-pixel multiplier 0 to 255 of the glow's alpha
    juce::RectangleList<int> openingCover;   // covers every pixel whose multiplier is not 0, in a few rectangles

    struct MaskedPixel
    {
        int x;
        juce::uint8 multiplier;   // below 255
    };

    std::vector<MaskedPixel> maskedPixels;         // row by row, left to right
    std::vector<std::ptrdiff_t> maskedRowStarts;   // where each row's pixels begin in maskedPixels, and one past the last row
    bool maskCacheValid = false;

    // The pulse changes only the centre gradient's colours, not where its pixels fall in the
    // gradient's table, so each pixel's table entry is found once per size, as JUCE's renderer
    // finds it, and a frame only looks its colour up.
    std::vector<juce::uint16> centreLookup;
    int centreLookupWidth = 0;
    int centreLookupHeight = 0;

    // The highlight as JUCE draws it on clear pixels, for highlightLayerFrame's stops and pointer;
    // it is blended over the centre glow the same way the gradient fill would blend it.
    juce::Image highlightLayer;
    Frame highlightLayerFrame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowOverlay)
};
