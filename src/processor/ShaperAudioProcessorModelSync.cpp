// The engine model synchronisation of ShaperAudioProcessor: the one step that brings the stage
// curves in line with Curve Split, symmetry warp, band inheritance, slot lanes and glides. Mode 0
// runs once at construction, mode 1 on the model side (the tick, or the offline engine step),
// mode 2 on the audio side's copies from the engine step, which hands its results back to the
// model side through each stage's result record.

#include "processor/ShaperAudioProcessor.h"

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
    constexpr int modelMode = 1;
    constexpr int audioMode = 2;
    constexpr float snapSeconds = 0.0015f;
    constexpr float slowGlideSeconds = 0.07f;
    constexpr float fullSymmetryPercent = 100.0f;
    constexpr float glideTolerance = 1.0e-6f;
    constexpr int splitRoomLimit = 62;
    constexpr int handBackRoomLimit = 60;

    /** A layer still at its start: no stored base table, the plain identity line and no
        audio-rate algorithm. Only such a layer takes another's curve. */
    bool isUntouched (const model::CurveModel& curve) noexcept
    {
        return curve.baseTable.empty() && curve.isIdentityLine() && !curve.hasActiveAudioRateAlgo();
    }

    void markChanged (StageRecord& record, int stage, int layer, int mode, std::uint32_t& changeMask) noexcept
    {
        changeMask |= 1u << (stage * 2 + layer);
        if (mode == audioMode)
            record.audio.rebakeRequested[(size_t) layer] = 1;
        else
            record.curveDirty[(size_t) layer] = true;
    }
} // namespace

void ShaperAudioProcessor::syncEngineModel (float timeStepSeconds)
{
    engineModelSync (modelMode, timeStepSeconds, -1.0f);
    copyFramesToLayerB();
}

void ShaperAudioProcessor::engineModelSyncOnce()
{
    stageModel.edits().constructionGuard = true;
    engineModelSync (0, tickSeconds, -1.0f);
    stageModel.edits().constructionGuard = false;
    bridge.resetAudioStages();
}

bool ShaperAudioProcessor::engineModelSync (int mode, float timeStepSeconds, float glideHintSeconds)
{
    // 1.
    const EditLock lock (*this);
    if (mode != audioMode)
        updateStageFlags();

    // 2.
    const bool split = stageModel.layersSplit();
    const bool onAudioThread = currentThreadIdentity() == audioThreadId.load();
    const bool mayEdit = mode == 0 || (mode == modelMode && !onAudioThread && !audioBlocksFlowing());
    bool changed = false;
    std::uint32_t changeMask = 0;

    // 3.
    if (mode == audioMode)
    {
        if (prepareAudioSplit() != 0)
        {
            bridge.setGridGlidePending (true);
            for (int stage = 0; stage < numStages; ++stage)
                stageArea.stage (stage).audio.rebakeRequested = { 1, 1 };
            bridge.scheduleAllRebakes (-1.0f);
        }
        handBackAudioResults();
    }

    // 4.
    if (mode != audioMode)
    {
        changed = adoptAudioResults();
        if (mayEdit)
            for (int stage = 0; stage < numStages; ++stage)
                changed = initSplitLayer (stage) || changed;

        for (int stage = 0; stage < numStages; ++stage)
        {
            const auto* symWarp = cachedParameters.stages[(size_t) stage].symWarp;
            if (symWarp == nullptr || !(read (symWarp, fullSymmetryPercent) < fullSymmetryPercent) || !mayEdit)
                continue;
            auto& record = stageArea.stage (stage);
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
            auto& block = stageArea.columns[(size_t) column];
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
                auto& targetRecord = stageArea.stage (target);
                bool copied = false;
                for (int layer : { layerA, layerB })
                {
                    if (layer == layerB && !split)
                        continue;
                    auto& curve = targetRecord.layers[(size_t) layer];
                    if (!isUntouched (curve))
                        continue;
                    curve.copyFrom (stageArea.stage (sourceStage).layers[(size_t) layer]);
                    curve.syncMirrors();
                    targetRecord.curveDirty[(size_t) layer] = true;
                    stageModel.captureChainOpValues (target, layer);
                    copied = true;
                    changed = true;
                }
                if (copied)
                    stageModel.pushNodeLanes (target, 0);
                for (int side : { 0, (int) numStages })
                    inheritEqSide (sourceStage + side, target + side);
            }
        }
    }

    // 5.
    if (stageModel.edits().curveSplitChanged[mode == audioMode ? 1 : 0].exchange (false))
    {
        if (mode == audioMode)
        {
            for (int stage = 0; stage < numStages; ++stage)
                stageArea.stage (stage).audio.rebakeRequested[layerB] = 1;
            bridge.scheduleAllRebakes (-1.0f);
        }
        else if (mode == 0)
        {
            for (int stage = 0; stage < numStages; ++stage)
                stageArea.stage (stage).curveDirty[layerB] = true;
            bridge.publishCurves (-1.0f);
        }
    }
    if (mode != audioMode && changed)
    {
        bridge.markAllStagesDirty();
        bridge.publishCurves (-1.0f);
    }

    // 6.
    const float t = syncedParameterSeconds (cachedParameters.smoothMs, 10.0f, cachedParameters.smoothSync);
    const bool guard = stageModel.edits().constructionGuard;
    const float f1 = guard || t <= snapSeconds ? 1.0f : 1.0f - std::exp (-timeStepSeconds / t);
    const float f2 = guard ? 1.0f : 1.0f - std::exp (-timeStepSeconds / slowGlideSeconds);

    // 7.
    for (int stage = 0; stage < numStages; ++stage)
        changed = syncStageNodeLanes (stage, mode, mayEdit, changeMask) || changed;
    for (int stage = 0; stage < numStages; ++stage)
        changed = syncStageSegmentLanes (stage, mode, changeMask) || changed;

    // 8. Pad lanes: the poll arrives with the pad lanes; the flags are taken so they do not pile up.
    bool padLanesMoved = false;
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& state = stageModel.edits().stages[(size_t) stage];
        if ((mode == audioMode ? state.lanesDirtyAudio : state.lanesDirtyModel).exchange (false))
            changed = pads().pollLaneValues (stage, shouldApplyLanes (stage, mode == audioMode), padLanesMoved, mode) ||
                      changed;
    }

    // 9.
    bool stillGliding = false;
    if (!morph().morphBlendingActive())
        for (int stage = 0; stage < numStages; ++stage)
            changed = glideStageSymmetry (stage, mode, f1, stillGliding) || changed;

    // 10.
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& record = stageArea.stage (stage);
        auto& state = stageModel.edits().stages[(size_t) stage];
        for (int layer : { layerA, layerB })
        {
            if ((layer == layerA && !shouldApplyLanes (stage, mode == audioMode)) || (layer == layerB && !split))
                continue;
            const bool onGhost = mode != audioMode && layer == layerA &&
                                 &stageModel.curveForEdit (stage, layerA) != &record.layers[layerA];
            auto& curve =
                mode == audioMode ? record.audio.audioModels[(size_t) layer] : stageModel.curveForEdit (stage, layer);
            bool stepped = false;
            if (pads().applyLiveControls (stage, layer, curve, f1, stepped, false))
            {
                markChanged (record, stage, layer, mode, changeMask);
                if (onGhost)
                    ++state.ghostRevision;
                changed = true;
                stillGliding = stillGliding || f1 < 1.0f;
            }
        }
    }

    // 11. On the model side a node that a hand move holds glides toward where its replay is,
    // not toward the end of the move, which its position already holds.
    bool nodeMoving = false;
    const bool pinHeldNodes = mode != audioMode && !onAudioThread;
    std::array<model::GlideTarget, MotionCapture::slotsPerSide> pins{};
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& record = stageArea.stage (stage);
        for (int layer : { layerA, layerB })
        {
            if (layer == layerB && !split)
                continue;
            auto& curve =
                mode == audioMode ? record.audio.audioModels[(size_t) layer] : stageModel.curveForEdit (stage, layer);
            const int pinCount = pinHeldNodes ? motion().heldNodePins (stage, layer, curve, pins) : 0;
            if (curve.advanceGlide (f1, pins.data(), pinCount, f2))
            {
                markChanged (record, stage, layer, mode, changeMask);
                nodeMoving = true;
            }
        }
    }

    // 12.
    if (changed || nodeMoving)
    {
        float glide = padLanesMoved ? t : -1.0f;
        if (glideHintSeconds > 0.0f)
            glide = std::max (std::clamp (glideHintSeconds, 0.005f, 0.04f),
                              syncedParameterSeconds (cachedParameters.fadeMs, 10.0f, cachedParameters.fadeSync));
        if (mode == 0)
            bridge.publishCurves (glide);
        else if (mode == modelMode)
        {
            bool gridDirty = false;
            for (int stage = 0; stage < numStages; ++stage)
                gridDirty =
                    gridDirty || (stageArea.stage (stage).gridMode && stageArea.stage (stage).curveDirty[layerA]);
            if (gridDirty)
                bridge.publishCurves (glide);
        }
        else
        {
            bridge.scheduleAllRebakes (glide);
            bridge.setGridGlide (padLanesMoved ? t : -1.0f);
        }
    }

    // 13.
    if ((stillGliding || nodeMoving) && mode != audioMode)
        changeFlags.set (ChangeFlag::modelSync);
    if ((stillGliding || nodeMoving) && mode != modelMode)
        changeFlags.set (ChangeFlag::audioSync);
    return changed;
}

void ShaperAudioProcessor::inheritEqSide (int sourceSide, int targetSide)
{
    const auto& source = eqNodeModel.eqNodeBank (sourceSide);
    auto& target = eqNodeModel.eqNodeBank (targetSide);
    const auto& eqFieldTable = eqNodeModel.getEqFieldTable();
    bool sourceDefault = true;
    bool targetDefault = true;
    for (int node = 0; node < eqnode::numNodes; ++node)
        for (int field = 0; field < eqnode::numFields; ++field)
        {
            const float snappedDefault = eqFieldTable.snap (node, field, eqFieldTable.entry (node, field).defaultValue);
            sourceDefault =
                sourceDefault && eqFieldTable.snap (node, field, source.value (node, field)) == snappedDefault;
            targetDefault =
                targetDefault && eqFieldTable.snap (node, field, target.value (node, field)) == snappedDefault;
        }
    if (sourceDefault || !targetDefault)
        return;
    for (int node = 0; node < eqnode::numNodes; ++node)
        for (int field = 0; field < eqnode::numFields; ++field)
            target.value (node, field) = source.value (node, field);
    eqDirty.store (1);
    ensureStageEqEngine (targetSide);
}

bool ShaperAudioProcessor::glideStageSymmetry (int stage, int mode, float f1, bool& stillGliding)
{
    const auto& addresses = cachedParameters.stages[(size_t) stage];
    const auto& state = stageModel.edits().stages[(size_t) stage];
    const auto& audio = stageArea.stage (stage).audio;
    const std::uint8_t bits = stageModel.isAnyNoGlide() ? stageModel.noGlideMask (stage) : 0;
    const int setterMode = mode == audioMode ? audioMode : mode;
    bool changed = false;

    for (int which = 0; which < 2; ++which)
    {
        const auto* address = which == 0 ? addresses.symWarp : addresses.qcCollapse;
        if (address == nullptr)
            continue;
        const float target = std::clamp (read (address, 0.0f) / 100.0f, 0.0f, 1.0f);
        const float current = mode == audioMode ? (which == 0 ? audio.audioSymW : audio.audioQcColl)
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
            stageModel.setSymWarp (stage, next, setterMode);
        else
            stageModel.setQcCollapse (stage, next, setterMode);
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
        const auto& layer = stageArea.stage (stage).layers[layerA];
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
    auto& record = stageArea.stage (stage);
    auto& state = stageModel.edits().stages[(size_t) stage];
    if (!(read (cachedParameters.stages[(size_t) stage].chanInd, 0.0f) > 0.0f))
    {
        state.splitActive = false;
        return false;
    }
    if (state.splitActive)
        return false;
    state.splitActive = true;

    auto& b = record.layers[layerB];
    if (!record.secondLayerSeeding || !isUntouched (b))
        return false;
    b.copyFrom (record.layers[layerA]);
    record.layers[layerA].clearNodeLinks();
    b.clearNodeLinks();
    stageModel.captureChainOpValues (stage, layerB);
    stageModel.pushNodeCounts (stage, 0);
    return true;
}

std::uint8_t ShaperAudioProcessor::prepareAudioSplit() noexcept
{
    std::uint8_t result = 0;
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& record = stageArea.stage (stage);
        auto& state = stageModel.edits().stages[(size_t) stage];
        auto& audio = record.audio;
        const bool splitOn = read (cachedParameters.stages[(size_t) stage].chanInd, 0.0f) > 0.0f;
        if (splitOn && !state.audioSplitActive)
        {
            auto& b = audio.audioModels[layerB];
            if (record.secondLayerSeeding && isUntouched (b))
            {
                // The replaced chain references go back to the message thread; wait for room.
                if (bridge.releaseRingWaiting() > splitRoomLimit - 2)
                    continue;
                model::CurveModel::HandBack handBack;
                b.copyFromRealtime (audio.audioModels[layerA], handBack);
                bridge.handBack (handBack);
                audio.audioModels[layerA].clearNodeLinks();
                b.clearNodeLinks();
                // Layer B's live controls start from the values its new curve carries.
                auto& table = pads().stagePads (stage).live[layerB];
                for (int n = 0; n < LiveControlTable::slotCount; ++n)
                {
                    const int slot = table.uid (n) != 0 ? pads().liveSlotIndex (stage, layerB, b, n) : -1;
                    for (int i = 0; slot >= 0 && i < LiveControlTable::controlCount; ++i)
                        table.setValue (n, i, b.opSlots[(size_t) slot].values[i]);
                }
                state.writeBackPending.store (true);
                state.result.pending |= AudioSyncResult::splitBit;
                result |= AudioSyncResult::splitBit;
            }
        }
        state.audioSplitActive = splitOn;

        const auto* symWarp = cachedParameters.stages[(size_t) stage].symWarp;
        if (symWarp != nullptr && read (symWarp, fullSymmetryPercent) < fullSymmetryPercent)
        {
            bool mirrored = audio.audioModels[layerA].mirrorRightHalf();
            mirrored = audio.audioModels[layerB].mirrorRightHalf() || mirrored;
            if (mirrored)
            {
                state.result.pending |= AudioSyncResult::mirrorBit;
                result |= AudioSyncResult::mirrorBit;
            }
        }
    }
    return result;
}

void ShaperAudioProcessor::handBackAudioResults() noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& result = stageModel.edits().stages[(size_t) stage].result;
        if (result.pending == 0 || result.ready.load (std::memory_order_acquire))
            continue;
        if (bridge.releaseRingWaiting() > handBackRoomLimit - 2)
            return;
        auto& audio = stageArea.stage (stage).audio;
        for (int layer : { layerA, layerB })
        {
            model::CurveModel::HandBack handBack;
            result.curves[(size_t) layer].copyFromRealtime (audio.audioModels[(size_t) layer], handBack);
            bridge.handBack (handBack);
        }
        result.bits = result.pending;
        result.pending = 0;
        result.ready.store (true, std::memory_order_release);
        changeFlags.set (ChangeFlag::modelSync);
    }
}

bool ShaperAudioProcessor::adoptAudioResults()
{
    const bool onAudioThread = currentThreadIdentity() == audioThreadId.load();
    bool changed = false;
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& state = stageModel.edits().stages[(size_t) stage];
        auto& result = state.result;
        if (!result.ready.load (std::memory_order_acquire))
            continue;
        auto& record = stageArea.stage (stage);
        auto& a = record.layers[layerA];
        auto& b = record.layers[layerB];

        if ((result.bits & AudioSyncResult::splitBit) != 0)
        {
            model::CurveModel::HandBack handBack;
            b.copyFromRealtime (result.curves[layerB], handBack);
            if (onAudioThread)
                bridge.handBack (handBack);
            b.symW = std::clamp (a.symW, 0.0f, 1.0f);
            b.qcColl = std::clamp (a.qcColl, 0.0f, 1.0f);
            a.clearNodeLinks();
            b.clearNodeLinks();
            state.splitActive = true;
            if (a.hasFrames() && !b.hasFrames())
            {
                if (onAudioThread)
                    state.frameRequest.store (true);
                else
                {
                    b.copyFramesFrom (a);
                    ++b.framesRevision;
                }
            }
        }
        if ((result.bits & AudioSyncResult::mirrorBit) != 0)
        {
            a.copyNodeStateFrom (result.curves[layerA]);
            if ((result.bits & AudioSyncResult::splitBit) == 0)
                b.copyNodeStateFrom (result.curves[layerB]);
        }
        state.writeBackPending.store (true);
        result.bits = 0;
        result.ready.store (false, std::memory_order_release);
        changed = true;
    }
    return changed;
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
        auto& record = stageArea.stage (stage);
        if (record.layers[layerB].hasFrames())
            continue;
        record.layers[layerB].copyFramesFrom (record.layers[layerA]);
        ++record.layers[layerB].framesRevision;
    }
}

} // namespace shaper
