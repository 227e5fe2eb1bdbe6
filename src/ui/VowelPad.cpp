/*
 * Places the vowels of a language on a pad, pulls a drag towards them, names the nearest one and
 * paints the labels and the handle. Distances between points are taken in table space; toPadPoint
 * and padToScreen take a point to the face and then to pixels. The lists of indices refer to
 * glyphTable, so they must be built from that table. nearestGlyph keeps the memory of a drag in
 * the caller's SnapState, and the other functions keep nothing between calls. Painting goes
 * through paintGlyphsClearOf, which joins placement, label box and clearance for each glyph.
 */
#include "ui/VowelPad.h"
#include "ui/VowelGlyphsClear.h"

#include "state/TuneKeys.h"
#include "ui/skin/Contrast.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace shaper::vowel
{
namespace
{
    constexpr double latchRestMs = 350.0;
    constexpr float nearDistance = 0.1f;
    constexpr float atDistance = 0.03f;
    constexpr float handleDiameter = 8.0f;

    juce::Point<float> tablePointOf (const Glyph& glyph) noexcept
    {
        return { glyph.padX, glyph.padY };
    }

    float distanceBetween (juce::Point<float> a, juce::Point<float> b) noexcept
    {
        return a.getDistanceFrom (b);
    }

    // The nearest glyph of the list that passes the filter (ties keep the first), or none.
    template <typename Filter>
    std::optional<Nearest> nearestOf (juce::Point<float> point, const std::vector<int>& indices, Filter&& accept)
    {
        const auto& glyphs = glyphTable();
        std::optional<Nearest> best;
        for (const auto index : indices)
        {
            if (index < 0 || index >= (int) glyphs.size() || !accept (glyphs[(size_t) index]))
                continue;
            const auto distance = distanceBetween (point, tablePointOf (glyphs[(size_t) index]));
            if (!best || distance < best->distance)
                best = Nearest{ index, distance };
        }
        return best;
    }
} // namespace

juce::String snapModeName (int mode)
{
    switch (mode)
    {
    case snapOff:
        return "OFF";
    case snapSoft:
        return "SOFT";
    case snapHard:
        return "HARD";
    default:
        return {};
    }
}

float captureCap (int mode) noexcept
{
    return mode == snapSoft ? 0.05f : mode == snapHard ? 0.09f : 0.0f;
}

// Orientation 1 swaps the axes, and any other value turns the pad by half a turn. Table (0.2, 0.7)
// becomes (0.7, 0.2) or (0.8, 0.3). Both maps undo themselves, so toTablePoint has the same form
// and must change together with this one.
juce::Point<float> toPadPoint (juce::Point<float> table, int orientation) noexcept
{
    if (orientation == 1)
        return { table.y, table.x };
    return { 1.0f - table.x, 1.0f - table.y };
}

juce::Point<float> toTablePoint (juce::Point<float> pad, int orientation) noexcept
{
    if (orientation == 1)
        return { pad.y, pad.x };
    return { 1.0f - pad.x, 1.0f - pad.y };
}

juce::Point<float> padToScreen (juce::Point<float> pad, juce::Rectangle<float> area) noexcept
{
    return { area.getX() + pad.x * area.getWidth(), area.getY() + area.getHeight() - pad.y * area.getHeight() };
}

bool isSnapTarget (const Glyph& glyph) noexcept
{
    return glyph.onPad && glyph.pass && !glyph.omitted;
}

// A set without a status row counts as measured, so it is drawn fainter too.
float setAlpha (const juce::String& set)
{
    return isMeasured (set) ? 0.6f : 1.0f;
}

bool setMatches (const juce::String& set, const juce::String& language)
{
    return language == "All" || set == language;
}

// Half the distance keeps the circles of two snap targets from overlapping: with a cap of 0.05 and
// a neighbour 0.06 away the radius is 0.03. Two targets at the same place get radius 0 and pull
// nothing.
float captureRadius (int index, const std::vector<int>& indices, float cap)
{
    const auto& glyphs = glyphTable();
    if (index < 0 || index >= (int) glyphs.size())
        return cap;
    const auto centre = tablePointOf (glyphs[(size_t) index]);
    auto radius = cap;
    for (const auto other : indices)
        if (other != index && other >= 0 && other < (int) glyphs.size() && isSnapTarget (glyphs[(size_t) other]))
            radius = std::min (radius, 0.5f * distanceBetween (centre, tablePointOf (glyphs[(size_t) other])));
    return radius;
}

std::optional<Nearest> nearestAny (juce::Point<float> point, const std::vector<int>& indices)
{
    return nearestOf (point, indices, [] (const Glyph& glyph) { return !glyph.omitted; });
}

Placement glyphPlacement (const Glyph& glyph, int orientation)
{
    const auto raw = toPadPoint (tablePointOf (glyph), orientation);
    Placement placement;
    placement.pad = { juce::jlimit (0.0f, 1.0f, raw.x), juce::jlimit (0.0f, 1.0f, raw.y) };
    // What clamping removed gives the arrow's direction: raw (1.3, 1.4) is clamped to (1, 1), the
    // cut is (0.3, 0.4) with length 0.5, and the edge is (0.6, 0.8).
    const auto cut = raw - placement.pad;
    const auto length = std::hypot (cut.x, cut.y);
    if (length > 0.0f)
    {
        placement.pastEdge = true;
        placement.edge = cut / length;
    }
    return placement;
}

juce::Point<float> nearestGlyph (juce::Point<float> point, const std::vector<int>& indices, int mode, SnapState* state,
                                 double nowMs)
{
    if (mode == snapOff || indices.empty())
    {
        if (state != nullptr)
            state->candidate = -1;
        return point;
    }

    const auto target = nearestOf (point, indices, isSnapTarget);
    if (!target)
    {
        if (state != nullptr)
            state->candidate = -1;
        return point;
    }

    const auto cap = captureCap (mode);
    const auto d = target->index;
    const auto e = target->distance;
    const auto g = captureRadius (d, indices, cap);
    const bool inside = e < g;
    const auto& glyphs = glyphTable();

    if (state != nullptr)
    {
        // The latch is dropped first, once the point is on or outside its circle, so a later
        // return to the glyph is pulled again.
        if (state->latched >= 0 && state->latched < (int) glyphs.size() &&
            distanceBetween (point, tablePointOf (glyphs[(size_t) state->latched])) >=
                captureRadius (state->latched, indices, cap))
            state->latched = -1;

        if (nowMs >= 0.0)
        {
            // lastMs is the time of the previous timed call, so a rest means a gap of at least 350
            // ms between two calls. The glyph latches when the point was in its circle before the
            // gap and is still there after it.
            if (state->lastMs >= 0.0 && d == state->candidate && inside && nowMs - state->lastMs >= latchRestMs)
                state->latched = d;
            state->lastMs = nowMs;
        }
        // Set after the latch test, which needs the candidate of the previous call.
        state->candidate = inside ? d : -1;
        if (d == state->latched)
            return point;
    }

    if (!inside)
        return point;
    const auto glyph = tablePointOf (glyphs[(size_t) d]);
    // On the glyph itself there is no direction to pull along, and h / e would divide by zero.
    if (e <= 0.0f)
        return glyph;

    // h is the distance from the glyph after the pull. With SOFT, a radius of 0.05 and e of 0.02
    // give 0.008; with HARD, a radius of 0.09 gives 0 up to 0.045 and 0.03 at e of 0.06. Both
    // reach the radius at the circle's edge, so the handle does not jump there.
    float h = 0.0f;
    if (mode == snapSoft)
        h = e * e / g;
    else
        h = e < g * 0.5f ? 0.0f : (e - g * 0.5f) * 2.0f;
    return glyph + (point - glyph) * (h / e);
}

juce::String describePosition (juce::Point<float> point, const juce::String& language)
{
    const auto found = nearestAny (point, glyphsForLanguage (language));
    if (!found)
        return "-";

    const auto& glyph = glyphTable()[(size_t) found->index];
    auto base = glyph.vowel;
    if (glyph.word.isNotEmpty())
    {
        if (glyph.wordKind == descriptorWord)
            base << ": " << glyph.word;
        else if (glyph.wordKind == teachingWord)
            base << " (e.g. " << glyph.word << ")";
        else
            base << " (" << glyph.word << ")";
    }

    // At distance 0.02 the caption is the bare vowel and its word, at 0.05 it starts with near,
    // and from 0.1 on with toward.
    auto text = found->distance < atDistance     ? base
                : found->distance < nearDistance ? "near " + base
                                                 : "toward " + base;
    if (!glyph.onPad)
        text << ", past the edge";
    if (!glyph.pass)
        text << " (approx.)";
    return text;
}

GlyphColours glyphColoursOn (const GlyphColours& wanted, juce::Colour ground, juce::Colour groundText)
{
    const auto normal = ui::skin::readsOn (wanted.normal.withAlpha ((juce::uint8) 0xff), ground)
                            ? wanted.normal
                            : groundText.withAlpha (wanted.normal.getAlpha());
    return { normal, ui::skin::liftedToRead (wanted.nearest, ground), ui::skin::liftedToRead (wanted.edgeArrow, ground),
             ui::skin::liftedToRead (wanted.handle, ground) };
}

float glyphFontSize (float areaWidth) noexcept
{
    return juce::jlimit (8.0f, 15.0f, areaWidth * 0.075f);
}

juce::Rectangle<float> glyphLabelBox (juce::Point<float> centre, juce::Rectangle<float> area, float s)
{
    const auto width = std::min (2.0f * s, area.getWidth());
    const auto height = std::min (1.2f * s, area.getHeight());
    // The max with 0 keeps the limits in order when the area is narrower than the label. In an
    // area from 0 to 100, a size of 10 and a centre at 97 give a left edge of 80, not 87.
    const auto left =
        juce::jlimit (area.getX(), area.getX() + std::max (area.getWidth() - 2.0f * s, 0.0f), centre.x - s);
    const auto top =
        juce::jlimit (area.getY(), area.getY() + std::max (area.getHeight() - 1.2f * s, 0.0f), centre.y - 0.6f * s);
    return { left, top, width, height };
}

void paintEdgeArrow (juce::Graphics& g, juce::Point<float> centre, juce::Point<float> padDirection)
{
    // Screen y grows downwards, pad y upwards.
    const auto dx = padDirection.x;
    const auto dy = -padDirection.y;
    const juce::Point<float> tip{ centre.x + 3.0f * dx, centre.y + 3.0f * dy };
    juce::Path arrow;
    // The base lies 5 pixels behind the tip and reaches 3 to either side. For direction (1, 0) and
    // centre (50, 50) the corners are (53, 50), (48, 53) and (48, 47).
    arrow.addTriangle (tip, { tip.x - 5.0f * dx - 3.0f * dy, tip.y - 5.0f * dy + 3.0f * dx },
                       { tip.x - 5.0f * dx + 3.0f * dy, tip.y - 5.0f * dy - 3.0f * dx });
    g.fillPath (arrow);
}

juce::Rectangle<float> glyphBoxClearOf (juce::Rectangle<float> box, juce::Rectangle<float> area,
                                        const std::vector<juce::Rectangle<float>>& keepClear)
{
    const auto clear = [&] (juce::Rectangle<float> candidate)
    {
        if (!area.contains (candidate))
            return false;
        return std::none_of (keepClear.begin(), keepClear.end(),
                             [&candidate] (const juce::Rectangle<float>& r) { return r.intersects (candidate); });
    };
    // A box that starts outside the area is returned as it is, even when it covers something.
    if (clear (box) || !area.contains (box))
        return box;
    std::optional<juce::Rectangle<float>> best;
    float bestDistance = 0.0f;
    for (const auto& covered : keepClear)
    {
        if (!covered.intersects (box))
            continue;
        // Each candidate shares an edge with the covered rectangle, which does not count as an
        // intersection. A box at y 10 with height 12 over a rectangle from y 15 to 25 may go up to
        // y 3 or down to y 25; up is nearer. Equal distances keep the earlier candidate.
        for (const auto& candidate : { box.withY (covered.getY() - box.getHeight()), box.withY (covered.getBottom()),
                                       box.withX (covered.getX() - box.getWidth()), box.withX (covered.getRight()) })
        {
            const float distance = candidate.getPosition().getDistanceFrom (box.getPosition());
            if (clear (candidate) && (!best || distance < bestDistance))
            {
                best = candidate;
                bestDistance = distance;
            }
        }
    }
    return best.value_or (box);
}

void paintGlyphs (juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> position,
                  const juce::String& language, int orientation, const GlyphColours& colours)
{
    paintGlyphsClearOf (g, area, position, language, orientation, colours, {});
}

void paintGlyphsClearOf (juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> position,
                         const juce::String& language, int orientation, const GlyphColours& colours,
                         const std::vector<juce::Rectangle<float>>& keepClear)
{
    const auto indices = glyphsForLanguage (language);
    const auto nearest = nearestAny (position, indices);
    const auto s = glyphFontSize (area.getWidth());
    const auto& glyphs = glyphTable();

    for (const auto index : indices)
    {
        const auto& glyph = glyphs[(size_t) index];
        const auto placement = glyphPlacement (glyph, orientation);
        const auto centre = padToScreen (placement.pad, area);

        const auto d = distanceBetween (position, tablePointOf (glyph));
        // Labels fade with distance in table space: 1.0 at the point, about 0.56 at 0.1 and near
        // 0.3 far away. The factors below multiply, so an unpassed teaching glyph of a measured
        // set has at most 0.216.
        auto alpha = std::exp (-(d * d) / 0.01f) * 0.7f + 0.3f;
        if (!glyph.pass)
            alpha *= 0.6f;
        alpha *= setAlpha (glyph.set);
        if (glyph.wordKind == teachingWord)
            alpha *= 0.6f;

        const bool isNearest = nearest && nearest->index == index;
        const auto box = glyphBoxClearOf (glyphLabelBox (centre, area, s), area, keepClear);
        const auto bounds = ui::tunedBounds ("vowelPad.glyph", box, ui::TunePaintScope::current());
        const auto shown = ui::tuneText (g, "vowelPad.glyph", bounds, glyph.vowel, s, juce::Font::plain);
        g.setColour ((isNearest ? colours.nearest : colours.normal).withAlpha (alpha));
        g.drawText (shown, bounds, juce::Justification::centred, false);

        if (placement.pastEdge)
        {
            g.setColour (colours.edgeArrow.withAlpha (alpha));
            paintEdgeArrow (g, centre, placement.edge);
        }
    }

    // position is in table space, so it takes both maps. The handle comes last and lies over the
    // labels.
    const auto handle = padToScreen (toPadPoint (position, orientation), area);
    g.setColour (colours.handle);
    g.drawEllipse (juce::Rectangle<float> (handleDiameter, handleDiameter).withCentre (handle), 1.2f);
}

} // namespace shaper::vowel
