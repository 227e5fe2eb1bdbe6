// The model side's half of the engine model synchronisation on ShaperAudioProcessor: the one step
// that brings the model's stage curves in line with Curve Split, symmetry warp, band inheritance,
// slot lanes and glides. It runs once at construction, from the tick, and offline inside the
// engine step's model work; the audio side's half, the curve steps both share and the hand-back
// between them are the curve bridge's (bridge/CurveBridgeModelSync.cpp). Also what the bridge's
// synchronisation steps ask of the processor.

#include "processor/ProcessorServices.h"

#include "chain/SignalPrimitives.h"
#include "processor/CurveLayers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace shaper
{

namespace
{
    constexpr float fullSymmetryPercent = 100.0f;
    constexpr float glideTolerance = 1.0e-6f;
} // namespace

void ShaperAudioProcessor::syncEngineModel (float timeStepSeconds, ModelSyncPass pass)
{
    syncModelSide (timeStepSeconds, -1.0f, pass);
    copyFramesToLayerB();
}

void ShaperAudioProcessor::engineModelSyncOnce()
{
    stageModel.edits().constructionGuard = true;
    syncModelSide (tickSeconds, -1.0f, ModelSyncPass::construction);
    stageModel.edits().constructionGuard = false;
    bridge.resetAudioStages();
}

bool ShaperAudioProcessor::syncModelSide (float timeStepSeconds, float glideHintSeconds, ModelSyncPass pass)
{
    const bool construction = pass == ModelSyncPass::construction;
    const int mode = construction ? CurveBridge::fullSyncMode : CurveBridge::modelSyncMode;

    const EditLock lock (*this);
    updateStageFlags();

    // Only the message thread edits the layers outright, and only while no block renders.
    const bool split = stageModel.layersSplit();
    const bool mayEdit = construction || (pass == ModelSyncPass::tick && !audioBlocksFlowing());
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
        auto& record = stageRecords.stage (stage);
        auto& state = stageModel.edits().stages[(size_t) stage];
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
            stageModel.pushNodeLanes (stage, 0);
        }
    }

    if (changed)
        bridge.markAllStagesDirty();

    // Band inheritance: a newly live row takes the curve and EQ of the row that carried the
    // column, where its own are still untouched.
    for (int column = 0; column < numColumns; ++column)
    {
        auto& block = stageRecords.columns[(size_t) column];
        const int bands = GridTopology::bandCountFromParameter (cachedParameters.columns[(size_t) column].bands);
        const int old = block.lastSyncedBandCount;
        block.lastSyncedBandCount = bands;
        const int source = bands > old ? gridTopology.activeRowOfColumn (column) : -1;
        if (source < 0)
            continue;
        const int sourceStage = block.stages[(size_t) source].stageId;
        for (int row = bands < 2 ? 0 : 3 - bands; row <= 2; ++row)
        {
            if (row == source || (old >= 2 && row >= 3 - old))
                continue;
            const int target = block.stages[(size_t) row].stageId;
            auto& targetRecord = stageRecords.stage (target);
            bool copied = false;
            for (int layer : { layerA, layerB })
            {
                if (layer == layerB && !split)
                    continue;
                auto& curve = targetRecord.layers[(size_t) layer];
                if (!CurveBridge::isUntouched (curve))
                    continue;
                curve.copyFrom (stageRecords.stage (sourceStage).layers[(size_t) layer]);
                curve.syncMirrors();
                targetRecord.curveDirty[(size_t) layer] = true;
                stageModel.captureChainOpValues (target, layer);
                copied = true;
                changed = true;
            }
            if (copied)
                stageModel.pushNodeLanes (target, 0);
            for (int side : { 0, (int) numStages })
                eqNodeModel.inheritEqSide (sourceStage + side, target + side);
        }
    }

    // A Curve Split switch: at construction layer B is published at once; later the tick's
    // publication below and the audio side's own rebake carry it.
    if (stageModel.edits().curveSplitChanged[0].exchange (false) && construction)
    {
        for (int stage = 0; stage < numStages; ++stage)
            stageRecords.stage (stage).curveDirty[layerB] = true;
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
                    gridDirty || (stageRecords.stage (stage).gridMode && stageRecords.stage (stage).curveDirty[layerA]);
            if (gridDirty)
                bridge.publishCurves (steps.glide);
        }
    }

    if (steps.stillGliding || steps.nodeMoving)
    {
        changeFlags.set (ChangeFlag::modelSync);
        if (construction)
            changeFlags.set (ChangeFlag::audioSync);
    }
    return steps.changed;
}

bool ShaperAudioProcessor::glideStageSymmetry (int stage, int mode, float f1, bool& stillGliding)
{
    const auto& addresses = cachedParameters.stages[(size_t) stage];
    const auto& state = stageModel.edits().stages[(size_t) stage];
    const auto& audio = stageRecords.stage (stage).audio;
    const std::uint8_t bits = stageModel.isAnyNoGlide() ? stageModel.noGlideMask (stage) : 0;
    bool changed = false;

    for (int which = 0; which < 2; ++which)
    {
        const auto* address = which == 0 ? addresses.symWarp : addresses.qcCollapse;
        if (address == nullptr)
            continue;
        const float target = std::clamp (read (address, 0.0f) / 100.0f, 0.0f, 1.0f);
        const float current = mode == CurveBridge::audioSyncMode ? (which == 0 ? audio.audioSymW : audio.audioQcColl)
                                                                 : (which == 0 ? state.symW : state.qcColl);
        const bool jumps = (bits & (1u << (which == 0 ? 4 : 5))) != 0;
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
            stageModel.setSymWarp (stage, next, mode);
        else
            stageModel.setQcCollapse (stage, next, mode);
        changed = true;
        if (current >= 0.0f && f < 1.0f)
            stillGliding = true;
    }
    return changed;
}

void ShaperAudioProcessor::updateStageFlags() noexcept
{
    // Morph blending and frame-grid cells decide whether a stage plays its own curve; without a
    // blend no cell is pending, and without a ghost the grid never sits on one.
    const bool blending = morph().morphBlendingActive();
    const bool pending = false;
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& layer = stageRecords.stage (stage).layers[layerA];
        const bool direct = blending ? !pending : (!layer.hasFrames() || onWholeCell (stage));
        const std::uint8_t flags = (std::uint8_t) ((direct ? 1 : 0) | (pending ? 2 : 0) | (blending ? 4 : 0));
        stageModel.edits().stages[(size_t) stage].stageFlags.store (flags);
    }
}

bool ShaperAudioProcessor::onWholeCell (int stage) const noexcept
{
    const auto& addresses = cachedParameters.stages[(size_t) stage];
    if (addresses.framePos == nullptr || addresses.framePosY == nullptr)
        return false;
    const float column = std::clamp (read (addresses.framePos, 0.0f), 0.0f, 3.0f);
    const float row = 3.0f - std::clamp (read (addresses.framePosY, 0.0f), 0.0f, 3.0f);
    return column == std::floor (column) && row == std::floor (row);
}

bool ShaperAudioProcessor::initSplitLayer (int stage)
{
    auto& record = stageRecords.stage (stage);
    auto& state = stageModel.edits().stages[(size_t) stage];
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
    stageModel.captureChainOpValues (stage, layerB);
    stageModel.pushNodeCounts (stage, 0);
    return true;
}

bool ShaperAudioProcessor::curveSplitOn (int stage) const noexcept
{
    return read (cachedParameters.stages[(size_t) stage].chanInd, 0.0f) > 0.0f;
}

bool ShaperAudioProcessor::symmetryBelowFull (int stage) const noexcept
{
    const auto* symWarp = cachedParameters.stages[(size_t) stage].symWarp;
    return symWarp != nullptr && read (symWarp, fullSymmetryPercent) < fullSymmetryPercent;
}

void ShaperAudioProcessor::copyFramesToLayerB()
{
    std::optional<EditLock> lock;
    if (getActiveEditor() != nullptr)
        lock.emplace (*this);
    for (int stage = 0; stage < numStages; ++stage)
    {
        if (!stageModel.edits().stages[(size_t) stage].frameRequest.exchange (false))
            continue;
        auto& record = stageRecords.stage (stage);
        if (record.layers[layerB].hasFrames())
            continue;
        record.layers[layerB].copyFramesFrom (record.layers[layerA]);
        ++record.layers[layerB].framesRevision;
    }
}

//==============================================================================
// What the curve bridge's synchronisation steps ask of the processor

float ShaperAudioProcessor::BridgeServices::syncSmoothSeconds() const noexcept
{
    return processor.syncedParameterSeconds (processor.cachedParameters.smoothMs, 10.0f,
                                             processor.cachedParameters.smoothSync);
}

float ShaperAudioProcessor::BridgeServices::syncFadeSeconds() const noexcept
{
    return processor.syncedParameterSeconds (processor.cachedParameters.fadeMs, 10.0f,
                                             processor.cachedParameters.fadeSync);
}

bool ShaperAudioProcessor::BridgeServices::pollLaneValues (int stage, bool layerAWritable, bool& moved,
                                                           int mode) noexcept
{
    return processor.pads().pollLaneValues (stage, layerAWritable, moved, mode);
}

bool ShaperAudioProcessor::BridgeServices::applyLiveControls (int stage, int layer, model::CurveModel& curve,
                                                              float factor, bool& steppedChange) noexcept
{
    return processor.pads().applyLiveControls (stage, layer, curve, factor, steppedChange, false);
}

int ShaperAudioProcessor::BridgeServices::heldNodePins (int stage, int layer, const model::CurveModel& curve,
                                                        std::array<model::GlideTarget, motionSlots>& pins) noexcept
{
    static_assert (motionSlots == MotionCapture::slotsPerSide);
    return processor.motion().heldNodePins (stage, layer, curve, pins);
}

void ShaperAudioProcessor::BridgeServices::seedLiveControls (int stage, int layer,
                                                             const model::CurveModel& curve) noexcept
{
    auto& pads = processor.pads();
    auto& table = pads.stagePads (stage).live[(size_t) layer];
    for (int n = 0; n < LiveControlTable::slotCount; ++n)
    {
        const int slot = table.uid (n) != 0 ? pads.liveSlotIndex (stage, layer, curve, n) : -1;
        for (int i = 0; slot >= 0 && i < LiveControlTable::controlCount; ++i)
            table.setValue (n, i, curve.opSlots[(size_t) slot].values[i]);
    }
}

} // namespace shaper
