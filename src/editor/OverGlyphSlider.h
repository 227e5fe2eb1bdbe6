#pragma once

#include "editor/OverSlopePreview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// The OVER slope slider of the glyph row, with its slope preview. Owned by the editor; message
// thread.
class OverGlyphSlider final : public juce::Slider
{
public:
    void mouseDoubleClick (const juce::MouseEvent& event) override
    {
        juce::Slider::mouseDoubleClick (event);
        if (onDoubleClick)
            onDoubleClick();
    }

    std::function<void()> onDoubleClick;
    std::function<float (float x)> sampler;
    OverSlopePreview preview;
};

} // namespace shaper::ui
