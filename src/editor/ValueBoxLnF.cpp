#include "editor/ValueBoxLnF.h"

#include "ui/FontShim.h"

namespace shaper::ui
{

juce::Label* ValueBoxLnF::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    const auto wanted = makeFont (valueBoxFontHeight, juce::Font::plain);
    // Repaint only on a real change: the box is made again on every style change of the slider.
    if (label->getFont() != wanted)
    {
        label->setFont (wanted);
        label->repaint();
    }
    return label;
}

} // namespace shaper::ui
