/*
 * Keeps a component's rendering in an image aligned to physical pixels and redraws just the parts
 * that were invalidated. Invalidation first removes the area from validArea and then decides
 * whether the repaint may go ahead or is held. Held areas gather in heldArea until
 * flushHeldRepaint sends them on through the parent. The paint call works out scale and phase,
 * rebuilds the image when they or its size change, fills in what is missing and draws the image
 * back with the inverse transform.
 */
#include "ui/PhasedImageCache.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // Repaints closer than this to the last paint are held back, for at most this long.
    constexpr std::uint32_t holdWindowMs = 100;
    // These floors keep the divisions by k and by scale away from zero.
    constexpr float minimumScale = 0.05f;
    constexpr float minimumRelativeScale = 0.0001f;
    constexpr float snapTolerance = 0.0001f;
    constexpr float scaleTolerance = 0.0001f;
    constexpr float phaseTolerance = 0.001f;

    // Scales of the display come with rounding noise; a multiple of 1/256 or 1/100 close by is meant.
    float snappedScale (float t)
    {
        for (const float d : { 256.0f, 100.0f })
        {
            // For example 1.24995 * 256 = 319.99 rounds to 320, and 320 / 256 = 1.25 is close
            // enough to be taken.
            const float candidate = std::round (t * d) / d;
            if (std::abs (t - candidate) < snapTolerance * t)
                return candidate;
        }
        return t;
    }
} // namespace

PhasedImageCache::PhasedImageCache (juce::Component& ownerToRender, MillisecondClock millisecondClock)
    : owner (ownerToRender)
    , clock (millisecondClock ? std::move (millisecondClock) : [] { return juce::Time::getMillisecondCounter(); })
{
}

// Returns true when the repaint may proceed and false when it is held for the flush.
bool PhasedImageCache::holdDecision (juce::Rectangle<int> area)
{
    if (!throttled)
        return true;
    const auto time = now();
    // The unsigned difference stays right when the millisecond counter wraps. A view that has
    // moved or been resized since its last paint is not held.
    if (owner.isVisible() && time - lastPaintMs < holdWindowMs && owner.getBounds() == lastBounds)
    {
        // Zero stands for no hold in progress.
        if (firstHeldMs == 0)
        {
            firstHeldMs = time;
            heldArea = heldArea.getUnion (area);
            return false;
        }
        if (time - firstHeldMs <= holdWindowMs)
        {
            heldArea = heldArea.getUnion (area);
            return false;
        }
    }
    heldArea = {};
    firstHeldMs = 0;
    return true;
}

bool PhasedImageCache::invalidateAll()
{
    validArea.clear();
    return holdDecision (owner.getLocalBounds());
}

bool PhasedImageCache::invalidate (const juce::Rectangle<int>& area)
{
    // Done before the hold decision, so the pixels count as stale even if the repaint comes later.
    validArea.subtract (area);
    return holdDecision (area);
}

void PhasedImageCache::releaseResources()
{
    image = {};
    validArea.clear();
    heldArea = {};
}

void PhasedImageCache::flushHeldRepaint()
{
    if (heldArea.getWidth() <= 0 || heldArea.getHeight() <= 0)
        return;
    const auto area = heldArea;
    heldArea = {};
    firstHeldMs = 0;
    // Repainting the owner itself would lead back into invalidate, where it could be held again;
    // going through the parent avoids that.
    if (auto* parent = owner.getParentComponent())
        parent->repaint (parent->getLocalArea (&owner, area));
}

void PhasedImageCache::paint (juce::Graphics& g)
{
    const float s = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), minimumScale);
    lastPaintMs = now();
    lastBounds = owner.getBounds();

    auto* top = owner.getTopLevelComponent();
    const auto p0 = top->getLocalPoint (&owner, juce::Point<float> (0.0f, 0.0f));
    const auto p1 = top->getLocalPoint (&owner, juce::Point<float> (1.0f, 0.0f));
    const float k = std::max (p1.x - p0.x, minimumRelativeScale);

    // s is the full scale to physical pixels and k the owner's share of it, so t is the scale of
    // the top-level component, in which p0 is measured.
    const float t = snappedScale (s / k);
    const float scale = t * k;
    // The part of a pixel by which the owner's origin misses the pixel grid: at t = 1.25 an origin
    // at x = 10 lies at 12.5, so the phase is 0.5.
    const float phaseX = t * p0.x - std::floor (t * p0.x);
    const float phaseY = t * p0.y - std::floor (t * p0.y);

    const int width = owner.getWidth(), height = owner.getHeight();
    const int imageW = std::max (static_cast<int> (std::ceil (phaseX + scale * width)) + 1, 1);
    const int imageH = std::max (static_cast<int> (std::ceil (phaseY + scale * height)) + 1, 1);

    if (!image.isValid() || image.getWidth() != imageW || image.getHeight() != imageH ||
        std::abs (scale - lastScale) > scaleTolerance || std::abs (phaseX - lastPhaseX) > phaseTolerance ||
        std::abs (phaseY - lastPhaseY) > phaseTolerance)
    {
        // JUCE 7 contexts cannot name their preferred temporary image type; the editor draws through
        // the software renderer, whose type that is.
        image = juce::Image (juce::Image::ARGB, imageW, imageH, true, juce::SoftwareImageType());
        validArea.clear();
        lastScale = scale;
        lastPhaseX = phaseX;
        lastPhaseY = phaseY;
    }

    const juce::Rectangle<int> whole (0, 0, width, height);
    if (!validArea.containsRectangle (whole) || whole.isEmpty())
    {
        juce::Graphics imageGraphics (image);
        imageGraphics.addTransform (juce::AffineTransform::scale (scale).translated (phaseX, phaseY));
        // Areas that are still valid are cut out of the clip, so neither the clearing nor the
        // painting below touches them.
        for (const auto& r : validArea)
            imageGraphics.excludeClipRegion (r);
        auto& context = imageGraphics.getInternalContext();
        context.setFill (juce::Colours::transparentBlack);
        // Replaces the old pixels instead of blending, as filling with a transparent colour would
        // otherwise change nothing.
        context.fillRect (whole, true);
        imageGraphics.setColour (juce::Colours::black);
        // The flag leaves the owner's alpha out of the image; it is applied once, when the image
        // is drawn below.
        owner.paintEntireComponent (imageGraphics, true);
    }

    validArea.clear();
    if (width >= 1 && height >= 1)
        validArea.add (whole);

    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    if (image.isValid() && !g.getClipBounds().isEmpty())
        g.drawImageTransformed (image, juce::AffineTransform::translation (-phaseX, -phaseY).scaled (1.0f / scale));
}

} // namespace shaper::ui
