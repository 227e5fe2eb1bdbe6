// Morph cells of ShaperAudioProcessor: the sixteen stored states, their operations, reading a
// cell's curves and values back, the morph position and its gestures, and grid-bank files.

#include "processor/ShaperAudioProcessor.h"

#include "params/ChangeOrigin.h"
#include "params/ParameterWrites.h"
#include "state/PresetFiles.h"
#include "state/RegularFile.h"
#include "state/Settings.h"
#include "state/StateTreeKeys.h"
#include "state/ValueTreeCheck.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    using namespace statekeys;

    constexpr float gridMax = 3.0f;
    constexpr int gridColumns = 4;
    constexpr float percent = 0.01f;

    bool isCellIndex (int cell) noexcept
    {
        return cell >= 0 && cell < morphCellCount;
    }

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

    float plainValueOf (const juce::RangedAudioParameter* parameter, float absent)
    {
        return parameter != nullptr ? plainOf (*parameter, parameter->getValue()) : absent;
    }
} // namespace

//==============================================================================
// Storage

bool ShaperAudioProcessor::storeMorphCell (int cell)
{
    if (!isCellIndex (cell))
        return false;

    const EditLock lock (*this);
    auto tree = buildStateTree (false, false, false);
    if (morph().morphBlendingActive())
        rewriteEngagedCellCurves (tree);
    addPackedParameters (tree);
    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream stream (bytes, false);
        tree.writeToStream (stream);
    }
    if (bytes.isEmpty())
        return false;

    morphCellBlobs.bytes[(size_t) cell] = std::move (bytes);
    morphCellBlobs.filled[(size_t) cell] = true;
    morph().bookkeeping().cellsChanged = true;
    if (morph().bookkeeping().exactCell == cell)
        morph().bookkeeping().exactCell = -1;
    morph().dropCellCurveSets (cell);
    morph().retireCellTables (cell);
    ++morph().bookkeeping().cellGeneration;
    morph().bookkeeping().storedBlendCount = -1;
    return true;
}

bool ShaperAudioProcessor::restsOnOneUnchangedCell (int& cell)
{
    // Resting on one cell, with no layer edited since the blend put that cell's tables there.
    cell = morph().restingTableCell();
    if (!isCellIndex (cell))
        return false;
    auto table = std::make_unique<CurveTable>();
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
        {
            model::CurveModel live;
            live.copyFrom (*stageCurve (stage, layer));
            live.bake (*table, nullptr);
            const auto& current = morph().morphTables()[2 * stage + layer];
            if (!std::equal (table->coarse, table->coarse + CurveTable::coarsePointCount, current.coarse) ||
                !std::equal (table->fine, table->fine + CurveTable::finePointCount, current.fine))
                return false;
        }
    return true;
}

void ShaperAudioProcessor::rewriteEngagedCellCurves (juce::ValueTree& tree)
{
    // While cells drive the stages the live layers are neutral lines over the blend. Resting
    // untouched on one cell, that cell's own curves are what is heard, and they are stored as
    // they are. Otherwise each layer is stored as a fresh curve over its bake, with the symmetry
    // amounts at 0 so they are not applied twice when the cell is heard again.
    int restingCell = -1;
    const bool ownCurves = restsOnOneUnchangedCell (restingCell);
    const auto* restingCurves = ownCurves ? morph().cellCurveSet (restingCell) : nullptr;

    auto table = std::make_unique<CurveTable>();
    const auto& identity = CurveTable::identityTable();
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
        {
            model::CurveModel source;
            const model::CurveModel* prepared =
                restingCurves != nullptr ? (*restingCurves)[(size_t) (2 * stage + layer)].get() : nullptr;
            if (ownCurves)
                source.copyFrom (prepared != nullptr ? *prepared : *stageCurve (stage, layer));
            else
            {
                source.resetToDefault();
                source.dropNodeBoundOps();
                source.resetOpControls();
                source.syncMirrors();
                source.symW = 0.0f;
                source.qcColl = 0.0f;

                model::CurveModel live;
                live.copyFrom (*stageCurve (stage, layer));
                live.bake (*table, nullptr);
                const bool isIdentity =
                    std::equal (table->coarse, table->coarse + CurveTable::coarsePointCount, identity.coarse) &&
                    std::equal (table->fine, table->fine + CurveTable::finePointCount, identity.fine);
                if (!isIdentity)
                    source.setBaseTable (*table);
            }

            const auto existing = findStageCurveTree (tree, stage, layer);
            if (isCurveAtReset (source))
            {
                tree.removeChild (existing, nullptr);
                continue;
            }
            const auto written = writeStageCurveTree (source, stage, layer);
            const int index = tree.indexOf (existing);
            if (index >= 0)
            {
                tree.removeChild (index, nullptr);
                tree.addChild (written, index, nullptr);
            }
            else
                tree.appendChild (written, nullptr);
        }

    if (ownCurves)
        return;
    auto params = tree.getChildWithName (parameters.state.getType());
    for (int stage = 0; stage < numStages; ++stage)
        for (const char* name : { "symWarp", "qcCollapse" })
        {
            auto entry = params.getChildWithProperty (parameterIdKey, stagePrefixString (stage) + name);
            if (entry.isValid())
                entry.setProperty (parameterValueKey, 0.0f, nullptr);
        }
}

bool ShaperAudioProcessor::setMorphCellFromBytes (int cell, const void* bytes, std::size_t size)
{
    if (!isCellIndex (cell) || bytes == nullptr || size == 0)
        return false;

    const EditLock lock (*this);
    // The raw tree keeps the packed parameter block as it came; the state reader's pass only
    // proves that the block is accepted.
    if (!isWholeValueTree (bytes, size))
        return false;
    auto raw = juce::ValueTree::readFromData (bytes, size);
    if (!raw.hasType (stateRootType) || !readStateBlob (bytes, size).hasType (stateRootType))
        return false;

    raw.removeChild (raw.getChildWithName (morphType), nullptr);
    juce::MemoryBlock stored;
    {
        juce::MemoryOutputStream stream (stored, false);
        raw.writeToStream (stream);
    }
    // Written back, a tree read from damaged bytes need not read again (a text that was no valid
    // UTF-8 comes back re-encoded): only bytes that read as a state are kept.
    if (stored.isEmpty() || !readStateBlob (stored.getData(), stored.getSize()).hasType (stateRootType))
        return false;

    morphCellBlobs.bytes[(size_t) cell] = std::move (stored);
    morphCellBlobs.filled[(size_t) cell] = true;
    morph().bookkeeping().cellsChanged = true;
    morph().bookkeeping().exactCell = -1;
    invalidateMorphCells();
    return true;
}

bool ShaperAudioProcessor::loadMorphCellFromFile (int cell, const juce::File& file)
{
    const auto bytes = RegularFile::readWhole (file, presets::maxPresetFileBytes);
    if (!bytes.has_value() || bytes->isEmpty())
        return false;
    return setMorphCellFromBytes (cell, bytes->getData(), bytes->getSize());
}

void ShaperAudioProcessor::clearMorphCell (int cell)
{
    if (!isCellIndex (cell))
        return;
    const EditLock lock (*this);
    morphCellBlobs.bytes[(size_t) cell].reset();
    morphCellBlobs.filled[(size_t) cell] = false;
    morph().bookkeeping().cellsChanged = true;
    morph().bookkeeping().exactCell = -1;
    invalidateMorphCells();
}

void ShaperAudioProcessor::clearAllMorphCells()
{
    const EditLock lock (*this);
    for (int cell = 0; cell < morphCellCount; ++cell)
        clearMorphCell (cell);
}

bool ShaperAudioProcessor::swapMorphCells (int a, int b)
{
    if (!isCellIndex (a) || !isCellIndex (b) || a == b)
        return false;

    const EditLock lock (*this);
    std::swap (morphCellBlobs.bytes[(size_t) a], morphCellBlobs.bytes[(size_t) b]);
    std::swap (morphCellBlobs.filled[(size_t) a], morphCellBlobs.filled[(size_t) b]);
    morph().bookkeeping().cellsChanged = true;
    morph().bookkeeping().exactCell = -1;
    invalidateMorphCells();

    // A position resting on one of the two follows its cell.
    const auto position = morphPosition();
    if (position.x == std::floor (position.x) && position.y == std::floor (position.y))
    {
        const int resting = (int) position.x + gridColumns * (int) position.y;
        if (resting == a || resting == b)
        {
            const int other = resting == a ? b : a;
            movingMorph = true;
            setMorphPosition ((float) (other % gridColumns), (float) (other / gridColumns));
            movingMorph = false;
        }
    }
    return true;
}

int ShaperAudioProcessor::countMorphCells() const noexcept
{
    return (int) std::count (morphCellBlobs.filled.begin(), morphCellBlobs.filled.end(), true);
}

void ShaperAudioProcessor::invalidateMorphCells()
{
    ++morph().bookkeeping().cellGeneration;
    for (int cell = 0; cell < morphCellCount; ++cell)
        morph().retireCellTables (cell);
    morph().dropAllCellCurveSets();
    morph().bookkeeping().lanePushedCell = -1;
    morph().bookkeeping().storedBlendCount = -1;
}

//==============================================================================
// Reading cells

bool ShaperAudioProcessor::readMorphCell (int cell, juce::ValueTree& outState, juce::ValueTree& outParams) const
{
    outState = {};
    outParams = {};
    if (!isCellIndex (cell) || !morphCellBlobs.filled[(size_t) cell])
        return false;
    const auto& bytes = morphCellBlobs.bytes[(size_t) cell];
    if (bytes.isEmpty())
        return false;

    auto state = readStateBlob (bytes.getData(), bytes.getSize());
    if (!state.hasType (stateRootType))
        return false;
    outState = state;
    outParams = state.getChildWithName (parameters.state.getType());
    return true;
}

juce::ValueTree ShaperAudioProcessor::findStageCurveTree (const juce::ValueTree& state, int stageId, int layer)
{
    for (const auto& child : state)
    {
        if (!child.hasType (curveType))
            continue;
        const int stage = child.hasProperty (curveStageKey) ? (int) child[curveStageKey] : -1;
        const bool second = child.hasProperty (curveSecondKey) && (bool) child[curveSecondKey];
        if (stage == stageId && second == (layer == 1))
            return child;
    }
    return {};
}

void ShaperAudioProcessor::loadCellCurve (const juce::ValueTree& state, const juce::ValueTree& params, int stageKey,
                                          int stage, int layer, model::CurveModel& curve) const
{
    curve.reset (false);
    const auto tree = findStageCurveTree (state, stageKey, layer);
    if (tree.isValid())
        curve.fromTree (tree);

    const auto& prefix = stagePrefixString (stage);
    curve.symW = std::clamp (cellParamValue (params, prefix + "symWarp") * percent, 0.0f, 1.0f);
    curve.qcColl = std::clamp (cellParamValue (params, prefix + "qcCollapse") * percent, 0.0f, 1.0f);
}

float ShaperAudioProcessor::cellParamValue (const juce::ValueTree& params, const juce::String& parameterId) const
{
    const auto* parameter = parameters.getParameter (parameterId);
    if (parameter == nullptr)
        return 0.0f;

    if (params.isValid())
    {
        const auto child = params.getChildWithProperty (parameterIdKey, parameterId);
        if (child.isValid() && child.hasProperty (parameterValueKey))
            return (float) (double) child[parameterValueKey];
    }
    return plainOf (*parameter, parameter->getDefaultValue());
}

//==============================================================================
// Position and gestures

void ShaperAudioProcessor::setMorphPosition (float x, float y)
{
    if (auto* column = parameters.getParameter ("morphPos"))
        setParameterProgrammatically (*column, clampToGrid (x));
    if (auto* row = parameters.getParameter ("morphY"))
        setParameterProgrammatically (*row, gridMax - clampToGrid (y));
}

juce::Point<float> ShaperAudioProcessor::morphPosition() const
{
    const float x = plainValueOf (parameters.getParameter ("morphPos"), 0.0f);
    const float rowUp = plainValueOf (parameters.getParameter ("morphY"), gridMax);
    return { clampToGrid (x), clampToGrid (gridMax - rowUp) };
}

void ShaperAudioProcessor::setMorphActive (bool on)
{
    auto* column = parameters.getParameter ("morphPos");
    auto* row = parameters.getParameter ("morphY");
    if (on)
    {
        for (auto* parameter : { column, row })
            if (parameter != nullptr)
                parameter->beginChangeGesture();
        morph().bookkeeping().gestureActive = true;
        morph().clearMorphOverrideMarks();
        resumeMorph();
        return;
    }

    for (auto* parameter : { column, row })
        if (parameter != nullptr)
            parameter->endChangeGesture();
    morph().bookkeeping().gestureActive = false;
    selectLargestWeightCell();
    applySelectedCell();
}

void ShaperAudioProcessor::selectMorphCell (int cell)
{
    if (!isCellIndex (cell))
        return;
    auto* column = parameters.getParameter ("morphPos");
    auto* row = parameters.getParameter ("morphY");
    for (auto* parameter : { column, row })
        if (parameter != nullptr)
            parameter->beginChangeGesture();
    morph().bookkeeping().gestureActive = true;
    morph().clearMorphOverrideMarks();
    resumeMorph();
    setMorphPosition ((float) (cell % gridColumns), (float) (cell / gridColumns));
    for (auto* parameter : { column, row })
        if (parameter != nullptr)
            parameter->endChangeGesture();
    morph().bookkeeping().gestureActive = false;
    selectLargestWeightCell();
    applySelectedCell();
}

void ShaperAudioProcessor::selectLargestWeightCell()
{
    std::array<int, 4> cells{};
    std::array<float, 4> weights{};
    const auto position = morphPosition();
    const int n = morph().cellWeights (position.x, position.y, cells, weights);
    // The cells at the position get their curve sets, which applying the selection needs.
    if (n > 0)
        morph().selectActiveCells (cells.data(), n);
    int best = -1;
    for (int k = 0; k < n; ++k)
        if (best < 0 || weights[(size_t) k] > weights[(size_t) best])
            best = k;
    morph().bookkeeping().nearestCell = best < 0 ? -1 : cells[(size_t) best];
}

void ShaperAudioProcessor::applySelectedCell()
{
    const EditLock lock (*this);
    const int cell = morph().bookkeeping().nearestCell;
    if (cell < 0 || cell >= morphCellCount || morph().cellCurveSet (cell) == nullptr ||
        cell == morph().bookkeeping().lanePushedCell)
        return;

    const ChangeOrigin origin (ChangeOrigin::morphUpdate);
    for (int stage = 0; stage < numStages; ++stage)
    {
        pushNodeCounts (stage, 1);
        captureChainOpValues (stage, -1);
    }
    morph().bookkeeping().lanePushedCell = cell;
    ++morph().bookkeeping().selectionAppliedCount;
}

void ShaperAudioProcessor::resumeMorph()
{
    // A state restore holds the morph; the user's next touch of the pad resumes it, and hand
    // edits of EQ nodes stop being protected from the blend.
    if (eqNodeModel.eqEditMarksAreSet())
        eqNodeModel.clearEqEditMarks();
    if (morph().cells().morphHeld == 0)
        return;
    const EditLock lock (*this);
    morph().cells().morphHeld = 0;
}

//==============================================================================
// Frame cells

void ShaperAudioProcessor::selectFrameCellAsGesture (int stage, int frameCell)
{
    if (stage < 0 || stage >= numStages)
        return;
    const auto& prefix = stagePrefixString (stage);
    auto* column = parameters.getParameter (prefix + "framePos");
    auto* row = parameters.getParameter (prefix + "framePosY");
    for (auto* parameter : { column, row })
        if (parameter != nullptr)
            parameter->beginChangeGesture();
    frames().selectFrameCell (stage, frameCell);
    for (auto* parameter : { column, row })
        if (parameter != nullptr)
            parameter->endChangeGesture();
}

//==============================================================================
// Grid banks

juce::File ShaperAudioProcessor::gridBankFolder()
{
    return settings::presetFolder().getChildFile ("Grids");
}

bool ShaperAudioProcessor::saveGridBankFile (const juce::File& file, const std::optional<presets::PresetInfo>& meta)
{
    if (!file.getParentDirectory().createDirectory().wasOk())
        return false;

    juce::MemoryBlock blob;
    {
        const EditLock lock (*this);
        writeStateBlob (blob, true, false, false);
    }
    return presets::writeFileWithMeta (file, blob, meta);
}

bool ShaperAudioProcessor::loadGridBankFile (const juce::File& file)
{
    const auto bytes = RegularFile::readWhole (file, presets::maxGridFileBytes);
    if (!bytes.has_value() || bytes->isEmpty())
        return false;

    // One whole-state step, so that undoing it brings back the cells the bank replaced.
    return applyStateBlobUndoable (bytes->getData(), bytes->getSize(),
                                   "Load grid " + file.getFileNameWithoutExtension(), 2, {});
}

void ShaperAudioProcessor::MorphCellServices::checkPublicationGuarded() noexcept
{
    processor.checkPublicationGuarded();
}

bool ShaperAudioProcessor::MorphCellServices::renderingIdle() const noexcept
{
    return processor.audioThreadId.load() == noThread;
}

bool ShaperAudioProcessor::MorphCellServices::onRenderingThread() const noexcept
{
    return currentThreadIdentity() == processor.audioThreadId.load();
}

void ShaperAudioProcessor::MorphCellServices::prepareCellsForAudioBlend()
{
    if (processor.countMorphCells() >= 2 && processor.audioBlocksFlowing())
    {
        processor.morph().prepareChangedMorphCells();
        processor.morph().bakeAllMorphCells();
    }
}

} // namespace shaper
