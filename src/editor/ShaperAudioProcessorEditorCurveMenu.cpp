/*
 * Offers the actions for the edited curve as a popup menu and carries out the chosen one.
 * curveMenuFacts() collects the state once, buildCurveMenu() turns it into entries, and
 * handleCurveMenuResult() acts on the id that comes back. The ids are the only link between
 * building and handling, so a new entry needs a free id and a matching branch. Part entries and
 * roll steps go to their own handlers before the ranges here are tried.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "curve/CurveModel.h"
#include "parts/PartKinds.h"
#include "processor/ShaperAudioProcessor.h"

#include <algorithm>

namespace shaper
{
namespace
{
    constexpr int cellCount = 16;
    constexpr int bounceItem = 500;
    // Each "first" id opens a range: cells use 100 to 115, morph slots 200 to 215, exports 400 to
    // 402 and rolls 520 to 522. The ranges must stay apart, because the handler tells actions
    // apart by range alone.
    constexpr int firstFrameCellItem = 100;
    constexpr int firstMorphSlotItem = 200;
    // Used only for disabled placeholders, so it has no branch in the handler.
    constexpr int noneItem = 999;
    constexpr int frameGridEditorItem = 450;
    constexpr int firstExportItem = 400;
    constexpr int firstRollItem = 520;
    // These three have no range in handleCurveMenuResult(), which passes ids to
    // padSide.runRollCommand() before testing its own.
    constexpr int rollBackItem = 700002;
    constexpr int rollForwardItem = 700003;
    constexpr int rollHoldItem = 700004;

    juce::String overwritten (juce::String text, bool set)
    {
        return set ? text + "  (overwrite)" : text;
    }
} // namespace

ShaperAudioProcessorEditor::CurveMenuFacts ShaperAudioProcessorEditor::curveMenuFacts()
{
    CurveMenuFacts facts;
    // Without a valid stage the defaults are returned. buildCurveMenu() still indexes frameSet
    // with currentCell, so that default has to lie within 0 to 15.
    if (!isStageId (editorState.editedStage()))
        return facts;

    {
        // The lock covers only the copying of the flags and is released at the end of this block.
        // Frames beyond the sixteenth are counted but not listed.
        ShaperAudioProcessor::EditLock lock (processor);
        const auto& frames = processor.stageArea().stage (editorState.editedStage()).layers[0].frames;
        facts.frameCount = (int) frames.size();
        for (int i = 0; i < std::min (facts.frameCount, cellCount); ++i)
            facts.frameSet[(size_t) i] = frames[(size_t) i].set;
    }
    const int listed = std::min (facts.frameCount, cellCount);
    // Searches the listed frames only. With 5 frames and the third one clear, the result is 2;
    // with all 5 set, it is 5, the next cell not yet in use. With 16 set frames firstEmptyCell
    // keeps its default, which the menu reads as none when negative.
    const int firstClear =
        (int) (std::find (facts.frameSet.begin(), facts.frameSet.begin() + listed, false) - facts.frameSet.begin());
    if (firstClear < listed)
        facts.firstEmptyCell = firstClear;
    else if (facts.frameCount < cellCount)
        facts.firstEmptyCell = facts.frameCount;

    const juce::String prefix (stagePrefix (editorState.editedStage()));
    const auto* x = processor.parameters().getRawParameterValue (prefix + "framePos");
    const auto* y = processor.parameters().getRawParameterValue (prefix + "framePosY");
    if (x != nullptr && y != nullptr)
        facts.currentCell =
            std::max (0, FrameGrid::gridCellIndex (x->load(), std::clamp (3.0f - y->load(), 0.0f, 3.0f)));

    const auto& morphCells = processor.morph().cells().hasState;
    for (int i = 0; i < cellCount; ++i)
        facts.morphCellExists[(size_t) i] = morphCells[(size_t) i] != 0;
    // Stops at the first free slot, so the lowest one is offered.
    for (int i = 0; i < cellCount; ++i)
        if (!facts.morphCellExists[(size_t) i])
        {
            facts.firstEmptySlot = i;
            break;
        }

    facts.curveHeld =
        processor.editorSide().randomizer().isCurveHeld (editorState.editedStage(), editorState.editLayerB() ? 1 : 0);
    return facts;
}

juce::PopupMenu ShaperAudioProcessorEditor::buildCurveMenu()
{
    const auto facts = curveMenuFacts();
    juce::PopupMenu menu;
    menu.addItem (bounceItem, "Bounce curve  (flatten to base)");
    menu.addSeparator();

    juce::PopupMenu frameGrid;
    const int current = facts.currentCell;
    // The current cell, the first empty cell and the numbered list can offer the same cell under
    // the same id. That is harmless to the handler, which needs only the cell number.
    frameGrid.addItem (
        firstFrameCellItem + current,
        overwritten ("Current cell (cell " + juce::String (current + 1) + ")", facts.frameSet[(size_t) current]));
    if (facts.firstEmptyCell >= 0)
        frameGrid.addItem (firstFrameCellItem + facts.firstEmptyCell,
                           "First empty (cell " + juce::String (facts.firstEmptyCell + 1) + ")");
    else
        frameGrid.addItem (noneItem, "First empty (none)", false);
    frameGrid.addSeparator();
    for (int i = 0; i < cellCount; ++i)
        frameGrid.addItem (firstFrameCellItem + i,
                           overwritten ("Cell " + juce::String (i + 1), facts.frameSet[(size_t) i]));
    menu.addSubMenu ("Save curve to frame grid", frameGrid);

    juce::PopupMenu morpher;
    if (facts.firstEmptySlot >= 0)
        morpher.addItem (firstMorphSlotItem + facts.firstEmptySlot,
                         "First empty (slot " + juce::String (facts.firstEmptySlot + 1) + ")");
    else
        morpher.addItem (noneItem, "First empty (none)", false);
    morpher.addSeparator();
    for (int i = 0; i < cellCount; ++i)
        morpher.addItem (firstMorphSlotItem + i,
                         overwritten ("Slot " + juce::String (i + 1), facts.morphCellExists[(size_t) i]));
    menu.addSubMenu ("Save preset to morpher", morpher);
    menu.addSeparator();

    menu.addItem (frameGridEditorItem, "Wavetable editor...");
    juce::PopupMenu exports;
    exports.addItem (firstExportItem, "256 frames  (the field's expectation)");
    exports.addItem (firstExportItem + 1, "64 frames");
    exports.addItem (firstExportItem + 2, "16 frames  (one per cell, no fill)");
    // Greyed out while the stage has no frames to export.
    menu.addSubMenu ("Export wavetable...", exports, facts.frameCount > 0);
    menu.addSeparator();

    // The part entries of one open menu are numbered afresh, so their ids never collide.
    presetLibraryBar.clearPartMenuItems();
    presetLibraryBar.addPartsSubmenu (menu, parts::curve, partAddressFor (parts::curve));
    presetLibraryBar.addPartsSubmenu (menu, parts::segment, partAddressFor (parts::segment));
    menu.addSeparator();

    juce::PopupMenu roll;
    roll.addItem (firstRollItem, "Roll shape");
    roll.addItem (firstRollItem + 1, "Roll shape + nodes");
    roll.addItem (firstRollItem + 2, "Nudge");
    // Stepping shows another snapshot of the edited curve, which a preview of another stage hides.
    const auto history = processor.editorSide().randomizer().historyInfo (curveRollTarget (0));
    const bool previewing = editorState.peekedStage() >= 0;
    roll.addItem (rollBackItem, "Back", !previewing && history.count >= 1);
    // Needs a current snapshot with a later one behind it: with 3 snapshots, index 1 allows the
    // step and index 2 does not. A negative index rules it out as well.
    roll.addItem (rollForwardItem, "Forward", !previewing && history.index >= 0 && history.index < history.count - 1);
    roll.addItem (rollHoldItem, "Hold this curve (rolls skip it)", true, facts.curveHeld);
    menu.addSubMenu ("Randomize curve", roll);
    return menu;
}

void ShaperAudioProcessorEditor::showCurveMenu()
{
    // The callback captures nothing and receives the editor as an argument, so it holds no pointer
    // of its own while the menu is open.
    showEditorMenu (
        buildCurveMenu(), curveEditor,
        [] (ShaperAudioProcessorEditor& editor, int result) { editor.handleCurveMenuResult (result); }, true);
}

// Modes 0, 1 and 2 follow the order of the three roll entries, since the handler passes the id's
// offset from firstRollItem.
Randomizer::Target ShaperAudioProcessorEditor::curveRollTarget (int mode) const noexcept
{
    Randomizer::Target target;
    target.kind = 0;
    target.stage = editorState.editedStage();
    target.layer = editorState.editLayerB() ? 1 : 0;
    target.mode = mode;
    return target;
}

void ShaperAudioProcessorEditor::handleCurveMenuResult (int id)
{
    const int layer = editorState.editLayerB() ? 1 : 0;
    auto& randomizer = processor.editorSide().randomizer();
    // Either handler returning true ends the work here, and a part entry is never offered to the
    // roll commands. An id that matches nothing, such as JUCE's 0 for a dismissed menu, passes
    // through the ranges below without effect.
    if (presetLibraryBar.handlePartMenuItem (id) || padSide.runRollCommand (id, editorState.editedStage(), -1))
        return;
    if (id >= firstRollItem && id <= firstRollItem + 2)
    {
        // The roll records its own undo step when it changed something; a refusal changes nothing.
        if (randomizer.rollNew (curveRollTarget (id - firstRollItem)).ok)
            afterCurveRoll();
    }
    else if (id >= firstFrameCellItem && id < firstFrameCellItem + cellCount)
    {
        processor.frames().saveFrameToCell (editorState.editedStage(), id - firstFrameCellItem);
        padSide.syncFrameGrid();
        gridPad.repaint();
    }
    else if (id >= firstMorphSlotItem && id < firstMorphSlotItem + cellCount)
    {
        processor.morph().storeMorphCell (id - firstMorphSlotItem);
        morphPad.repaint();
    }
    else if (id >= firstExportItem && id <= firstExportItem + 2)
    {
        // Listed in the order of the export entries; changing one order means changing the other.
        static constexpr int exportFrames[]{ 256, 64, 16 };
        wavetableExportToFile (exportFrames[id - firstExportItem]);
    }
    else if (id == frameGridEditorItem)
    {
        openFrameGridEditor();
    }
    else if (id == bounceItem)
    {
        processor.frames().bounceCurve (editorState.editedStage(), layer);
        syncWarpPadDots();
        // Fetches the edited curve again and hands it to the curve editor, so that it shows the
        // bounced result.
        refreshEditTarget();
        curveEditor.repaint();
    }
}

// Only refreshes the display. It commits no undo step, as the roll has already recorded one, and
// leaves the curve editor on its current model.
void ShaperAudioProcessorEditor::afterCurveRoll()
{
    // A roll or step replaces part trees, which may hand the curve editor new values to show.
    syncWarpPadDots();
    curveEditor.repaint();
}

} // namespace shaper
