/*
 * Paints the two trace colours as half discs inside a hue ring and turns a click into a request
 * for the colour picker. mouseDown notes whether Alt was held and onClick uses that note at
 * release. paint asks the owner for both colours anew, so showing a changed colour takes no more
 * than a repaint.
 */
#include "editor/ScopeColourGlyph.h"

#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <utility>

namespace shaper::ui
{

ScopeColourGlyph::ScopeColourGlyph (const Services& glyphServices, Hooks glyphHooks)
    : MiniGlyph (glyphServices, "")
    , hooks (std::move (glyphHooks))
{
}

ScopeColourGlyph::~ScopeColourGlyph() = default;

juce::String ScopeColourGlyph::getTooltip()
{
    return "Layer colours. Drag: hue across, saturation up. Alt: the other layer. Command: brightness. Click: the "
           "colour picker. Double-click: back to the default.";
}

void ScopeColourGlyph::mouseDown (const juce::MouseEvent& event)
{
    // The click that opens the picker is decided at release; the trace is the one Alt picked at
    // the press.
    altAtPress = event.mods.isAltDown();
    MiniGlyph::mouseDown (event);
}

bool ScopeColourGlyph::onClick()
{
    MiniGlyph::onClick();
    if (hooks.openPicker)
        hooks.openPicker (altAtPress ? 1 : 0);
    repaint();
    return false;
}

void ScopeColourGlyph::paint (juce::Graphics& g)
{
    // The shown pair is the claim's first face, so a move of either trace's handle repaints.
    shownValues = valueOfFace (0);

    const float w = std::max ((float) getWidth() - 2.0f, 0.0f);
    const float h = std::max ((float) getHeight() - 2.0f, 0.0f);
    const juce::Rectangle<float> box (1.0f, 1.0f, w, h);
    g.setColour (colours::well);
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (skin::tintOfWell (colours::well, 23, 23, 24));
    g.drawRoundedRectangle (box, 5.0f, 1.0f);

    // The ring fits the shorter side less 4 pixels: a 22 by 22 glyph has a 20 pixel box and a 16
    // pixel ring. Smaller sizes end at zero, not below.
    const float ring = std::max (std::min (w, h) - 4.0f, 0.0f);
    const auto centre = box.getCentre();
    const auto ringArea = juce::Rectangle<float> (ring, ring).withCentre (centre);
    constexpr int segments = 12;
    for (int i = 0; i < segments; ++i)
    {
        juce::Path segment;
        const float from = juce::MathConstants<float>::twoPi * (float) i / (float) segments;
        const float to = juce::MathConstants<float>::twoPi * (float) (i + 1) / (float) segments;
        segment.addPieSegment (ringArea, from, to, 0.62f);
        g.setColour (juce::Colour::fromHSV ((float) i / (float) segments, 0.8f, 0.95f, 1.0f));
        g.fillPath (segment);
    }

    const auto disc = juce::Rectangle<float> (0.62f * ring, 0.62f * ring).withCentre (centre);
    juce::Path left, right;
    // Pie angles start at twelve o'clock and run clockwise, so -pi to 0 is the left half for trace
    // 0 and 0 to pi the right half for trace 1. The disc is as wide as the ring's hole, 0.62 of
    // it.
    left.addPieSegment (disc, -juce::MathConstants<float>::pi, 0.0f, 0.0f);
    right.addPieSegment (disc, 0.0f, juce::MathConstants<float>::pi, 0.0f);
    g.setColour (juce::Colour (hooks.traceColour (0)));
    g.fillPath (left);
    g.setColour (juce::Colour (hooks.traceColour (1)));
    g.fillPath (right);
}

} // namespace shaper::ui
