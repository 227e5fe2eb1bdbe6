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

juce::Slider::SliderLayout ValueBoxLnF::getSliderLayout (juce::Slider& slider)
{
    auto layout = juce::LookAndFeel_V4::getSliderLayout (slider);
    const auto bounds = slider.getLocalBounds();
    // The framework keeps 15 pixels of dial and squeezes the box into the rest, which cuts a row
    // knob's digits in half; such a knob shows its whole value instead, centred in the row.
    if (slider.isRotary() && slider.getTextBoxPosition() == juce::Slider::TextBoxBelow &&
        bounds.getHeight() < slider.getTextBoxHeight() + minimumDialHeight)
    {
        const int boxWidth = std::min (slider.getTextBoxWidth(), bounds.getWidth());
        const int boxHeight = std::min (slider.getTextBoxHeight(), bounds.getHeight());
        layout.textBoxBounds = juce::Rectangle<int> (boxWidth, boxHeight).withCentre (bounds.getCentre());
        layout.sliderBounds = {};
    }
    return layout;
}

void ValueBoxLnF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
                                    float startAngle, float endAngle, juce::Slider& slider)
{
    // A knob laid out as a value box only has no dial to draw.
    if (width <= 0 || height <= 0)
        return;
    ZemraLookAndFeel::drawRotarySlider (g, x, y, width, height, proportion, startAngle, endAngle, slider);
}

} // namespace shaper::ui
