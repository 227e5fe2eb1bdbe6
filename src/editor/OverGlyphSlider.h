#pragma once

#include "editor/OverSlopePreview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// The OVER slope slider of the glyph row, drawn as a small picture of how the slope continues the
// curve past the ceiling. Owned by the editor; message thread.
class OverGlyphSlider final : public juce::Slider
{
public:
    /** When enabled, the framework's return to the default value, then onDoubleClick. */
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onDoubleClick;
    /** The slope the picture draws for a value; the value clamped to -1..1 without it. */
    std::function<float (float x)> sampler;
    /** Which end of the curve the picture shows. */
    int mode = 0;
    OverSlopePreview preview;
};

} // namespace shaper::ui
