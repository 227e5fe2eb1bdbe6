/*
 * Keeps the state of the stage grid, works out where its cells, ports and bus controls lie, and
 * finds the stage or send under a point. While the component shows, the render clock or, without
 * one, a timer drives pullSnapshot, which repaints only when the fresh snapshot differs. Placement
 * starts from cellSize and rowGap and goes through cellBounds and plateBounds; the hit tests call
 * the same functions, so a change there moves the press areas too. Columns and rows count from 1,
 * send keys and arrays from 0.
 */
#include "ui/StageOverview.h"

#include "engine/StageId.h"
#include "params/ParamIds.h"
#include "ui/StageSendLayer.h"
#include "ui/help/TooltipTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shaper::ui
{
namespace
{
    // Both equal as numbers (a NaN never is).
    bool sameCurve (const std::array<float, StageOverview::curvePoints>& a,
                    const std::array<float, StageOverview::curvePoints>& b) noexcept
    {
        for (size_t k = 0; k < a.size(); ++k)
            if (!(a[k] == b[k]))
                return false;
        return true;
    }

    template <size_t bytes>
    bool sameBits (const void* a, const void* b) noexcept
    {
        // Unlike sameCurve, this takes a NaN as equal to itself when the bits match, and tells 0
        // from -0.
        return std::memcmp (a, b, bytes) == 0;
    }

    bool containsHalfOpen (juce::Rectangle<float> r, juce::Point<float> p) noexcept
    {
        return r.getX() <= p.x && p.x < r.getRight() && r.getY() <= p.y && p.y < r.getBottom();
    }

    bool near (juce::Point<float> a, juce::Point<float> b, float radius) noexcept
    {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        return dx * dx + dy * dy <= radius * radius;
    }
} // namespace

//==============================================================================
juce::String StageOverview::SendKey::paramId() const
{
    char id[16]{};
    // Source 3 passes -1 for its target, so its id depends on the row alone. The id must fit the
    // 16 bytes with its terminator.
    routingParamId (source, row, source == 3 ? -1 : target, id);
    return id;
}

void StageOverview::Snapshot::copyFrom (const Snapshot& other)
{
    *this = other;
}

bool StageOverview::Snapshot::sameAs (const Snapshot& other) const noexcept
{
    if (bandCounts != other.bandCounts)
        return false;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto& a = cells[i];
        const auto& b = other.cells[i];
        if (a.exists != b.exists || a.usable != b.usable || a.selected != b.selected || a.linkState != b.linkState ||
            a.silent != b.silent || !(a.level == b.level) || a.linkColour != b.linkColour || a.colour != b.colour ||
            a.colourKey != b.colourKey || a.name != b.name)
            return false;
        // Both cells have the same exists by now. Curves of a stage that does not exist are
        // skipped, so leftover points in them cause no repaint.
        if (a.exists)
        {
            if (!sameCurve (a.curve, b.curve) || a.hasSecondCurve != b.hasSecondCurve)
                return false;
            if (a.hasSecondCurve && !sameCurve (a.secondCurve, b.secondCurve))
                return false;
        }
    }
    return sameBits<sizeof (flows)> (flows, other.flows) && sameBits<sizeof (sends)> (sends, other.sends) &&
           sameBits<sizeof (inputSends)> (inputSends, other.inputSends) &&
           sameBits<sizeof (busSends)> (busSends, other.busSends) &&
           sameBits<sizeof (inputBusSend)> (&inputBusSend, &other.inputBusSend);
}

float& StageOverview::Snapshot::sendValueSlot (const SendKey& key) noexcept
{
    // Clamping gives an out-of-range key a slot too. Source 4 is the input, which has no rows;
    // target 3 is the bus, which has slots for sources 0 to 2, so source 3 lands on that of source
    // 2.
    const int source = std::clamp (key.source, 0, 4);
    const int row = std::clamp (key.row, 0, 2);
    if (key.target == 3)
        return source == 4 ? inputBusSend : busSends[std::min (source, 2)][row];
    const int target = std::clamp (key.target, 0, 2);
    return source == 4 ? inputSends[target] : sends[source][row][target];
}

float StageOverview::Snapshot::sendValueSlot (const SendKey& key) const noexcept
{
    return const_cast<Snapshot&> (*this).sendValueSlot (key);
}

//==============================================================================
StageOverview::StageOverview (::shaper::ShaperAudioProcessor& owner)
    : processor (owner)
{
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (true);
}

StageOverview::~StageOverview()
{
    stopTimer();
}

juce::Colour StageOverview::cellColour (const Cell& cell)
{
    // The tune registry keeps layout, type and texts but no colours, so a cell's key never
    // replaces its own colour.
    return juce::Colour (cell.colour);
}

void StageOverview::setRenderClock (scope::kit::RenderClock* newClock)
{
    if (renderClock != nullptr && renderClock != newClock)
        renderClock->detach (*this);
    renderClock = newClock;
    if (renderClock != nullptr)
        renderClock->attach (*this);
    stopTimer();
}

void StageOverview::setOpacity (float newOpacity)
{
    if (newOpacity == opacity)
        return;
    opacity = newOpacity;
    repaintWithSendLayer();
}

bool StageOverview::Snapshot::pullFrom (const std::function<void (Snapshot&)>& source, bool& hasKept)
{
    if (!source)
        return false;
    // Starts from defaults, not from the stored snapshot, so the source must set whatever differs
    // from them. The first pull is stored even when it equals the defaults, as hasKept is still
    // false.
    Snapshot fresh;
    source (fresh);
    if (hasKept && fresh.sameAs (*this))
        return false;
    copyFrom (fresh);
    hasKept = true;
    return true;
}

void StageOverview::pullSnapshot()
{
    if (snapshot.pullFrom (snapshotSource, hasSnapshot))
        repaintWithSendLayer();
}

void StageOverview::repaintWithSendLayer()
{
    repaint();
    if (sendLayer != nullptr)
        sendLayer->repaint();
}

void StageOverview::visibilityChanged()
{
    showing = isShowing();
    if (showing)
    {
        pullSnapshot();
        if (renderClock != nullptr)
            renderClock->refreshClient (*this);
        else
            startTimer (fallbackTimerMs);
        return;
    }
    stopTimer();
    hoverStage = -1;
    // A release may not reach a hidden component, so sends still pending are closed here.
    flushPendingEdits();
}

void StageOverview::renderClockTick (double)
{
    pullSnapshot();
}

void StageOverview::renderClockGone()
{
    // Cleared without a detach, since the clock is going away. The timer takes over at once only
    // while showing; otherwise visibilityChanged starts it later.
    renderClock = nullptr;
    if (showing)
        startTimer (fallbackTimerMs);
}

void StageOverview::timerCallback()
{
    pullSnapshot();
}

void StageOverview::flushPendingEdits()
{
    // The callback runs while pendingSends is being walked, so it must not add or remove entries;
    // the lists are cleared afterwards.
    for (const auto& key : pendingSends)
        if (onSendGesture)
            onSendGesture (key.source, key.row, key.target, false);
    pendingSends.clear();
    pendingStartValues.clear();
    pressStage = -1;
    dragStage = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

//==============================================================================
float StageOverview::cellSize() const
{
    // The smallest of three limits: two from the width, where f leaves 58.5 for the three gaps
    // between four cells, and one from the height, with 14 per row below the plate. At 581 by 402,
    // d is 578, e 110, f 129.875 and g 120, so the side is 110.
    const double d = getWidth() - 3.0;
    const double e = (d - 78.0) / 5.0 * 1.1;
    const double f = (d - 58.5) * 0.25;
    const double g = getHeight() / 3.0 - 14.0;
    return (float) std::max (std::min ({ e, f, g }), 8.0);
}

float StageOverview::rowGap() const
{
    const double s = cellSize();
    // The spare height is split into four, above, between and below the rows: (402 - 3 * 124) / 4
    // = 7.5 in the same example.
    return (float) std::max ((getHeight() - 3.0 * (s + 14.0)) * 0.25, 0.0);
}

juce::Rectangle<float> StageOverview::cellBounds (int column, int row) const
{
    const double d = getWidth() - 3.0;
    const double s = cellSize();
    const double m = rowGap();
    // The outer columns sit 1.5 from the sides, the others evenly between: with side 110 in a
    // width of 581 the pitch is 156, so column 4 starts at 469.5 and ends at 579.5.
    const double x = ((d - 4.0 * s) / 3.0 + s) * (column - 1) + 1.5;
    const double y = (s + 14.0 + m) * (row - 1) + m;
    return { (float) x, (float) y, (float) s, (float) (s + 14.0) };
}

juce::Rectangle<float> StageOverview::plateBounds (int column, int row) const
{
    const auto cell = cellBounds (column, row);
    const float p = std::max (std::min (cell.getHeight() - 14.0f, cell.getWidth()), 4.0f);
    return { cell.getX() + cell.getWidth() / 2.0f - p / 2.0f, cell.getY(), p, p };
}

juce::Rectangle<float> StageOverview::captionBounds (int column, int row) const
{
    const auto plate = plateBounds (column, row);
    return { plate.getX(), plate.getY() + plate.getWidth() + 1.0f, plate.getWidth(), 12.0f };
}

juce::Rectangle<float> StageOverview::bodyBounds (int column, int row) const
{
    const auto plate = plateBounds (column, row);
    const float p = plate.getWidth();
    return { plate.getX() + 0.5f, plate.getY() + 0.5f, std::max (p - 1.0f, 0.0f), std::max (p + 12.0f, 0.0f) };
}

juce::Point<float> StageOverview::outputPort (int column, int row, int port) const
{
    const auto plate = plateBounds (column, row);
    // Column 4 has one output, so its port number is ignored and the middle is used. Elsewhere
    // ports 0, 1 and 2 lie at the top, middle and bottom of the body: 0, 61 and 122 down for a
    // plate of 110.
    const int t = column == 4 ? 1 : port;
    const float p = plate.getWidth();
    return { plate.getX() + p, plate.getY() + 0.5f + (p + 12.0f) * (float) t / 2.0f };
}

juce::Point<float> StageOverview::inputPort (int column, int row, int port) const
{
    const auto plate = plateBounds (column, row);
    const int t = column == 1 ? 1 : port;
    const float p = plate.getWidth();
    return { plate.getX(), plate.getY() + 0.5f + (p + 12.0f) * (float) t / 2.0f };
}

juce::Rectangle<float> StageOverview::bandGroupBounds (int column) const
{
    const int n = snapshot.bandCounts[(size_t) std::clamp (column - 1, 0, 3)];
    juce::Rectangle<float> group;
    // Bands fill the column from the bottom: one gives row 3, two give rows 2 and 3, three the
    // whole column. The union starts from an empty rectangle, which getUnion ignores.
    for (int row = 4 - std::clamp (n, 1, 3); row <= 3; ++row)
    {
        const auto plate = plateBounds (column, row);
        const juce::Rectangle<float> area (plate.getX(), plate.getY(), plate.getWidth(), plate.getWidth() + 13.0f);
        group = group.getUnion (area);
    }
    return { group.getX() + 0.5f, group.getY() + 0.5f, std::max (group.getWidth() - 1.0f, 0.0f),
             std::max (group.getHeight() - 1.0f, 0.0f) };
}

juce::Rectangle<float> StageOverview::busBoxBounds (int column) const
{
    const auto group = bandGroupBounds (column);
    const float b = group.getY() - 7.0f;
    // Takes the room above the group less 1 pixel, held between 27 and 42. A group top of 139.5
    // gives b = 132.5, so the height is 42 and the box starts at 90.5.
    const float height = b - 1.0f < 27.0f ? 27.0f : std::min (b - 1.0f, 42.0f);
    return { group.getX(), b - height, 58.0f, height };
}

juce::Rectangle<float> StageOverview::busStripBounds (int column, int strip) const
{
    const auto box = busBoxBounds (column);
    // Three strips and their two gaps of 1.5 end 2 above the bottom of the box: a height of 27
    // gives strips of 3, and 42 gives the full 8.
    const float q = std::min ((box.getHeight() - 18.0f) / 3.0f, 8.0f);
    return { box.getX() + 5.0f, box.getY() + 13.0f + (float) strip * (q + 1.5f), 48.0f, q };
}

juce::Point<float> StageOverview::busKnobCentre (int column, int row) const
{
    // Column 0 stands for the input, whose knob sits on the left edge of column 1, row 2. A
    // quarter of the way down puts the other knobs midway between output ports 0 and 1.
    const int c = column == 0 ? 1 : column;
    const int r = column == 0 ? 2 : row;
    const auto plate = plateBounds (c, r);
    const float p = plate.getWidth();
    const float x = column == 0 ? plate.getX() : plate.getX() + p;
    return { x, plate.getY() + 0.5f + (p + 12.0f) / 4.0f };
}

float StageOverview::busKnobRadius (int column, int row) const
{
    const int c = column == 0 ? 1 : column;
    const int r = column == 0 ? 2 : row;
    const auto plate = plateBounds (c, r);
    // The 7.5 keeps the knob away from the ports a quarter of the height off, and the 15.5 below
    // from the next column. A plate of 110 gives 30.5 - 7.5 = 23, cut to 11. The floor of 7
    // overrides both distances.
    float radius = std::min ((plate.getWidth() + 12.0f) / 4.0f - 7.5f, 11.0f);
    if (column >= 1)
        radius = std::min (radius, plateBounds (column + 1, r).getX() - plate.getRight() - 15.5f);
    return std::max (radius, 7.0f);
}

int StageOverview::stageAt (juce::Point<float> point) const
{
    // Points in the gaps between cells give -1. The inner call is qualified because this method
    // hides the free stageAt.
    for (int column = 1; column <= numColumns; ++column)
        for (int row = 1; row <= numRows; ++row)
            if (containsHalfOpen (cellBounds (column, row), point))
                return ::shaper::stageAt (column, row);
    return -1;
}

bool StageOverview::stageShown (int column, int row) const
{
    const int stage = ::shaper::stageAt (column, row);
    if (!isStageId (stage))
        return false;
    return snapshot.cells[(size_t) stage].exists || stage == hoverStage;
}

bool StageOverview::showsBusKnob (int column, int row) const
{
    if (column == 0)
        return snapshot.bandCounts[0] > 1;
    if (column < 1 || column > 3 || row < 1 || row > 3)
        return false;
    // The array counts from 0, so index column means the next column: a stage gets a knob when the
    // column it feeds has more than one band.
    return snapshot.bandCounts[(size_t) column] > 1 && stageShown (column, row);
}

StageOverview::SendHit StageOverview::hitTestSend (juce::Point<float> point) const
{
    // Bus knobs first, then bus strips, then ports: where they overlap the earlier one wins.
    for (int i = 0; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
        {
            if (i == 0 && j != 2)
                continue;
            if (!showsBusKnob (i, j) || !near (point, busKnobCentre (i, j), busKnobRadius (i, j) + 3.0f))
                continue;
            // Hits carry +1 at the sending end of a send and -1 at the receiving end, here and in
            // the loops below.
            const SendKey key = i == 0 ? SendKey{ 4, 0, 3 } : SendKey{ i - 1, j - 1, 3 };
            return { key, +1, std::max (i, 1), j };
        }

    for (int column = 1; column <= numColumns; ++column)
    {
        if (snapshot.bandCounts[(size_t) column - 1] <= 1)
            continue;
        const int strips = column == 1 ? 1 : 3;
        for (int j = 0; j < strips; ++j)
        {
            const auto strip = busStripBounds (column, j);
            // Widened by half the 1.5 gap above and below, so neighbouring strips meet without
            // overlap and no press falls between them.
            const juce::Rectangle<float> area (strip.getX() - 1.0f, strip.getY() - 0.75f,
                                               std::max (strip.getWidth() + 2.0f, 0.0f),
                                               std::max (strip.getHeight() + 1.5f, 0.0f));
            if (!containsHalfOpen (area, point))
                continue;
            if (column == 1)
                return { SendKey{ 4, 0, 3 }, -1, 1, 2 };
            return { SendKey{ column - 2, j, 3 }, -1, column - 1, j + 1 };
        }
    }

    for (int column = 1; column <= numColumns; ++column)
        for (int row = 1; row <= numRows; ++row)
            for (int k = 0; k < 3; ++k)
            {
                // Both ends of a line give the same key: output 0 of column 2, row 3 and input 2
                // of column 3, row 1 are both { 1, 2, 0 }. Column 4 tests only k = 0, as its ports
                // coincide.
                if ((column < 4 || k == 0) && near (point, outputPort (column, row, k), 8.0f))
                    return { SendKey{ column - 1, row - 1, column == 4 ? 0 : k }, +1, column, row };
                if (column >= 2 && near (point, inputPort (column, row, k), 8.0f))
                    return { SendKey{ column - 2, k, row - 1 }, -1, column, row };
                if (column == 1 && k == 0 && near (point, inputPort (1, row, 1), 8.0f))
                    return { SendKey{ 4, 0, row - 1 }, -1, 1, row };
            }
    return {};
}

//==============================================================================
juce::String StageOverview::getTooltip()
{
    return tooltipAt (getMouseXYRelative().toFloat());
}

juce::String StageOverview::tooltipAt (juce::Point<float> point) const
{
    const int stage = stageAt (point);
    if (!isStageId (stage))
        return tooltipText ("stageOverview.tooltip");
    const auto& cell = snapshot.cells[(size_t) stage];
    const juce::String column (stageColumnDigit (stage));
    const juce::String row (stageRowDigit (stage));
    // Tested before exists, so an unusable slot keeps the band row text even if it holds a stage.
    if (!cell.usable)
        return tooltipTextWith ("stageOverview.bandRow.tooltip", { { "column", column }, { "row", row } });
    if (cell.exists)
        return tooltipTextWith ("stageOverview.cell.tooltip", { { "name", cell.name } });
    return tooltipTextWith ("stageOverview.empty.tooltip", { { "column", column }, { "row", row } });
}

} // namespace shaper::ui
