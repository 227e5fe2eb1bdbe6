// The model side's half of the engine model synchronisation on the stage model: the one step that
// brings the model's stage curves in line with Curve Split, symmetry warp, band inheritance, slot
// lanes and glides. It runs once at construction, from the tick, and offline inside the engine
// step's model work; the audio side's half, the curve steps both share and the hand-back between
// them are the curve bridge's (bridge/CurveBridgeModelSync.cpp).

#include "processor/model/StageModel.h"

#include "engine/NoGlideBit.h"
#include "processor/CurveLayers.h"
#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace shaper
{

namespace
{
    constexpr float fullSymmetryPercent = 100.0f;
    constexpr float glideTolerance = 1.0e-6f;
} // namespace

void StageModel::syncEngineModel (float timeStepSeconds, ModelSyncPass pass)
{
    syncModelSide (timeStepSeconds, -1.0f, pass);
    // Copying frames allocates: the rendering thread's offline pass leaves it to the tick.
    if (pass != ModelSyncPass::offline)
        copyFramesToLayerB();
}

void StageModel::engineModelSyncOnce()
{
    curveEdits.constructionGuard = true;
    syncModelSide (ShaperAudioProcessor::tickSeconds, -1.0f, ModelSyncPass::construction);
    curveEdits.constructionGuard = false;
    processor.curveBridge().resetAudioStages();
}

bool StageModel::syncModelSide (float timeStepSeconds, float glideHintSeconds, ModelSyncPass pass)
{
    const bool construction = pass == ModelSyncPass::construction;
    auto& stageArea = processor.stageArea();
    auto& bridge = processor.curveBridge();
    const int mode = construction ? CurveBridge::fullSyncMode : CurveBridge::modelSyncMode;

    const ShaperAudioProcessor::EditLock lock (processor);
    updateStageFlags();

    // Only the message thread edits the layers outright, and only while no block renders.
    const bool split = anyStageUsesChanInd();
    const bool mayEdit = construction || (pass == ModelSyncPass::tick && !processor.audioBlocksFlowing());
    bool changed = false;

    // What the audio side handed back, the first layer B of a split, the mirrored right halves.
    changed = pass == ModelSyncPass::offline ? bridge.adoptAudioResultsOffline() : bridge.adoptAudioResults();
    if (mayEdit)
        for (int stage = 0; stage < numStages; ++stage)
            changed = initSplitLayer (stage) || changed;

    for (int stage = 0; stage < numStages; ++stage)
    {
        if (!symmetryBelowFull (stage) || !mayEdit)
            continue;
        auto& record = stageArea.stage (stage);
        auto& state = curveEdits.stages[(size_t) stage];
        bool mirrored = record.layers[layerA].mirrorRightHalf();
        mirrored = record.layers[layerB].mirrorRightHalf() || mirrored;
        if (state.ghost != nullptr && state.ghost->mirrorRightHalf())
        {
            ++state.ghostRevision;
            mirrored = true;
        }
        if (mirrored)
        {
            changed = true;
            pushNodeLanes (stage, 0);
        }
    }

    if (changed)
        bridge.markAllStagesDirty();

    // Band inheritance: a newly live row takes the curve and EQ of the row that carried the
    // column, where its own are still untouched.
    for (int column = 0; column < numColumns; ++column)
    {
        auto& block = stageArea.columns[(size_t) column];
        const int bands = services.columnBandCount (column);
        const int old = block.lastSyncedBandCount;
        block.lastSyncedBandCount = bands;
        const int source = bands > old ? processor.grid().activeRowOfColumn (column) : -1;
        if (source < 0)
            continue;
        const int sourceStage = block.stages[(size_t) source].stageId;
        for (int row = bands < 2 ? 0 : 3 - bands; row <= 2; ++row)
        {
            if (row == source || (old >= 2 && row >= 3 - old))
                continue;
            const int target = block.stages[(size_t) row].stageId;
            auto& targetRecord = stageArea.stage (target);
            bool copied = false;
            for (int layer : { layerA, layerB })
            {
                if (layer == layerB && !split)
                    continue;
                auto& curve = targetRecord.layers[(size_t) layer];
                if (!CurveBridge::isUntouched (curve))
                    continue;
                curve.copyFrom (stageArea.stage (sourceStage).layers[(size_t) layer]);
                curve.syncMirrors();
                targetRecord.curveDirty[(size_t) layer] = true;
                captureChainOpValues (target, layer);
                copied = true;
                changed = true;
            }
            if (copied)
                pushNodeLanes (target, 0);
            for (int side : { 0, (int) numStages })
                processor.eqNodes().inheritEqSide (sourceStage + side, target + side);
        }
    }

    // A Curve Split switch: at construction layer B is published at once; later the tick's
    // publication below and the audio side's own rebake carry it.
    if (curveEdits.curveSplitChanged[0].exchange (false) && construction)
    {
        for (int stage = 0; stage < numStages; ++stage)
            stageArea.stage (stage).curveDirty[layerB] = true;
        bridge.publishCurves (-1.0f);
    }
    if (changed)
    {
        bridge.markAllStagesDirty();
        bridge.publishCurves (-1.0f);
    }

    // The curve steps the audio side's half runs too; a hand-held node is pinned only off the
    // rendering thread, where the motion replay's message side is.
    const auto steps = bridge.syncModelCurves (mode, split, timeStepSeconds, glideHintSeconds, mayEdit,
                                               pass != ModelSyncPass::offline, changed);

    // Outside construction only a grid-mode stage needs the publication now: the others are
    // published by the edits themselves and followed by the audio side's own synchronisation.
    if (steps.changed || steps.nodeMoving)
    {
        if (construction)
            bridge.publishCurves (steps.glide);
        else
        {
            bool gridDirty = false;
            for (int stage = 0; stage < numStages; ++stage)
                gridDirty =
                    gridDirty || (stageArea.stage (stage).gridMode && stageArea.stage (stage).curveDirty[layerA]);
            if (gridDirty)
                bridge.publishCurves (steps.glide);
        }
    }

    if (steps.stillGliding || steps.nodeMoving)
    {
        services.requestSync (ChangeFlag::modelSync);
        if (construction)
            services.requestSync (ChangeFlag::audioSync);
    }
    return steps.changed;
}

bool StageModel::glideStageSymmetry (int stage, int mode, float f1, bool& stillGliding)
{
    const auto& state = curveEdits.stages[(size_t) stage];
    const auto& audio = processor.stageArea().stage (stage).audio;
    const std::uint8_t bits = isAnyNoGlide() ? noGlideMask (stage) : 0;
    bool changed = false;

    for (int which = 0; which < 2; ++which)
    {
        const auto* address =
            services.shapeAmountValue (stage, which == 0 ? CurveShapeAmount::symmetry : CurveShapeAmount::collapse);
        if (address == nullptr)
            continue;
        const float target = std::clamp (services.readFinite (address, 0.0f) / 100.0f, 0.0f, 1.0f);
        const float current = mode == CurveBridge::audioSyncMode ? (which == 0 ? audio.audioSymW : audio.audioQcColl)
                                                                 : (which == 0 ? state.symW : state.qcColl);
        const bool jumps = hasNoGlideBit (bits, which == 0 ? NoGlideBit::symmetryWarp : NoGlideBit::quadrantCollapse);
        const float f = jumps ? 1.0f : f1;
        float next = target;
        if (current >= 0.0f)
        {
            const float step = current + f * (target - current);
            if (std::abs (target - current) > glideTolerance && step != current)
                next = step;
            if (next == current)
                continue;
        }
        if (which == 0)
            setSymWarp (stage, next, mode);
        else
            setQcCollapse (stage, next, mode);
        changed = true;
        if (current >= 0.0f && f < 1.0f)
            stillGliding = true;
    }
    return changed;
}

void StageModel::updateStageFlags() noexcept
{
    // Morph blending and frame-grid cells decide whether a stage plays its own curve; without a
    // blend no cell is pending, and without a ghost the grid never sits on one.
    const bool blending = processor.morph().morphBlendingActive();
    const bool pending = false;
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& layer = processor.stageArea().stage (stage).layers[layerA];
        const bool direct = blending ? !pending : (!layer.hasFrames() || onWholeCell (stage));
        const std::uint8_t flags = (std::uint8_t) ((direct ? 1 : 0) | (pending ? 2 : 0) | (blending ? 4 : 0));
        curveEdits.stages[(size_t) stage].stageFlags.store (flags);
    }
}

bool StageModel::initSplitLayer (int stage)
{
    auto& record = processor.stageArea().stage (stage);
    auto& state = curveEdits.stages[(size_t) stage];
    if (!curveSplitOn (stage))
    {
        state.splitActive = false;
        return false;
    }
    if (state.splitActive)
        return false;
    state.splitActive = true;

    auto& b = record.layers[layerB];
    if (!record.secondLayerSeeding || !CurveBridge::isUntouched (b))
        return false;
    b.copyFrom (record.layers[layerA]);
    record.layers[layerA].clearNodeLinks();
    b.clearNodeLinks();
    captureChainOpValues (stage, layerB);
    pushNodeCounts (stage, 0);
    return true;
}

bool StageModel::curveSplitOn (int stage) const noexcept
{
    return services.curveSplitValue (stage) > 0.0f;
}

float StageModel::stageChanInd (int stage) const noexcept
{
    const float value = services.curveSplitValue (stage);
    return std::isfinite (value) ? std::clamp (value, 0.0f, 1.0f) : 0.0f;
}

bool StageModel::symmetryBelowFull (int stage) const noexcept
{
    const auto* symWarp = services.shapeAmountValue (stage, CurveShapeAmount::symmetry);
    return symWarp != nullptr && services.readFinite (symWarp, fullSymmetryPercent) < fullSymmetryPercent;
}

void StageModel::copyFramesToLayerB()
{
    std::optional<ShaperAudioProcessor::EditLock> lock;
    if (processor.getActiveEditor() != nullptr)
        lock.emplace (processor);
    for (int stage = 0; stage < numStages; ++stage)
    {
        if (!curveEdits.stages[(size_t) stage].frameRequest.exchange (false))
            continue;
        auto& record = processor.stageArea().stage (stage);
        if (record.layers[layerB].hasFrames())
            continue;
        record.layers[layerB].copyFramesFrom (record.layers[layerA]);
        ++record.layers[layerB].framesRevision;
    }
}

} // namespace shaper
