/*
 * Draws the compressor's attack and release as a trapezoid and turns a right click into a call of
 * the menu callback. On each paint the pair comes fresh from the inherited currentValues, is kept
 * in shownValues and then decides both the shape and the bright or dim colouring. The only state
 * added here is the callback, which may be empty.
 */
#include "editor/CompGlyph.h"

#include "state/TuneKeys.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <utility>

namespace shaper::ui
{

CompGlyph::CompGlyph (const Services& glyphServices, std::function<void (juce::Component& glyph)> menu)
    : MiniGlyph (glyphServices, "compGlyph.tooltip")
    , showMenu (std::move (menu))
{
    setComponentID ("compGlyph");
}

CompGlyph::~CompGlyph() = default;

bool CompGlyph::onRightClick (const juce::MouseEvent&)
{
    // The items carry their own actions.
    if (showMenu)
        showMenu (*this);
    // The click is reported as handled even when no menu callback was given.
    return true;
}

void CompGlyph::paint (juce::Graphics& g)
{
    const TunePaintScope tuneScope (*this);
    // One pixel stays free on each side because the rim's one-pixel stroke is centred on the edge
    // of the area. The lower bound keeps a glyph narrower than two pixels from getting a negative
    // width.
    const float W = std::max (0.0f, (float) getWidth() - 2.0f);
    const float H = std::max (0.0f, (float) getHeight() - 2.0f);
    const juce::Rectangle<float> area (1.0f, 1.0f, W, H);

    shownValues = currentValues();
    const float attack = std::clamp (shownValues.first, 0.0f, 1.0f);
    const float release = std::clamp (shownValues.second, 0.0f, 1.0f);
    // Tested on the raw values, while the drawing uses the clamped ones.
    const bool active = shownValues.first > 0.0f || shownValues.second > 0.0f;

    g.setColour (colours::well);
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (active ? colours::accent.withAlpha ((juce::uint8) 140) : colours::rim);
    g.drawRoundedRectangle (area, 5.0f, 1.0f);

    // The envelope: rises over the attack, holds, falls over the release.
    const float iw = std::max (0.0f, W - 10.0f);
    // The well starts at 1 and the drawing at 6, so a margin of five pixels remains on every side.
    const float ih = std::max (0.0f, H - 10.0f);
    const float bottom = ih + 6.0f;
    const float right = iw + 6.0f;
    juce::Path envelope;
    envelope.startNewSubPath (6.0f, bottom);
    // Attack and release take at most 40 % of the inner width each, so the edges cannot cross.
    // With iw at 100 and both values at 1, the rise ends at 46 and the fall starts at 66, which
    // leaves a flat top of 20.
    envelope.lineTo (6.0f + 0.4f * iw * attack, 6.0f);
    envelope.lineTo (right - 0.4f * iw * release, 6.0f);
    envelope.lineTo (right, bottom);
    envelope.closeSubPath();
    const auto colour = active ? colours::accent : colours::textDim;
    g.setColour (colour.withAlpha (active ? 0.28f : 0.1f));
    g.fillPath (envelope);
    g.setColour (colour.withAlpha (active ? 0.95f : 0.45f));
    g.strokePath (envelope, juce::PathStrokeType (1.2f));
}

} // namespace shaper::ui
