#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace shaper::ui
{

// A component image cache that renders at the display's physical pixel scale and on the physical
// pixel grid (remembering the fractional offset, the phase, of the owner on screen), so the image
// maps one to one onto device pixels. When armed it also holds back repaints that come faster than
// the editor's frame tick, which flushes them once per frame. Installed on a view, which owns it;
// message thread only.
class PhasedImageCache : public juce::CachedComponentImage
{
public:
    using MillisecondClock = std::function<std::uint32_t()>;

    explicit PhasedImageCache (juce::Component& owner, MillisecondClock clock = {});
    ~PhasedImageCache() override = default;

    /** Holds back repaints from now on; nothing clears it. */
    void armThrottle() noexcept { throttled = true; }

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    /** Repaints the held area through the owner's parent, once; nothing when nothing is held. */
    void flushHeldRepaint();

    const juce::Image& cachedImage() const noexcept { return image; }
    float imageScale() const noexcept { return lastScale; }
    float phaseX() const noexcept { return lastPhaseX; }
    float phaseY() const noexcept { return lastPhaseY; }
    const juce::RectangleList<int>& upToDateArea() const noexcept { return validArea; }
    juce::Rectangle<int> heldRepaintArea() const noexcept { return heldArea; }

private:
    bool holdDecision (juce::Rectangle<int> area);
    std::uint32_t now() const { return clock(); }

    juce::Image image;
    juce::RectangleList<int> validArea;
    juce::Component& owner;
    bool throttled = false;
    juce::Rectangle<int> heldArea;
    juce::Rectangle<int> lastBounds;
    std::uint32_t firstHeldMs = 0;
    std::uint32_t lastPaintMs = 0;
    float lastScale = 0.0f;
    float lastPhaseX = -1.0f;
    float lastPhaseY = -1.0f;
    MillisecondClock clock;
};

} // namespace shaper::ui
