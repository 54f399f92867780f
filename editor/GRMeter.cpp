#include "GRMeter.h"

namespace
{
    constexpr float fullScaleDb = 20.0f;
    constexpr juce::uint32 haloColour = 0x4cffffff;

    // A dot is drawn in one of four looks, by how far it is lit.
    enum class Look
    {
        off,
        low,
        mid,
        hot
    };

    Look lookOf (float lit)
    {
        return lit < 0.1f ? Look::off : lit < 0.4f ? Look::low : lit >= 0.7f ? Look::hot : Look::mid;
    }

    float fillAt (float levelDb, int numSegments, int index)
    {
        const auto level = juce::jlimit (0.0f, 1.0f, levelDb / fullScaleDb);
        const auto x = (float) numSegments * level - (float) index;
        return x < 0.0f ? 0.0f : juce::jmin (x, 1.0f);
    }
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

float GRMeter::segmentFill (int index) const
{
    return fillAt (displayedDb, numSegments, index);
}

juce::Rectangle<float> GRMeter::haloBounds (int index) const
{
    const auto cx = (float) getWidth() * 0.5f;
    const auto y = (float) index * segmentSpacing;
    return { cx - dotSize / 2.0f - 1.0f, y - 1.0f, dotSize + 2.0f, dotSize + 2.0f };
}

void GRMeter::paint (juce::Graphics& g)
{
    for (int i = 0; i < numSegments; ++i)
    {
        const auto look = lookOf (segmentFill (i));
        const auto colour = look == Look::off   ? offColour
                            : look == Look::low ? lowColour
                            : look == Look::hot ? hotColour
                                                : midColour;

        // The halo is fixed white, whatever hotColour is.
        if (look == Look::hot)
        {
            g.setColour (juce::Colour (haloColour));
            g.fillEllipse (haloBounds (i));
        }

        g.setColour (colour);
        g.fillEllipse (haloBounds (i).reduced (1.0f));
    }
}

void GRMeter::resized()
{
    // The layout comes from the width at paint time.
}

void GRMeter::timerCallback()
{
    const auto target = std::abs (targetDb);
    const auto coefficient = target > displayedDb ? 0.8f : 0.5f;
    const auto previousDb = displayedDb;
    displayedDb += (target - displayedDb) * coefficient;

    // Only dots whose look changed are drawn again; easing within a look shows nothing new.
    for (int i = 0; i < numSegments; ++i)
        if (lookOf (fillAt (previousDb, numSegments, i)) != lookOf (segmentFill (i)))
            repaint (haloBounds (i).getSmallestIntegerContainer());
}
