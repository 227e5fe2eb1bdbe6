#pragma once

#include "ui/ZemraLookAndFeel.h"

namespace shaper::ui
{

// The look-and-feel of the sliders' value boxes: the framework's text box in the default typeface
// at 20 pixels. Owned by the editor, which gives it the skin's chrome palette; message thread.
class ValueBoxLnF final : public ZemraLookAndFeel
{
public:
    static constexpr float valueBoxFontHeight = 20.0f;

    juce::Label* createSliderTextBox (juce::Slider& slider) override;
};

} // namespace shaper::ui
