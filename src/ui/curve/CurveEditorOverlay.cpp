/*
 * Paints the moving parts of the editor directly, back to front: level trail, markers, fill,
 * transform marks, nodes, selection box. paintOverlay works out the shown range and calls the
 * other methods. The fill reads samplePoints, sampleStart and sampleSpan, which the cached layer
 * leaves behind, so that layer has to be built first; the trail and the markers look up displayed
 * positions themselves. Nodes are gathered into specs and handed to nodekit as one batch, with
 * plain discs as the fallback.
 */
#include "ui/CurveEditor.h"

#include "curve/ChainLowering.h"
#include "curve/CurveModel.h"
#include "editor/NodePainter.h"

#include <algorithm>
#include <array>
#include <cmath>

// What moves from frame to frame over the cached layer: the glowing trail of the input level along
// the curve with its fill, the level and smoothed markers, the marks of transformed nodes, the
// nodes and the box selection. Read-only on the model.

namespace shaper::ui
{

namespace
{
    constexpr juce::uint32 nodeColour = 0xFFF4ECDD;
    constexpr juce::uint32 markerColour = 0xFF35E0FF;

    void fillDisc (juce::Graphics& g, juce::Point<float> c, float r)
    {
        g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    }

    void drawRing (juce::Graphics& g, juce::Point<float> c, float r, float thickness)
    {
        g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, thickness);
    }

    nodekit::Colour4 toColour4 (juce::Colour c) noexcept
    {
        return { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha() };
    }

    // How much of a disc of radius rho, slid along the trail to arc position s, lies behind and ahead
    // of s at lateral offset o, in trail segments; and whether it touches the trail at all.
    struct DiscReach
    {
        float behind = 0.0f;
        float ahead = 0.0f;
        // Either 1 or 0, so it can be added straight into a disc count as the disc at s itself.
        float touch = 0.0f;
    };

    // With rho 5, o 3, s 10, length 100 and segment 2 the half chord h is 4, so behind and ahead
    // are both 2. At s = 0 behind drops to 0, because the trail starts there and nothing lies
    // before it.
    DiscReach discReach (float rho, float o, float s, float length, float segment) noexcept
    {
        // A disc that does not reach the offset yields all zeros. This also keeps the square root
        // below from getting a negative argument.
        if (rho <= o)
            return {};
        const float h = std::sqrt (rho * rho - o * o);
        DiscReach reach;
        reach.behind = std::max (std::min (length, s) - std::max (0.0f, s - h), 0.0f) / segment;
        reach.ahead = std::max (std::min (length, s + h) - std::max (0.0f, s), 0.0f) / segment;
        reach.touch = (s - h < length && s + h > 0.0f) ? 1.0f : 0.0f;
        return reach;
    }

    // Each of count overlapping discs lets 1 - density of the ground through, so the remainders
    // multiply: density 0.1 and count 2 give 1 - 0.81 = 0.19. The count may be fractional.
    float coverageOf (float density, float count) noexcept
    {
        return count > 0.0f ? 1.0f - std::pow (1.0f - density, count) : 0.0f;
    }

    // The alpha that brings a coverage of c0 up to c1, then the new coverage.
    float layerOver (float& coverage, float target) noexcept
    {
        // Going from 0.19 to 0.5 takes 1 - 0.5 / 0.81, about 0.38. Near full coverage the divisor
        // approaches zero, so the alpha is set to 0 there. Callers raise the target to at least
        // the current coverage, since a further layer cannot take paint away.
        const float alpha = coverage < 0.999f ? 1.0f - (1.0f - target) / (1.0f - coverage) : 0.0f;
        coverage = target;
        return juce::jlimit (0.0f, 1.0f, alpha);
    }
} // namespace

void CurveEditor::paintOverlay (juce::Graphics& g)
{
    // Called before zoom, centreX and centreY are read, as in the other methods that work out the
    // shown range.
    syncDomainView();
    const float half = 0.5f / zoom;
    // The view centre runs from 0 to 1 while the curve runs from -1 to 1. Zoom 2 with centreX 0.5
    // gives half 0.25, xLo -0.5, span 1 and xHi 0.5.
    const float xLo = 2.0f * (centreX - half) - 1.0f;
    const float span = 2.0f / zoom;
    const float xHi = xLo + span;
    const float yLo = 2.0f * (centreY - half) - 1.0f;

    const bool level = levelMarker > 0.004f;
    // The marker positions and the ends of the trail stay inside the curve's range even when the
    // level is above 1.
    const float k = std::min (levelMarker, 1.0f);
    if (level)
    {
        paintLevelTrail (g, k);
        paintLevelMarker (g, k);
        // The level is symmetric around zero, so its mirrored marker is drawn too, but only when
        // the view includes negative input.
        if (xLo < 0.0f)
            paintLevelMarker (g, -k);
    }
    if (marker > 0.004f)
    {
        const float s = std::min (marker, 1.0f);
        paintSmoothedMarker (g, s);
        if (xLo < 0.0f)
            paintSmoothedMarker (g, -s);
    }

    if (level)
    {
        // The visible part of -k to k. When zoomed past the level, b does not exceed a and no fill
        // is drawn.
        const float a = std::max (xLo, -k);
        const float b = std::min (xHi, k);
        const int count = (int) samplePoints.size();
        if (b > a && count >= 2 && sampleSpan > 0.0f)
        {
            juce::Path fill;
            fill.startNewSubPath (curveToScreen (a, yLo));
            fill.lineTo (displayedPointAt (a));
            // Turns curve x into a fractional index into samplePoints. With a start of -1, a span
            // of 2 and 101 points, a = -0.5 gives 25 and b = 0.5 gives 75.
            const float ia = (a - sampleStart) / sampleSpan * (float) (count - 1);
            const float ib = (b - sampleStart) / sampleSpan * (float) (count - 1);
            // Only samples strictly between the two ends are added, 26 to 74 in that example,
            // because the exact end points are placed separately before and after the loop.
            for (int j = std::max (0, (int) std::floor (ia)); j < count && (float) j < ib; ++j)
                if ((float) j > ia)
                    fill.lineTo (samplePoints[(size_t) j]);
            fill.lineTo (displayedPointAt (b));
            fill.lineTo (curveToScreen (b, yLo));
            fill.closeSubPath();
            g.setColour (coolTint().withAlpha ((juce::uint8) 26));
            g.fillPath (fill);
        }
    }

    if (model != nullptr)
    {
        if (shaper::model::hasTransform (*model))
            paintTransformMarks (g);
        paintNodes (g);
    }

    if (boxSelect.active)
    {
        g.setColour (coolTint().withAlpha ((juce::uint8) 40));
        g.fillRect (boxSelect.rect);
        g.setColour (coolTint().withAlpha ((juce::uint8) 153));
        g.drawRect (boxSelect.rect, 1.0f);
    }
}

// Imitates a row of glowing discs, each with a coloured outer part and a white core, laid one
// after another along the curve. Instead of drawing the discs it computes the coverage they would
// build up at up to 45 horizontal stops and strokes the same path nine times with gradients
// holding those alphas.
void CurveEditor::paintLevelTrail (juce::Graphics& g, float k)
{
    syncDomainView();
    const float xLo = 2.0f * (centreX - 0.5f / zoom) - 1.0f;
    const float span = 2.0f / zoom;
    const float xHi = xLo + span;
    const float a = std::max (-k, xLo);
    const float b = std::min (xHi, k);
    if (b <= a)
        return;

    const float width = getWidth() < 3 ? 2.0f : (float) getWidth();
    const float height = (float) getHeight();
    // About one segment per pixel of visible trail, from 2 to 200. The upper limit must not exceed
    // the size of the segments array below.
    const int n = juce::jlimit (2, 200, (int) ((b - a) / span * width));
    levelTrail.resize ((size_t) n + 1);
    juce::Path trail;
    for (int j = 0; j <= n; ++j)
    {
        auto p = displayedPointAt (a + (float) j * (b - a) / (float) n);
        // A steep curve can leave the view by a long way; holding it within 64 pixels of the edges
        // bounds the path and the arc lengths measured from it.
        p.y = juce::jlimit (-64.0f, height + 64.0f, p.y);
        levelTrail[(size_t) j] = p;
        if (j == 0)
            trail.startNewSubPath (p);
        else
            trail.lineTo (p);
    }

    std::array<float, 200> segments{};
    float total = 0.0f;
    for (int j = 0; j < n; ++j)
    {
        segments[(size_t) j] = levelTrail[(size_t) j].getDistanceFrom (levelTrail[(size_t) j + 1]);
        total += segments[(size_t) j];
    }
    const float length = std::max (total, 1.0f);
    const float m = levelTrail.front().x;
    const float nEnd = levelTrail.back().x;
    // Horizontal distance covered per unit of arc length in segment j, used to turn pixels beyond
    // an end of the trail into arc length. The floor of 0.25 keeps a near-vertical end from
    // stretching that distance more than fourfold.
    auto slope = [&] (int j)
    {
        const float dx = std::abs (levelTrail[(size_t) j + 1].x - levelTrail[(size_t) j].x);
        return std::max (dx / std::max (segments[(size_t) j], 0.001f), 0.25f);
    };
    const float f0 = slope (0);
    const float f1 = slope (n - 1);
    // The furthest stops lie 7.5 pixels outside the trail, so a margin of 8 keeps them inside the
    // gradient. The extra 0.5 in gx1 keeps its length above 16 even if the trail has no width.
    const float gx0 = m - 8.0f;
    const float gx1 = std::max (m + 0.5f, nEnd) + 8.0f;

    // Room for 25 evenly spaced stops plus at most four for each of the five distances from the
    // ends.
    std::array<float, 45> stops{};
    int stopCount = 0;
    for (int l = 0; l <= 24; ++l)
        stops[(size_t) stopCount++] = m + (float) l * (nEnd - m) / 24.0f;
    for (int i = 1; i <= 5; ++i)
    {
        const float d = 1.5f * (float) i;
        stops[(size_t) stopCount++] = m - d;
        stops[(size_t) stopCount++] = nEnd + d;
        // Inner stops are added only while the pair does not meet or cross in the middle of a
        // short trail.
        if (nEnd - m > 2.0f * d)
        {
            stops[(size_t) stopCount++] = m + d;
            stops[(size_t) stopCount++] = nEnd - d;
        }
    }
    // The gradients take their first and last colours from the first and last stop, so the stops
    // must be in ascending order.
    std::sort (stops.begin(), stops.begin() + stopCount);

    constexpr int layerCount = 9;
    // Each offset is the middle of the band between one stroke's edge and the next: strokes 15 and
    // 12 wide have edges at 7.5 and 6, hence 6.75. Changing a width means changing the matching
    // offset as well. Layers 0 to 4 are the outer glow, 5 and 6 the white core, 7 and 8 glow on
    // top of the core.
    constexpr float outerOffsets[] = { 6.75f, 5.25f, 3.75f, 2.2f, 0.7f };
    constexpr float coreOffsets[] = { 1.05f, 0.35f };
    constexpr float widths[layerCount] = { 15.0f, 12.0f, 9.0f, 6.0f, 2.8f, 2.8f, 1.4f, 2.8f, 1.4f };
    std::array<juce::ColourGradient, layerCount> gradients;

    for (int i = 0; i < stopCount; ++i)
    {
        const float p = stops[(size_t) i];
        const float t = nEnd <= m ? 1.0f : juce::jlimit (0.0f, 1.0f, (p - m) / (nEnd - m));
        // Arc position is taken as proportional to x along the trail and extrapolated with the end
        // slopes beyond it. For a trail from 100 to 300 with length 250, p = 200 gives 125; p = 94
        // with f0 = 0.5 gives -12.
        const float s = p < m ? -(m - p) / f0 : (p > nEnd ? length + (p - nEnd) / f1 : t * length);
        // Distance from zero input relative to the level. Its square makes the trail thin and
        // faint at the centre and full at the level: the outer radius grows from 3 to 7.5 and the
        // core radius from 0.7 to 1.4.
        const float c = k <= 0.0001f ? 0.0f : std::abs (a + t * (b - a)) / k;
        const float w = juce::jlimit (0.0f, 1.0f, c * c);
        const float seg = std::max (segments[(size_t) juce::jlimit (0, n - 1, (int) (t * (float) n))], 0.25f);
        const float outerR = 3.0f + 4.5f * w;
        const float outerD = 0.1f + 0.26f * w;
        const float coreR = 0.7f + 0.7f * w;
        const float coreE = 0.22f + 0.55f * w;

        std::array<juce::Colour, layerCount> colours;
        float coverage = 0.0f;
        for (int o = 0; o < 5; ++o)
        {
            const auto reach = discReach (outerR, outerOffsets[o], s, length, seg);
            // Where the core covers this offset, the outer parts of the discs ahead lie over white
            // and are left to layers 7 and 8. Counting them here as well would apply them twice.
            const float count = reach.touch + reach.behind + (coreR <= outerOffsets[o] ? reach.ahead : 0.0f);
            const float target = std::max (coverageOf (outerD, count), coverage);
            colours[(size_t) o] = palette.accent2.withAlpha (layerOver (coverage, target));
        }

        // Coverage starts again for each group, because it measures only the paint that group has
        // added over what is beneath it.
        coverage = 0.0f;
        for (int o = 0; o < 2; ++o)
        {
            const auto reach = discReach (coreR, coreOffsets[o], s, length, seg);
            const float target = std::max (coverageOf (coreE, reach.touch + reach.behind + reach.ahead), coverage);
            colours[(size_t) (5 + o)] = juce::Colours::white.withAlpha (layerOver (coverage, target));
        }

        coverage = 0.0f;
        for (int o = 0; o < 2; ++o)
        {
            float target = 0.0f;
            // Only the discs ahead count here, since those behind were covered by the core at this
            // position.
            if (coreR > coreOffsets[o] && discReach (coreR, coreOffsets[o], s, length, seg).touch > 0.0f)
                target = coverageOf (outerD, discReach (outerR, coreOffsets[o], s, length, seg).ahead);
            target = std::max (target, coverage);
            colours[(size_t) (7 + o)] = palette.accent2.withAlpha (layerOver (coverage, target));
        }

        const float y = height * 0.5f;
        for (int l = 0; l < layerCount; ++l)
        {
            auto& gradient = gradients[(size_t) l];
            // The first stop sets both ends of the gradient, the last one replaces the far end,
            // and the others are inserted by their share of the distance from gx0 to gx1.
            if (i == 0)
                gradient = juce::ColourGradient (colours[(size_t) l], gx0, y, colours[(size_t) l], gx1, y, false);
            else if (i == stopCount - 1)
                gradient.setColour (gradient.getNumColours() - 1, colours[(size_t) l]);
            else
                gradient.addColour (juce::jlimit (0.0, 1.0, (double) ((p - gx0) / (gx1 - gx0))), colours[(size_t) l]);
        }
    }

    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    // The order matters: within each group the wide strokes come first and the narrower ones add
    // to them, which is what layerOver assumed for its alphas.
    for (int l = 0; l < layerCount; ++l)
    {
        g.setGradientFill (gradients[(size_t) l]);
        g.strokePath (trail, juce::PathStrokeType (widths[l], joint, juce::PathStrokeType::rounded));
    }
}

// The marker's height is blended between the identity line and the displayed curve by displayMix:
// 0 puts it on the diagonal, 1 on the curve.
void CurveEditor::paintLevelMarker (juce::Graphics& g, float x)
{
    const auto p = curveToScreen (x, x + (displayedCurveAt (x) - x) * displayMix);
    // The margin of 48 exceeds the halo radius of 20, so a marker is dropped only once no part of
    // its halo can show.
    if (!getLocalBounds().toFloat().expanded (48.0f).contains (p))
        return;
    const auto glow = palette.accent2;
    juce::ColourGradient halo (glow.withAlpha ((juce::uint8) 153), p, glow.withAlpha ((juce::uint8) 0),
                               p + juce::Point<float> (20.0f, 0.0f), true);
    halo.addColour (0.35, glow.withAlpha ((juce::uint8) 66));
    halo.addColour (0.7, glow.withAlpha ((juce::uint8) 18));
    g.setGradientFill (halo);
    fillDisc (g, p, 20.0f);
    g.setColour (glow.withAlpha ((juce::uint8) 140));
    fillDisc (g, p, 5.5f);
    g.setColour (juce::Colours::white);
    fillDisc (g, p, 2.4f);
}

// Placed by the same displayMix blend as the level marker. A dark disc of radius 5.8 under the
// coloured one of 4.8 leaves a one-pixel outline that separates it from the trail.
void CurveEditor::paintSmoothedMarker (juce::Graphics& g, float x)
{
    const auto p = curveToScreen (x, x + (displayedCurveAt (x) - x) * displayMix);
    const juce::Colour colour (markerColour);
    juce::ColourGradient halo (colour.withAlpha ((juce::uint8) 128), p, colour.withAlpha ((juce::uint8) 0),
                               p + juce::Point<float> (9.5f, 0.0f), true);
    halo.addColour (0.5, colour.withAlpha ((juce::uint8) 51));
    g.setGradientFill (halo);
    fillDisc (g, p, 9.5f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 140));
    fillDisc (g, p, 5.8f);
    g.setColour (colour.interpolatedWith (juce::Colours::white, 0.4f));
    fillDisc (g, p, 4.8f);
}

// Links each node's stored position to the place where it is displayed and draws a hollow handle
// at the stored one. The marks strengthen with the distance d up to 48 pixels: at 24, c is 0.5,
// the line alpha 0.275 and the soft disc's radius 11. The caller makes sure that model is not
// null.
void CurveEditor::paintTransformMarks (juce::Graphics& g)
{
    const int count = (int) model->nodes.size();
    for (int j = 0; j < count; ++j)
    {
        const auto& node = model->nodes[(size_t) j];
        const auto stored = curveToScreen (node.x, node.y);
        const auto shown = nodeDisplayPoint (j);
        const float d = stored.getDistanceFrom (shown);
        if (d < 0.75f)
            continue;
        // A transformed node can be grabbed at either of its two positions. Only a hover or drag
        // at the stored one lights this handle; paintNodes tests for the displayed one.
        const bool hot = (hoveredNode == j && !hoveredAtDisplay) || (nodeDrag.node == j && !nodeDrag.viaDisplay);
        const float c = juce::jlimit (0.0f, 1.0f, d / 48.0f);
        g.setColour (coolTint().withAlpha (0.15f + 0.25f * c));
        g.drawLine ({ stored, shown }, 1.0f);
        g.setColour (coolTint().withAlpha (0.1f + 0.2f * c));
        fillDisc (g, stored, 9.5f + 3.0f * c);
        // The ground colour hides the end of the link line and the soft disc, so that the ring
        // looks hollow.
        g.setColour (palette.bg);
        fillDisc (g, stored, 7.5f);
        g.setColour (hot ? juce::Colours::white.withAlpha (0.9f) : palette.accent.withAlpha (0.28f + 0.32f * c));
        drawRing (g, stored, 7.5f, 1.6f);
    }
}

// Halos, lock rings and bypass rings are painted at once in node order, while bodies and rims are
// collected and drawn after the loop. Decorations therefore stay beneath the bodies of the batch,
// including those of neighbouring nodes. The caller makes sure that model is not null.
void CurveEditor::paintNodes (juce::Graphics& g)
{
    const int count = (int) model->nodes.size();
    if (count == 0)
        return;
    ensureNodeShape();
    // Maps a sync of 1 to 0 and of 16 to 1, so 8.5 gives 0.5. It tints plain inner nodes towards
    // the analyzer colour by at most half.
    const float q = juce::jlimit (0.0f, 1.0f, (syncControl() - 1.0f) / 15.0f);
    const auto line = palette.line;
    const auto lockColour = juce::Colour (line.getRed(), (juce::uint8) std::min (line.getGreen() + 12, 255),
                                          (juce::uint8) std::min (line.getBlue() + 7, 255), line.getAlpha())
                                .brighter (0.6f)
                                .withAlpha (1.0f);

    struct Listed
    {
        juce::Point<float> p;
        juce::Colour body;
        juce::Colour rim;
        bool emphasised = false;
    };
    std::array<Listed, nodekit::maxNodes> listed;
    std::array<nodekit::NodeSpec, nodekit::maxNodes> specs;
    int listedCount = 0;

    for (int j = 0; j < count; ++j)
    {
        const auto& node = model->nodes[(size_t) j];
        const auto p = nodeDisplayPoint (j);
        const bool inner = j > 0 && j < count - 1;
        if (inner && node.smooth > 0.0f && node.bypass == 0)
        {
            g.setColour (coolTint().withAlpha (0.1f + 0.15f * node.smooth));
            fillDisc (g, p, 10.5f + 7.0f * node.smooth);
        }
        if (node.xlock != 0)
        {
            g.setColour (lockColour);
            drawRing (g, p, 9.5f, 1.0f);
        }

        const bool hot = (hoveredNode == j && hoveredAtDisplay) || (nodeDrag.node == j && nodeDrag.viaDisplay);
        const bool selected = isSelected (j);
        // Hover or drag wins over selection, and selection over the plain node colour.
        auto body = hot ? juce::Colours::white : (selected ? palette.accent : juce::Colour (nodeColour));
        if (q > 0.0f && inner && !selected && !hot)
            body = body.interpolatedWith (palette.analyzer, 0.5f * q);
        auto rim = (!selected && !hot) ? (linkAvailable && node.link != 0 ? palette.accent : darkColour())
                                       : body.brighter (0.4f);
        if (inner && node.bypass != 0)
        {
            body = body.withAlpha ((juce::uint8) 89);
            rim = rim.withAlpha ((juce::uint8) 115);
            if (node.bypass == 2)
            {
                g.setColour (palette.accent.withAlpha ((juce::uint8) 178));
                drawRing (g, p, 10.5f, 1.0f);
            }
        }
        if (selected || hot)
        {
            g.setColour ((selected ? palette.accent : juce::Colours::white).withAlpha ((juce::uint8) 71));
            fillDisc (g, p, 12.5f);
        }

        const bool emphasised = selected || hot;
        // Nodes beyond the fixed capacity are drawn immediately as plain discs, which puts them
        // under the batched ones.
        if (listedCount < nodekit::maxNodes)
        {
            auto& spec = specs[(size_t) listedCount];
            spec = {};
            spec.x = p.x;
            spec.y = p.y;
            spec.radius = 7.5f;
            // A negative shapeId would wrap to a large number in the unsigned field, so it is
            // replaced by 0.
            spec.shape = (std::uint16_t) std::max<int> (shapeId, 0);
            spec.fill = toColour4 (body);
            spec.z = (std::uint16_t) j;
            listed[(size_t) listedCount++] = { p, body, rim, emphasised };
        }
        else
        {
            g.setColour (body);
            fillDisc (g, p, 7.5f);
            g.setColour (rim);
            drawRing (g, p, 7.5f, emphasised ? 2.0f : 1.2f);
        }
    }

    if (listedCount == 0)
        return;
    nodekit::DrawStyle style;
    style.response = { 5.0f, 2.4f, 1.35f, 1.15f };
    style.ring = { 0.0f, 1.0f, 0.0f, 0.0f };
    style.ringWidth = 1.25f;
    // Leaves room for two draw items per node.
    std::array<nodekit::Node, 2 * nodekit::maxNodes> items;
    nodekit::DrawList list;
    list.items = items.data();
    list.capacity = items.size();
    nodekit::buildDrawList (specs.data(), (std::size_t) listedCount, nullptr, 0, style, nodeShapes, list);
    // If any spec was rejected or the list ran out of room, the whole batch falls back to plain
    // discs, so that no node goes missing.
    if (list.invalid != 0 || list.overflow != 0)
    {
        for (int i = 0; i < listedCount; ++i)
        {
            g.setColour (listed[(size_t) i].body);
            fillDisc (g, listed[(size_t) i].p, 7.5f);
        }
    }
    else
    {
        nodekit::paintDrawList (g, list.items, (std::size_t) list.count, nodeShapes);
    }
    // Rims come after all the bodies, so an overlapped node keeps its complete outline.
    for (int i = 0; i < listedCount; ++i)
    {
        g.setColour (listed[(size_t) i].rim);
        drawRing (g, listed[(size_t) i].p, 7.5f, listed[(size_t) i].emphasised ? 2.0f : 1.2f);
    }
}

} // namespace shaper::ui
