#pragma once

#include "CaseName.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>

// Counts the repaint requests a component makes, its children's included, and the area they cover,
// without a window or a message loop. The component owns it once installed; keep the reference to
// read it.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    static RepaintCounter& installOn (juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        counter->bounds = component.getLocalBounds();
        component.setVisible (true);
        component.setCachedComponentImage (counter);
        counter->reset();
        return *counter;
    }

    void reset()
    {
        requests = 0;
        area.clear();
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (bounds); }
    bool invalidate (const juce::Rectangle<int>& r) override
    {
        ++requests;
        area.add (r);
        return true;
    }
    void releaseResources() override {}

    int requests = 0;
    juce::RectangleList<int> area;   // in the component's own coordinates

private:
    juce::Rectangle<int> bounds;
};

// The first pixel that differs between two pictures of one size outside an area, if there is one:
// a change drawn where no repaint was asked for would stay off the screen.
inline std::optional<juce::Point<int>> firstChangeOutside (const juce::Image& before, const juce::Image& after,
                                                            const juce::RectangleList<int>& area)
{
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y) && ! area.containsPoint ({ x, y }))
                return juce::Point<int> { x, y };

    return std::nullopt;
}

// A transparent ARGB image that `draw` has painted into.
template <typename Drawing>
juce::Image renderImage (int width, int height, Drawing&& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// The stored pixel that a solid fill of `colour` leaves on a transparent background, so tests can
// compare premultiplied pixels of translucent colours exactly.
inline juce::Colour solidPixel (juce::Colour colour)
{
    return renderImage (1, 1, [&] (juce::Graphics& g) { g.fillAll (colour); }).getPixelAt (0, 0);
}

inline bool imagesEqual (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;

    const juce::Image::BitmapData dataA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dataB (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < dataA.height; ++y)
        if (std::memcmp (dataA.getLinePointer (y), dataB.getLinePointer (y), (size_t) (dataA.width * dataA.pixelStride)) != 0)
            return false;

    return true;
}

namespace juce
{
    inline void PrintTo (const Colour& colour, std::ostream* os)
    {
        *os << colour.toDisplayString (true);
    }
}
