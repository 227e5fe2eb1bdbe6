#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The veil over the scrolling scope, its parent: one colour at one opacity. Owned by the editor;
// message thread.
class ScrollScopeVeil final : public juce::Component
{
public:
    /** The veil's ground, and whether a skin plate covers the scope area (the ground is left to it). */
    void setGround (juce::Colour ground, bool platedBySkin) noexcept
    {
        colour = ground;
        plated = platedBySkin;
    }
    bool isPlated() const noexcept { return plated; }
    /** How much of the ground the veil paints, 0..1. */
    void setAlpha (float opacity) noexcept { alpha = opacity; }
    float getAlpha() const noexcept { return alpha; }

    void paint (juce::Graphics& g) override
    {
        // A full veil that the baked background already holds would only be drawn twice.
        if (plated && alpha >= 0.999f)
            return;
        const float opacity = juce::jlimit (0.0f, 1.0f, alpha);
        if (opacity <= 0.0f)
            return;
        g.fillAll (colour.withAlpha (opacity));
    }

private:
    float alpha = 1.0f;
    juce::Colour colour{ 0xff070709 };
    bool plated = false;
};

} // namespace shaper::ui
