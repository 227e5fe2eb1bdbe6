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

    /** Called after a double-click, in the manner of the framework's onClick callbacks. */
    std::function<void()> onDoubleClick;

    using Sampler = std::function<float (float x)>;
    /** The slope the picture draws for a value; the value clamped to -1..1 without it. */
    void setSampler (Sampler curve) { sampler = std::move (curve); }
    const Sampler& getSampler() const noexcept { return sampler; }

private:
    Sampler sampler;
    /** Which end of the curve the picture shows. */
    int mode = 0;
    OverSlopePreview preview;
};

} // namespace shaper::ui
