/*
 * Draws gain reduction as a column of dots whose level follows the input with a fast rise and a
 * slower fall. setGainReduction only stores a target; the timer moves the displayed level toward
 * it and asks for a repaint, and paint turns that level into a fill and a colour for each dot.
 */
#include "GRMeter.h"

namespace
{
    constexpr float fullScaleDb = 20.0f;
    constexpr juce::uint32 haloColour = 0x4cffffff;
}

GRMeter::GRMeter()
{
    startTimer (33);
}

GRMeter::~GRMeter()
{
    stopTimer();
}

void GRMeter::setGainReduction (float gainReductionDb)
{
    targetDb = gainReductionDb;
}

void GRMeter::resetSegments()
{
    numSegments = 20;
    resized();
    repaint();
}

// At 5.5 dB the level is 0.275 and spans 5.5 dots: dot 4 is full, dot 5 is half lit and dot 6 is
// dark.
float GRMeter::segmentFill (int index) const
{
    const auto level = juce::jlimit (0.0f, 1.0f, displayedDb / fullScaleDb);
    const auto x = (float) numSegments * level - (float) index;
    return x < 0.0f ? 0.0f : juce::jmin (x, 1.0f);
}

void GRMeter::paint (juce::Graphics& g)
{
    const auto cx = (float) getWidth() * 0.5f;

    for (int i = 0; i < numSegments; ++i)
    {
        const auto y = (float) i * segmentSpacing;
        const auto lit = segmentFill (i);

        const auto isHot = lit >= 0.7f;
        const auto colour = lit < 0.1f   ? offColour
                            : lit < 0.4f ? lowColour
                            : isHot      ? hotColour
                                         : midColour;

        // The halo is fixed white, whatever hotColour is.
        if (isHot)
        {
            // Drawn before the dot so that it shows only as a one-pixel ring around it.
            g.setColour (juce::Colour (haloColour));
            g.fillEllipse (cx - dotSize / 2.0f - 1.0f, y - 1.0f, dotSize + 2.0f, dotSize + 2.0f);
        }

        g.setColour (colour);
        g.fillEllipse (cx - dotSize / 2.0f, y, dotSize, dotSize);
    }
}

void GRMeter::resized()
{
    // The layout comes from the width at paint time.
}

void GRMeter::timerCallback()
{
    const auto target = std::abs (targetDb);
    // From 0 toward 10 dB the first ticks give 8 and 9.6; falling from 10 to 0 they give 5 and
    // 2.5.
    const auto coefficient = target > displayedDb ? 0.8f : 0.5f;
    displayedDb += (target - displayedDb) * coefficient;

    if (std::abs (displayedDb - target) > 0.01f)
        repaint();
}
