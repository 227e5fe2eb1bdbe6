/*
 * Paints a slider as a flat horizontal bar while bar mode is on and leaves the painting to the
 * base slider otherwise. setCaption picks the mode and derives the caption's key; paint then
 * layers background, filled span, value line, frame and the two texts. The value text is kept
 * between paints, so a repaint caused by hovering formats nothing.
 */
#include "ui/BarSlider.h"

#include "state/TuneKeys.h"
#include "ui/ZemraLookAndFeel.h"

namespace shaper::ui
{
namespace
{
    constexpr float textHeight = 9.5f;

    skin::Palette paletteOf (juce::Component& component)
    {
        if (auto* zemra = dynamic_cast<ZemraLookAndFeel*> (&component.getLookAndFeel()))
            return zemra->palette();
        return skin::builtInPalette();
    }

    // The cast picks the byte overload of withAlpha; a plain int would be ambiguous between the
    // byte and the float version.
    juce::Colour alphaByte (juce::Colour c, int byte)
    {
        return c.withAlpha (static_cast<std::uint8_t> (byte));
    }
} // namespace

void BarSlider::setCaption (bool bar, const juce::String& text)
{
    barMode = bar;
    // The cache compares value, decimals and suffix but not the way the text is made, so a changed
    // formatter shows for an unchanged value only after this reset.
    cacheValid = false;
    // An empty text keeps the earlier caption and key, so the mode can be switched without naming
    // the bar again.
    if (text.isNotEmpty() && text != caption)
    {
        caption = text;
        captionKey = internTuneKey ("barSlider.name." + tuneKeySlug (text));
    }
    if (bar)
    {
        setSliderStyle (juce::Slider::LinearBar);
        setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    }
    repaint();
}

juce::String BarSlider::valueText()
{
    const double value = getValue();
    const int decimals = getNumDecimalPlacesToDisplay();
    const auto suffix = getTextValueSuffix();
    if (cacheValid && value == cachedValue && decimals == cachedDecimals && suffix == cachedSuffix)
        return cachedText;
    cachedText = getTextFromValue (value);
    cachedValue = value;
    cachedDecimals = decimals;
    cachedSuffix = suffix;
    cacheValid = true;
    return cachedText;
}

void BarSlider::paint (juce::Graphics& g)
{
    if (!barMode)
    {
        juce::Slider::paint (g);
        return;
    }
    const TunePaintScope scope (*this);
    const auto p = paletteOf (*this);
    // One pixel less than the component, so that the frame's stroke, offset by half a pixel, fits
    // inside the bounds.
    const float w = std::max (static_cast<float> (getWidth()) - 1, 0.0f);
    const float h = std::max (static_cast<float> (getHeight()) - 1, 0.0f);
    const bool hover = isMouseOverOrDragging();
    const juce::Rectangle<float> frame (0.5f, 0.5f, w, h);

    g.setColour (alphaByte (p.bg, 217));
    g.fillRoundedRectangle (frame, 3.0f);

    // A range of -10 to 10 fills from 0 in the middle; 0 to 100 and -96 to 0 both fill from their
    // minimum, as neither has values on both sides of zero.
    const double origin = getMinimum() < 0.0 && getMaximum() > 0.0 ? 0.0 : getMinimum();
    const float x0 = static_cast<float> (valueToProportionOfLength (origin)) * w + 0.5f;
    const float x1 = static_cast<float> (valueToProportionOfLength (getValue())) * w + 0.5f;
    g.setColour (p.accent.withAlpha (static_cast<std::uint8_t> (hover ? 128 : 92)));
    // Below the origin x1 is left of x0, so the smaller x and the absolute difference keep the
    // width positive. At the origin the width is 0 and the value line alone marks the place.
    g.fillRoundedRectangle ({ std::min (x0, x1), 0.5f, std::abs (x1 - x0), h }, 2.5f);
    g.setColour (alphaByte (p.accent, 230));
    g.fillRect (juce::Rectangle<float> (x1 - 0.75f, 1.5f, 1.5f, h - 2));
    g.setColour (hover ? alphaByte (p.accent2, 204) : p.line);
    g.drawRoundedRectangle (frame, 3.0f, 1.0f);

    const float tw = std::max (static_cast<float> (getWidth()) - 10, 0.0f);
    const float th = std::max (static_cast<float> (getHeight()), 0.0f);
    const juce::Rectangle<float> textArea (5, 0, tw, th);
    g.setColour (p.textDim);
    // Caption and value are drawn into the same full-width area from opposite sides; only the
    // rectangles given to tuneText are halves.
    const auto captionText =
        tuneText (g, captionKey, { 5, 0, std::max (tw / 2, 0.0f), th }, caption, textHeight, juce::Font::plain);
    g.drawText (captionText, textArea, juce::Justification::centredLeft, false);
    g.setColour (p.text);
    const auto value =
        tuneText (g, "barSlider.value", { tw / 2 + 5, 0, tw / 2, th }, valueText(), textHeight, juce::Font::plain);
    g.drawText (value, textArea, juce::Justification::centredRight, false);
}

} // namespace shaper::ui
