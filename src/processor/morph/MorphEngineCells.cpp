// The morph cells' operations: storing the current state into a cell, filling one from bytes or a
// file, clearing, swapping and counting them, reading a cell's curves and values back, and the
// morph position with its gestures and the cell selection they end in.

#include "processor/morph/MorphEngine.h"

#include "processor/ShaperAudioProcessor.h"

#include "params/ChangeOrigin.h"
#include "params/DeferredHostWrites.h"
#include "params/ParameterWrites.h"
#include "state/PresetFiles.h"
#include "state/RegularFile.h"
#include "state/StateTreeKeys.h"
#include "state/ValueTreeCheck.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    using namespace statekeys;

    // Highest coordinate on either axis, so a position runs from 0 to 3 in x and y. A whole-number
    // position names one cell, column plus gridColumns times row: x 2, y 1 is cell 6.
    constexpr float gridMax = 3.0f;
    constexpr int gridColumns = 4;
    // Turns a stored percentage into a fraction: 40 becomes 0.4.
    constexpr float percent = 0.01f;

    bool isCellIndex (int cell) noexcept
    {
        return cell >= 0 && cell < morphCellCount;
    }

    // The finite test comes first because std::clamp would hand a NaN straight back. NaN and both
    // infinities become 0, the first column or row.
    float clampToGrid (float value) noexcept
    {
        return std::isfinite (value) ? std::clamp (value, 0.0f, gridMax) : 0.0f;
    }

    /** A plain value through the parameter's range: snapped to a legal value. */
    float plainOf (const juce::RangedAudioParameter& parameter, float normalised)
    {
        const auto& range = parameter.getNormalisableRange();
        return range.snapToLegalValue (range.convertFrom0to1 (std::clamp (normalised, 0.0f, 1.0f)));
    }

    // The absent value stands in when the parameter does not exist, so callers need no null test
    // of their own.
    float plainValueOf (const juce::RangedAudioParameter* parameter, float absent)
    {
        return parameter != nullptr ? plainOf (*parameter, parameter->getValue()) : absent;
    }
} // namespace

//==============================================================================
// Storage

bool MorphEngine::storeMorphCell (int cell)
{
    if (!isCellIndex (cell))
        return false;

    // Held until the return, so the state is read and the cell replaced under one lock.
    const ShaperAudioProcessor::EditLock lock (processor);
    auto tree = processor.stateCodec().buildStateTree (false, false, false);
    // The rewrite may replace curves and zero parameter entries in the tree, so it has to come
    // before the packed parameters are added; a block added earlier would be built without those
    // changes.
    if (morphBlendingActive())
        rewriteEngagedCellCurves (tree);
    processor.stateCodec().addPackedParameters (tree);
    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream stream (bytes, false);
        tree.writeToStream (stream);
    }
    // Nothing of the cell has been touched up to here, so a failed write leaves its earlier
    // content in place.
    if (bytes.isEmpty())
        return false;

    morphCellBlobs.bytes[(size_t) cell] = std::move (bytes);
    morphCellBlobs.filled[(size_t) cell] = true;
    book.cellsChanged = true;
    // Only this cell's content changed, so a mark on another cell stays valid. For the same reason
    // only this cell's curve sets and tables are dropped below, where invalidateMorphCells drops
    // those of every cell.
    if (book.exactCell == cell)
        book.exactCell = -1;
    dropCellCurveSets (cell);
    retireCellTables (cell);
    ++book.cellGeneration;
    book.storedBlendCount = -1;
    return true;
}

// Bakes each live layer and compares it with the table now in use for that layer. The comparison
// is exact, so one differing point counts as an edit. The cell argument is written even when the
// result is false, so callers must go by the return value.
bool MorphEngine::restsOnOneUnchangedCell (int& cell)
{
    // Resting on one cell, with no layer edited since the blend put that cell's tables there.
    cell = restingTableCell();
    if (!isCellIndex (cell))
        return false;
    auto table = std::make_unique<CurveTable>();
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
        {
            model::CurveModel live;
            // The bake runs on a copy, which leaves the live curve as it is.
            live.copyFrom (*processor.stateCodec().stageCurve (stage, layer));
            live.bake (*table, nullptr);
            // Tables lie in pairs per stage, one for each layer: stage 1, layer 1 is at index 3.
            const auto& current = morphTables()[2 * stage + layer];
            if (!std::equal (table->coarse, table->coarse + CurveTable::coarsePointCount, current.coarse) ||
                !std::equal (table->fine, table->fine + CurveTable::finePointCount, current.fine))
                return false;
        }
    return true;
}

// Works only on the given tree; the live curves are copied, not changed. Each layer's curve child
// is replaced, added or removed, and then, for baked curves, the symmetry parameters are zeroed.
void MorphEngine::rewriteEngagedCellCurves (juce::ValueTree& tree)
{
    // While cells drive the stages the live layers are neutral lines over the blend. Resting
    // untouched on one cell, that cell's own curves are what is heard, and they are stored as
    // they are. Otherwise each layer is stored as a fresh curve over its bake, with the symmetry
    // amounts at 0 so they are not applied twice when the cell is heard again.
    int restingCell = -1;
    const bool ownCurves = restsOnOneUnchangedCell (restingCell);
    // This can be null even while resting on a cell, if its curve set is not there. The loop below
    // then copies the live curve instead.
    const auto* restingCurves = ownCurves ? cellCurveSet (restingCell) : nullptr;

    auto table = std::make_unique<CurveTable>();
    const auto& identity = CurveTable::identityTable();
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
        {
            model::CurveModel source;
            const model::CurveModel* prepared =
                restingCurves != nullptr ? (*restingCurves)[(size_t) (2 * stage + layer)].get() : nullptr;
            if (ownCurves)
                source.copyFrom (prepared != nullptr ? *prepared : *processor.stateCodec().stageCurve (stage, layer));
            else
            {
                // Starts from a bare curve, so that nothing but the baked table set below shapes
                // the stored layer.
                source.resetToDefault();
                source.dropNodeBoundOps();
                source.resetOpControls();
                source.syncMirrors();
                source.symW = 0.0f;
                source.qcColl = 0.0f;

                model::CurveModel live;
                live.copyFrom (*processor.stateCodec().stageCurve (stage, layer));
                live.bake (*table, nullptr);
                const bool isIdentity =
                    std::equal (table->coarse, table->coarse + CurveTable::coarsePointCount, identity.coarse) &&
                    std::equal (table->fine, table->fine + CurveTable::finePointCount, identity.fine);
                // A bake equal to the identity adds nothing, so no base table is set and the curve
                // can still pass the reset test below.
                if (!isIdentity)
                    source.setBaseTable (*table);
            }

            const auto existing = findStageCurveTree (tree, stage, layer);
            // A layer at reset is stored as no child at all; loadCellCurve resets its curve before
            // looking for one, so it reads back as plain. If there was no child, existing is
            // invalid and the removal does nothing.
            if (StateCodec::isCurveAtReset (source))
            {
                tree.removeChild (existing, nullptr);
                continue;
            }
            const auto written = StateCodec::writeStageCurveTree (source, stage, layer);
            const int index = tree.indexOf (existing);
            // Replacing at the same index keeps the order of the children. With no earlier child
            // indexOf gives -1, and the new one goes to the end.
            if (index >= 0)
            {
                tree.removeChild (index, nullptr);
                tree.addChild (written, index, nullptr);
            }
            else
                tree.appendChild (written, nullptr);
        }

    // Curves stored as they are still need their symmetry amounts, so the parameters keep their
    // values. Only baked curves, which already contain the effect, go on to have them zeroed.
    if (ownCurves)
        return;
    auto params = tree.getChildWithName (processor.parameters().state.getType());
    for (int stage = 0; stage < numStages; ++stage)
        for (const char* name : { "symWarp", "qcCollapse" })
        {
            auto entry = params.getChildWithProperty (parameterIdKey, stagePrefixString (stage) + name);
            // An entry missing from the tree is left missing, since a property can only be set on
            // a valid tree.
            if (entry.isValid())
                entry.setProperty (parameterValueKey, 0.0f, nullptr);
        }
}

// Each check comes before the cell is written, so a false return leaves the old content, marks and
// tables untouched.
bool MorphEngine::setMorphCellFromBytes (int cell, const void* bytes, std::size_t size)
{
    if (!isCellIndex (cell) || bytes == nullptr || size == 0)
        return false;

    const ShaperAudioProcessor::EditLock lock (processor);
    // The raw tree keeps the packed parameter block as it came; the state reader's pass only
    // proves that the block is accepted.
    if (!isWholeValueTree (bytes, size))
        return false;
    auto raw = juce::ValueTree::readFromData (bytes, size);
    if (!raw.hasType (stateRootType) || !processor.stateCodec().readStateBlob (bytes, size).hasType (stateRootType))
        return false;

    // A cell filled from a full state does not carry that state's own morph data along. Removing
    // an absent child does nothing.
    raw.removeChild (raw.getChildWithName (morphType), nullptr);
    juce::MemoryBlock stored;
    {
        juce::MemoryOutputStream stream (stored, false);
        raw.writeToStream (stream);
    }
    // Written back, a tree read from damaged bytes need not read again (a text that was no valid
    // UTF-8 comes back re-encoded): only bytes that read as a state are kept.
    if (stored.isEmpty() ||
        !processor.stateCodec().readStateBlob (stored.getData(), stored.getSize()).hasType (stateRootType))
        return false;

    morphCellBlobs.bytes[(size_t) cell] = std::move (stored);
    morphCellBlobs.filled[(size_t) cell] = true;
    book.cellsChanged = true;
    book.exactCell = -1;
    invalidateMorphCells();
    return true;
}

// A read that gives no value and an empty file both end here with false, before the cell is
// touched. The size limit is the one for preset files.
bool MorphEngine::loadMorphCellFromFile (int cell, const juce::File& file)
{
    const auto bytes = RegularFile::readWhole (file, presets::maxPresetFileBytes);
    if (!bytes.has_value() || bytes->isEmpty())
        return false;
    return setMorphCellFromBytes (cell, bytes->getData(), bytes->getSize());
}

void MorphEngine::clearMorphCell (int cell)
{
    if (!isCellIndex (cell))
        return;
    const ShaperAudioProcessor::EditLock lock (processor);
    // Bytes and filled flag change together; readMorphCell needs both before it returns a state.
    // Clearing an empty cell still counts as a change and invalidates the tables.
    morphCellBlobs.bytes[(size_t) cell].reset();
    morphCellBlobs.filled[(size_t) cell] = false;
    book.cellsChanged = true;
    book.exactCell = -1;
    invalidateMorphCells();
}

void MorphEngine::clearAllMorphCells()
{
    // The outer lock makes the whole clearing one step. clearMorphCell locks again inside it, so
    // this relies on EditLock allowing nested holds on one thread.
    const ShaperAudioProcessor::EditLock lock (processor);
    for (int cell = 0; cell < morphCellCount; ++cell)
        clearMorphCell (cell);
}

bool MorphEngine::swapMorphCells (int a, int b)
{
    if (!isCellIndex (a) || !isCellIndex (b) || a == b)
        return false;

    const ShaperAudioProcessor::EditLock lock (processor);
    std::swap (morphCellBlobs.bytes[(size_t) a], morphCellBlobs.bytes[(size_t) b]);
    std::swap (morphCellBlobs.filled[(size_t) a], morphCellBlobs.filled[(size_t) b]);
    book.cellsChanged = true;
    book.exactCell = -1;
    invalidateMorphCells();

    // A position resting on one of the two follows its cell.
    const auto position = morphPosition();
    // Only a whole-number position rests on a cell. At x 1.5, y 0 the position lies between two
    // cells and stays where it is.
    if (position.x == std::floor (position.x) && position.y == std::floor (position.y))
    {
        const int resting = (int) position.x + gridColumns * (int) position.y;
        if (resting == a || resting == b)
        {
            // The cells have already changed places, so moving to the other index finds the same
            // content again. With cells 6 and 3 swapped, a position at x 2, y 1 moves to x 3, y 0.
            const int other = resting == a ? b : a;
            // Raised only around the call below, so it marks just the parameter writes made by
            // this move.
            movingMorph = true;
            setMorphPosition ((float) (other % gridColumns), (float) (other / gridColumns));
            movingMorph = false;
        }
    }
    return true;
}

int MorphEngine::countMorphCells() const noexcept
{
    // Counts the flags, not the stored bytes.
    return (int) std::count (morphCellBlobs.filled.begin(), morphCellBlobs.filled.end(), true);
}

// Discards everything derived from cell content, for all cells. It takes no lock itself; the
// callers here already hold it.
void MorphEngine::invalidateMorphCells()
{
    ++book.cellGeneration;
    for (int cell = 0; cell < morphCellCount; ++cell)
        retireCellTables (cell);
    dropAllCellCurveSets();
    // Without this, applySelectedCell would take a cell with new content for one already applied
    // and skip it.
    book.lanePushedCell = -1;
    book.storedBlendCount = -1;
}

//==============================================================================
// Reading cells

bool MorphEngine::readMorphCell (int cell, juce::ValueTree& outState, juce::ValueTree& outParams) const
{
    // Emptied first, so each false return leaves two invalid trees and no remains of an earlier
    // read.
    outState = {};
    outParams = {};
    if (!isCellIndex (cell) || !morphCellBlobs.filled[(size_t) cell])
        return false;
    const auto& bytes = morphCellBlobs.bytes[(size_t) cell];
    if (bytes.isEmpty())
        return false;

    auto state = processor.stateCodec().readStateBlob (bytes.getData(), bytes.getSize());
    if (!state.hasType (stateRootType))
        return false;
    outState = state;
    // This shares its data with outState instead of being a copy. It can be invalid although the
    // result is true, when the state has no parameter child; cellParamValue then falls back to
    // defaults.
    outParams = state.getChildWithName (processor.parameters().state.getType());
    return true;
}

juce::ValueTree MorphEngine::findStageCurveTree (const juce::ValueTree& state, int stageId, int layer)
{
    for (const auto& child : state)
    {
        if (!child.hasType (curveType))
            continue;
        // A curve child without a stage number gets -1 and so matches no real stage. One without
        // the second-layer flag counts as layer 0. If several children match, the first wins.
        const int stage = child.hasProperty (curveStageKey) ? (int) child[curveStageKey] : -1;
        const bool second = child.hasProperty (curveSecondKey) && (bool) child[curveSecondKey];
        if (stage == stageId && second == (layer == 1))
            return child;
    }
    return {};
}

void MorphEngine::loadCellCurve (const juce::ValueTree& state, const juce::ValueTree& params, int stageKey, int stage,
                                 int layer, model::CurveModel& curve) const
{
    // Needed because a layer at reset has no child in the state; the reset also clears whatever
    // the passed curve held before.
    curve.reset (false);
    const auto tree = findStageCurveTree (state, stageKey, layer);
    if (tree.isValid())
        curve.fromTree (tree);

    const auto& prefix = stagePrefixString (stage);
    // Set after fromTree, so the cell's parameters decide these amounts whatever the curve child
    // held. The stored number has not been through the parameter's range, hence the clamp: 150
    // gives 1.5 and ends as 1.
    curve.symW = std::clamp (cellParamValue (params, prefix + "symWarp") * percent, 0.0f, 1.0f);
    curve.qcColl = std::clamp (cellParamValue (params, prefix + "qcCollapse") * percent, 0.0f, 1.0f);
}

float MorphEngine::cellParamValue (const juce::ValueTree& params, const juce::String& parameterId) const
{
    const auto* parameter = processor.parameters().getParameter (parameterId);
    if (parameter == nullptr)
        return 0.0f;

    if (params.isValid())
    {
        const auto child = params.getChildWithProperty (parameterIdKey, parameterId);
        // The number is returned as stored, without snapping or limiting, so callers must bound it
        // themselves.
        if (child.isValid() && child.hasProperty (parameterValueKey))
            return (float) (double) child[parameterValueKey];
    }
    // A value the cell does not hold reads as the parameter's default, converted from its
    // normalised form to a plain value.
    return plainOf (*parameter, parameter->getDefaultValue());
}

//==============================================================================
// Position and gestures

void MorphEngine::setMorphPosition (float x, float y)
{
    if (auto* column = processor.parameters().getParameter ("morphPos"))
        setParameterProgrammatically (*column, clampToGrid (x));
    if (auto* row = processor.parameters().getParameter ("morphY"))
        setParameterProgrammatically (*row, gridMax - clampToGrid (y));
}

juce::Point<float> MorphEngine::morphPosition() const
{
    const float x = plainValueOf (processor.parameters().getParameter ("morphPos"), 0.0f);
    // The fallback is the top value because of the mirroring: a missing row parameter gives y 0,
    // as a missing column gives x 0.
    const float rowUp = plainValueOf (processor.parameters().getParameter ("morphY"), gridMax);
    return { clampToGrid (x), clampToGrid (gridMax - rowUp) };
}

// Begins or ends the host gesture on both position parameters. A call with true needs a later call
// with false, which closes the gestures and applies the cell with the largest weight. Either
// parameter may be missing.
void MorphEngine::setMorphActive (bool on)
{
    auto* column = processor.parameters().getParameter ("morphPos");
    auto* row = processor.parameters().getParameter ("morphY");
    if (on)
    {
        for (auto* parameter : { column, row })
            if (parameter != nullptr)
                changeGestureOrDefer (*parameter, true);
        book.gestureActive = true;
        clearMorphOverrideMarks();
        resumeMorph();
        return;
    }

    for (auto* parameter : { column, row })
        if (parameter != nullptr)
            changeGestureOrDefer (*parameter, false);
    book.gestureActive = false;
    // This must run before applySelectedCell, which reads the cell chosen here.
    selectLargestWeightCell();
    applySelectedCell();
}

void MorphEngine::selectMorphCell (int cell)
{
    // Tested before the gesture begins, so a bad index leaves no gesture open.
    if (!isCellIndex (cell))
        return;
    // One gesture: begun, moved onto the cell, ended (which applies the cell).
    setMorphActive (true);
    // Column is the remainder and row the quotient: cell 7 goes to x 3, y 1.
    setMorphPosition ((float) (cell % gridColumns), (float) (cell / gridColumns));
    setMorphActive (false);
}

void MorphEngine::selectLargestWeightCell()
{
    std::array<int, 4> cells{};
    std::array<float, 4> weights{};
    const auto position = morphPosition();
    // Up to four cells share the position, the room these arrays have; n tells how many entries
    // are filled.
    const int n = cellWeights (position.x, position.y, cells, weights);
    // The cells at the position get their curve sets, which applying the selection needs.
    if (n > 0)
        selectActiveCells (cells.data(), n, Side::messageThread);
    int best = -1;
    for (int k = 0; k < n; ++k)
        if (best < 0 || weights[(size_t) k] > weights[(size_t) best])
            best = k;
    book.nearestCell = best < 0 ? -1 : cells[(size_t) best];
}

void MorphEngine::applySelectedCell()
{
    const ShaperAudioProcessor::EditLock lock (processor);
    const int cell = book.nearestCell;
    // Does nothing without a selection, without a curve set for the cell, or when that cell was
    // the last one applied, so ending a second gesture on the same cell does not push it again.
    if (cell < 0 || cell >= morphCellCount || cellCurveSet (cell) == nullptr || cell == book.lanePushedCell)
        return;

    // Lives to the end of the method, so the model changes below are made with the morph as their
    // origin.
    const ChangeOrigin origin (ChangeOrigin::morphUpdate);
    for (int stage = 0; stage < numStages; ++stage)
    {
        processor.model().pushNodeCounts (stage, 1);
        processor.model().captureChainOpValues (stage, -1);
    }
    // Recorded only after each stage has been pushed; invalidateMorphCells sets it back to -1.
    book.lanePushedCell = cell;
    ++book.selectionAppliedCount;
}

void MorphEngine::resumeMorph()
{
    // A state restore holds the morph; the user's next touch of the pad resumes it, and hand
    // edits of EQ nodes stop being protected from the blend.
    if (processor.eqNodes().eqEditMarksAreSet())
        processor.eqNodes().clearEqEditMarks();
    if (cells().morphHeld == 0)
        return;
    // The lock is taken only when there is a hold to release.
    const ShaperAudioProcessor::EditLock lock (processor);
    cells().morphHeld = 0;
}

} // namespace shaper
