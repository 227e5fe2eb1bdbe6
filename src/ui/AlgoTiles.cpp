/*
 * Paints the two tile backgrounds and the five small face icons with plain JUCE drawing calls, and
 * offers the icons through a constant table that is searched by key. The icon functions derive
 * strokes and dots from the square's width, with a lower limit in pixels so that a tiny icon stays
 * readable. They draw the faint outline parts first and the marker dot last at the caller's full
 * colour, so the dot lies on top. Nothing is remembered between calls, so a caller repaints by
 * passing the same rectangle and colours again.
 */
#include "ui/AlgoTiles.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{

namespace
{
    constexpr float outlineAlpha = 0.55f;

    // The size is a diameter; half of it is taken off because fillEllipse expects the top left
    // corner, not the centre.
    void dot (juce::Graphics& g, juce::Point<float> centre, float size)
    {
        g.fillEllipse (centre.x - size / 2.0f, centre.y - size / 2.0f, size, size);
    }

    // Angles run clockwise from straight up.
    juce::Point<float> atAngle (juce::Point<float> centre, float angle, float radius)
    {
        // Screen y grows downwards, so the cosine is subtracted: angle 0 lands at the top, and a
        // quarter turn gives (x + radius, y), the right-hand side.
        return { centre.x + std::sin (angle) * radius, centre.y - std::cos (angle) * radius };
    }

    // The stroke is centred on the circle, so the ink reaches half the thickness beyond the
    // diameter given.
    void circleOutline (juce::Graphics& g, juce::Point<float> centre, float diameter, float thickness)
    {
        g.drawEllipse (centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter, thickness);
    }
} // namespace

void paintWellTile (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour border, bool highlighted)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (area, 5.0f);

    // Both edge lines stop 3 pixels short of the sides, which keeps them out of the rounded
    // corners.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawLine (x + 3.0f, y + 1.0f, x + w - 3.0f, y + 1.0f, 1.5f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawLine (x + 3.0f, y + h - 1.0f, x + w - 3.0f, y + h - 1.0f, 1.0f);

    g.setColour (border.withAlpha (highlighted ? 0.95f : 0.3f));
    // The half-pixel inset keeps a 1 pixel outline inside the area; the 2 pixel highlighted one
    // reaches half a pixel beyond it. The limits at 0 stop a tile under one pixel from getting a
    // negative size.
    const juce::Rectangle<float> inset (x + 0.5f, y + 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f));
    g.drawRoundedRectangle (inset, 5.0f, highlighted ? 2.0f : 1.0f);
}

void paintRaisedTile (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base, float lift)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // Lift changes the top colour alone: brighter by 0.1 at lift 0 and by 0.25 at lift 1, while
    // the bottom stays darker by 0.25.
    g.setGradientFill (
        juce::ColourGradient (base.brighter (0.1f + 0.15f * lift), x, y, base.darker (0.25f), x, y + h, false));
    g.fillRoundedRectangle (area, 4.0f);

    g.setColour (juce::Colours::white.withAlpha (0.1f + 0.12f * lift));
    g.drawLine (x + 3.0f, y + 0.8f, x + w - 3.0f, y + 0.8f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawLine (x + 3.0f, y + h - 0.6f, x + w - 3.0f, y + h - 0.6f, 1.0f);
}

void drawPadFace (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour)
{
    const float x = square.getX(), y = square.getY(), w = square.getWidth();
    const auto centre = square.getCentre();

    g.setColour (colour.withAlpha (outlineAlpha));
    // A 40 pixel square gets a 1.4 pixel stroke; at 20 pixels the share would be 0.7, so the limit
    // of 1 applies.
    g.drawRoundedRectangle (square.reduced (1.5f), 0.06f * w, std::max (0.035f * w, 1.0f));
    // The diagonal runs from the lower left to the upper right. The width also stands in for the
    // height here, so the area must be square.
    g.drawLine (x + 2.0f, y + w - 2.0f, x + w - 2.0f, y + 2.0f, std::max (0.02f * w, 0.8f));

    g.setColour (colour);
    dot (g, { centre.x + 0.15f * w, centre.y - 0.04f * w }, std::max (0.2f * w, 4.0f));
}

void drawRingFace (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour)
{
    const float w = square.getWidth();
    const auto centre = square.getCentre();
    const float r = 0.4f * w;

    g.setColour (colour.withAlpha (outlineAlpha));
    circleOutline (g, centre, 2.0f * r, std::max (0.035f * w, 1.0f));
    for (int i = 0; i < 5; ++i)
        dot (g, atAngle (centre, static_cast<float> (i) * juce::MathConstants<float>::twoPi / 5.0f, r),
             std::max (0.1f * w, 2.5f));

    g.setColour (colour);
    // One radian is about 57 degrees clockwise from the top, and 0.6 of the radius keeps the
    // marker inside the ring.
    dot (g, atAngle (centre, 1.0f, 0.6f * r), std::max (0.2f * w, 4.0f));
}

void drawPolygonFace (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour)
{
    const float w = square.getWidth();
    const auto centre = square.getCentre();
    const float r = 0.42f * w;

    juce::Path pentagon;
    for (int i = 0; i < 5; ++i)
    {
        const auto corner = atAngle (centre, static_cast<float> (i) * juce::MathConstants<float>::twoPi / 5.0f, r);
        if (i == 0)
            pentagon.startNewSubPath (corner);
        else
            pentagon.lineTo (corner);
    }
    // Closing the path joins the last corner to the first with a proper corner instead of two
    // loose line ends.
    pentagon.closeSubPath();

    g.setColour (colour.withAlpha (outlineAlpha));
    g.strokePath (pentagon, juce::PathStrokeType (std::max (0.03f * w, 1.0f)));
    // The same angles and radius as in the path put a dot on every corner; change both loops
    // together.
    for (int i = 0; i < 5; ++i)
        dot (g, atAngle (centre, static_cast<float> (i) * juce::MathConstants<float>::twoPi / 5.0f, r),
             std::max (0.1f * w, 3.0f));

    g.setColour (colour);
    dot (g, { centre.x - 0.2f * r, centre.y + 0.15f * r }, std::max (0.2f * w, 4.0f));
}

void drawGridFace (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour)
{
    const float w = square.getWidth();
    const auto inner = square.reduced (2.0f);
    const float d = inner.getWidth(), e = inner.getHeight();
    const float thickness = std::max (0.02f * w, 0.6f);

    g.setColour (colour.withAlpha (outlineAlpha));
    for (int i = 0; i < 4; ++i)
    {
        // The steps 0, 1/3, 2/3 and 1 give four lines each way, borders included, so the lines
        // cross at 4 x 4 points.
        const float f = static_cast<float> (i) / 3.0f;
        g.drawLine (inner.getX() + f * d, inner.getY(), inner.getX() + f * d, inner.getBottom(), thickness);
        g.drawLine (inner.getX(), inner.getY() + f * e, inner.getRight(), inner.getY() + f * e, thickness);
    }

    g.setColour (colour);
    // 0.55 and 0.4 both lie between 1/3 and 2/3, which puts the marker's centre in the middle
    // cell, off the lines.
    dot (g, { inner.getX() + 0.55f * d, inner.getY() + 0.4f * e }, std::max (0.2f * w, 4.0f));
}

void drawFreeFace (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour)
{
    const float w = square.getWidth();
    const auto centre = square.getCentre();
    // The three circles take their sizes and offsets from d. The furthest edge lies 1.05 d from
    // the centre, about 0.44 of the width, so it stays inside the square.
    const float d = 0.42f * w;
    const float thickness = std::max (0.03f * w, 1.0f);

    g.setColour (colour.withAlpha (outlineAlpha));
    circleOutline (g, { centre.x - 0.45f * d, centre.y - 0.4f * d }, d, thickness);
    circleOutline (g, { centre.x + 0.4f * d, centre.y + 0.3f * d }, 1.3f * d, thickness);
    circleOutline (g, { centre.x - 0.5f * d, centre.y + 0.55f * d }, 0.7f * d, thickness);

    g.setColour (colour);
    dot (g, { centre.x + 0.05f * d, centre.y - 0.05f * d }, std::max (0.2f * w, 4.0f));
}

// The extern declaration in the header gives this const table external linkage; without it the
// table would be local to this source file.
const std::array<FaceDrawer, 5> faceDrawers{ {
    { "pad", drawPadFace,
      "X and Y each move one control.\nDrop a control on the pad:\nit lands on the axis that lights up." },
    { "ring", drawRingFace,
      "Up to 8 algorithms round a circle;\nthe angle blends between neighbours,\nthe radius moves one control." },
    { "polygon", drawPolygonFace,
      "Algorithms at the corners of a polygon;\nthe position blends them.\nDesigned, not built yet." },
    { "grid", drawGridFace, "Up to 4 x 4 algorithms across X and Y.\nDesigned, not built yet." },
    { "free", drawFreeFace,
      "Algorithms as circles with a reach;\nnearness sets the amount.\nDesigned, not built yet." },
} };

// The result points into the table, so it stays valid while the program runs and must not be
// deleted.
const FaceDrawer* faceDrawerFor (const juce::String& key) noexcept
{
    for (const auto& row : faceDrawers)
        if (key == row.key)
            return &row;
    return nullptr;
}

} // namespace shaper::ui
