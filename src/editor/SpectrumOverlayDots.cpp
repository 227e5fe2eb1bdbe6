/*
 * Paints the node dots over the response layer and supplies the overlay's tooltips. paintNodes
 * makes two passes: the first gathers the enabled nodes, paints halos and fills one spec per node,
 * then the discs are drawn in one batch, and the second adds rings, letters, ticks and readouts on
 * top. Tooltips come from hit tests in a fixed order, side chips, then nodes, then band chips, so
 * an earlier match hides a later one.
 */
#include "editor/SpectrumOverlay.h"

#include "editor/EqNodeMarks.h"
#include "editor/NodePainter.h"
#include "params/ParamIds.h"
#include "state/TuneKeys.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"
#include "ui/skin/Palette.h"

#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr float activeGainDb = 0.01f;
    constexpr int tiltShelfType = 8;

    nodekit::Colour4 toColour4 (juce::Colour c) noexcept
    {
        return { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha() };
    }

    // Carries a node's look from the first pass to the second, so both agree on position, colour
    // and emphasis.
    struct DrawnNode
    {
        int node = 0;
        juce::Rectangle<float> dot;
        juce::Colour colour;
        bool emphasised = false;
    };
} // namespace

void SpectrumOverlay::paintNodes (juce::Graphics& g)
{
    // Painted before the processor check, so the response layer is drawn even when there are no
    // nodes to show.
    paintResponseLayer (g);
    if (processor == nullptr)
        return;

    const auto& colours = nodeColours();
    // The local variable colours does not hide the namespace of the same name: lookup of a name
    // before :: ignores variables.
    const juce::Colour edited = isStageTarget() && target.pre ? colours::preEq : colours.accent;
    const int hovered = hover.on ? nodeAt (hover.mouse) : -1;

    // Both arrays are packed: disabled nodes leave no gap, so an index below count is not a node
    // number. They hold stageNodeCount entries, which nodeCount() must not exceed.
    std::array<DrawnNode, stageNodeCount> drawn;
    std::array<nodekit::NodeSpec, stageNodeCount> specs{};
    int count = 0;
    // The shapes are registered once, on the first paint that finds a negative id, and the id is
    // kept for later paints.
    if (nodeShapeId < 0)
        nodeShapeId = nodekit::registerBuiltinShapes (nodeShapes).disc;

    for (int node = 0; node < nodeCount(); ++node)
    {
        if (!nodeFields.nodeEnabled (target, node))
            continue;
        const auto dot = nodeDotRect (target, node);
        // The disc is smaller than its rectangle: a 16-pixel dot gives a radius of 6, or 12 pixels
        // across. The second pass uses the same factor so that the rings fit the discs.
        const float r = dot.getWidth() * 0.375f;
        const bool active = std::abs (nodeFields.cachedGain (target, node)) >= activeGainDb;
        const bool highlighted = node == nodeGesture.node || node == hovered;
        auto colour = colours.text.withAlpha (0.45f);
        if (active)
            colour = edited.withAlpha (0.98f);
        // Highlighting comes last so that it wins over the active colour.
        if (highlighted)
            colour = colours.accent2;

        if (active || highlighted)
        {
            // The halo reaches 5 pixels beyond the disc, and is painted now so that it ends up
            // beneath all the discs.
            g.setColour ((highlighted ? colours.accent2 : edited).withAlpha (0.28f));
            g.fillEllipse (dot.getCentre().x - r - 5.0f, dot.getCentre().y - r - 5.0f, 2.0f * (r + 5.0f),
                           2.0f * (r + 5.0f));
        }

        auto& spec = specs[(size_t) count];
        spec.x = dot.getCentreX();
        spec.y = dot.getCentreY();
        spec.radius = r;
        // A negative id cast to 16 bits would wrap to a large shape number, -1 becoming 65535, so
        // it is raised to 0 first.
        spec.shape = (std::uint16_t) juce::jmax (nodeShapeId, 0);
        spec.fill = toColour4 (colour);
        spec.z = (std::uint16_t) node;
        drawn[(size_t) count++] = { node, dot, colour, active || highlighted };
    }

    if (count > 0)
    {
        nodekit::DrawStyle style;
        style.response = { 5.0f, 2.4f, 1.35f, 1.15f };
        style.ring = { 0.0f, 1.0f, 0.0f, 0.0f };
        style.ringWidth = 1.25f;
        std::array<nodekit::Node, 2 * stageNodeCount> items;
        nodekit::DrawList list;
        list.items = items.data();
        list.capacity = items.size();
        nodekit::buildDrawList (specs.data(), (std::size_t) count, nullptr, 0, style, nodeShapes, list);
        // The batch is painted whole or not at all: one invalid or overflowing item leaves out
        // every disc, while the rings and text below are still drawn.
        if (list.invalid == 0 && list.overflow == 0)
            nodekit::paintDrawList (g, list.items, (std::size_t) list.count, nodeShapes);
    }

    for (int i = 0; i < count; ++i)
    {
        const auto& mark = drawn[(size_t) i];
        const auto centre = mark.dot.getCentre();
        const float r = mark.dot.getWidth() * 0.375f;

        g.setColour (eqmarks::ringColour (mark.colour, colours.bg, mark.emphasised));
        g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, mark.emphasised ? 2.0f : 1.2f);

        const auto letter =
            tuneText (g, "spectrum.nodeLetter", mark.dot, eqmarks::nodeLetter (mark.node), 7.5f, juce::Font::bold);
        g.setColour (colours.bg);
        g.drawText (letter, mark.dot, juce::Justification::centred, false);

        if (isStageTarget() && mark.node != eqPopoutNode())
        {
            const float ringPhi = nodeFields.rawField (eqtarget::ringPhiId (target, mark.node), 0.0f);
            const float link = nodeFields.rawField (eqtarget::linkId (target, mark.node), 0.0f);
            // The fallback here is NaN, unlike the 0 used for the other fields, so that a missing
            // value cannot pass for a real 0.
            const float follow =
                nodeFields.rawField (eqtarget::followId (target, mark.node), std::numeric_limits<float>::quiet_NaN());
            const float channelAngle = nodeFields.rawField (stagePrefixString (target.stage) + "chanAng", 0.0f);
            // A node for which tickAngle yields no angle gets no tick.
            if (const auto angle = eqmarks::tickAngle (ringPhi, link, follow, channelAngle))
            {
                const auto tick = eqmarks::tickGeometry (centre, r, *angle, link > 0.0f);
                // The wider line in the background colour goes first and leaves an edge of about 1
                // pixel, (3.6 - 1.7) / 2, on each side of the tick.
                g.setColour (colours.bg.withAlpha (0.75f));
                g.drawLine ({ tick.inner, tick.outer }, 3.6f);
                g.setColour (colours.accent2.withAlpha (0.9f));
                g.drawLine ({ tick.inner, tick.outer }, 1.7f);
                if (tick.endDot)
                    g.fillEllipse (tick.outer.x - 2.0f, tick.outer.y - 2.0f, 4.0f, 4.0f);
            }
        }

        const int type = nodeFields.nodeType (target, mark.node);
        const float width = type == tiltShelfType ? 100.0f : 68.0f;
        // The box is centred over the dot and ends 2 pixels above it. With the centre at x = 200
        // it runs from 166 to 234, or from 150 to 250 for the tilt shelf type.
        const juce::Rectangle<float> box (centre.x - width / 2.0f, mark.dot.getY() - 15.0f, width, 13.0f);
        juce::String text = eqmarks::gainReadout (nodeFields.cachedGain (target, mark.node), type == tiltShelfType);
        // While this node's gesture is in Q mode, the readout shows Q and slope in place of the
        // gain.
        if (mark.node == nodeGesture.node && isStageTarget() && nodeGesture.qMode)
        {
            const float typeValue = nodeFields.rawField (eqtarget::typeId (target, mark.node), 0.0f);
            const float slope = displaySlope (
                (int) typeValue, nodeFields.cachedFreq (target, mark.node), nodeFields.cachedGain (target, mark.node),
                nodeFields.cachedQ (target, mark.node), nodeFields.nodeSlope (target, mark.node));
            text = eqmarks::qReadout (nodeFields.cachedQ (target, mark.node), slope);
        }
        const auto shown = tuneText (g, "spectrum.nodeReadout", box, text, 11.0f, juce::Font::bold);
        // The cast selects the 0 to 255 alpha overload, where 191 is about 75 percent. This first
        // copy, 1 pixel lower, acts as a shadow for the text drawn over it.
        g.setColour (colours.bg.withAlpha ((juce::uint8) 191));
        g.drawText (shown, box.translated (0.0f, 1.0f), juce::Justification::centred, false);
        g.setColour (colours::text.withAlpha ((juce::uint8) 230));
        g.drawText (shown, box, juce::Justification::centred, false);
    }
}

juce::String SpectrumOverlay::getTooltip()
{
    return tooltipAt (getMouseXYRelative().toFloat());
}

juce::String SpectrumOverlay::tooltipAt (juce::Point<float> p)
{
    if (processor == nullptr || view == nullptr)
        return {};
    if (isStageTarget() && sideChipRect (true).contains (p))
        return "PRE EQ: the filters before the curve. The curve hears them (a high-pass here keeps lows out of the "
               "clipper). Click to edit the PRE EQ; the POST EQ draws ghosted.";
    if (isStageTarget() && sideChipRect (false).contains (p))
        return "POST EQ: the filters after the curve, before the output gain. Click to edit the POST EQ; the PRE EQ "
               "draws ghosted.";
    if (const int node = nodeAt (p); node >= 0)
        return tooltipText (nodeFields.nodeType (target, node) == vowelType ? "eqNode.vowel.tooltip"
                                                                            : "eqNode.tooltip");

    // Other targets count as one band, which skips the chip tests below.
    const int bands = isStageTarget() ? columnBands.bandCount() : 1;
    if (bands >= 2)
    {
        // The order must match the chip index of bandChipRect, 0 to 2 from left to right. The band
        // number in the text runs the other way from the index: band 0 is named 3 and band 2 is
        // named 1.
        const char* const ids[] = { "bSelect.tooltip", "bSolo.tooltip", "bMute.tooltip" };
        for (int band = 0; band < bands; ++band)
            for (int chip = 0; chip < 3; ++chip)
                if (bandChipRect (band, chip).contains (p))
                    return tooltipTextWith (ids[chip], { { "band", juce::String (3 - band) } });
    }
    return {};
}

} // namespace shaper::ui
