/*
 * Draws a 4 x 4 map of one of two grids and turns mouse presses on it into edits of the
 * processor's frame or morph state. Each paint and each press first picks one of three looks: the
 * wavetable chips, the panel of an opened big pad, or the map itself. A press records what it
 * started (an opacity drag, a cell swap or a marker drag), and the drag and release handlers act
 * on that record, with gestureMode fixing the grid for swaps and marker drags. The tick compares a
 * hash of the shown state with the last one and repaints on a difference.
 */
#include "editor/MiniGrid.h"

#include "ui/skin/Contrast.h"
#include "zemra/DraggingHandCursor.h"

#include "chain/CurveTable.h"
#include "editor/EditorState.h"
#include "editor/GridPad.h"
#include "editor/KeyState.h"
#include "editor/MorphPad.h"
#include "editor/PadBase.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/TuneKeys.h"
#include "ui/CurveEditor.h"
#include "ui/ZemraLookAndFeel.h"
#include "ui/help/TooltipTable.h"

#include <cmath>
#include <utility>

namespace shaper::ui
{
namespace
{
    constexpr juce::uint32 teal = 0xff3fc9a8;
    // Equals the radius of the halo that paintMap draws around the marker, so the area that grabs
    // the marker is the area the user sees. Change both together.
    constexpr float markerReach = 6.0f;

    // The cast selects the 8-bit overload of withAlpha; a plain int would be ambiguous between
    // that one and the float one. The byte 89 gives an alpha of 89 / 255, about 0.35.
    juce::Colour withByte (juce::Colour colour, int alphaByte)
    {
        return colour.withAlpha ((juce::uint8) alphaByte);
    }

    // 0..4095 for a grid coordinate 0..3 at 1/512 of a unit (wider values wrap, which still changes it).
    std::uint64_t quantised (float value)
    {
        return (std::uint64_t) ((std::int64_t) std::lround (value * 512.0f) & 0xfff);
    }
} // namespace

MiniGrid::MiniGrid (PadServices padServices, GridPad& frameGridPad, MorphPad& morphGridPad)
    : services (std::move (padServices))
    , framePad (frameGridPad)
    , morphPad (morphGridPad)
{
}

MiniGrid::~MiniGrid() = default;

//==============================================================================
// Geometry and model reads

juce::Rectangle<float> MiniGrid::chipRect (int chip) const noexcept
{
    // Chips 0 to 2 share the width left after a 6 px margin. At 150 px wide a third is 48, so they
    // start at 5, 53 and 101 and are 44 wide. The clamps at 0 keep a tiny component from giving
    // negative sizes.
    const float w = (float) getWidth(), h = (float) getHeight();
    const float third = std::max (w - 6.0f, 0.0f) / 3.0f;
    return { 5.0f + (float) chip * third, 3.0f, std::max (third - 4.0f, 0.0f),
             std::min (std::max (h - 6.0f, 0.0f), 22.0f) };
}

juce::Rectangle<float> MiniGrid::opacityStrip() const noexcept
{
    // The strip starts 26 px below the 3 px margin, which leaves 4 px under the 22 px chips. At
    // 150 px high it spans y 29 to 47; at 40 px high only 8 px remain for it, and below 32 px its
    // height is 0.
    const float w = (float) getWidth(), h = (float) getHeight();
    const float g = std::max (h - 6.0f, 0.0f);
    const float top = std::min (g, 26.0f);
    return { 3.0f, 3.0f + top, std::max (w - 6.0f, 0.0f), std::min (g - top, 18.0f) };
}

juce::Rectangle<float> MiniGrid::wavetableChipRect (int chip) const noexcept
{
    // The chip height follows the component but stays within 18 to 34 px. A height of 100 gives 88
    // * 0.28 = 24.64, while 150 would give 38.64 and is held at 34, which puts the two chips at y
    // 6 and y 46.
    const float d = juce::jlimit (18.0f, 34.0f, std::max ((float) getHeight() - 12.0f, 0.0f) * 0.28f);
    return { 6.0f, 6.0f + (float) chip * (d + 6.0f), std::max ((float) getWidth() - 12.0f, 0.0f), d };
}

// Cells are numbered row by row from the top left. At 120 x 120 the point (80, 50) falls in column
// 2 and row 1, hence cell 6. Points outside are clamped to the nearest edge cell, so the result is
// always 0 to 15 even when a drag leaves the component.
int MiniGrid::cellAt (juce::Point<float> point) const noexcept
{
    const float w = (float) std::max (getWidth(), 1), h = (float) std::max (getHeight(), 1);
    return juce::jlimit (0, 3, (int) (point.x / w * 4.0f)) + 4 * juce::jlimit (0, 3, (int) (point.y / h * 4.0f));
}

juce::Point<float> MiniGrid::markerCentre (juce::Point<float> grid) const noexcept
{
    // Whole grid coordinates lie at cell centres, hence the added half. At 120 px wide, grid x 0
    // is drawn at 15 px and grid x 3 at 105 px. dragMarker applies the inverse, so the two
    // formulas must change together.
    return { (grid.x + 0.5f) * (float) getWidth() / 4.0f, (grid.y + 0.5f) * (float) getHeight() / 4.0f };
}

juce::Point<float> MiniGrid::modePosition (bool morphMode) const
{
    if (morphMode)
        return services.morphPoint();
    return framePad.framePosition();
}

bool MiniGrid::holdsContent (bool morphMode, int cell) const
{
    // The check comes first because the cell indexes the filled array directly below.
    if (cell < 0 || cell >= 16)
        return false;
    auto& processor = services.processor;
    if (morphMode)
        return processor.morph().cellBlobs().filled[(size_t) cell];
    // Held from the lookup until the return, so the curve pointer is used only while the edit lock
    // is in force.
    ShaperAudioProcessor::EditLock lock (processor);
    const auto* curve = processor.frames().layerCurve (services.state.editedStage(), 0);
    return curve != nullptr && curve->hasFrame (cell);
}

juce::Colour MiniGrid::modeColour (bool morphMode) const
{
    return morphMode ? juce::Colour (teal) : services.lookAndFeel.palette().accent;
}

PadBase& MiniGrid::bigPad (bool morphMode) const noexcept
{
    if (morphMode)
        return morphPad;
    return framePad;
}

void MiniGrid::refreshDockedControl()
{
    services.refreshCurveClaim();
}

//==============================================================================
// Opening, closing and the tick

void MiniGrid::open()
{
    // Must be read before opened is set: once opened is true, shownMode() answers with openedMode,
    // which would still be the mode of the previous opening instead of the current Alt state.
    openedMode = shownMode();
    opened = true;
    // One pad gets the stored opacity and the other gets -1, the value close() gives to both, so
    // the two pads are never handed the opacity together.
    bigPad (false).setOpacity (openedMode ? -1.0f : opacity);
    bigPad (true).setOpacity (openedMode ? opacity : -1.0f);
    repaint();
}

void MiniGrid::close()
{
    if (!opened)
        return;
    // The opacity is kept, so the next open() shows its pad at the same setting, while the mode is
    // chosen afresh from Alt.
    opened = false;
    bigPad (false).setOpacity (-1.0f);
    bigPad (true).setOpacity (-1.0f);
    repaint();
}

// Reduces what the map shows to one number that tick() can compare cheaply. The opacity and the
// two cells of a swap are left out because the mouse handlers that change them repaint by
// themselves. Any newly painted state has to be mixed in here or repainted where it changes.
std::uint64_t MiniGrid::currentSignature() const
{
    auto& processor = services.processor;
    const int stage = services.state.editedStage();
    std::uint64_t frameSlots = 0, framesRevision = 0;
    {
        // The lock covers only this block: the two numbers are copied out, so nothing below needs
        // the curve pointer.
        ShaperAudioProcessor::EditLock lock (processor);
        if (const auto* curve = processor.frames().layerCurve (stage, 0))
        {
            frameSlots = (std::uint64_t) curve->frameCount();
            framesRevision = (std::uint32_t) curve->framesRevision;
        }
    }
    const auto& frames = processor.frames();
    float ghostX = 0.0f, ghostY = 0.0f;
    const bool ghost = frames.ghostPosition (stage, ghostX, ghostY);
    const auto framePosition = modePosition (false);
    const auto morphPosition = modePosition (true);
    const bool gridEditorOpen = services.frameGridEditorOpen();

    // FNV-1a over every value shown; any change of one changes the result.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Feeds all eight bytes of a value, lowest first, so small values such as flags take part in
    // the hash in the same way as full 64-bit revisions.
    const auto mix = [&hash] (std::uint64_t value)
    {
        for (int byte = 0; byte < 8; ++byte)
        {
            hash ^= (value >> (8 * byte)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    };
    mix ((std::uint64_t) stage);
    mix (frameSlots);
    mix (framesRevision);
    mix (services.morphCellsRevision());
    mix (shownMode() ? 1u : 0u);
    mix (opened ? 1u : 0u);
    // Each coordinate fills 12 bits, so shifting y by 12 places it beside x without overlap. Grid
    // position (1.5, 2) gives 768 and 1024 as the two fields.
    mix (quantised (framePosition.x) | quantised (framePosition.y) << 12);
    mix (quantised (morphPosition.x) | quantised (morphPosition.y) << 12);
    mix (ghost ? 1u : 0u);
    // The position, weight and cell count only while there is a ghost, so leftover values cannot
    // cause repaints. Adding 1 to the cell index turns a -1 into 0 before the unsigned cast.
    if (ghost)
    {
        mix (quantised (ghostX) | quantised (ghostY) << 12);
        mix ((std::uint64_t) std::lround (frames.gridCellWeight (stage) * 255.0f));
        mix ((std::uint64_t) (frames.ghostCellIndex (stage) + 1));
    }
    mix (gridEditorOpen ? 1u : 0u);
    return hash;
}

void MiniGrid::tick()
{
    const bool alt = modifiersNow().isAltDown();
    if (alt != altHeld)
    {
        altHeld = alt;
        // While a pad is open the mode is fixed by openedMode, so a change of Alt alters nothing
        // on screen.
        if (!opened)
            repaint();
    }
    const auto now = currentSignature();
    if (now != signature)
    {
        signature = now;
        repaint();
    }
}

juce::String MiniGrid::getTooltip()
{
    return tooltipText ("miniGrid.tooltip");
}

//==============================================================================
// Input

void MiniGrid::dragMarker (juce::Point<float> point)
{
    const float w = (float) std::max (getWidth(), 1), h = (float) std::max (getHeight(), 1);
    // A pixel is mapped back to grid units and held between the outer cell centres. At 120 px
    // wide, x 60 gives 1.5, and x 5 gives -0.33, which becomes 0.
    const float gx = juce::jlimit (0.0f, 3.0f, point.x / w * 4.0f - 0.5f);
    const float gy = juce::jlimit (0.0f, 3.0f, point.y / h * 4.0f - 0.5f);
    auto& processor = services.processor;
    // The grid chosen at the press decides, not shownMode(), so pressing or releasing Alt in the
    // middle of a drag cannot make the marker jump to the other grid.
    if (gestureMode)
        processor.morph().setMorphPosition (gx, gy);
    else
        processor.frames().setFramePosition (services.state.editedStage(), gx, gy);
    // Comes after the new position is set, so that the refresh runs against the moved marker.
    refreshDockedControl();
    repaint();
}

void MiniGrid::dragOpacity (float x)
{
    // Maps the strip's width to the range -1 to 1. At 106 px wide, x 78 gives (78 - 3) / 100 =
    // 0.75 and so an opacity of 0.5. The inner limit of 1 prevents a division by zero on a very
    // narrow component.
    const float f = juce::jlimit (0.0f, 1.0f, (x - 3.0f) / std::max (std::max ((float) getWidth() - 6.0f, 0.0f), 1.0f));
    opacity = 2.0f * f - 1.0f;
    bigPad (shownMode()).setOpacity (opacity);
    repaint();
}

// The tests run from the most to the least specific look: grid editor, right click, open panel,
// Ctrl, then Shift or the marker. Each branch returns, so a press starts at most one gesture, and
// the flags set here tell mouseDrag and mouseUp which one it is.
void MiniGrid::mouseDown (const juce::MouseEvent& event)
{
    const auto point = event.position;
    auto& processor = services.processor;
    const int stage = services.state.editedStage();

    // While the grid editor is open, presses that miss both chips are swallowed too, so the hidden
    // map cannot be edited by accident.
    if (services.frameGridEditorOpen())
    {
        if (event.mods.isPopupMenu())
            return;
        if (wavetableChipRect (0).contains (point))
            services.choosePresetFile();
        else if (wavetableChipRect (1).contains (point))
            services.chooseWavetableFile();
        return;
    }

    if (event.mods.isPopupMenu())
    {
        // With a pad open a right click closes it whatever keys are held; Alt matters only when
        // there is nothing to close.
        if (opened)
            close();
        else if (modifiersNow().isAltDown() || event.mods.isAltDown())
        {
            altHeld = true; // the press saw Alt before the next tick could
            open();
        }
        else
        {
            juce::PopupMenu menu;
            menu.addItem (1, "Wavetable editor...");
            menu.addItem (2, "Frame grid (big)");
            services.showMenu (std::move (menu), *this,
                               [this] (int id)
                               {
                                   // open() reads the mode when the choice arrives, so the Alt
                                   // state at that moment, not at the right click, selects the
                                   // pad. Other ids do nothing.
                                   if (id == 1)
                                       services.openFrameGridEditor();
                                   else if (id == 2)
                                       open();
                               });
        }
        return;
    }

    if (opened)
    {
        // SAVE and DEL act on the cell under the marker of the open grid, not on the place that
        // was pressed.
        const auto cellOf = [] (juce::Point<float> grid) { return FrameGrid::gridCellIndex (grid.x, grid.y); };
        const int cell = cellOf (modePosition (openedMode));
        if (chipRect (0).contains (point) || chipRect (1).contains (point))
        {
            const bool save = chipRect (0).contains (point);
            if (openedMode)
            {
                if (save)
                    processor.morph().storeMorphCell (cell);
                else
                    processor.morph().clearMorphCell (cell);
            }
            else if (save)
                processor.frames().saveFrameToCell (stage, cell);
            else
                processor.frames().deleteFrame (stage, cell);
            services.syncFrameGrid();
            repaint();
        }
        else if (chipRect (2).contains (point))
        {
            // The order matters: the pad of the old mode is hidden before the flip and the other
            // one is shown after it. Flipping first would address the wrong pad in both calls.
            bigPad (openedMode).setOpacity (-1.0f);
            openedMode = !openedMode;
            bigPad (openedMode).setOpacity (opacity);
            repaint();
        }
        else if (opacityStrip().expanded (0.0f, 4.0f).contains (point))
        {
            opacityDrag = true;
            dragOpacity (point.x);
        }
        return;
    }

    const bool mode = shownMode();
    if (event.mods.isCtrlDown())
    {
        float gx = 0.0f, gy = 0.0f;
        // The ghost is tested before the cell below it, so a Ctrl press on the ghost removes the
        // ghost and leaves that cell alone. Only the frame grid has one.
        if (!mode && processor.frames().ghostPosition (stage, gx, gy))
        {
            const auto centre = markerCentre ({ gx, gy });
            const float hw = std::max ((float) getWidth() / 4.0f * 0.5f * 0.55f, 1.0f);
            const float hh = std::max ((float) getHeight() / 4.0f * 0.5f * 0.55f, 1.0f);
            // The hit area is a diamond reaching 0.275 of a cell from the centre. At 160 px wide
            // and high the reach is 11 px: an offset of (5, 5) gives 0.91 and hits, while (8, 8)
            // gives 1.45 and misses.
            if (std::abs (point.x - centre.x) / hw + std::abs (point.y - centre.y) / hh <= 1.0f)
            {
                processor.frames().deleteGhost (stage);
                services.syncFrameGrid();
                services.curveEditor.repaint();
                repaint();
                return;
            }
        }
        const int cell = cellAt (point);
        // Ctrl toggles the cell: a filled one is emptied and an empty one receives the current
        // state.
        if (mode)
        {
            if (holdsContent (true, cell))
                processor.morph().clearMorphCell (cell);
            else
                processor.morph().storeMorphCell (cell);
        }
        else if (holdsContent (false, cell))
            processor.frames().deleteFrame (stage, cell);
        else
            processor.frames().saveFrameToCell (stage, cell);
        services.syncFrameGrid();
        repaint();
        return;
    }

    const bool nearMarker = point.getDistanceFrom (markerCentre (modePosition (mode))) <= markerReach;
    // The marker takes precedence over Shift, so it can be grabbed even when it covers a filled
    // cell. Elsewhere, Shift on an empty cell does nothing at all.
    if (!nearMarker && event.mods.isShiftDown())
    {
        const int cell = cellAt (point);
        if (holdsContent (mode, cell))
        {
            gestureMode = mode;
            // A moveSource of 0 or more is what marks a swap as running. The target stays -1 until
            // the first drag, so a plain press outlines just the source.
            moveSource = cell;
            moveTarget = -1;
            repaint();
        }
        return;
    }
    gestureMode = mode;
    markerDrag = true;
    // The gesture is opened before dragMarker sets the first position, so that the jump to the
    // pressed point already belongs to it. mouseUp closes it.
    if (mode)
        processor.morph().setMorphActive (true);
    else
        processor.frames().frameGesture (stage, true);
    dragMarker (point);
}

void MiniGrid::mouseDrag (const juce::MouseEvent& event)
{
    if (opacityDrag)
    {
        dragOpacity (event.position.x);
        return;
    }
    if (moveSource < 0)
    {
        if (markerDrag)
            dragMarker (event.position);
        return;
    }
    const int target = cellAt (event.position);
    // Repaints only when the pointer enters another cell, not for every mouse move.
    if (target != moveTarget)
    {
        moveTarget = target;
        repaint();
    }
}

void MiniGrid::mouseUp (const juce::MouseEvent& event)
{
    auto& processor = services.processor;
    const int stage = services.state.editedStage();
    if (opacityDrag)
    {
        opacityDrag = false;
        return;
    }
    if (moveSource >= 0)
    {
        const int source = moveSource;
        const int target = cellAt (event.position);
        // The swap state is cleared before the processor and the sync calls run, so they already
        // find the component idle. The target is taken from the release point, which cellAt
        // clamps, so letting go outside picks an edge cell.
        moveSource = moveTarget = -1;
        if (target >= 0 && target < 16 && target != source)
        {
            if (gestureMode)
            {
                processor.morph().swapMorphCells (source, target);
                services.syncMorphPad();
            }
            else
            {
                processor.frames().arrangeGrid (stage, source, target);
                services.syncFrameGrid();
            }
        }
        repaint();
        return;
    }
    if (markerDrag)
    {
        markerDrag = false;
        // Ends the gesture on the grid where mouseDown began it, even if Alt has changed since;
        // going by shownMode() could leave the first grid's gesture open.
        if (gestureMode)
            processor.morph().setMorphActive (false);
        else
            processor.frames().frameGesture (stage, false);
    }
}

void MiniGrid::mouseDoubleClick (const juce::MouseEvent& event)
{
    // JUCE delivers a double click after the second release, so the marker gesture of that press
    // has already ended and the jump below needs a begin and end of its own.
    if (opened)
        return;
    auto& processor = services.processor;
    const int stage = services.state.editedStage();
    const int cell = cellAt (event.position);
    if (shownMode())
    {
        processor.morph().setMorphActive (true);
        // The cell number is split back into column and row, so cell 6 moves the marker to (2, 1),
        // exactly on that cell's centre.
        processor.morph().setMorphPosition ((float) (cell % 4), (float) (cell / 4));
        processor.morph().setMorphActive (false);
    }
    else
    {
        processor.frames().frameGesture (stage, true);
        processor.frames().selectFrameCell (stage, cell);
        processor.frames().frameGesture (stage, false);
    }
    refreshDockedControl();
    repaint();
}

void MiniGrid::mouseMove (const juce::MouseEvent& event)
{
    // Uses the same radius as the press test, so the hand cursor appears just where a press
    // without Ctrl or a popup button grabs the marker.
    const bool near =
        !opened && event.position.getDistanceFrom (markerCentre (modePosition (shownMode()))) <= markerReach;
    setMouseCursor (near ? zemra::draggingHandCursor() : juce::MouseCursor::NormalCursor);
}

//==============================================================================
// Painting

void MiniGrid::paint (juce::Graphics& g)
{
    const TunePaintScope scope (*this);
    // Keeps the same precedence as mouseDown, so the chips on screen are the ones a press is
    // tested against.
    if (services.frameGridEditorOpen())
        paintWavetableLook (g);
    else if (opened)
        paintPanel (g);
    else
        paintMap (g);
}

void MiniGrid::paintWavetableLook (juce::Graphics& g)
{
    const auto& palette = services.lookAndFeel.palette();
    g.setColour (padAlpha (palette.accent, 0.9f));
    g.drawRect (getLocalBounds().toFloat(), 1.5f);
    const char* labels[] = { "LOAD", "IMPORT" };
    for (int chip = 0; chip < 2; ++chip)
    {
        const auto rect = wavetableChipRect (chip);
        g.setColour (withByte (palette.accent, 89));
        g.fillRoundedRectangle (rect, 4.0f);
        g.setColour (palette.text);
        g.drawText (tuneText (g, "miniGrid.wtChip", rect, labels[chip], 12.0f, juce::Font::bold), rect,
                    juce::Justification::centred, false);
    }
    // The two chips end at 2d + 12, so the caption starts 4 px below them: with d at 34 that is y
    // 84.
    const float d = wavetableChipRect (0).getHeight();
    const juce::Rectangle<float> caption (0.0f, 2.0f * d + 16.0f, (float) getWidth(),
                                          std::max ((float) getHeight() - 2.0f * d - 16.0f, 0.0f));
    g.setColour (palette.textDim);
    g.drawText (tuneText (g, "miniGrid.wtCaption", caption, "WAVETABLE EDITOR", 10.0f, juce::Font::plain), caption,
                juce::Justification::centred, false);
}

void MiniGrid::paintPanel (juce::Graphics& g)
{
    const auto& palette = services.lookAndFeel.palette();
    const auto e = modeColour (openedMode);
    g.setColour (padAlpha (e, 0.9f));
    g.drawRect (getLocalBounds().toFloat(), 1.5f);
    const char* labels[] = { "SAVE", "DEL", openedMode ? "PST" : "FRM" };
    for (int chip = 0; chip < 3; ++chip)
    {
        const auto rect = chipRect (chip);
        g.setColour (padAlpha (e, chip == 2 ? 0.85f : 0.35f));
        g.fillRoundedRectangle (rect, 4.0f);
        g.setColour (chip == 2 ? juce::Colours::black : palette.text);
        g.drawText (tuneText (g, "miniGrid.chip", rect, labels[chip], 12.0f, juce::Font::bold), rect,
                    juce::Justification::centred, false);
    }
    const auto strip = opacityStrip();
    g.setColour (withByte (e, 46));
    g.fillRoundedRectangle (strip, 3.0f);
    g.setColour (withByte (e, 191));
    // Undoes the mapping of dragOpacity, so an opacity of 0.5 fills three quarters of the strip
    // and the fill ends under the pointer during a drag.
    const float filled = juce::jlimit (0.0f, 1.0f, (opacity + 1.0f) * 0.5f);
    g.fillRoundedRectangle (strip.withWidth (filled * strip.getWidth()), 3.0f);
    // The caption sits in the middle of the strip: on the bright fill once it reaches there.
    const auto captionGround =
        filled >= 0.5f ? palette.panel.overlaidWith (withByte (e, 191)) : palette.panel.overlaidWith (withByte (e, 46));
    g.setColour (skin::readableOn (captionGround, palette.textDim));
    g.drawText (tuneText (g, "miniGrid.opacityCaption", strip, "OPACITY", 10.0f, juce::Font::plain), strip,
                juce::Justification::centred, false);
    const juce::Rectangle<float> caption (0.0f, 50.0f, (float) getWidth(),
                                          std::max ((float) getHeight() - 50.0f, 0.0f));
    const auto text = juce::String::fromUTF8 (openedMode ? "MORPHER \xe2\x80\x94 right-click to close"
                                                         : "FRAME GRID \xe2\x80\x94 right-click to close");
    g.drawText (tuneText (g, "miniGrid.modeCaption", caption, text, 10.0f, juce::Font::plain), caption,
                juce::Justification::centred, false);
}

// Paints from back to front: grid lines, the marker's cell, curve previews, source squares, ghost,
// marker and finally the swap outlines, so that the parts the user handles stay on top.
void MiniGrid::paintMap (juce::Graphics& g)
{
    const auto& palette = services.lookAndFeel.palette();
    auto& processor = services.processor;
    const int stage = services.state.editedStage();
    const bool mode = shownMode();
    const auto e = modeColour (mode);
    const float w = (float) getWidth(), h = (float) getHeight();
    const float cw = w / 4.0f, ch = h / 4.0f;

    g.setColour (padAlpha (e, 0.55f));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
    g.setColour (padAlpha (e, 0.22f));
    for (int k = 1; k < 4; ++k)
    {
        g.fillRect (juce::Rectangle<float> ((float) k * cw, 0.0f, 1.0f, h));
        g.fillRect (juce::Rectangle<float> (0.0f, (float) k * ch, w, 1.0f));
    }

    const auto grid = modePosition (mode);
    const int markerCell = FrameGrid::gridCellIndex (grid.x, grid.y);
    PadBase::paintCellHighlight (g, { (float) (markerCell % 4) * cw, (float) (markerCell / 4) * ch, cw, ch }, e, 1.0f,
                                 0.5f);

    // In morph mode -1 matches none of the cells, so no preview is dimmed there.
    const int ghostCell = mode ? -1 : processor.frames().ghostCellIndex (stage);
    const float f = std::max (ch - 4.0f, 0.0f);
    for (int cell = 0; cell < 16; ++cell)
    {
        const float* table = nullptr;
        if (mode)
        {
            if (const auto* cellTable = services.morphCellCurve (cell))
                table = cellTable->coarse;
        }
        else
        {
            ShaperAudioProcessor::EditLock lock (processor);
            auto* curve = processor.frames().layerCurve (stage, 0);
            if (curve != nullptr && curve->hasFrame (cell))
                table = curve->frameTable (cell);
        }
        // Empty cells have no table and keep only their background.
        if (table == nullptr)
            continue;
        juce::Path path;
        for (int j = 0; j <= 24; ++j)
        {
            // Takes 25 samples from -1 to 1 across the cell. The y axis is flipped so that higher
            // values are drawn higher: in a cell 40 px high f is 36, and the values 1, 0 and -1
            // land 2, 20 and 38 px below its top.
            const float s = (float) j / 24.0f;
            const float v = PadBase::sampleCurve (table, 2.0f * s - 1.0f);
            const juce::Point<float> p ((float) (cell % 4) * cw + 2.0f + s * std::max (cw - 4.0f, 0.0f),
                                        (float) (cell / 4) * ch + 2.0f + f - (v + 1.0f) * 0.5f * f);
            if (j == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
        const bool dim = cell == ghostCell;
        g.setColour (padAlpha (e, dim ? 0.18f : 0.85f));
        g.strokePath (
            path, juce::PathStrokeType (dim ? 0.8f : 1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    if (!mode)
    {
        const auto source = wt::stageSourceInfo (processor, stage);
        if (source.present)
        {
            g.setColour (withByte (palette.output, 242));
            // The second condition guards against a source that reports fewer than 16 cells. State
            // 2 draws a filled square, state 3 an outline, and other states draw nothing.
            for (int cell = 0; cell < 16 && cell < (int) source.cells.size(); ++cell)
            {
                const juce::Rectangle<float> square ((float) (cell % 4) * cw + std::max (cw - 6.0f, 0.0f) - 3.0f,
                                                     (float) (cell / 4) * ch + 3.0f, 5.0f, 5.0f);
                if (source.cells[(size_t) cell].state == 2)
                    g.fillRect (square);
                else if (source.cells[(size_t) cell].state == 3)
                    g.drawRect (square, 1.0f);
            }
        }
        float gx = 0.0f, gy = 0.0f;
        if (processor.frames().ghostPosition (stage, gx, gy))
            PadBase::paintGhostMarker (g, getLocalBounds().toFloat(), 4, 4, gx, gy,
                                       processor.frames().gridCellWeight (stage), 1.0f, 0.5f, palette.input);
    }

    const auto centre = markerCentre (grid);
    // The box is one cell in size but follows the marker's exact position, so it straddles
    // neighbouring cells whenever the marker lies between centres.
    const juce::Rectangle<float> box (centre.x - cw / 2.0f + 1.0f, centre.y - ch / 2.0f + 1.0f,
                                      std::max (cw - 2.0f, 0.0f), std::max (ch - 2.0f, 0.0f));
    g.setColour (withByte (e, 217));
    g.drawRoundedRectangle (box, 3.0f, 1.6f);
    g.setColour (withByte (e, 26));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (withByte (e, 89));
    g.fillEllipse (centre.x - 6.0f, centre.y - 6.0f, 12.0f, 12.0f);
    g.setColour (withByte (palette.text, 242));
    g.fillEllipse (centre.x - 2.5f, centre.y - 2.5f, 5.0f, 5.0f);

    if (moveSource >= 0)
    {
        const auto cellRect = [cw, ch] (int cell)
        { return juce::Rectangle<float> ((float) (cell % 4) * cw, (float) (cell / 4) * ch, cw, ch).reduced (1.0f); };
        g.setColour (withByte (palette.text, 89));
        g.drawRect (cellRect (moveSource), 1.0f);
        // The target is outlined only when it differs from the source, which is also the condition
        // under which mouseUp swaps.
        if (moveTarget >= 0 && moveTarget != moveSource)
        {
            g.setColour (e);
            g.drawRect (cellRect (moveTarget), 1.5f);
        }
    }
}

} // namespace shaper::ui
