/*
 * Replaces the slider's look with a framed picture of the slope at its current value, rebuilt
 * through the preview on each paint. The preview compares its inputs, so an unchanged repaint
 * reuses the paths.
 */
#include "editor/OverGlyphSlider.h"

#include "ui/skin/GlobalColours.h"

namespace shaper::ui
{
namespace
{
    constexpr float cornerRadius = 3.0f;
    constexpr float disabledAlpha = 0.4f;
    constexpr float smallestPicture = 8.0f;
} // namespace

void OverGlyphSlider::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (isEnabled())
        juce::Slider::mouseDoubleClick (event);
    if (onDoubleClick)
        onDoubleClick();
}

void OverGlyphSlider::paint (juce::Graphics& g)
{
    const float alpha = isEnabled() ? 1.0f : disabledAlpha;
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    g.setColour (colours::well);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerRadius);
    g.setColour (colours::rim.withMultipliedAlpha (alpha));
    // The half-pixel inset keeps the whole one-pixel stroke inside the component.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, cornerRadius, 1.0f);

    const juce::Rectangle<float> inner (2.0f, 2.0f, w - 4.0f, h - 4.0f);
    // Below 12 pixels in either direction just the frame is drawn.
    if (inner.getWidth() < smallestPicture || inner.getHeight() < smallestPicture)
        return;
    // A knee of 0 makes the continuation a straight line.
    preview.build (inner, mode, (float) getValue(), 0.0f, sampler);
    paintOverSlopePreview (g, preview, colours::accent, colours::rim, alpha);
}

} // namespace shaper::ui
