#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The base of the editor's small widgets: a soft white rounded highlight while the pointer is over
// the widget itself (not a child). Each widget says where, how round and how strong; message thread.
class HoverComponent : public juce::Component, public juce::TooltipClient
{
public:
    virtual juce::Rectangle<float> hoverBounds() const;
    virtual float hoverCornerRadius() const { return 4.0f; }
    virtual float hoverAlpha() const { return 0.15f; }

    /** Draws the highlight whether or not the pointer is over the component. */
    void paintHoverHighlight (juce::Graphics& g) const;

    juce::String getTooltip() override { return {}; }
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void paintOverChildren (juce::Graphics& g) override;

protected:
    HoverComponent() = default;
};

} // namespace shaper::ui
