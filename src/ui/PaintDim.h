#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

inline const juce::Identifier paintDimProperty{ "paintDimA" };

// Dims a component's painting by its "paintDimA" property (else its parent's): while the scope
// lives, drawing goes through a transparency layer of that opacity. Message thread.
class PaintDimScope
{
public:
    PaintDimScope (juce::Graphics& g, const juce::Component& component);
    ~PaintDimScope();

    PaintDimScope (const PaintDimScope&) = delete;
    PaintDimScope& operator= (const PaintDimScope&) = delete;

    /** The dim alpha of the component: its property, its parent's, else 1; clamped to 0..1. */
    static float dimAlphaOf (const juce::Component& component);

private:
    juce::Graphics& graphics;
    bool layered = false;
};

/** Writes the component's dim alpha, repainting only when it changes by more than 0.001. */
void setPaintDim (juce::Component& component, float alpha);

} // namespace shaper::ui
