/*
 * Draws a circular arrow for the undo and redo buttons from the button's size, its hover and press
 * state and the palette's text colour. drawUndoRedoIcon chooses by component id, takes a centred
 * square from undoRedoIconBox and scales the arc and arrowhead to that square. The shape is built
 * one way, for undo, and a mirroring transform turns it into redo.
 */
#include "ui/UndoRedoIcon.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // The button keeps a margin of 7 pixels left and right and 5 above and below the icon.
    constexpr int marginX = 7;
    constexpr int marginY = 5;
    constexpr float arcShare = 0.36f;
    constexpr float arrowShare = 0.2f;
    constexpr float arcStart = 1.0995574f; // 63 degrees, clockwise from twelve o'clock
    constexpr float arcEnd = 6.1261058f;   // about 351 degrees
    constexpr float arcThickness = 1.7f;
    constexpr std::uint8_t disabledAlpha = 82;
    constexpr std::uint8_t activeAlpha = 255;
    constexpr std::uint8_t restingAlpha = 209;

    bool enabledWithAncestors (const juce::Component& c)
    {
        for (const auto* p = &c; p != nullptr; p = p->getParentComponent())
            if (!p->isEnabled())
                return false;
        return true;
    }
} // namespace

juce::Rectangle<float> undoRedoIconBox (int width, int height) noexcept
{
    // The max with 0 keeps the size from going negative on a tiny button. A 40 by 24 button leaves
    // 26 by 14, so the box is 14 wide and starts at (13, 5).
    const int e = std::max (width - 2 * marginX, 0), f = std::max (height - 2 * marginY, 0);
    const int s = std::min (e, f);
    return { (e - s) / 2.0f + marginX, (f - s) / 2.0f + marginY, static_cast<float> (s), static_cast<float> (s) };
}

void drawUndoRedoIcon (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down,
                       const skin::Palette& palette)
{
    const auto& id = button.getComponentID();
    const bool redo = id == "ico_redo";
    // The qualified call below skips virtual dispatch; a virtual one could land in the
    // look-and-feel override that calls this function and recurse.
    if (!redo && id != "ico_undo")
    {
        // The framework's own text drawing, whatever look-and-feel the button has.
        if (auto* v2 = dynamic_cast<juce::LookAndFeel_V2*> (&button.getLookAndFeel()))
            v2->LookAndFeel_V2::drawButtonText (g, button, highlighted, down);
        return;
    }

    const auto box = undoRedoIconBox (button.getWidth(), button.getHeight());
    const float s = box.getWidth();
    if (!(s > 0.0f))
        return; // a button too small for the icon shows nothing, not a dot of rounded stroke ends
    const auto centre = box.getCentre();
    const std::uint8_t alpha =
        !enabledWithAncestors (button) ? disabledAlpha : (highlighted || down ? activeAlpha : restingAlpha);
    const auto colour = palette.text.withAlpha (alpha);

    // Restores the graphics state on return, so the mirror cannot reach later drawing.
    juce::Graphics::ScopedSaveState saved (g);
    if (redo)
        g.addTransform (juce::AffineTransform (-1.0f, 0.0f, 2.0f * centre.x, 0.0f, 1.0f, 0.0f));

    const float r = arcShare * s;
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, arcStart, arcEnd, true);
    g.setColour (colour);
    g.strokePath (arc,
                  juce::PathStrokeType (arcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const float k = arrowShare * s;
    // Angles run clockwise from twelve o'clock, hence sine for x and minus cosine for y; the head
    // sits around the arc's start.
    const float px = centre.x + r * std::sin (arcStart), py = centre.y - r * std::cos (arcStart);
    juce::Path head;
    head.addTriangle (px - 0.2f * k, py - k, px - k, py + 0.3f * k, px + 0.4f * k, py + 0.4f * k);
    g.fillPath (head);
}

} // namespace shaper::ui
