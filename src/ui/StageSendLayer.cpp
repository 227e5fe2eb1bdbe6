/*
 * Paints the send and bus knobs of a StageOverview and makes the ones beyond its edge reachable by
 * mouse. The values, port positions and hover state all stay in the overview: drawing reads its
 * snapshot, and mouse events are converted to its coordinates and passed on. The layer registers
 * with the overview as a component listener and through its sendLayer pointer, so bounds and
 * visibility follow by callback. Both links are undone in the destructor, so the overview has to
 * outlive the layer.
 */
#include "ui/StageSendLayer.h"

#include "engine/StageId.h"
#include "ui/StageOverview.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr std::uint32_t knobGround = 0xff0d0f12u;
    constexpr std::uint32_t ioColour = 0xffd0d4dau;
    constexpr std::uint32_t busColour = 0xffefe2d4u;
    // Values up to and including this one draw as an empty knob, with neither tint nor pie.
    constexpr float shownValue = 0.0005f;

    // Sends take the colour of the stage at their other end. The id is checked before it indexes
    // the cells, and a position without a stage gets grey.
    juce::Colour stageColourAt (const StageOverview::Snapshot& snapshot, int column, int row)
    {
        const int stage = ::shaper::stageAt (column, row);
        if (!isStageId (stage))
            return juce::Colour (0xff8a9199u);
        return StageOverview::cellColour (snapshot.cells[(size_t) stage]);
    }

    // The value's share of a full turn from twelve o'clock, clockwise, over a disc of the radius.
    void fillValuePie (juce::Graphics& g, juce::Point<float> centre, float radius, float value)
    {
        juce::Path pie;
        // The clamp keeps the wedge within one turn. A value of 0.25 gives a quarter turn, from
        // twelve to three o'clock; the last argument of 0 leaves no hole in the middle.
        pie.addPieSegment (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius, 0.0f,
                           std::clamp (value, 0.0f, 1.0f) * juce::MathConstants<float>::twoPi, 0.0f);
        g.fillPath (pie);
    }

    // Strength fades only the ring and the pie, so a knob at 0.6 still has its full ground disc
    // beneath marks of 0.57 alpha.
    void drawKnob (juce::Graphics& g, juce::Point<float> centre, float value, juce::Colour colour, float strength)
    {
        const bool on = value > shownValue;
        g.setColour (on ? juce::Colour (knobGround).interpolatedWith (colour, 0.22f) : juce::Colour (knobGround));
        g.fillEllipse (centre.x - 6.0f, centre.y - 6.0f, 12.0f, 12.0f);
        g.setColour (colour.withAlpha (strength * 0.95f));
        if (on)
            fillValuePie (g, centre, 6.0f, value);
        g.drawEllipse (centre.x - 5.75f, centre.y - 5.75f, 11.5f, 11.5f, 1.5f);
    }

    void drawBusKnob (juce::Graphics& g, juce::Point<float> centre, float radius, float value, float strength)
    {
        const juce::Colour bus (busColour);
        const float glow = radius + 7.0f;
        // The gradient reaches zero alpha exactly at the rim of the glow disc, 7 pixels outside
        // the knob, so the glow ends without an edge.
        g.setGradientFill (juce::ColourGradient (bus.withAlpha (strength * 0.42f), centre, bus.withAlpha (0.0f),
                                                 centre.translated (glow, 0.0f), true));
        g.fillEllipse (centre.x - glow, centre.y - glow, 2.0f * glow, 2.0f * glow);

        const bool on = value > shownValue;
        g.setColour (on ? juce::Colour (knobGround).interpolatedWith (bus, 0.22f) : juce::Colour (knobGround));
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
        g.setColour (bus.withAlpha (strength * 0.95f));
        if (on)
            fillValuePie (g, centre, radius, value);
        // The stroke is centred on its outline, so the ring is drawn smaller to end at the disc's
        // rim: radius 9 gives a diameter of 15.7, and half the 2.4 stroke brings the outer edge to
        // 9.05.
        const float ring = std::max (2.0f * radius - 2.3f, 0.0f);
        g.drawEllipse (centre.x - ring / 2.0f, centre.y - ring / 2.0f, ring, ring, 2.4f);
    }
} // namespace

StageSendLayer::StageSendLayer (StageOverview& followed)
    : overview (followed)
{
    overview.sendLayer = this;
    overview.addComponentListener (this);
    setInterceptsMouseClicks (true, false);
}

StageSendLayer::~StageSendLayer()
{
    overview.removeComponentListener (this);
    overview.sendLayer = nullptr;
}

// The bounds are read in the coordinates of the overview's parent, so the layer must sit in the
// same parent to line up. An overview at 100, 50 sized 300 by 200 puts the layer at 83, 33 sized
// 334 by 234.
void StageSendLayer::followOverview()
{
    const auto area = overview.getBounds();
    setBounds (area.getX() - margin, area.getY() - margin, std::max (area.getWidth() + 2 * margin, 0),
               std::max (area.getHeight() + 2 * margin, 0));
    setVisible (overview.isVisible());
    repaint();
}

bool StageSendLayer::hitTest (int x, int y)
{
    const juce::Point<float> point ((float) (x - margin), (float) (y - margin));
    // Points over the overview itself are refused, so the overview gets those events directly and
    // not through this layer.
    if (overview.getLocalBounds().toFloat().contains (point))
        return false;
    const auto hit = overview.hitTestSend (point);
    if (!hit.key.isValid())
        return false;
    // A key with target 3 counts whatever the cell shows; for other targets the cell found must be
    // a shown stage.
    return hit.key.target == 3 || overview.stageShown (hit.column, hit.row);
}

void StageSendLayer::paint (juce::Graphics& g)
{
    g.setOrigin (margin, margin);
    drawSends (overview, g);
}

void StageSendLayer::drawSends (const StageOverview& overview, juce::Graphics& g)
{
    const auto& snapshot = overview.getSnapshot();
    const juce::Colour io (ioColour);
    for (int column = 1; column <= numColumns; ++column)
        for (int row = 1; row <= numRows; ++row)
        {
            const int stage = ::shaper::stageAt (column, row);
            const bool exists = snapshot.cells[(size_t) stage].exists;
            // A stage that does not exist gets its knobs only while hovered, and then fainter.
            if (!exists && stage != overview.hoverStageForPaint())
                continue;
            const float strength = exists ? 1.0f : 0.6f;
            for (int k = 0; k < 3; ++k)
            {
                // A send between neighbouring columns appears twice, at its output port and at the
                // input port it leads to. The value sends[0][1][2] is drawn at output 2 of column
                // 1, row 2, and again at input 1 of column 2, row 3.
                if (column < 4)
                    drawKnob (g, overview.outputPort (column, row, k), snapshot.sends[column - 1][row - 1][k],
                              stageColourAt (snapshot, column + 1, k + 1), strength);
                else if (k == 0)
                    drawKnob (g, overview.outputPort (column, row, 1), snapshot.sends[3][row - 1][0], io, strength);
                if (column == 1 && k == 0)
                    drawKnob (g, overview.inputPort (1, row, 1), snapshot.inputSends[row - 1], io, strength);
                if (column >= 2)
                    drawKnob (g, overview.inputPort (column, row, k), snapshot.sends[column - 2][k][row - 1],
                              stageColourAt (snapshot, column - 1, k + 1), strength);
            }
        }

    for (int i = 0; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
        {
            // Index 0 has a single bus knob, at j = 2; the overview decides which of the others
            // show.
            if ((i == 0 && j != 2) || !overview.showsBusKnob (i, j))
                continue;
            const bool strong = i == 0 || snapshot.cells[(size_t)::shaper::stageAt (i, j)].exists;
            const float value = i == 0 ? snapshot.inputBusSend : snapshot.busSends[i - 1][j - 1];
            drawBusKnob (g, overview.busKnobCentre (i, j), overview.busKnobRadius (i, j), value, strong ? 1.0f : 0.6f);
        }
}

juce::String StageSendLayer::getTooltip()
{
    return overview.getTooltip();
}

juce::MouseEvent StageSendLayer::toOverview (const juce::MouseEvent& event) const
{
    return event.getEventRelativeTo (&overview);
}

void StageSendLayer::mouseMove (const juce::MouseEvent& event)
{
    overview.mouseMove (toOverview (event));
}

// Leaving the layer for the overview also arrives here as an exit. It is held back, since the
// mouse is then still on the overview.
void StageSendLayer::mouseExit (const juce::MouseEvent& event)
{
    const auto moved = toOverview (event);
    if (!overview.getLocalBounds().contains (moved.getPosition()))
        overview.mouseExit (moved);
}

void StageSendLayer::mouseDown (const juce::MouseEvent& event)
{
    overview.mouseDown (toOverview (event));
}

// JUCE keeps sending drags and the release to the component that was pressed, so a gesture begun
// in the margin runs through here to its end, even over the overview.
void StageSendLayer::mouseDrag (const juce::MouseEvent& event)
{
    overview.mouseDrag (toOverview (event));
}

void StageSendLayer::mouseUp (const juce::MouseEvent& event)
{
    overview.mouseUp (toOverview (event));
}

void StageSendLayer::mouseDoubleClick (const juce::MouseEvent& event)
{
    overview.mouseDoubleClick (toOverview (event));
}

} // namespace shaper::ui
