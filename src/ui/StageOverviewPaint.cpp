// The overview's picture: background, wires, band buses, cells, marks and highlights.

#include "ui/StageOverview.h"

#include "engine/StageId.h"
#include "state/TuneKeys.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // The alpha in this constant counts only for the bus box; the background and the missing cells
    // replace it with one derived from the current opacity.
    constexpr std::uint32_t fieldColour = 0xf00d0f12u;
    constexpr std::uint32_t ioColour = 0xffd0d4dau;
    constexpr std::uint32_t busColour = 0xffefe2d4u;

    // Each of red, green and blue keeps the share k of its distance to white; alpha is kept.
    juce::Colour towardsWhite (juce::Colour c, float k)
    {
        // The distance to white is cut to a whole number, so the result leans towards white: 100
        // with k 0.625 leaves 96 of 155 and gives 159. A k of 1 changes nothing, 0 gives white.
        auto channel = [k] (juce::uint8 v) { return (juce::uint8) (255 - (int) ((255 - v) * k)); };
        return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
    }

    juce::Colour alphaByte (juce::Colour c, int alpha)
    {
        // The cast picks the byte overload of withAlpha; the other one takes a float from 0 to 1.
        return c.withAlpha ((juce::uint8) alpha);
    }

    juce::PathStrokeType roundStroke (float width)
    {
        return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }

    juce::Path sCurve (juce::Point<float> a, juce::Point<float> b)
    {
        // Both control points land on the middle x, each at the height of its own end, so the wire
        // leaves and arrives horizontally. From (0, 0) to (40, 20) they are (20, 0) and (20, 20).
        const float h = (b.x - a.x) / 2.0f;
        juce::Path path;
        path.startNewSubPath (a);
        path.cubicTo (a.x + h, a.y, b.x - h, b.y, b.x, b.y);
        return path;
    }

    // A wire of strength s (the input's): wider and more opaque as s grows.
    void drawWire (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Colour colour, float s)
    {
        // At full strength this gives alpha 0.9 and a width of 3 pixels; near zero it falls to 0.3
        // and 0.75.
        g.setColour (colour.withAlpha (s * 0.6f + 0.3f));
        g.strokePath (sCurve (a, b), roundStroke (s * 2.25f + 0.75f));
    }

    void drawDashedRounded (juce::Graphics& g, juce::Rectangle<float> area, float corner, float dash, float gap,
                            float width)
    {
        juce::Path outline;
        outline.addRoundedRectangle (area, corner);
        juce::Path dashed;
        const float pattern[]{ dash, gap };
        // The result is the outline of the dashes, not a line, so it is filled rather than
        // stroked. The last argument is the length of the pattern array.
        juce::PathStrokeType (width).createDashedStroke (dashed, outline, pattern, 2);
        g.fillPath (dashed);
    }

    juce::Colour opposingHue (juce::Colour c)
    {
        // Half a turn round the hue circle, wrapped back below 1: 0.7 becomes 1.2 and then 0.2.
        // Saturation and brightness are kept, so a grey comes back as the same grey.
        float hue = c.getHue() + 0.5f;
        if (hue >= 1.0f)
            hue -= 1.0f;
        return juce::Colour (hue, c.getSaturation(), c.getBrightness(), c.getAlpha());
    }

    float curveY (float cellY, float p, float sample)
    {
        // A sample of +1 lies on the plate's top edge, 0 in the middle and -1 on the bottom edge.
        // The wider limit lets a curve run an eighth of the plate past either edge, where the
        // caller's clip cuts it, instead of flattening along the edge.
        const float v = std::clamp (sample, -1.25f, 1.25f);
        return (cellY + p) - (v + 1.0f) / 2.0f * p;
    }
} // namespace

void StageOverview::drawCellCurve (juce::Graphics& g, const Cell& cell, int column, int row) const
{
    const auto plate = plateBounds (column, row);
    // The width also serves as the height in all the curve geometry, so the plate has to be
    // square.
    const float p = plate.getWidth();
    const float y0 = plate.getY();
    const auto q = cellColour (cell);
    auto curvePath = [&] (const std::array<float, curvePoints>& samples)
    {
        juce::Path path;
        for (int k = 0; k < curvePoints; ++k)
        {
            const juce::Point<float> point (plate.getX() + p * (float) k / 48.0f, curveY (y0, p, samples[(size_t) k]));
            if (k == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        return path;
    };

    // Restores the clip on every way out, including the early return for a quiet cell; otherwise
    // the cell outline, the caption and all later layers would be cut to this plate.
    const juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (plate.getSmallestIntegerContainer());
    g.setColour (alphaByte (q, 0xf2));
    g.strokePath (curvePath (cell.curve), roundStroke (1.4f));
    if (cell.hasSecondCurve)
    {
        g.setColour (alphaByte (towardsWhite (opposingHue (q), 0.8333333f), 0xe6));
        g.strokePath (curvePath (cell.secondCurve), roundStroke (1.2f));
    }

    const float level = std::clamp (cell.level, 0.0f, 1.0f);
    // Levels come in steps of 1/64, so the smallest non-zero one, about 0.016, still gets its
    // marks.
    if (level <= 0.004f)
        return;
    // The level as a position on the curve's sample axis, where 24 is the centre: 0.5 gives u 36,
    // the sample at x = 0.5. At level 1, u is 48, and the limit of 47 on i keeps i + 1 inside the
    // array while t becomes 1, which yields the last sample.
    const float u = 24.0f * level + 24.0f;
    const int i = std::clamp ((int) std::floor (u), 0, 47);
    const float t = u - (float) i;
    const float v =
        std::clamp (cell.curve[(size_t) i] + (cell.curve[(size_t) i + 1] - cell.curve[(size_t) i]) * t, -1.25f, 1.25f);
    // The two lines stand at minus and plus the level, mirrored about the centre: level 0.5 puts
    // them at a quarter and three quarters of the width. The dot sits where the right one crosses
    // the first curve.
    const float x0 = plate.getX() + (1.0f - level) / 2.0f * p;
    const float x1 = plate.getX() + (1.0f + level) / 2.0f * p;
    g.setColour (alphaByte (juce::Colours::white, 0x24));
    g.drawLine (x0, y0, x0, y0 + p, 1.0f);
    g.setColour (alphaByte (juce::Colours::white, 0x61));
    g.drawLine (x1, y0, x1, y0 + p, 1.0f);
    const float py = curveY (y0, p, v);
    g.setColour (alphaByte (juce::Colours::black, 0x99));
    // The dark disc is one pixel larger all round than the coloured one drawn over it, which
    // leaves a rim that sets the dot off from the curve.
    g.fillEllipse (x1 - 3.0f, py - 3.0f, 6.0f, 6.0f);
    g.setColour (towardsWhite (q, 0.625f));
    g.fillEllipse (x1 - 2.0f, py - 2.0f, 4.0f, 4.0f);
}

const StageOverview::Cell& StageOverview::cellAt (int column, int row) const
{
    // Needs a valid 1-based column and row, as the id is used as an index unchecked. The full
    // qualification is required because the member stageAt, which takes a point, hides the free
    // function.
    return snapshot.cells[(size_t)::shaper::stageAt (column, row)];
}

juce::Colour StageOverview::cellColourAt (int column, int row) const
{
    return cellColour (cellAt (column, row));
}

float StageOverview::plateCentreY (int column, int row) const
{
    return plateBounds (column, row).getCentreY();
}

// The input wire into column 1's middle row, and what travels along each send: each end shows
// the colour of the stage at its other end.
void StageOverview::paintWires (juce::Graphics& g) const
{
    const float w = (float) getWidth();
    const auto& shot = snapshot;
    const juce::Colour white (juce::Colours::white);
    const float cy1 = plateCentreY (1, 2);
    drawWire (g, { 2.5f, cy1 }, { plateBounds (1, 2).getX(), cy1 }, cellColourAt (1, 2), 1.0f);
    g.setColour (white.withAlpha (0.55f));
    g.fillEllipse (0.0f, cy1 - 2.5f, 5.0f, 5.0f);

    // The sends
    const float cy4 = plateCentreY (4, 2);
    // Column 4 has a single flow per row, at target index 0, so its inner loop runs once.
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int t = 1; t <= (i == 4 ? 1 : 3); ++t)
            {
                const float flow = shot.flows[i - 1][j - 1][t - 1];
                // Written as a negated test so that a NaN flow is skipped as well.
                if (!(flow > 0.0f))
                    continue;
                const float a = std::clamp (flow, 0.0f, 1.0f);
                // The output port is chosen by target row and the input port by source row, so
                // wires that share a stage stay apart at both ends. Column 4's wires all meet at
                // the middle of the right edge.
                const auto start = outputPort (i, j, t - 1);
                const auto end = i == 4 ? juce::Point<float> (w - 2.5f, cy4) : inputPort (i + 1, t, j - 1);
                const auto target = i == 4 ? juce::Colour (ioColour) : cellColourAt (i + 1, t);
                g.setGradientFill (
                    juce::ColourGradient (target.withAlpha (a), start, cellColourAt (i, j).withAlpha (a), end, false));
                g.strokePath (sCurve (start, end), roundStroke (a + 1.2f));
            }
    g.setColour (white.withAlpha (0.55f));
    g.fillEllipse (w - 5.0f, cy4 - 2.5f, 5.0f, 5.0f);
}

// The band bus of each split column.
void StageOverview::paintBandBuses (juce::Graphics& g) const
{
    const auto& shot = snapshot;
    const juce::Colour bus (busColour);
    for (int c = 1; c <= numColumns; ++c)
    {
        const int n = shot.bandCounts[(size_t) c - 1];
        if (n <= 1)
            continue;
        const auto group = bandGroupBounds (c);
        const auto box = busBoxBounds (c);
        if (c > 1)
        {
            const float x = group.getX() - 12.0f;
            const float bottom = plateCentreY (c, 3);
            g.setColour (bus.withAlpha (0.16f));
            g.drawLine (x, box.getBottom(), x, bottom, 10.0f);
            g.setColour (bus.withAlpha (0.95f));
            g.drawLine (x, box.getBottom(), x, bottom, 3.0f);
            // Bands fill a column from the bottom: a count of 2 covers rows 2 and 3, a count of 3
            // all rows. A higher count would ask for row 0.
            for (int r = 4 - n; r <= 3; ++r)
            {
                const float y = plateCentreY (c, r);
                g.drawLine (x, y, plateBounds (c, r).getX() - 7.0f, y, 1.6f);
                g.fillEllipse (x - 3.0f, y - 3.0f, 6.0f, 6.0f);
            }
        }
        g.setColour (bus.withAlpha (0.18f));
        g.fillRoundedRectangle (box.expanded (3.5f), 5.0f);
        g.setColour (juce::Colour (fieldColour));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (bus.withAlpha (0.9f));
        // Drawing in by half the stroke width keeps the outline inside the box.
        g.drawRoundedRectangle (box.reduced (0.75f), 3.0f, 1.5f);

        const juce::Rectangle<float> labelArea (box.getX(), box.getY(), box.getWidth(), 13.0f);
        const auto label = tuneText (g, "stageOverview.busLabel", labelArea, "MB Bus", 10.0f, juce::Font::bold);
        g.setColour (bus);
        g.drawText (label, labelArea, juce::Justification::centred, false);

        for (int j = 0; j < (c == 1 ? 1 : 3); ++j)
        {
            const auto strip = busStripBounds (c, j);
            // The first index is the source column less one: for column 3's bus, c - 2 is 1, which
            // holds column 2's sends. Column 1's bus has one strip, fed by the input.
            const float v = std::clamp (c == 1 ? shot.inputBusSend : shot.busSends[c - 2][j], 0.0f, 1.0f);
            const auto stripColour = c == 1 ? juce::Colour (ioColour) : cellColourAt (c - 1, j + 1);
            g.setColour (alphaByte (stripColour, 0x38));
            g.fillRoundedRectangle (strip, 1.5f);
            if (v <= 0.0005f)
                continue;
            g.setColour (stripColour.withAlpha (0.95f));
            // The minimum of 1.5 pixels keeps a small send visible: 0.01 of a 40 pixel strip would
            // be only 0.4.
            g.fillRoundedRectangle (strip.withWidth (std::max (strip.getWidth() * v, 1.5f)), 1.5f);
            const auto start = c == 1 ? busKnobCentre (0, 2) : busKnobCentre (c - 1, j + 1);
            const juce::Point<float> end (strip.getX(), strip.getCentreY());
            const float hx = (end.x - start.x) / 2.0f;
            juce::Path wire;
            wire.startNewSubPath (start);
            // The second control point stays at least 8 pixels left of the strip, so the wire
            // enters it from the left even when the knob is close to it or lies to its right.
            wire.cubicTo (start.x + hx, start.y, end.x - std::max (std::abs (hx), 8.0f), end.y, end.x, end.y);
            g.setGradientFill (juce::ColourGradient (bus.withAlpha (v), start, stripColour.withAlpha (v), end, false));
            g.strokePath (wire, roundStroke (v * 1.4f + 1.6f));
        }
    }
}

// The cells: a dashed outline where none exists, else the body, its curve and its caption.
void StageOverview::paintCells (juce::Graphics& g) const
{
    for (int c = 1; c <= numColumns; ++c)
        for (int r = 1; r <= numRows; ++r)
        {
            const auto& cell = cellAt (c, r);
            const auto q = cellColour (cell);
            const auto body = bodyBounds (c, r);
            if (!cell.exists)
            {
                // Slightly denser than the background around it: an opacity of 0.82 gives 0.92.
                // The cap keeps the alpha within 1.
                g.setColour (juce::Colour (fieldColour).withAlpha (std::min (opacity + 0.1f, 1.0f)));
                g.fillRoundedRectangle (body, 3.0f);
                g.setColour (q.withAlpha (cell.selected ? 0.9f : 0.55f));
                drawDashedRounded (g, body, 3.0f, 4.0f, 3.0f, 1.3f);
                continue;
            }
            g.setColour (q.withAlpha (cell.selected ? 0.16f : 0.06f));
            g.fillRoundedRectangle (body, 3.0f);
            // Drawn between the tint and the outline, so the outline covers the curve's ends.
            drawCellCurve (g, cell, c, r);
            g.setColour (q.withAlpha (cell.selected ? 0.95f : 0.55f));
            g.drawRoundedRectangle (body, 3.0f, cell.selected ? 2.0f : 1.0f);
            if (cell.name.isNotEmpty())
            {
                const auto area = captionBounds (c, r);
                const auto text = tuneText (g, "stageOverview.caption", area, cell.name, 11.0f, juce::Font::bold);
                g.setColour (alphaByte (towardsWhite (q, 0.7692308f), 0xe6));
                g.drawText (text, area, juce::Justification::centred, false);
            }
        }
}

// The band groups of split columns.
void StageOverview::paintBandGroups (juce::Graphics& g) const
{
    const auto& shot = snapshot;
    for (int c = 1; c <= numColumns; ++c)
        if (const int n = shot.bandCounts[(size_t) c - 1]; n > 1)
        {
            // The group takes the colour of its topmost band: with 2 bands that is row 2.
            g.setColour (cellColourAt (c, 4 - n).withAlpha (0.55f));
            g.drawRoundedRectangle (bandGroupBounds (c), 3.0f, 3.0f);
        }
}

// Cells the routing leaves out get a muted speaker.
void StageOverview::paintMutedCells (juce::Graphics& g) const
{
    for (int c = 1; c <= numColumns; ++c)
        for (int r = 1; r <= numRows; ++r)
        {
            const auto& cell = cellAt (c, r);
            if (!cell.silent || !cell.exists)
                continue;
            const auto plate = plateBounds (c, r);
            // Every point of the sign is a fraction of f, a square centred on the plate, so it
            // scales with the cell.
            const float f = 0.9f * plate.getWidth();
            const float m = plate.getCentreX() - f / 2.0f;
            const float top = plate.getCentreY() - f / 2.0f;
            juce::Path speaker;
            speaker.startNewSubPath (m + 0.1f * f, top + 0.38f * f);
            speaker.lineTo (m + 0.26f * f, top + 0.38f * f);
            speaker.lineTo (m + 0.46f * f, top + 0.2f * f);
            speaker.lineTo (m + 0.46f * f, top + 0.8f * f);
            speaker.lineTo (m + 0.26f * f, top + 0.62f * f);
            speaker.lineTo (m + 0.1f * f, top + 0.62f * f);
            speaker.closeSubPath();
            juce::Path cross;
            cross.startNewSubPath (m + 0.6f * f, top + 0.36f * f);
            cross.lineTo (m + 0.9f * f, top + 0.64f * f);
            cross.startNewSubPath (m + 0.9f * f, top + 0.36f * f);
            cross.lineTo (m + 0.6f * f, top + 0.64f * f);
            const float t = 0.065f * f;
            g.setColour (alphaByte (juce::Colours::black, 0x59));
            // Both dark strokes go down before any amber, so neither shape's shadow falls on the
            // other. At 2.2 times the width they show 0.6 t on each side of the amber lines.
            g.strokePath (speaker, roundStroke (2.2f * t));
            g.strokePath (cross, roundStroke (2.2f * t));
            g.setColour (alphaByte (colours::amber, 0x99));
            g.fillPath (speaker);
            g.strokePath (speaker, roundStroke (t));
            g.strokePath (cross, roundStroke (t));
        }
}

// Link marks: a dot when linked, a ring when drifted; a link family's colour rings the cell.
void StageOverview::paintLinkMarks (juce::Graphics& g) const
{
    for (int c = 1; c <= numColumns; ++c)
        for (int r = 1; r <= numRows; ++r)
        {
            const auto& cell = cellAt (c, r);
            if (cell.linkState == 0)
                continue;
            const auto plate = plateBounds (c, r);
            const float p = plate.getWidth();
            const auto mark =
                cell.linkColour != 0 ? juce::Colour (cell.linkColour) : towardsWhite (cellColour (cell), 0.64516133f);
            if (cell.linkColour != 0)
            {
                g.setColour (alphaByte (juce::Colour (cell.linkColour), 0xe6));
                // The 13 pixels added below take in the caption strip, so the ring encloses plate
                // and caption together.
                g.drawRoundedRectangle (
                    juce::Rectangle<float> (plate.getX(), plate.getY(), p, p + 13.0f).expanded (3.5f), 6.0f, 1.8f);
            }
            const juce::Rectangle<float> dot (plate.getX() + p - 9.0f, plate.getY() + p + 4.0f, 6.0f, 6.0f);
            g.setColour (alphaByte (mark, 0xf2));
            if (cell.linkState == 1)
                g.fillEllipse (dot);
            else
                g.drawEllipse (dot, 1.3f);
        }
}

// The edited, hovered and dragged cells.
void StageOverview::paintPointerMarks (juce::Graphics& g) const
{
    const auto& shot = snapshot;
    const juce::Colour white (juce::Colours::white);
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& cell = shot.cells[(size_t) stage];
        if (!cell.selected)
            continue;
        const int c = stageColumnDigit (stage);
        const int r = stageRowDigit (stage);
        const auto plate = plateBounds (c, r);
        const float p = plate.getWidth();
        const auto q = cellColour (cell);
        g.setColour (q.withAlpha (1.0f));
        // One pixel outside plate and caption on each side: the caption's 13 pixels plus 2 make
        // the 15.
        g.drawRoundedRectangle ({ plate.getX() - 1.0f, plate.getY() - 1.0f, p + 2.0f, p + 15.0f }, 4.0f, 2.0f);
        // paintCells leaves before the caption when a cell does not exist, so a selected one gets
        // its name here.
        if (!cell.exists && stage != dragStage && cell.name.isNotEmpty())
        {
            const auto area = captionBounds (c, r);
            const auto text = tuneText (g, "stageOverview.caption", area, cell.name, 11.0f, juce::Font::bold);
            g.setColour (alphaByte (towardsWhite (q, 0.7692308f), 0xe6));
            g.drawText (text, area, juce::Justification::centred, false);
        }
    }
    // The id test rejects the -1 that stands for no stage. The stored hover is read directly, not
    // through hoveredStage, so the outline stays while a button is held.
    if (isStageId (hoverStage))
    {
        const auto plate = plateBounds (stageColumnDigit (hoverStage), stageRowDigit (hoverStage));
        g.setColour (alphaByte (white, 0x73));
        g.drawRoundedRectangle (plate.expanded (1.0f), 4.0f, 1.0f);
    }
    if (isStageId (dragStage))
    {
        const auto plate = plateBounds (stageColumnDigit (dragStage), stageRowDigit (dragStage));
        g.setColour (alphaByte (white, 0xcc));
        // Set 4 pixels out from the plate, against 1 for the hover outline, so both can be seen on
        // the same cell.
        drawDashedRounded (g, plate.expanded (4.0f), 5.0f, 5.0f, 3.0f, 1.5f);
    }
}

void StageOverview::paint (juce::Graphics& g)
{
    // Declared first so that it lives until every layer below has been drawn. Their order is the
    // stacking order: wires run beneath the cells, and the pointer marks end up on top.
    const TunePaintScope tuneScope (*this);
    g.setColour (juce::Colour (fieldColour).withAlpha (opacity));
    g.fillRect (getLocalBounds().toFloat());
    paintWires (g);
    paintBandBuses (g);
    paintCells (g);
    paintBandGroups (g);
    paintMutedCells (g);
    paintLinkMarks (g);
    paintPointerMarks (g);
}

} // namespace shaper::ui
