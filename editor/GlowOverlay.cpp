#include "GlowOverlay.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
    constexpr float minimumVisibleLevel = 0.001f;

    // Where the inner stops of each gradient sit; both end in a clear stop at their radius.
    constexpr std::array<double, 6> centreStopPositions { 0.0, 0.15, 0.3, 0.5, 0.7, 0.85 };
    constexpr std::array<double, 5> highlightStopPositions { 0.0, 0.2, 0.4, 0.65, 0.85 };

    juce::Colour withLevel (juce::Colour colour, float level, float factor)
    {
        return colour.withAlpha (juce::jlimit (0.0f, 1.0f, level * factor));
    }

    template <size_t numStops>
    bool anyVisible (const std::array<juce::Colour, numStops>& stops)
    {
        return std::any_of (stops.begin(), stops.end(), [] (juce::Colour c) { return c.getAlpha() > 0; });
    }

    template <size_t numStops>
    juce::ColourGradient radialGradient (const std::array<juce::Colour, numStops>& stops,
                                         const std::array<double, numStops>& positions,
                                         juce::Colour rim,
                                         float cx,
                                         float cy,
                                         float radius)
    {
        juce::ColourGradient gradient (stops[0], cx, cy, rim, cx + radius, cy, true);

        for (size_t i = 1; i < numStops; ++i)
            gradient.addColour (positions[i], stops[i]);

        return gradient;
    }
}

bool GlowOverlay::Frame::showsCentre() const
{
    return anyVisible (centreStops);
}

bool GlowOverlay::Frame::showsHighlight() const
{
    return anyVisible (highlightStops);
}

bool GlowOverlay::Frame::operator== (const Frame& other) const
{
    return centreStops == other.centreStops
           && highlightStops == other.highlightStops
           && (! showsHighlight() || (pointerX == other.pointerX && pointerY == other.pointerY));
}

GlowOverlay::GlowOverlay (const GlowSettings& glowSettings) :
    settings (glowSettings)
{
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
    startTimerHz (settings.framesPerSecond);
}

GlowOverlay::~GlowOverlay()
{
    stopTimer();
}

void GlowOverlay::setMaskImage (const juce::Image& newMaskImage)
{
    maskImage = newMaskImage;
    maskCacheValid = false;
    staleArea = glowImage.getBounds();
    repaint();
}

void GlowOverlay::triggerFlash()
{
    flashActive = true;
    flashPhase = 0.0f;
}

void GlowOverlay::setPulsing (bool shouldPulse)
{
    pulsing = shouldPulse;
}

void GlowOverlay::setPointerPosition (float x, float y)
{
    x = juce::jlimit (0.0f, 1.0f, x);
    y = juce::jlimit (0.0f, 1.0f, y);

    // Small jitters would otherwise restart the highlight's drawing on every tick for nothing.
    if (std::abs (x - pointerX) > 0.01f || std::abs (y - pointerY) > 0.01f)
    {
        pointerX = x;
        pointerY = y;
    }
}

void GlowOverlay::timerCallback()
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;

    if (flashActive)
    {
        flashPhase += settings.flashStep;

        if (flashPhase >= pi)
        {
            flashActive = false;
            flashPhase = 0.0f;
        }
    }

    // Keeping the excess past 2π keeps the pulse period exact over many cycles.
    if (pulsing)
    {
        pulsePhase += settings.pulseStep;

        if (pulsePhase >= twoPi)
            pulsePhase -= twoPi;
    }

    auto target = 0.0f;

    if (flashActive)
        target = std::sin (flashPhase) * settings.maxLevel;
    else if (pulsing)
        target = (std::sin (pulsePhase) + 1.0f) * 0.5f * (settings.maxLevel - settings.minLevel) + settings.minLevel;

    highlightLevel += (settings.baseTarget - highlightLevel) * settings.riseRate;

    const auto coefficient = pulseLevel > target ? settings.fallRate : settings.riseRate;
    pulseLevel += (target - pulseLevel) * coefficient;

    const auto next = frameToShow();

    if (next == shownFrame)
        return;

    // Before the first size there is nothing to draw into; resized() renders everything then.
    if (glowImage.isValid())
    {
        // The centre glow reaches the whole opening, the highlight only its square, where it was and
        // where it goes.
        updateMaskCache();
        auto changed = openingCover;

        if (next.centreStops == shownFrame.centreStops)
        {
            juce::RectangleList<int> reach (highlightReach (shownFrame));
            reach.add (highlightReach (next));
            changed.clipTo (reach);
        }

        invalidate (changed);
    }

    shownFrame = next;
}

GlowOverlay::Frame GlowOverlay::frameToShow() const
{
    const auto white = juce::Colour (0xffffffff);
    Frame frame;

    if (pulseLevel > minimumVisibleLevel)
        frame.centreStops = { withLevel (white, pulseLevel, 1.0f),
                              withLevel (white, pulseLevel, 0.95f),
                              withLevel (settings.middleColour, pulseLevel, 0.85f),
                              withLevel (settings.middleColour, pulseLevel, 0.6f),
                              withLevel (settings.outerColour, pulseLevel, 0.3f),
                              withLevel (settings.outerColour, pulseLevel, 0.1f) };

    if (highlightLevel > minimumVisibleLevel)
        frame.highlightStops = { withLevel (white, highlightLevel, 1.0f),
                                 withLevel (white, highlightLevel, 0.9f),
                                 withLevel (settings.middleColour, highlightLevel, 0.6f),
                                 withLevel (settings.outerColour, highlightLevel, 0.25f),
                                 withLevel (settings.outerColour, highlightLevel, 0.05f) };

    // Stops too faint for one step of alpha draw nothing, like a gradient not drawn at all.
    if (! frame.showsCentre())
        frame.centreStops = {};

    if (! frame.showsHighlight())
        frame.highlightStops = {};

    frame.pointerX = pointerX;
    frame.pointerY = pointerY;
    return frame;
}

// Beyond its radius the highlight is fully transparent and blending it changes nothing, so only the
// whole pixels around its circle are drawn: a quarter of the window instead of all of it.
juce::Rectangle<int> GlowOverlay::highlightReach (const Frame& frame) const
{
    if (! frame.showsHighlight())
        return {};

    const auto w = (float) glowImage.getWidth();
    const auto h = (float) glowImage.getHeight();
    const auto radius = settings.highlightRadius * juce::jmax (w, h);

    return juce::Rectangle<float> (w * frame.pointerX - radius, h * frame.pointerY - radius, 2.0f * radius, 2.0f * radius)
        .getSmallestIntegerContainer()
        .expanded (1)
        .getIntersection (glowImage.getBounds());
}

void GlowOverlay::invalidate (juce::RectangleList<int> area)
{
    for (const auto& r : area)
        repaint (r);

    staleArea.add (area);
}

void GlowOverlay::paint (juce::Graphics& g)
{
    if (! glowImage.isValid())
        return;

    if (! staleArea.isEmpty())
    {
        renderGlow (staleArea);
        staleArea.clear();
    }

    if (! shownFrame.showsCentre() && ! shownFrame.showsHighlight())
        return;

    // Only where the glow can show: blending clear pixels would cost as much as blending lit ones.
    updateMaskCache();
    auto lit = openingCover;

    if (! shownFrame.showsCentre())
        lit.clipTo (highlightReach (shownFrame));

    const juce::Graphics::ScopedSaveState savedState (g);
    g.getInternalContext().clipToRectangleList (lit);
    g.setOpacity (1.0f);
    g.drawImageAt (glowImage, 0, 0);
}

void GlowOverlay::resized()
{
    if (getWidth() > 0 && getHeight() > 0)
    {
        glowImage = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        staleArea = glowImage.getBounds();
    }
}

void GlowOverlay::updateMaskCache()
{
    if (! maskImage.isValid())
    {
        openingCover = glowImage.getBounds();
    }
    else if (! maskCacheValid || maskCache.getBounds() != glowImage.getBounds())
    {
        rebuildMask();
    }
}

void GlowOverlay::renderGlow (const juce::RectangleList<int>& outdated)
{
    for (const auto& r : outdated)
        glowImage.clear (r);

    if (! shownFrame.showsCentre() && ! shownFrame.showsHighlight())
        return;

    // Pixels in the mask's solid core stay clear.
    updateMaskCache();
    auto area = outdated;
    area.clipTo (openingCover);

    if (area.isEmpty())
        return;

    if (shownFrame.showsCentre())
        fillCentre (area);

    if (shownFrame.showsHighlight())
    {
        auto reached = area;
        reached.clipTo (highlightReach (shownFrame));
        blendHighlight (reached);
    }

    applyMask (area);
}

juce::ColourGradient GlowOverlay::centreGradient (const Frame& frame) const
{
    const auto w = (float) glowImage.getWidth();
    const auto h = (float) glowImage.getHeight();
    const auto rim = settings.outerColour.withAlpha (0.0f);
    auto gradient = radialGradient (frame.centreStops, centreStopPositions, rim, 0.5f * w, 0.5f * h, 0.95f * juce::jmax (w, h));

    // JUCE's renderer samples gradients at pixel centres by moving them half a pixel.
    const auto toPixelCentres = juce::AffineTransform::translation (-0.5f, -0.5f);
    gradient.point1.applyTransform (toPixelCentres);
    gradient.point2.applyTransform (toPixelCentres);
    return gradient;
}

void GlowOverlay::fillCentre (const juce::RectangleList<int>& area)
{
    updateCentreLookup();

    juce::HeapBlock<juce::PixelARGB> table;
    centreGradient (shownFrame).createLookupTable ({}, table);

    const juce::Image::BitmapData glow (glowImage, juce::Image::BitmapData::readWrite);

    for (const auto& r : area)
    {
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto* glowPixel = reinterpret_cast<juce::PixelARGB*> (glow.getPixelPointer (r.getX(), y));
            const auto* entry = centreLookup.data() + (size_t) (y * centreLookupWidth + r.getX());

            for (int x = r.getX(); x < r.getRight(); ++x)
                *glowPixel++ = table[*entry++];
        }
    }
}

// The same arithmetic as JUCE's GradientPixelIterators::Radial, so every pixel takes the entry the
// gradient fill would give it.
void GlowOverlay::updateCentreLookup()
{
    const auto w = glowImage.getWidth();
    const auto h = glowImage.getHeight();

    if (centreLookupWidth == w && centreLookupHeight == h)
        return;

    juce::HeapBlock<juce::PixelARGB> table;
    const auto gradient = centreGradient ({});
    const auto lastEntry = gradient.createLookupTable ({}, table) - 1;

    const auto diff = gradient.point1 - gradient.point2;
    const double maxDist = diff.x * diff.x + diff.y * diff.y;
    const double invScale = lastEntry / std::sqrt (maxDist);
    const double gx1 = gradient.point1.x;
    const double gy1 = gradient.point1.y;

    centreLookup.resize ((size_t) (w * h));
    auto* entry = centreLookup.data();

    for (int y = 0; y < h; ++y)
    {
        auto dy = y - gy1;
        dy *= dy;

        for (int px = 0; px < w; ++px)
        {
            auto x = px - gx1;
            x *= x;
            x += dy;
            *entry++ = (juce::uint16) (x >= maxDist ? lastEntry : juce::roundToInt (std::sqrt (x) * invScale));
        }
    }

    centreLookupWidth = w;
    centreLookupHeight = h;
}

void GlowOverlay::blendHighlight (const juce::RectangleList<int>& area)
{
    const auto sameHighlight = highlightLayerFrame.highlightStops == shownFrame.highlightStops
                               && highlightLayerFrame.pointerX == shownFrame.pointerX
                               && highlightLayerFrame.pointerY == shownFrame.pointerY;

    if (! sameHighlight || highlightLayer.getBounds() != glowImage.getBounds())
    {
        highlightLayer = juce::Image (juce::Image::ARGB, glowImage.getWidth(), glowImage.getHeight(), true);
        juce::Graphics g (highlightLayer);

        const auto w = (float) glowImage.getWidth();
        const auto h = (float) glowImage.getHeight();
        const auto rim = settings.outerColour.withAlpha (0.0f);

        g.setGradientFill (radialGradient (shownFrame.highlightStops, highlightStopPositions, rim,
                                           w * shownFrame.pointerX, h * shownFrame.pointerY, settings.highlightRadius * juce::jmax (w, h)));
        g.fillRect (highlightReach (shownFrame).toFloat());
        highlightLayerFrame = shownFrame;
    }

    const juce::Image::BitmapData glow (glowImage, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData highlight (highlightLayer, juce::Image::BitmapData::readOnly);

    for (const auto& r : area)
    {
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto* glowPixel = reinterpret_cast<juce::PixelARGB*> (glow.getPixelPointer (r.getX(), y));
            const auto* highlightPixel = reinterpret_cast<const juce::PixelARGB*> (highlight.getPixelPointer (r.getX(), y));

            for (int x = r.getX(); x < r.getRight(); ++x)
                (glowPixel++)->blend (*highlightPixel++);
        }
    }
}

void GlowOverlay::applyMask (const juce::RectangleList<int>& area)
{
    if (! maskImage.isValid())
        return;

    const juce::Image::BitmapData glow (glowImage, juce::Image::BitmapData::readWrite);

    for (const auto& r : area)
    {
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            const auto rowBegin = maskedPixels.begin() + maskedRowStarts[(size_t) y];
            const auto rowEnd = maskedPixels.begin() + maskedRowStarts[(size_t) y + 1];
            const auto first = std::lower_bound (rowBegin, rowEnd, r.getX(), [] (const MaskedPixel& p, int x) { return p.x < x; });
            auto* rowPixels = reinterpret_cast<juce::PixelARGB*> (glow.getLinePointer (y));

            for (auto masked = first; masked != rowEnd && masked->x < r.getRight(); ++masked)
            {
                auto& glowPixel = rowPixels[masked->x];

                if (masked->multiplier == 0)
                {
                    glowPixel.setARGB (0, 0, 0, 0);
                    continue;
                }

                // The same round trip through an unpremultiplied colour as reading and writing the pixel
                // as a juce::Colour, so the result is bit-identical to that slower path.
                auto colour = glowPixel.getUnpremultiplied();
                colour.setAlpha ((juce::uint8) (colour.getAlpha() * masked->multiplier / 255));
                colour.premultiply();
                glowPixel = colour;
            }
        }
    }
}

// Most of the window lies outside the mask's reach, where the glow is left as drawn; only the
// pixels the mask changes are listed, row by row.
void GlowOverlay::listMaskedPixels()
{
    const juce::Image::BitmapData cache (maskCache, juce::Image::BitmapData::readOnly);

    maskedPixels.clear();
    maskedRowStarts.assign (1, 0);

    for (int y = 0; y < cache.height; ++y)
    {
        for (int x = 0; x < cache.width; ++x)
        {
            const auto multiplier = *cache.getPixelPointer (x, y);

            if (multiplier != 255)
                maskedPixels.push_back ({ x, multiplier });
        }

        maskedRowStarts.push_back ((std::ptrdiff_t) maskedPixels.size());
    }
}

void GlowOverlay::rebuildMask()
{
    const auto cacheWidth = glowImage.getWidth();
    const auto cacheHeight = glowImage.getHeight();

    maskCache = juce::Image (juce::Image::SingleChannel, cacheWidth, cacheHeight, true);
    maskCache.clear (maskCache.getBounds(), juce::Colour (0xffffffff));

    const auto solid = maskImage.convertedToFormat (juce::Image::SingleChannel);
    const juce::Image::BitmapData solidData (solid, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData cache (maskCache, juce::Image::BitmapData::readWrite);

    const auto maskWidth = solidData.width;
    const auto maskHeight = solidData.height;
    const auto offsetX = (int) settings.maskOffsetX;
    const auto offsetY = (int) settings.maskOffsetY;
    const auto radius = settings.featherRadius;

    const auto isSolid = [&] (int mx, int my)
    {
        return *solidData.getPixelPointer (mx, my) > 0;
    };

    const auto targetInCache = [&] (int mx, int my)
    {
        return juce::isPositiveAndBelow (mx + offsetX, cacheWidth) && juce::isPositiveAndBelow (my + offsetY, cacheHeight);
    };

    // Any alpha at all cuts the glow fully.
    for (int my = 0; my < maskHeight; ++my)
        for (int mx = 0; mx < maskWidth; ++mx)
            if (isSolid (mx, my) && targetInCache (mx, my))
                *cache.getPixelPointer (mx + offsetX, my + offsetY) = 0;

    if (radius > 0)
    {
        // Each rim pixel takes 255 × d / radius, where d is the distance to the nearest solid mask pixel.
        // A brute-force search of the (2r + 1)² window around every position would stall the message
        // thread, so the distance is found in two separable passes: first, per mask column, the vertical
        // distance to the nearest solid pixel (capped just beyond the radius); then, per position, the
        // smallest dx² + dy² over the columns within the radius. Both give the same squared distance
        // wherever it is within the radius, and the rim value depends on nothing else.
        const auto beyondRadius = radius + 1;
        const auto rows = maskHeight + 2 * radius;
        std::vector<int> verticalDistance ((size_t) (rows * maskWidth));

        const auto distanceAt = [&] (int row, int mx) -> int&
        {
            return verticalDistance[(size_t) (row * maskWidth + mx)];
        };

        const auto rowIsSolid = [&] (int row, int mx)
        {
            const auto my = row - radius;
            return juce::isPositiveAndBelow (my, maskHeight) && isSolid (mx, my);
        };

        for (int mx = 0; mx < maskWidth; ++mx)
        {
            auto distance = beyondRadius;

            for (int row = 0; row < rows; ++row)
            {
                distance = rowIsSolid (row, mx) ? 0 : juce::jmin (distance + 1, beyondRadius);
                distanceAt (row, mx) = distance;
            }

            distance = beyondRadius;

            for (int row = rows; --row >= 0;)
            {
                distance = rowIsSolid (row, mx) ? 0 : juce::jmin (distance + 1, beyondRadius);
                distanceAt (row, mx) = juce::jmin (distanceAt (row, mx), distance);
            }
        }

        // Rim value by squared distance, rounded exactly as the square root and division in float would be.
        std::vector<int> rimValue ((size_t) (2 * radius * radius + 1), -1);

        for (size_t squared = 0; squared < rimValue.size(); ++squared)
        {
            const auto d = std::sqrt ((float) squared);

            if (d <= (float) radius)
                rimValue[squared] = (int) (d / (float) radius * 255.0f);
        }

        const auto firstX = juce::jmax (-radius, -offsetX);
        const auto endX = juce::jmin (maskWidth + radius, cacheWidth - offsetX);
        const auto firstY = juce::jmax (-radius, -offsetY);
        const auto endY = juce::jmin (maskHeight + radius, cacheHeight - offsetY);

        for (int my = firstY; my < endY; ++my)
        {
            const auto row = my + radius;
            const auto* columnDistance = verticalDistance.data() + (size_t) (row * maskWidth);
            const auto rowInsideMask = juce::isPositiveAndBelow (my, maskHeight);

            for (int mx = firstX; mx < endX; ++mx)
            {
                if (rowInsideMask && juce::isPositiveAndBelow (mx, maskWidth) && isSolid (mx, my))
                    continue;

                auto nearestSquared = std::numeric_limits<int>::max();

                for (int column = juce::jmax (0, mx - radius); column <= juce::jmin (maskWidth - 1, mx + radius); ++column)
                {
                    const auto dy = columnDistance[column];

                    if (dy <= radius)
                    {
                        const auto dx = column - mx;
                        nearestSquared = juce::jmin (nearestSquared, dx * dx + dy * dy);
                    }
                }

                if (nearestSquared < (int) rimValue.size() && rimValue[(size_t) nearestSquared] >= 0)
                    *cache.getPixelPointer (mx + offsetX, my + offsetY) = (juce::uint8) rimValue[(size_t) nearestSquared];
            }
        }
    }

    findMaskCore();
    listMaskedPixels();
    maskCacheValid = true;
}

// The glow can show anywhere but in the mask's solid core: the largest rectangle of cut pixels found
// by shrinking the mask's place evenly. That leaves a handful of rectangles to draw and repaint.
void GlowOverlay::findMaskCore()
{
    const juce::Image::BitmapData cache (maskCache, juce::Image::BitmapData::readOnly);

    const auto allCut = [&] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (*cache.getPixelPointer (x, y) != 0)
                    return false;

        return true;
    };

    auto core = juce::Rectangle<int> ((int) settings.maskOffsetX, (int) settings.maskOffsetY, maskImage.getWidth(), maskImage.getHeight())
                    .getIntersection (maskCache.getBounds());

    while (! core.isEmpty() && ! allCut (core))
        core = core.reduced (1);

    openingCover = maskCache.getBounds();
    openingCover.subtract (core);
}
