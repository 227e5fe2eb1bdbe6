/*
 * Edits the frames in a stage's grid and keeps two records in step: the tables in the curve of
 * layer A and the frame map that says which source frame each cell came from. Operations on the
 * processor take the edit lock, check their arguments, change both records and then report the
 * edit to the frame manager or the undo history. A cell's status is not stored but worked out from
 * its map entry and a fingerprint of its table. Refilling goes through one function, so the
 * selection, conditioning and revert operations all leave the same kind of entry behind.
 */
#include "parts/WavetableCells.h"

#include "chain/CurveTable.h"
#include "curve/CurveModel.h"
#include "parts/FrameConditioning.h"
#include "processor/CurveLayers.h"
#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <memory>

namespace shaper::wt
{

namespace
{
    bool validCell (int cell) noexcept
    {
        return cell >= 0 && cell < frameMapCells;
    }

    // The reference points into the processor's own state, so the callers here fetch it only with
    // the edit lock held and the stage already checked.
    model::CurveModel& layerOf (ShaperAudioProcessor& processor, int stage)
    {
        return processor.stageArea().stage (stage).layers[layerA];
    }

    /** The shared opening checks: stage, then morph, then (when asked) the source. */
    CellResult checkStage (ShaperAudioProcessor& processor, int stage, bool needSource)
    {
        // The stage must be checked first, because the source lookup below uses it as an index.
        // The result cellDone only means that the caller may go on.
        if (!isStageId (stage))
            return cellBadArgument;
        if (processor.morph().bookkeeping().gestureActive)
            return cellMorphRunning;
        if (needSource && !processor.frames().stageSource (stage).hasSource())
            return cellNoSource;
        return cellDone;
    }

    // A default entry stands for a cell without a source frame. A cleared cell needs it: with the
    // old entry left in place, a new frame drawn there later would be compared with the old
    // fingerprint and pass for an edited source frame.
    void resetEntry (FrameMapEntry& entry) noexcept
    {
        entry = FrameMapEntry{};
    }
} // namespace

bool isProtected (CellStatus status) noexcept
{
    return status == cellPinned || status == cellEdited || status == cellOwnFrame;
}

// The order of the tests decides between overlapping states. A pinned cell whose table was changed
// afterwards reports cellEdited, as the fingerprint is compared before the pin is looked at. Both
// states are protected, so re-selection passes over it either way.
CellStatus cellStatus (model::CurveModel& curve, const StageSource& kept, int cell)
{
    if (!validCell (cell) || !curve.hasFrame (cell))
        return cellEmpty;
    const auto& entry = kept.frameMap[(size_t) cell];
    if (entry.frame < 0)
        return cellOwnFrame;
    // A table that cannot be fetched counts as edited, which keeps the cell protected instead of
    // open to replacement.
    const float* table = curve.frameTable (cell);
    if (table == nullptr || tableFingerprint (table) != entry.fingerprint)
        return cellEdited;
    return entry.flag ? cellPinned : cellFromSource;
}

// Does no locking and reports nothing to the history; the caller does both. It also ignores
// protection, so callers that respect pins and edits must ask cellStatus first.
bool fillCellFromSource (model::CurveModel& curve, StageSource& kept, int cell, int frame)
{
    if (!validCell (cell) || !kept.hasSource() || frame < 0 || frame >= kept.source->frames())
        return false;
    std::vector<float> samples ((size_t) kept.source->frameSize());
    kept.source->frame (frame, samples.data());

    auto table = std::make_unique<CurveTable>();
    CurveTable::makeBlank (*table);
    float amountUsed = 0.0f;
    // A silent frame leaves the identity table, which is what the cell then holds.
    conditionFrame (samples.data(), (int) samples.size(), kept.lp, kept.sk, kept.am, *table, amountUsed);
    if (!curve.storeFrame (cell, *table))
        return false;
    // The fingerprint is taken from the table read back from the curve, not from the local one,
    // because that is the table cellStatus will compare it with.
    const float* stored = curve.frameTable (cell);
    if (stored == nullptr)
        return false;
    // Written only after a successful store, so a refused one leaves the old entry in force. The
    // false drops any pin the cell had.
    kept.frameMap[(size_t) cell] = { frame, tableFingerprint (stored), false };
    return true;
}

// Works in two passes: first it sorts the cells into those to fill and those to leave alone, then
// it spreads the chosen frames over the first group. Protection is therefore judged before any
// cell changes.
CellResult reselectFrames (ShaperAudioProcessor& processor, int stage, const FrameSelection& request,
                           bool replaceProtected, CellReport& report, bool commit)
{
    report = {};
    const ShaperAudioProcessor::EditLock lock (processor);
    if (const auto checked = checkStage (processor, stage, true); checked != cellDone)
        return checked;
    auto& curve = layerOf (processor, stage);
    auto& kept = processor.frames().stageSource (stage);

    std::vector<int> fill;
    // Cells are collected in snake order, and this is the order in which the chosen frames are
    // laid out.
    for (const int cell : snakeCells())
    {
        if (!replaceProtected && isProtected (cellStatus (curve, kept, cell)))
            report.skipped.push_back (cell);
        else
            fill.push_back (cell);
    }
    // The skipped cells were found in snake order; sorting reports them by cell number.
    std::sort (report.skipped.begin(), report.skipped.end());

    if (!fill.empty())
    {
        auto narrowed = request;
        // The selection is limited to the cells that can take a frame. With 16 cells of which 3
        // are protected, at most 13 frames are asked for, whatever count the request held.
        narrowed.maxCount = (int) fill.size();
        const auto chosen = selectFrames (kept.source->frames(), narrowed);
        // Nothing has been changed yet at this point, so an empty selection leaves the grid and
        // the kept range as they were.
        if (chosen.empty())
        {
            report = {};
            return cellBadFrame;
        }
        for (size_t i = 0; i < fill.size(); ++i)
        {
            const int cell = fill[i];
            // With 13 cells to fill and 5 frames chosen, the first 5 cells are filled and the
            // other 8 are left over. Of those, only cells still from the source are cleared.
            // Pinned, edited and own frames stay, even when replaceProtected put them in the list.
            if (i < chosen.size())
            {
                if (fillCellFromSource (curve, kept, cell, chosen[i]))
                    ++report.count;
            }
            else if (cellStatus (curve, kept, cell) == cellFromSource)
            {
                curve.clearFrame (cell);
                resetEntry (kept.frameMap[(size_t) cell]);
            }
        }
    }

    constexpr int handMode = 2;
    constexpr int everyMode = 1;
    // A selection made by hand does not overwrite the kept range settings. The other modes store
    // them even when every cell was protected and nothing was filled.
    if (request.mode != handMode)
    {
        kept.pick.mode = request.mode;
        // The first value has two meanings: the start frame in everyMode and the lower end of the
        // range in the other modes.
        kept.pick.first = request.mode == everyMode ? request.start : request.from;
        kept.pick.last = request.to;
        kept.pick.step = std::max (1, request.step);
        kept.pick.fifth = request.seed;
    }
    processor.frames().finishWavetableCellEdit (stage, commit ? "Select wavetable frames" : juce::String());
    return cellDone;
}

CellResult reconditionCells (ShaperAudioProcessor& processor, int stage, float amount, float lowPass, float skew,
                             CellReport& report)
{
    report = {};
    const ShaperAudioProcessor::EditLock lock (processor);
    if (const auto checked = checkStage (processor, stage, true); checked != cellDone)
        return checked;
    auto& curve = layerOf (processor, stage);
    auto& kept = processor.frames().stageSource (stage);
    // The settings must be stored before the loop, since fillCellFromSource reads them from here.
    // They stay stored even if no cell is refilled.
    kept.am = amount;
    kept.lp = lowPass;
    kept.sk = skew;
    int cell = 0;
    for (const auto& entry : kept.frameMap)
    {
        // Copied out because the refill overwrites the very entry the loop is looking at.
        const int frame = entry.frame;
        const auto status = cellStatus (curve, kept, cell);
        // Cells that are pinned or edited keep their table and are reported as skipped. Cells with
        // a frame of their own are left alone too but not reported, as they have no source frame
        // to condition.
        if (status == cellFromSource)
        {
            if (fillCellFromSource (curve, kept, cell, frame))
                ++report.count;
        }
        else if (isProtected (status) && frame >= 0)
        {
            report.skipped.push_back (cell);
        }
        ++cell;
    }
    processor.frames().finishWavetableCellEdit (stage, juce::String());
    return cellDone;
}

CellResult pinCell (ShaperAudioProcessor& processor, int stage, int cell, bool pinned)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (const auto checked = checkStage (processor, stage, true); checked != cellDone)
        return checked;
    if (!validCell (cell))
        return cellBadArgument;
    auto& entry = processor.frames().stageSource (stage).frameMap[(size_t) cell];
    // Only a cell that came from a source frame can be pinned. A frame of its own is protected
    // already.
    if (entry.frame < 0)
        return cellBadArgument;
    // Only the flag changes and no table does, so this goes straight to the undo history instead
    // of through finishWavetableCellEdit.
    entry.flag = pinned;
    processor.history().commitUndoTransaction (pinned ? "Pin wavetable slot" : "Unpin wavetable slot");
    return cellDone;
}

CellResult swapCells (ShaperAudioProcessor& processor, int stage, int a, int b)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (const auto checked = checkStage (processor, stage, false); checked != cellDone)
        return checked;
    auto& curve = layerOf (processor, stage);
    // Only the first cell needs a frame. The second may be empty, which turns the swap into a
    // move.
    if (!validCell (a) || !validCell (b) || !curve.hasFrame (a))
        return cellBadArgument;
    if (a == b)
        return cellDone;
    auto& map = processor.frames().stageSource (stage).frameMap;
    // The entries change places before the grid does, and are put back if arrangeGrid refuses.
    // Otherwise each entry would describe the other cell's table and the fingerprints would no
    // longer match.
    std::swap (map[(size_t) a], map[(size_t) b]);
    if (!processor.frames().arrangeGrid (stage, a, b))
    {
        std::swap (map[(size_t) a], map[(size_t) b]);
        return cellBadArgument;
    }
    return cellDone;
}

CellResult deleteCell (ShaperAudioProcessor& processor, int stage, int cell)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (const auto checked = checkStage (processor, stage, false); checked != cellDone)
        return checked;
    if (!validCell (cell))
        return cellBadArgument;
    // Deleting an empty cell succeeds without adding an edit.
    if (!layerOf (processor, stage).hasFrame (cell))
        return cellDone;
    resetEntry (processor.frames().stageSource (stage).frameMap[(size_t) cell]);
    processor.frames().deleteFrame (stage, cell);
    return cellDone;
}

CellResult setFrameRange (ShaperAudioProcessor& processor, int stage, int from, int to, bool commit)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (const auto checked = checkStage (processor, stage, true); checked != cellDone)
        return checked;
    auto& kept = processor.frames().stageSource (stage);
    const int last = kept.source->frames() - 1;
    // Changes only the kept range, not the cells. With 10 source frames the start is held to 0..9
    // and the end to -1..9, so 12 becomes 9 and an end of -5 becomes -1.
    kept.pick.first = std::clamp (from, 0, last);
    kept.pick.last = std::clamp (to, -1, last);
    processor.frames().finishWavetableCellEdit (stage, commit ? "Select wavetable frames" : juce::String());
    return cellDone;
}

CellResult revertCell (ShaperAudioProcessor& processor, int stage, int cell)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (const auto checked = checkStage (processor, stage, true); checked != cellDone)
        return checked;
    if (!validCell (cell))
        return cellBadArgument;
    auto& kept = processor.frames().stageSource (stage);
    // The entry still names the source frame after the table was edited, which is what makes
    // reverting possible. The refill uses the conditioning settings kept now, not those in force
    // when the cell was first filled, and it removes a pin.
    const int frame = kept.frameMap[(size_t) cell].frame;
    if (frame < 0 || frame >= kept.source->frames())
        return cellBadFrame;
    if (!fillCellFromSource (layerOf (processor, stage), kept, cell, frame))
        return cellBadArgument;
    processor.frames().finishWavetableCellEdit (stage, "Revert wavetable slot");
    return cellDone;
}

CellResult copyCell (ShaperAudioProcessor& processor, int stage, int a, int b)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (const auto checked = checkStage (processor, stage, false); checked != cellDone)
        return checked;
    auto& curve = layerOf (processor, stage);
    if (!validCell (a) || !validCell (b) || !curve.hasFrame (a))
        return cellBadArgument;
    if (a == b)
        return cellDone;
    // The target is overwritten without asking whether it is protected. Its entry is replaced only
    // after the copy succeeds.
    if (!curve.copyFrame (a, b))
        return cellBadArgument;
    auto& map = processor.frames().stageSource (stage).frameMap;
    // The fingerprint is carried over, not computed again, so a copy of an edited cell still
    // counts as edited.
    map[(size_t) b] = map[(size_t) a];
    // The pin stays with the original, so a copied source frame can be replaced by the next
    // re-selection.
    map[(size_t) b].flag = false;
    processor.frames().finishWavetableCellEdit (stage, "Copy frame");
    return cellDone;
}

CellResult selectSourceFrame (ShaperAudioProcessor& processor, int stage, int cell, int frame, bool force)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (const auto checked = checkStage (processor, stage, true); checked != cellDone)
        return checked;
    if (!validCell (cell))
        return cellBadArgument;
    auto& kept = processor.frames().stageSource (stage);
    if (frame < 0 || frame >= kept.source->frames())
        return cellBadFrame;
    auto& curve = layerOf (processor, stage);
    // Checked after the frame number, so a frame outside the source gives cellBadFrame even for a
    // protected cell. With force, edits and pins are replaced.
    if (!force && isProtected (cellStatus (curve, kept, cell)))
        return cellProtected;
    if (!fillCellFromSource (curve, kept, cell, frame))
        return cellBadArgument;
    processor.frames().finishWavetableCellEdit (stage, "Select wavetable frame");
    return cellDone;
}

CellResult clearSourceCells (ShaperAudioProcessor& processor, int stage, int& count)
{
    count = 0;
    const ShaperAudioProcessor::EditLock lock (processor);
    if (const auto checked = checkStage (processor, stage, true); checked != cellDone)
        return checked;
    auto& curve = layerOf (processor, stage);
    auto& kept = processor.frames().stageSource (stage);
    // Pinned, edited and own frames are kept, since their status is not cellFromSource.
    for (int cell = 0; cell < frameMapCells; ++cell)
        if (cellStatus (curve, kept, cell) == cellFromSource)
        {
            curve.clearFrame (cell);
            resetEntry (kept.frameMap[(size_t) cell]);
            ++count;
        }
    // Without a cleared cell there is no change to report, so no empty undo step is asked for.
    if (count > 0)
        processor.frames().finishWavetableCellEdit (stage, "Clear wavetable cells");
    return cellDone;
}

bool sourceFrameSamples (ShaperAudioProcessor& processor, int stage, int frame, std::vector<float>& out)
{
    if (!isStageId (stage))
        return false;
    // Only reads, so a running morph does not stop it, unlike the cell operations. The lock keeps
    // the source in place while its samples are copied.
    const ShaperAudioProcessor::EditLock lock (processor);
    const auto& kept = processor.frames().stageSource (stage);
    if (!kept.hasSource() || frame < 0 || frame >= kept.source->frames())
        return false;
    // Sized to a full frame before the source writes into it. On the failures above, the caller's
    // vector is left untouched.
    out.assign ((size_t) kept.source->frameSize(), 0.0f);
    kept.source->frame (frame, out.data());
    return true;
}

} // namespace shaper::wt
