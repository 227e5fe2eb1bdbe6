#pragma once

#include "parts/FrameSelection.h"
#include "parts/StageSource.h"

#include <cstdint>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
namespace model
{
    class CurveModel;
} // namespace model
} // namespace shaper

namespace shaper::wt
{

// Cell operations on a stage's frame grid against its kept source: which cell came from which
// source frame, refilling cells with a new selection or conditioning, pins, reverting, moving,
// copying and clearing. Message thread only; every operation takes the processor's edit lock.

/** A cell's state against the kept source. 2, 3 and 4 are protected from re-selection. */
enum CellStatus : int
{
    cellEmpty = 0,
    cellFromSource = 1,
    cellPinned = 2,
    cellEdited = 3,
    cellOwnFrame = 4
};

/** Results of the cell operations. Checks run in this order: stage, morph, source. */
enum CellResult : int
{
    cellDone = 0,
    cellNoSource = 1,
    cellBadArgument = 2, // a stage outside 0..11, a cell outside 0..15, a cell without a frame or a failed store
    cellBadFrame = 3,    // a source frame outside the source, a cell from no source frame, an empty selection
    cellProtected = 4,
    cellMorphRunning = 5
};

/** What a re-selection or re-conditioning did: cells filled and protected cells left alone. */
struct CellReport
{
    int count = 0;
    std::vector<int> skipped;
};

bool isProtected (CellStatus status) noexcept;

CellStatus cellStatus (model::CurveModel& curve, const StageSource& kept, int cell);

/** Conditions source frame `frame` with the kept settings (the identity when that fails), stores it
    into the cell and, when stored, points the cell's entry at the frame with the new table's
    fingerprint, unpinned. */
bool fillCellFromSource (model::CurveModel& curve, StageSource& kept, int cell, int frame);

CellResult reselectFrames (ShaperAudioProcessor& processor, int stage, const FrameSelection& request,
                           bool replaceProtected, CellReport& report, bool commit);
/** Stores the three settings and refills every cell still from the source; the caller commits. */
CellResult reconditionCells (ShaperAudioProcessor& processor, int stage, float amount, float lowPass, float skew,
                             CellReport& report);
CellResult pinCell (ShaperAudioProcessor& processor, int stage, int cell, bool pinned);
CellResult swapCells (ShaperAudioProcessor& processor, int stage, int a, int b);
CellResult deleteCell (ShaperAudioProcessor& processor, int stage, int cell);
CellResult setFrameRange (ShaperAudioProcessor& processor, int stage, int from, int to, bool commit);
CellResult revertCell (ShaperAudioProcessor& processor, int stage, int cell);
CellResult copyCell (ShaperAudioProcessor& processor, int stage, int a, int b);
CellResult selectSourceFrame (ShaperAudioProcessor& processor, int stage, int cell, int frame, bool force);
CellResult clearSourceCells (ShaperAudioProcessor& processor, int stage, int& count);

/** The source frame's samples as floats; false for a bad stage, no source or a frame outside it. */
bool sourceFrameSamples (ShaperAudioProcessor& processor, int stage, int frame, std::vector<float>& out);

} // namespace shaper::wt
