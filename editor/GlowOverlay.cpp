#include "GlowOverlay.h"

#include <limits>
#include <vector>

namespace
{
    constexpr float minimumVisibleLevel = 0.001f;

    juce::Colour withLevel (juce::Colour colour, float level, float factor)
    {
        return colour.withAlpha (juce::jlimit (0.0f, 1.0f, level * factor));
    }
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

    repaint();
}

void GlowOverlay::paint (juce::Graphics& g)
{
    if (pulseLevel < minimumVisibleLevel && highlightLevel < minimumVisibleLevel)
        return;

    if (! glowImage.isValid())
        return;

    renderGlow();
    applyMask();

    g.setOpacity (1.0f);
    g.drawImageAt (glowImage, 0, 0);
}

void GlowOverlay::resized()
{
    if (getWidth() > 0 && getHeight() > 0)
        glowImage = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
}

void GlowOverlay::renderGlow()
{
    glowImage.clear (glowImage.getBounds());

    juce::Graphics g (glowImage);

    const auto w = (float) glowImage.getWidth();
    const auto h = (float) glowImage.getHeight();
    const auto largerSide = juce::jmax (w, h);
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, w, h);
    const auto white = juce::Colour (0xffffffff);

    if (pulseLevel > minimumVisibleLevel)
    {
        const auto cx = 0.5f * w;
        const auto cy = 0.5f * h;

        juce::ColourGradient centreGlow (withLevel (white, pulseLevel, 1.0f),
                                         cx,
                                         cy,
                                         settings.outerColour.withAlpha (0.0f),
                                         cx + 0.95f * largerSide,
                                         cy,
                                         true);
        centreGlow.addColour (0.15, withLevel (white, pulseLevel, 0.95f));
        centreGlow.addColour (0.3, withLevel (settings.middleColour, pulseLevel, 0.85f));
        centreGlow.addColour (0.5, withLevel (settings.middleColour, pulseLevel, 0.6f));
        centreGlow.addColour (0.7, withLevel (settings.outerColour, pulseLevel, 0.3f));
        centreGlow.addColour (0.85, withLevel (settings.outerColour, pulseLevel, 0.1f));

        g.setGradientFill (centreGlow);
        g.fillRect (area);
    }

    if (highlightLevel > minimumVisibleLevel)
    {
        const auto px = w * pointerX;
        const auto py = h * pointerY;
        const auto radius = settings.highlightRadius * largerSide;

        juce::ColourGradient highlight (withLevel (white, highlightLevel, 1.0f),
                                        px,
                                        py,
                                        settings.outerColour.withAlpha (0.0f),
                                        px + radius,
                                        py,
                                        true);
        highlight.addColour (0.2, withLevel (white, highlightLevel, 0.9f));
        highlight.addColour (0.4, withLevel (settings.middleColour, highlightLevel, 0.6f));
        highlight.addColour (0.65, withLevel (settings.outerColour, highlightLevel, 0.25f));
        highlight.addColour (0.85, withLevel (settings.outerColour, highlightLevel, 0.05f));

        // Beyond its radius the highlight is fully transparent and blending it changes nothing, so only
        // the whole pixels around its circle are filled: a quarter of the window instead of all of it.
        const auto reach = juce::Rectangle<float> (px - radius, py - radius, 2.0f * radius, 2.0f * radius)
                               .getSmallestIntegerContainer()
                               .expanded (1)
                               .toFloat();

        g.setGradientFill (highlight);
        g.fillRect (area.getIntersection (reach));
    }
}

void GlowOverlay::applyMask()
{
    if (! glowImage.isValid() || ! maskImage.isValid())
        return;

    if (! maskCacheValid
        || ! maskCache.isValid()
        || maskCache.getWidth() != glowImage.getWidth()
        || maskCache.getHeight() != glowImage.getHeight())
        rebuildMask();

    const juce::Image::BitmapData glow (glowImage, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData mask (maskCache, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < glow.height; ++y)
    {
        auto* glowPixel = reinterpret_cast<juce::PixelARGB*> (glow.getLinePointer (y));
        const auto* maskValue = mask.getLinePointer (y);

        for (int x = 0; x < glow.width; ++x, ++glowPixel, maskValue += mask.pixelStride)
        {
            const auto m = (juce::uint32) *maskValue;

            // Most of the window lies outside the mask's reach; those pixels are left as drawn.
            if (m == 255)
                continue;

            if (m == 0)
            {
                glowPixel->setARGB (0, 0, 0, 0);
                continue;
            }

            // The same round trip through an unpremultiplied colour as reading and writing the pixel
            // as a juce::Colour, so the result is bit-identical to that slower path.
            auto colour = glowPixel->getUnpremultiplied();
            colour.setAlpha ((juce::uint8) (colour.getAlpha() * m / 255));
            colour.premultiply();
            *glowPixel = colour;
        }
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

    maskCacheValid = true;
}
