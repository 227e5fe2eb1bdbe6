#pragma once

#include "ui/ZemraLookAndFeel.h"

namespace shaper::ui
{

// The look-and-feel of the editor's knobs: the framework's text box in the default typeface at 20
// pixels, and a layout that gives a knob too low for a dial and its box the whole row as its value
// box, so its value is read in full and dragged or typed there. Owned by the editor, which gives it
// the skin's chrome palette; message thread.
class ValueBoxLnF final : public ZemraLookAndFeel
{
public:
    static constexpr float valueBoxFontHeight = 20.0f;
    /** The least dial height a knob keeps above its value box; a lower knob is a value box only. */
    static constexpr int minimumDialHeight = 16;

    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float proportion, float startAngle,
                           float endAngle, juce::Slider&) override;
};

} // namespace shaper::ui
