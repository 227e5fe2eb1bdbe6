#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace shaper::ui
{

// What the editor's layout pass leaves behind in design-space pixels: the curve area, the scope
// rectangles, the backdrop panels and the divider lines the bake and the tune keys read.
// Plain data: the editor owns one and its layout pass fills it; message thread only.
struct LayoutResult
{
    juce::Rectangle<int> curveArea;
    /** The scope strip's panel ("panel_osc") and that panel grown down to the spectrum's bottom. */
    juce::Rectangle<int> oscPanel;
    juce::Rectangle<int> scopeExtent;
    /** The spectrum's own place, and the full-width strip it takes when brought to the front. */
    juce::Rectangle<int> spectrumCopy;
    juce::Rectangle<int> fullWidthScopeStrip;
    /** The backdrop panels and the pad panels, in the order their tune keys count them. */
    std::vector<juce::Rectangle<int>> panelRects;
    std::vector<juce::Rectangle<int>> padPanelRects;
    /** The vertical divider lines between the columns and the span they are drawn over. */
    std::vector<float> dividerXs;
    float dividerTop = 0.0f;
    float dividerBottom = 0.0f;
};

} // namespace shaper::ui
