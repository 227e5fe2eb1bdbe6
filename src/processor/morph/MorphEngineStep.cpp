// The morph step of the morph engine: curves cannot be blended node by node, so every filled
// morph cell is baked into a set of 24 tables, and while morphing each stage curve becomes a
// neutral line whose base table is the weighted sum of the nearest cells' tables. The step also
// keeps the curve sets of the cells in use, enters and leaves blending (saving and restoring the
// symmetry amounts the tables already carry) and applies an exactly hit cell's whole state once.

#include "processor/morph/MorphEngine.h"

#include "processor/ShaperAudioProcessor.h"

#include "params/ChangeOrigin.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr float gridMax = 3.0f;
    constexpr int gridColumns = 4;
    constexpr int maxActiveCells = 4;
    constexpr int layers = 2;

    bool isCell (int cell) noexcept
    {
        return cell >= 0 && cell < morphCellCount;
    }

    bool sameTable (const CurveTable& a, const CurveTable& b) noexcept
    {
        return std::equal (a.coarse, a.coarse + CurveTable::coarsePointCount, b.coarse) &&
               std::equal (a.fine, a.fine + CurveTable::finePointCount, b.fine);
    }

    /** The table's values as the curve's base table, without allocating once its storage is
        reserved; false (nothing changed) when it is not. */
    bool assignBaseTableInPlace (model::CurveModel& curve, const CurveTable& table) noexcept
    {
        if (curve.baseTable.capacity() < (std::size_t) model::CurveModel::baseTableSize)
            return false;
        curve.baseTable.resize ((std::size_t) model::CurveModel::baseTableSize);
        std::copy (table.coarse, table.coarse + CurveTable::coarsePointCount, curve.baseTable.begin());
        std::copy (table.fine, table.fine + CurveTable::finePointCount,
                   curve.baseTable.begin() + CurveTable::coarsePointCount);
        ++curve.baseRevision;
        curve.dirty = true;
        return true;
    }
} // namespace

//==============================================================================
// The step

void MorphEngine::morphStep (bool force)
{
    runMorphStep (force, Side::messageThread);
}

void MorphEngine::morphStepOffline()
{
    runMorphStep (false, Side::audioThread);
}

void MorphEngine::runMorphStep (bool force, Side side)
{
    const bool messageSide = side == Side::messageThread;
    const ShaperAudioProcessor::EditLock lock (processor);

    // 1. The cells changed under a running blend: every stage is heard again.
    if (morphReapply)
    {
        morphReapply = false;
        processor.curveBridge().markAllStagesDirty();
        processor.curveBridge().publishCurves (-1.0f);
    }

    // 2-3.
    if (countMorphCells() < 2)
    {
        book.exactCell = book.nearestCell = book.lanePushedCell = -1;
        resumeMorph();
        return;
    }
    if (cellSet.morphHeld != 0)
        return;

    // 4-5. Nothing is parsed or baked on the rendering thread; the message thread catches up.
    if (!messageSide)
    {
        if (morphCellsMarkedChanged())
            return;
        for (int cell = 0; cell < morphCellCount; ++cell)
            if (morphCellBlobs.filled[(size_t) cell] && cellSet.cellTables[(size_t) cell] == nullptr)
                return;
    }
    else
    {
        prepareChangedMorphCells();
        bakeAllMorphCells();
    }

    // 6-8.
    const float column = processor.parameterSet().cached().morphPos != nullptr
                             ? processor.parameterSet().cached().morphPos->load()
                             : 0.0f;
    const float x = std::isfinite (column) ? std::clamp (column, 0.0f, gridMax) : 0.0f;
    const float rowUp = processor.parameterSet().cached().morphY != nullptr
                            ? processor.parameterSet().cached().morphY->load()
                            : gridMax;
    const float y = gridMax - std::clamp (rowUp, 0.0f, gridMax);
    std::array<int, 4> cells{};
    std::array<float, 4> weights{};
    const int n = cellWeights (x, y, cells, weights);
    if (n == 0)
        return;
    int best = 0;
    for (int k = 1; k < n; ++k)
        if (weights[(size_t) k] > weights[(size_t) best])
            best = k;
    book.nearestCell = cells[(size_t) best];
    selectActiveCells (cells.data(), n, side);

    // 9. With no audio running the tick blends the parameters itself; the flag keeps the
    // renderer's own call out should a block start meanwhile.
    if (messageSide && !processor.audioBlocksFlowing())
    {
        publishMorphCells();
        msgBlendBusy.exchange (1);
        if (!processor.audioBlocksFlowing())
            applyMorphBlend (newestMorphCellSet(), Side::messageThread);
        msgBlendBusy.exchange (0);
    }

    // 10-11.
    if (messageSide)
        flushMorphedParameters();
    if (blendCellTables (cells.data(), weights.data(), n, side))
    {
        processor.curveBridge().markAllStagesDirty();
        processor.curveBridge().publishCurves (-1.0f);
    }

    // 12.
    if (!movingMorph && !book.gestureActive)
        applySelectedCell();

    // 13. Resting exactly on a filled cell: its whole state, once.
    if (!force)
        return;
    const bool whole = x == std::floor (x) && y == std::floor (y);
    const int exact = whole ? (int) x + gridColumns * (int) y : -1;
    if (!isCell (exact) || !morphCellBlobs.filled[(size_t) exact])
    {
        book.exactCell = -1;
        return;
    }
    if (exact == book.exactCell)
        return;

    const auto& bytes = morphCellBlobs.bytes[(size_t) exact];
    if (messageSide && !bytes.isEmpty())
    {
        const juce::MemoryBlock copy (bytes); // the load may rewrite the cells it keeps
        processor.stateCodec().applyStateTree (copy.getData(), copy.getSize(), 1, true, nullptr);
    }
    book.exactCell = exact;
    selectActiveCells (cells.data(), n, side);
    if (messageSide)
        bakeAllMorphCells();
    if (blendCellTables (cells.data(), weights.data(), n, side))
    {
        processor.curveBridge().markAllStagesDirty();
        processor.curveBridge().publishCurves (-1.0f);
    }
}

void MorphEngine::leaveMorphIfEmpty()
{
    if (!morphBlending.load() || blendCache.blended || countMorphCells() >= 2)
        return;

    const ShaperAudioProcessor::EditLock lock (processor);
    const ChangeOrigin origin (ChangeOrigin::morphUpdate);
    morphBlending.store (false);
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& saved = savedSymmetry[(size_t) stage];
        auto& record = processor.stageArea().stage (stage);
        for (int layer = 0; layer < layers; ++layer)
        {
            record.layers[(size_t) layer].symW = saved[(size_t) (2 * layer)];
            record.layers[(size_t) layer].qcColl = saved[(size_t) (2 * layer + 1)];
        }
        // The model side glides from these; restored, nothing glides.
        processor.model().edits().stages[(size_t) stage].symW = saved[0];
        processor.model().edits().stages[(size_t) stage].qcColl = saved[1];
        processor.frames().gridCache (stage).x = -1.0f; // the next frame blend runs whole
    }
    processor.frames().ghostRevision.fetch_add (1);
    processor.curveBridge().markAllStagesDirty();
    processor.curveBridge().publishCurves (-1.0f);
}

//==============================================================================
// Table sets and curve sets

void MorphEngine::selectActiveCells (const int* cells, int count, Side side)
{
    // The pad's gesture end calls this too; the offline engine step may be in its model work.
    const ShaperAudioProcessor::EditLock lock (processor);
    const bool messageSide = side == Side::messageThread;
    std::array<bool, morphCellCount> active{};
    for (int k = 0; k < std::min (count, maxActiveCells); ++k)
        if (isCell (cells[k]))
            active[(size_t) cells[k]] = true;

    for (int cell = 0; cell < morphCellCount; ++cell)
    {
        auto& models = cellModels[(size_t) cell];
        auto& spare = spareCellModels[(size_t) cell];
        if (active[(size_t) cell])
        {
            if (models != nullptr)
                continue;
            if (spare != nullptr)
                models = std::move (spare);
            else if (messageSide)
                models = buildCellModels (cell);
            if (models == nullptr)
                continue; // on the rendering thread without a spare set: no curves for now
            if (messageSide)
                rebakeCellFromModels (cell);
            else
                rebakeCellInPlace (cell);
            blendCache.count = -1;
            continue;
        }
        if (models == nullptr)
            continue;
        // Parked rather than freed while offline; the rendering thread frees nothing, so there an
        // older spare leaves the set installed.
        if (!offlinePrepared.load() && messageSide)
            models.reset();
        else if (spare == nullptr || messageSide)
            spare = std::move (models);
    }
}

std::unique_ptr<MorphEngine::CellCurveSet> MorphEngine::buildCellModels (int cell)
{
    juce::ValueTree state, params;
    if (!readMorphCell (cell, state, params))
        return nullptr;
    auto set = std::make_unique<CellCurveSet>();
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < layers; ++layer)
        {
            auto curve = std::make_unique<model::CurveModel>();
            loadCellCurve (state, params, stage, stage, layer, *curve);
            curve->reserveStorage();
            curve->preallocate();
            (*set)[(size_t) (2 * stage + layer)] = std::move (curve);
        }
    return set;
}

void MorphEngine::bakeMorphCell (int cell)
{
    // It allocates a table set: the offline step's half leaves an unbaked cell to the tick.
    jassert (!services.onRenderingThread());
    if (!isCell (cell))
        return;
    const ShaperAudioProcessor::EditLock lock (processor);
    if (morphCellBlobs.filled[(size_t) cell] && cellModels[(size_t) cell] != nullptr)
    {
        rebakeCellFromModels (cell);
        return;
    }

    juce::ValueTree state, params;
    if (!readMorphCell (cell, state, params))
    {
        retireCellTables (cell);
        blendCache.blended = false;
        return;
    }
    StageCurveTables tables;
    makeStageCurveTables (tables);
    model::CurveModel curve;
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < layers; ++layer)
        {
            loadCellCurve (state, params, stage, stage, layer, curve);
            curve.bake (tables[(size_t) (2 * stage + layer)], nullptr);
        }
    retireCellTables (cell);
    ensureCurveBlendTables();
    cellSet.cellTables[(size_t) cell] = std::move (tables);
    blendCache.blended = false;
}

void MorphEngine::ensureCurveBlendTables()
{
    // Before the first cell's tables are handed over: an audio side that sees a cell set with
    // tables in it (published after this) also sees the tables the blend writes into.
    if (morphCurveTables == nullptr)
        makeStageCurveTables (morphCurveTables);
}

void MorphEngine::bakeAllMorphCells()
{
    for (int cell = 0; cell < morphCellCount; ++cell)
        if (morphCellBlobs.filled[(size_t) cell] && cellSet.cellTables[(size_t) cell] == nullptr)
            bakeMorphCell (cell);
}

void MorphEngine::rebakeCellFromModels (int cell)
{
    // It allocates a table set: the offline engine step bakes in place instead.
    jassert (!services.onRenderingThread());
    if (!isCell (cell) || cellModels[(size_t) cell] == nullptr)
        return;
    auto& set = *cellModels[(size_t) cell];

    // Into a fresh set: the audio side may still read the published one.
    const ShaperAudioProcessor::EditLock lock (processor);
    StageCurveTables tables;
    makeStageCurveTables (tables);
    for (int table = 0; table < stageCurveTableCount; ++table)
        if (set[(size_t) table] != nullptr)
            set[(size_t) table]->bake (tables[table], nullptr);
    const auto* old = cellSet.cellTables[(size_t) cell].get();
    bool same = old != nullptr;
    for (int table = 0; table < stageCurveTableCount && same; ++table)
        same = sameTable (old[table], tables[table]);
    if (same)
        return; // nothing to hand over: the published set already holds these tables
    retireCellTables (cell);
    ensureCurveBlendTables();
    cellSet.cellTables[(size_t) cell] = std::move (tables);
    blendCache.blended = false;
}

void MorphEngine::rebakeCellInPlace (int cell)
{
    jassert (services.onRenderingThread());
    if (!isCell (cell) || cellModels[(size_t) cell] == nullptr)
        return;
    auto& set = *cellModels[(size_t) cell];
    auto* tables = cellSet.cellTables[(size_t) cell].get();
    if (tables == nullptr)
        return;
    for (int table = 0; table < stageCurveTableCount; ++table)
        if (set[(size_t) table] != nullptr && !set[(size_t) table]->needsPreallocation())
            set[(size_t) table]->bake (tables[table], processor.curveBridge().bakeScratch());
    blendCache.blended = false;
}

void MorphEngine::prepareMorphCellsOffline()
{
    const ShaperAudioProcessor::EditLock lock (processor);
    // Its callers (the mode change and the post-edit refresh) never run inside a block.
    jassert (!services.onRenderingThread());
    offlinePrepared.store (true);
    if (countMorphCells() < 2)
        return;
    prepareChangedMorphCells();
    bakeAllMorphCells();
    for (int cell = 0; cell < morphCellCount; ++cell)
        if (morphCellBlobs.filled[(size_t) cell] && cellModels[(size_t) cell] == nullptr &&
            spareCellModels[(size_t) cell] == nullptr)
            spareCellModels[(size_t) cell] = buildCellModels (cell);
}

void MorphEngine::releaseOfflineCurveSets() noexcept
{
    offlinePrepared.store (false);
    for (auto& set : spareCellModels)
        set.reset();
}

const MorphEngine::CellCurveSet* MorphEngine::cellCurveSet (int cell) const noexcept
{
    return isCell (cell) ? cellModels[(size_t) cell].get() : nullptr;
}

void MorphEngine::dropCellCurveSets (int cell) noexcept
{
    if (!isCell (cell))
        return;
    spareCellModels[(size_t) cell].reset();
    cellModels[(size_t) cell].reset();
}

void MorphEngine::dropAllCellCurveSets() noexcept
{
    for (int cell = 0; cell < morphCellCount; ++cell)
        dropCellCurveSets (cell);
    offlinePrepared.store (false);
    // The stage curves carry a blend of cells that are gone: the next morph step republishes.
    if (blendCache.blended)
    {
        blendCache.blended = false;
        morphReapply = true;
    }
}

void MorphEngine::forgetTableBlend() noexcept
{
    blendCache.count = -1;
    blendCache.blended = false;
}

const CurveTable* MorphEngine::cellTablesFor (int cell, int stage)
{
    if (!isCell (cell) || stage < 0 || stage >= numStages)
        return nullptr;
    if (morphCellBlobs.filled[(size_t) cell] && cellSet.cellTables[(size_t) cell] == nullptr)
        bakeMorphCell (cell);
    const auto* tables = cellSet.cellTables[(size_t) cell].get();
    return tables != nullptr ? tables + 2 * stage : nullptr;
}

//==============================================================================
// Table blend

bool MorphEngine::blendCellTables (const int* cells, const float* weights, int count, Side side)
{
    count = std::clamp (count, 0, maxActiveCells);
    auto& cache = blendCache;
    bool same = cache.blended && count == cache.count;
    for (int k = 0; k < count && same; ++k)
        same = cells[k] == cache.cells[(size_t) k] && weights[k] == cache.weights[(size_t) k];
    if (same || count == 0)
        return false;

    cache.count = count;
    for (int k = 0; k < count; ++k)
    {
        cache.cells[(size_t) k] = cells[k];
        cache.weights[(size_t) k] = weights[k];
    }

    std::array<const CurveTable*, maxActiveCells> sets{};
    for (int k = 0; k < count; ++k)
        sets[(size_t) k] = isCell (cells[k]) ? cellSet.cellTables[(size_t) cells[k]].get() : nullptr;

    for (int table = 0; table < stageCurveTableCount; ++table)
    {
        auto& result = blendedTables[table];
        bool identical = sets[0] != nullptr;
        for (int k = 1; k < count && identical; ++k)
            identical = sets[(size_t) k] != nullptr && sameTable (sets[0][table], sets[(size_t) k][table]);

        if (count == 1 || identical)
        {
            if (sets[0] != nullptr)
                result = sets[0][table];
            else
                CurveTable::makeIdentity (result);
            continue;
        }
        if (count == 2 && sets[0] != nullptr && sets[1] != nullptr)
        {
            shaper::blendTables (result, sets[0][table], sets[1][table], weights[1]);
            continue;
        }

        // A cell without a table set adds nothing to the sum.
        bool valid = true;
        for (int point = 0; point < CurveTable::coarsePointCount; ++point)
        {
            float sum = 0.0f;
            for (int k = 0; k < count; ++k)
                if (sets[(size_t) k] != nullptr)
                    sum += weights[k] * sets[(size_t) k][table].coarse[point];
            result.coarse[point] = sum;
        }
        for (int point = 0; point < CurveTable::finePointCount; ++point)
        {
            float sum = 0.0f;
            for (int k = 0; k < count; ++k)
                if (sets[(size_t) k] != nullptr)
                    sum += weights[k] * sets[(size_t) k][table].fine[point];
            result.fine[point] = sum;
        }
        for (int k = 0; k < count; ++k)
            valid = valid && sets[(size_t) k] != nullptr && sets[(size_t) k][table].fineValid != 0;
        result.setFlagWord (valid ? CurveTable::flagFineValid : CurveTable::flagNothingValid);
        result.identity = false;
    }

    applyMorphTables (side);
    cache.blended = true;
    return true;
}

void MorphEngine::applyMorphTables (Side side)
{
    if (!morphBlending.load())
    {
        // The cells' tables already carry their own symmetry and quadrant clip, so the curves
        // put theirs aside while they play the blend.
        const ChangeOrigin origin (ChangeOrigin::morphUpdate);
        for (int stage = 0; stage < numStages; ++stage)
        {
            auto& saved = savedSymmetry[(size_t) stage];
            for (int layer = 0; layer < layers; ++layer)
            {
                auto& curve = processor.stageArea().stage (stage).layers[(size_t) layer];
                saved[(size_t) (2 * layer)] = curve.symW;
                saved[(size_t) (2 * layer + 1)] = curve.qcColl;
                ++curve.loadRevision;
                curve.resetToDefault();
                curve.resetOpControls();
                curve.dirty = true;
                curve.syncMirrors();
                curve.symW = 0.0f;
                curve.qcColl = 0.0f;
            }
        }
        morphBlending.store (true);
        processor.frames().ghostRevision.fetch_add (1);
    }

    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < layers; ++layer)
        {
            auto& curve = processor.stageArea().stage (stage).layers[(size_t) layer];
            const auto& table = blendedTables[2 * stage + layer];
            if (side == Side::audioThread)
                assignBaseTableInPlace (curve, table);
            else
                curve.setBaseTable (table);
        }
}

//==============================================================================
// The audio side's curve-table blend

void MorphEngine::republishStageBlend (int stage, float glideA, float glideB) noexcept
{
    if (stage < 0 || stage >= numStages)
        return;
    auto& audio = processor.stageArea().stage (stage).audio;
    for (int layer = 0; layer < layers; ++layer)
    {
        auto& changed = curveChanged()[(size_t) (2 * stage + layer)];
        if (changed.load() == 0 || curveTables() == nullptr)
            continue;
        if (!assignBaseTableInPlace (audio.audioModels[(size_t) layer], curveTables()[2 * stage + layer]))
            continue; // kept for a later step: no storage to take it without allocating
        changed.store (0);
        audio.rebakeRequested[(size_t) layer] = 1;
    }
    processor.curveBridge().scheduleStageRebake (stage, glideA, glideB);
}

} // namespace shaper
