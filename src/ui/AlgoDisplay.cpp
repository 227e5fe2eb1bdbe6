/*
 * Makes the small picture of an algorithm in two separate steps. buildDisplay runs the algorithm
 * on a scratch curve and stores the samples before and after it, the node positions and an
 * optional response in an AlgoDisplay. drawAlgoDisplay later picks a drawer by the stored kind and
 * paints from that data alone, without touching a curve. When nothing can be built, the kind is
 * set to displayKindNone, which the drawing step takes as nothing to paint.
 */
#include "ui/AlgoDisplay.h"

#include "curve/BakeScope.h"
#include "curve/CurveModel.h"
#include "curve/DisplayMapping.h"
#include "editor/DrawingRoutines.h"

#include <algorithm>
#include <cmath>

namespace shaper::algo
{
namespace
{
    constexpr std::int32_t finalTransferStage = 5; // the descriptor stage of the soft edges
} // namespace

namespace
{
    // Sets the position only; the other fields of a node keep their defaults.
    std::vector<model::CurveNode> previewNodes (std::initializer_list<AlgoDisplay::NodePoint> points)
    {
        std::vector<model::CurveNode> nodes;
        for (const auto& p : points)
        {
            model::CurveNode node;
            node.x = p.x;
            node.y = p.y;
            nodes.push_back (node);
        }
        return nodes;
    }

    void sample (model::CurveModel& curve, bool finalTransfer, int count, std::vector<float>& out)
    {
        // One scope per pass lowers the chain once instead of at every point; the values are the
        // same as those of a plain evaluation.
        const model::BakeScope scope (curve, nullptr);
        out.resize ((size_t) count);
        for (int j = 0; j < count; ++j)
        {
            // Spreads the points evenly over -1 to 1 with both ends included: a count of 5 gives
            // -1, -0.5, 0, 0.5, 1. The count must be at least 2, or this divides by zero;
            // buildDisplay refuses less.
            const float x = 2.0f * (float) j / (float) (count - 1) - 1.0f;
            out[(size_t) j] = finalTransfer ? curve.evaluate (x) : curve.evaluateShape (x);
        }
    }

    // Empties the lists but leaves the kind. A display can be reused for another algorithm, and
    // not every kind fills every list, so old data would otherwise remain in the picture.
    void clearDisplay (AlgoDisplay& display)
    {
        display.after.clear();
        display.before.clear();
        display.response.clear();
        display.nodesBefore.clear();
        display.nodesAfter.clear();
    }
} // namespace

const std::vector<model::CurveNode>& clipPreviewNodes()
{
    // Flat at -0.6, a straight diagonal, then flat at 0.6: two sharp corners for a smoothing
    // algorithm to round. Built on the first call and shared afterwards, so the reference stays
    // valid.
    static const auto nodes = previewNodes ({ { -1.0f, -0.6f }, { -0.6f, -0.6f }, { 0.6f, 0.6f }, { 1.0f, 0.6f } });
    return nodes;
}

const std::vector<model::CurveNode>& sCurvePreviewNodes()
{
    // Symmetric about the origin and steeper in the middle: the slope is 1.56 between -0.5 and 0.5
    // and 0.44 outside.
    static const auto nodes =
        previewNodes ({ { -1.0f, -1.0f }, { -0.5f, -0.78f }, { 0.0f, 0.0f }, { 0.5f, 0.78f }, { 1.0f, 1.0f } });
    return nodes;
}

// Overwrites the scratch curve, so it must not be one whose content matters. The order counts:
// reset, starting nodes, setup, the samples before, apply, the samples after.
bool buildDisplay (model::CurveModel& scratch, const AlgoDesc& desc, const float* values, int count,
                   AlgoDisplay& display, const std::vector<model::CurveNode>* nodes)
{
    display.kind = desc.displayKind;
    clearDisplay (display);

    const auto* entry = findPreview (desc.id);
    if (entry == nullptr || values == nullptr || count < 2 || display.kind == displayKindNone || display.kind == 0)
    {
        display.kind = displayKindNone;
        return false;
    }

    // The slots beyond the algorithm's own controls stay zero, so the preview functions always get
    // a full array. values must hold as many numbers as the loop reads.
    std::array<float, maxControls> v{};
    for (int i = 0; i < std::min (desc.controlCount, maxControls); ++i)
        v[(size_t) i] = values[i];
    display.after.resize ((size_t) count);

    scratch.reset (true);
    // The other kinds start from the curve that reset leaves. The nodes are copied, so the shared
    // preview lists and the caller's list stay unchanged. A caller's list with fewer than two
    // nodes is replaced by the S curve.
    if (display.kind == displayKindSmoothing)
        scratch.setNodes (std::vector<model::CurveNode> (clipPreviewNodes()));
    else if (display.kind == displayKindTransform)
        scratch.setNodes (
            std::vector<model::CurveNode> (nodes != nullptr && nodes->size() >= 2 ? *nodes : sCurvePreviewNodes()));
    // Runs before the first sampling, so what it changes belongs to the starting picture and not
    // to the effect shown.
    if (entry->setup != nullptr)
        entry->setup (scratch, v.data());

    // The soft edges belong to the final transfer: only an algorithm acting there samples it.
    const bool finalTransfer = desc.stage == finalTransferStage;
    // Has to come before apply, which works on the same scratch curve. For displayKindCurve the
    // list stays empty, and its drawer uses a diagonal as guide instead.
    if (display.kind != displayKindCurve)
        sample (scratch, finalTransfer, count, display.before);
    if (display.kind == displayKindTransform)
        for (const auto& node : scratch.nodes)
            display.nodesBefore.push_back ({ node.x, node.y });

    // apply is called without a null test, so a preview entry must have one; setup and response
    // may be null.
    entry->apply (scratch, v.data());
    sample (scratch, finalTransfer, count, display.after);

    // These positions come from nodeDisplayPosition and not from the raw x and y. They pair up
    // with nodesBefore by index.
    if (display.kind == displayKindTransform)
        for (int i = 0; i < (int) scratch.nodes.size(); ++i)
        {
            const auto p = model::nodeDisplayPosition (scratch, i);
            display.nodesAfter.push_back ({ p.x, p.y });
        }

    if (entry->response != nullptr)
    {
        // Sized first, because the response function writes through a bare pointer.
        display.response.resize (responsePoints);
        entry->response (v.data(), display.response.data(), responsePoints);
    }
    return true;
}

} // namespace shaper::algo

namespace shaper::ui
{
namespace
{
    // Below this width the response inset, the original node positions and the arrows are left
    // out.
    constexpr float insetMinimumWidth = 56.0f;
    // Levels at or below this are drawn on the bottom edge, which also takes in minus infinity.
    constexpr float floorDb = -48.0f;

    juce::Colour at (juce::Colour colour, float alpha) noexcept
    {
        return withAlphaRounded (colour, alpha);
    }

    void strokeTrace (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<float>& values,
                      juce::Colour colour, float alpha)
    {
        juce::Path path;
        strokeSampleTrace (g, samplePath (path, values.data(), (int) values.size(), area), colour, alpha);
    }

    /** The samples before, stroked thin as the guide the picture after is read against. */
    void strokeBefore (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                       juce::Colour guideColour)
    {
        if (display.before.size() < 2)
            return;
        juce::Path path;
        samplePath (path, display.before.data(), (int) display.before.size(), area);
        g.setColour (guideColour.withAlpha ((juce::uint8) 76));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }

    void horizontalGuide (juce::Graphics& g, juce::Rectangle<float> area, float y, juce::Colour guideColour)
    {
        g.setColour (guideColour.withAlpha ((juce::uint8) 64));
        g.drawLine (area.getX(), y, area.getRight(), y, 1.0f);
    }

    // Curve coordinates run from -1 to 1 with y upwards, while the screen's y runs downwards,
    // hence the subtraction from the bottom. (-1, -1) lands bottom left, (0, 0) in the centre and
    // (1, 1) top right.
    juce::Point<float> mapped (juce::Rectangle<float> area, algo::AlgoDisplay::NodePoint p) noexcept
    {
        return { area.getX() + (p.x + 1.0f) * 0.5f * area.getWidth(),
                 area.getBottom() - (p.y + 1.0f) * 0.5f * area.getHeight() };
    }

    juce::Rectangle<float> circle (juce::Point<float> centre, float radius) noexcept
    {
        return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
    }

    /** Two sevenths of the way to white, so that markers stand out of the trace they sit on. */
    juce::Colour markerColour (juce::Colour colour) noexcept
    {
        // Cannot exceed 255: 45 becomes 45 + 210 * 2 / 7 = 105, and 255 stays 255. The result is
        // opaque; the caller applies the alpha.
        const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (c + (255 - c) * 2 / 7); };
        return juce::Colour (lighten (colour.getRed()), lighten (colour.getGreen()), lighten (colour.getBlue()));
    }
} // namespace

juce::Rectangle<float> responseInsetBox (juce::Rectangle<float> area) noexcept
{
    // For an area 100 wide and 100 high at the origin, the box runs from 54 to 96 across and from
    // 52 to 78 down.
    return { area.getX() + 0.54f * area.getWidth(), area.getY() + 0.52f * area.getHeight(), 0.42f * area.getWidth(),
             0.26f * area.getHeight() };
}

float nodeMarkerRadius (float width) noexcept
{
    // A width of 40 gives 1.8 and a width of 56 gives 1.96; 20 would give 0.9 and is raised to
    // 1.3, and 100 would give 3.5 and is held at 3.
    return std::clamp (width * (width >= insetMinimumWidth ? 0.035f : 0.045f), 1.3f, 3.0f);
}

void drawResponseInset (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<float>& response,
                        juce::Colour colour, float alpha, juce::Colour guideColour)
{
    const int n = (int) response.size();
    // Two points are the least that make a line, and the spacing below divides by n - 1.
    if (n < 2)
        return;
    const auto box = responseInsetBox (area);
    g.setColour (juce::Colours::black.withAlpha (0.3f * alpha));
    g.fillRoundedRectangle (box.expanded (1.5f), 2.0f);

    // The 0 dB line along the top of the box.
    g.setColour (guideColour.withAlpha ((juce::uint8) 89));
    g.drawLine (box.getX(), box.getY(), box.getRight(), box.getY(), 1.0f);

    juce::Path path;
    for (int i = 0; i < n; ++i)
    {
        // Turns decibels into a height from 0 to 1: -48 gives 0, -24 gives 0.5 and 0 gives 1.
        // Anything above 0 dB stays on the top line.
        const float level = (std::clamp (response[(size_t) i], floorDb, 0.0f) - floorDb) / -floorDb;
        const float x = box.getX() + (float) i * box.getWidth() / (float) (n - 1);
        const float y = box.getBottom() - level * box.getHeight();
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    g.setColour (at (colour, alpha));
    g.strokePath (path, juce::PathStrokeType (1.2f));
}

void drawCurveDisplay (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                       juce::Colour colour, float alpha, juce::Colour guideColour, bool showGuides, bool)
{
    if (showGuides)
    {
        g.setColour (guideColour.withAlpha ((juce::uint8) 56));
        g.drawLine ({ area.getBottomLeft(), area.getTopRight() }, 1.0f);
    }
    strokeTrace (g, area, display.after, colour, alpha);
}

void drawSmoothingDisplay (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                           juce::Colour colour, float alpha, juce::Colour guideColour, bool showGuides, bool showInset)
{
    if (showGuides)
        strokeBefore (g, area, display, guideColour);
    strokeTrace (g, area, display.after, colour, alpha);
    // The size test stands beside the request because algorithms without a response function leave
    // the list empty.
    if (showInset && display.response.size() >= 2 && area.getWidth() >= insetMinimumWidth)
        drawResponseInset (g, area, display.response, colour, alpha, guideColour);
}

void drawTransformDisplay (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                           juce::Colour colour, float alpha, juce::Colour guideColour, bool showGuides, bool)
{
    if (showGuides)
        strokeBefore (g, area, display, guideColour);
    strokeTrace (g, area, display.after, colour, alpha);

    const float r = nodeMarkerRadius (area.getWidth());
    const bool showOrigins = showGuides && area.getWidth() >= insetMinimumWidth;
    // The algorithm may change the number of nodes, so the shorter list sets the count and both
    // indices stay in range. Nodes beyond it get no marker.
    const auto markers = std::min (display.nodesBefore.size(), display.nodesAfter.size());
    for (size_t i = 0; i < markers; ++i)
    {
        const auto from = mapped (area, display.nodesBefore[i]);
        const auto to = mapped (area, display.nodesAfter[i]);
        if (showOrigins)
        {
            g.setColour (at (guideColour, 0.55f * alpha));
            g.drawEllipse (circle (from, r), 1.0f);
            const float distance = from.getDistanceFrom (to);
            // Close pairs get no arrow, which also keeps the division below from meeting zero.
            // With r = 2 and a distance of 10, the arrow starts 2 from one centre and ends 2
            // before the other, so it runs from edge to edge with a length of 6.
            if (distance > 3.0f * r)
            {
                const auto step = (to - from) / distance * r;
                g.setColour (at (colour, 0.6f * alpha));
                g.drawArrow ({ from + step, to - step }, 1.0f, 4.5f, 4.5f);
            }
        }
        // Painted after the arrow, so the marker at the new position lies on top of it.
        g.setColour (at (markerColour (colour), alpha));
        g.fillEllipse (circle (to, r));
    }
}

void drawResponseDisplay (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                          juce::Colour colour, float alpha, juce::Colour guideColour, bool showGuides, bool)
{
    if (showGuides)
        horizontalGuide (g, area, area.getY() + 0.1f * area.getHeight(), guideColour);
    // Brings decibels into the range of curve samples in a separate list: -48 gives -1, -24 gives
    // -0.1 and 0 gives 0.8. That is nine tenths of the way from -1 to 1, in step with the guide a
    // tenth below the top.
    std::vector<float> levels (display.after.size());
    std::transform (display.after.begin(), display.after.end(), levels.begin(),
                    [] (float db) { return (std::clamp (db, floorDb, 0.0f) - floorDb) * 1.8f / -floorDb - 1.0f; });
    strokeTrace (g, area, levels, colour, alpha);
}

void drawTraceDisplay (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                       juce::Colour colour, float alpha, juce::Colour guideColour, bool showGuides, bool)
{
    if (showGuides)
        horizontalGuide (g, area, area.getCentreY(), guideColour);
    strokeTrace (g, area, display.after, colour, alpha);
}

// Has the same signature as the other drawers, so that displayDrawer can return it and callers
// need no null test.
void drawNoDisplay (juce::Graphics&, juce::Rectangle<float>, const algo::AlgoDisplay&, juce::Colour, float,
                    juce::Colour, bool, bool)
{
}

DisplayDrawer displayDrawer (int kind) noexcept
{
    // A kind selects entry kind - 1, so the order here must follow the kind numbers, and a new
    // kind needs both an entry and a wider range test below. A number outside 1 to 6 gets the
    // empty drawer.
    static constexpr DisplayDrawer drawers[] = { drawCurveDisplay,    drawSmoothingDisplay, drawTransformDisplay,
                                                 drawResponseDisplay, drawTraceDisplay,     drawNoDisplay };
    return kind >= 1 && kind <= 6 ? drawers[kind - 1] : drawNoDisplay;
}

void drawAlgoDisplay (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                      juce::Colour colour, float alpha, juce::Colour guideColour, bool showGuides, bool showInset)
{
    // Covers a display that could not be built and one that was not filled, so the drawers can
    // count on at least two samples in after.
    if (display.kind == algo::displayKindNone || display.after.size() < 2)
        return;
    displayDrawer (display.kind) (g, area, display, colour, alpha, guideColour, showGuides, showInset);
}

} // namespace shaper::ui
