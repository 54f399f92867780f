#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A column of 20 dots showing 0 to 20 dB of gain reduction, one dot per decibel, filling from the top.
// It eases its drawn level toward the last value handed in on a 33 ms timer of its own, and repaints
// only the dots whose look the easing changes.
class GRMeter : public juce::Component,
                public juce::Timer
{
public:
    GRMeter();
    ~GRMeter() override;

    // The reduction in dB as the processor publishes it; only its magnitude is shown.
    void setGainReduction (float gainReductionDb);
    void resetSegments();

    // How far dot `index` (0 is the top one) is lit, from 0 to 1.
    float segmentFill (int index) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    // The area dot `index` may cover: the dot with its halo.
    juce::Rectangle<float> haloBounds (int index) const;

    juce::Colour offColour { juce::Colour (0xff6c4c28).withAlpha (0.08f) };
    juce::Colour midColour { 0xffe6d1b5 };
    juce::Colour lowColour { juce::Colour (0xffe6d1b5).withAlpha (0.62f) };
    juce::Colour hotColour { juce::Colours::white };

    float targetDb = 0.0f;
    float displayedDb = 0.0f;

    int numSegments = 20;
    float segmentSpacing = 7.0f;
    float dotSize = 4.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GRMeter)
};
