/*
 * Draws the stage grid in small and turns mouse input on it into callbacks. mouseDown records the
 * button, the click count and the edited stage; mouseDrag works from that record and calls onWalk
 * for a new slot; mouseUp ends the drag or, if there was none, calls onClick. The edited stage is
 * read from the stored snapshot, so a walk pulls a fresh one after each step. Painting uses the
 * same snapshot with StageOverview's cell colours.
 */
#include "ui/StageGlyph.h"

#include "engine/StageId.h"
#include "state/TuneKeys.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr juce::uint32 plateColour = 0xff2a3039u;
    constexpr juce::uint32 rimColour = 0xffffffffu;
    constexpr float corner = 3.0f;
    constexpr float cellGap = 1.5f;
} // namespace

StageGlyph::StageGlyph (::shaper::ShaperAudioProcessor& owner)
    : processor (owner)
{
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

StageGlyph::~StageGlyph() = default;

//==============================================================================
void StageGlyph::pullSnapshot()
{
    if (snapshot.pullFrom (snapshotSource, hasSnapshot))
        repaint();
}

void StageGlyph::setOverviewOpen (bool open)
{
    if (open == overviewOpen)
        return;
    overviewOpen = open;
    repaint();
}

int StageGlyph::selectedStage() const noexcept
{
    int selected = -1;
    for (int stage = 0; stage < numStages; ++stage)
        if (snapshot.cells[(size_t) stage].selected)
            selected = stage;
    return selected;
}

juce::String StageGlyph::getTooltip()
{
    const int selected = selectedStage();
    const juce::String name = selected >= 0 ? snapshot.cells[(size_t) selected].name : juce::String();
    return tooltipTextWith ("stageGlyph.tooltip", { { "name", name } });
}

//==============================================================================
juce::Rectangle<float> StageGlyph::miniCell (float width, float height, int column, int row) noexcept
{
    const float w = std::max (width - 4.0f, 0.0f);
    const float h = std::max (height - 4.0f, 0.0f);
    // Four cells with three gaps need 4c + 4.5 across, three with two gaps 3c + 3 down; the
    // tighter side sets c. A 44 by 31 glyph gives min (8, 8.875) = 8, with the first cell at
    // (3.75, 2) and the next column 9.5 further on.
    const float c = std::max (std::min ((h - 3.0f) / 3.0f, (w - 4.5f) / 4.0f), 2.0f);
    const float x = w / 2.0f + 2.0f - (4.0f * c + 4.5f) / 2.0f + (float) (column - 1) * (c + cellGap);
    const float y = h / 2.0f + 2.0f - (3.0f * c + 3.0f) / 2.0f + (float) (row - 1) * (c + cellGap);
    return { x, y, c, c };
}

juce::Colour StageGlyph::lifted (juce::Colour colour) noexcept
{
    // Shrinks the distance to 255 to four fifths and cuts off the fraction: 42 becomes 255 - 213 *
    // 0.8 = 84.6, so 84, while 255 stays.
    const auto towardsWhite = [] (juce::uint8 channel)
    { return (juce::uint8) (255.0f - (float) (255 - channel) * 0.8f); };
    return juce::Colour (towardsWhite (colour.getRed()), towardsWhite (colour.getGreen()),
                         towardsWhite (colour.getBlue()), colour.getAlpha());
}

void StageGlyph::paint (juce::Graphics& g)
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    const bool hot = overviewOpen || dragging || isMouseOver();

    // The registry keeps no colours, so the plate and rim keep their own.
    const juce::Colour plate (plateColour);
    g.setColour (hot ? lifted (plate) : plate);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, corner);
    g.setColour (juce::Colour (rimColour).withAlpha (overviewOpen ? 0.45f : (hot ? 0.3f : 0.18f)));
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (width - 1.0f, 0.0f), std::max (height - 1.0f, 0.0f), corner, 1.0f);

    for (int column = 1; column <= numColumns; ++column)
        for (int row = 1; row <= numRows; ++row)
        {
            const int stage = stageAt (column, row);
            if (!isStageId (stage))
                continue;
            const auto& cell = snapshot.cells[(size_t) stage];
            const auto colour = StageOverview::cellColour (cell);
            const auto area = miniCell (width, height, column, row);
            // Selection is tested first, so the edited stage is not struck through even when it is
            // silent.
            if (cell.selected)
            {
                g.setColour (colour);
                g.fillRoundedRectangle (area.expanded (0.5f), 1.0f);
            }
            else if (cell.exists)
            {
                g.setColour (colour.withAlpha (hot ? 0.55f : 0.4f));
                g.fillRoundedRectangle (area, 1.0f);
                if (cell.silent)
                {
                    g.setColour (colours::amber.withAlpha ((juce::uint8) 0xf2));
                    g.drawLine (area.getX(), area.getBottom(), area.getRight(), area.getY(), 1.0f);
                }
            }
            else
            {
                g.setColour (colour.withAlpha (hot ? 0.4f : 0.25f));
                g.drawRoundedRectangle (area.reduced (0.5f), 1.0f, 0.75f);
            }
        }
}

//==============================================================================
void StageGlyph::mouseDown (const juce::MouseEvent& event)
{
    dragging = false;
    startStage = -1;
    // A right press leaves this false, so the drag and release that follow it neither walk nor
    // click.
    armed = event.mods.isLeftButtonDown() && !event.mods.isRightButtonDown();
    doubleClick = event.getNumberOfClicks() > 1;
    if (isShowing())
        grabKeyboardFocus();
    if (event.mods.isRightButtonDown())
    {
        if (onStageMenu)
            onStageMenu();
        return;
    }
    // Stays at the stage of the press for the whole drag: mouseDrag adds the full offset to it,
    // not to the last stage reached. With none selected it is -1, which bars the drag but not the
    // click.
    if (armed)
        startStage = selectedStage();
}

void StageGlyph::mouseDrag (const juce::MouseEvent& event)
{
    if (!armed || startStage < 0)
        return;
    float dx = (float) event.getDistanceFromDragStartX();
    float dy = (float) event.getDistanceFromDragStartY();
    if (!dragging)
    {
        // Tested only until the drag starts; after that, moving back towards the start walks back
        // instead of ending the drag.
        if (std::sqrt (dx * dx + dy * dy) < dragThreshold)
            return;
        dragging = true;
        cursorLock.engage (event);
        if (onDragActive)
            onDragActive (true);
        repaint();
    }
    if (event.mods.isShiftDown())
    {
        // One direction only: the smaller offset goes (the vertical one on a tie).
        if (std::abs (dx) > std::abs (dy) || std::abs (dx) == std::abs (dy))
            dy = 0.0f;
        else
            dx = 0.0f;
    }
    // Halves round to even, so a walk needs a little more than half a slot to move on.
    const int column =
        std::clamp (stageColumnDigit (startStage) + (int) std::nearbyint (dx / slotPixels), 1, numColumns);
    // Row 2 with dy 100: 1.56 rounds to 2, and the clamp turns row 4 into 3. A dy of 32 gives 0.5
    // and does not move, while 96 gives 1.5 and moves two rows.
    const int row = std::clamp (stageRowDigit (startStage) + (int) std::nearbyint (dy / slotPixels), 1, numRows);
    const int target = stageAt (column, row);
    if (!isStageId (target))
        return;
    const auto& cell = snapshot.cells[(size_t) target];
    if (!cell.usable || cell.selected)
        return;
    if (onWalk)
        onWalk (target);
    // Fetches the selection now, since the next drag event tests cell.selected: with the old
    // snapshot it would call onWalk again for the same slot.
    pullSnapshot();
}

void StageGlyph::mouseUp (const juce::MouseEvent&)
{
    cursorLock.release();
    const bool wasArmed = armed;
    armed = false;
    if (dragging)
    {
        dragging = false;
        if (onDragActive)
            onDragActive (false);
        repaint();
        return;
    }
    // The second press of a double-click has a click count of 2, so the pair gives one onClick,
    // from the first release.
    if (wasArmed && !doubleClick && onClick)
        onClick();
}

} // namespace shaper::ui
