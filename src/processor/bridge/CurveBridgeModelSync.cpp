// The curve bridge's part of the engine model synchronisation: the audio half, which the engine
// step runs on the audio side's copies, the curve steps both halves share (lanes, pad lanes,
// symmetry glide, live controls, node glides), and the hand-back of what the audio side's copies
// start on their own (a seeded layer B, a mirrored right half) with the model side's adoption of it.

#include "processor/bridge/CurveBridge.h"

#include "processor/CurveLayers.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr float snapSeconds = 0.0015f;
    constexpr float slowGlideSeconds = 0.07f;
    constexpr float shortestHintSeconds = 0.005f;
    constexpr float longestHintSeconds = 0.04f;
    constexpr int splitRoomLimit = 62;
    constexpr int handBackRoomLimit = 60;

    void markChanged (StageRecord& record, int stage, int layer, int mode, std::uint32_t& changeMask) noexcept
    {
        changeMask |= 1u << (stage * 2 + layer);
        if (mode == CurveBridge::audioSyncMode)
            record.audio.rebakeRequested[(size_t) layer] = 1;
        else
            record.curveDirty[(size_t) layer] = true;
    }
} // namespace

bool CurveBridge::isUntouched (const model::CurveModel& curve) noexcept
{
    return curve.baseTable.empty() && curve.isIdentityLine() && !curve.hasActiveAudioRateAlgo();
}

//==============================================================================
// The curve steps

CurveBridge::CurveSyncResult CurveBridge::syncModelCurves (int mode, bool split, float timeStepSeconds,
                                                           float glideHintSeconds, bool mayEdit, bool pinHeldNodes,
                                                           bool changedBefore)
{
    return syncCurves (mode, split, timeStepSeconds, glideHintSeconds, mayEdit, pinHeldNodes, changedBefore);
}

CurveBridge::CurveSyncResult CurveBridge::syncCurves (int mode, bool split, float timeStepSeconds,
                                                      float glideHintSeconds, bool mayEdit, bool pinHeldNodes,
                                                      bool changedBefore)
{
    const bool audioSide = mode == audioSyncMode;
    auto& edits = services.curveEdits();
    CurveSyncResult result;
    result.changed = changedBefore;
    std::uint32_t changeMask = 0;

    // The glide factors: the smoothing time for lanes, live controls and symmetry, a slow glide
    // for node moves; construction jumps.
    const float t = services.syncSmoothSeconds();
    result.smoothSeconds = t;
    const bool guard = edits.constructionGuard;
    const float f1 = guard || t <= snapSeconds ? 1.0f : 1.0f - std::exp (-timeStepSeconds / t);
    const float f2 = guard ? 1.0f : 1.0f - std::exp (-timeStepSeconds / slowGlideSeconds);

    // Slot lanes.
    for (int stage = 0; stage < numStages; ++stage)
        result.changed = services.syncStageNodeLanes (stage, mode, mayEdit, changeMask) || result.changed;
    for (int stage = 0; stage < numStages; ++stage)
        result.changed = services.syncStageSegmentLanes (stage, mode, changeMask) || result.changed;

    // Pad lanes: the poll arrives with the pad lanes; the flags are taken so they do not pile up.
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& state = edits.stages[(size_t) stage];
        if ((audioSide ? state.lanesDirtyAudio : state.lanesDirtyModel).exchange (false))
            result.changed = services.pollLaneValues (stage, services.shouldApplyLanes (stage, audioSide),
                                                      result.padLanesMoved, mode) ||
                             result.changed;
    }

    // Symmetry warp and collapse.
    if (!services.morphBlendingActive())
        for (int stage = 0; stage < numStages; ++stage)
            result.changed = services.glideStageSymmetry (stage, mode, f1, result.stillGliding) || result.changed;

    // Live controls.
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& record = stageArea.stage (stage);
        auto& state = edits.stages[(size_t) stage];
        for (int layer : { layerA, layerB })
        {
            if ((layer == layerA && !services.shouldApplyLanes (stage, audioSide)) || (layer == layerB && !split))
                continue;
            const bool onGhost =
                !audioSide && layer == layerA && &services.curveForEdit (stage, layerA) != &record.layers[layerA];
            auto& curve = audioSide ? record.audio.audioModels[(size_t) layer] : services.curveForEdit (stage, layer);
            bool stepped = false;
            if (services.applyLiveControls (stage, layer, curve, f1, stepped))
            {
                markChanged (record, stage, layer, mode, changeMask);
                if (onGhost)
                    ++state.ghostRevision;
                result.changed = true;
                result.stillGliding = result.stillGliding || f1 < 1.0f;
            }
        }
    }

    // Node glides. On the model side a node that a hand move holds glides toward where its replay
    // is, not toward the end of the move, which its position already holds.
    std::array<model::GlideTarget, CurveBridgeServices::motionSlots> pins{};
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& record = stageArea.stage (stage);
        auto& state = edits.stages[(size_t) stage];
        for (int layer : { layerA, layerB })
        {
            if (layer == layerB && !split)
                continue;
            auto& curve = audioSide ? record.audio.audioModels[(size_t) layer] : services.curveForEdit (stage, layer);
            const int pinCount = pinHeldNodes ? services.heldNodePins (stage, layer, curve, pins) : 0;
            if (curve.advanceGlide (f1, pins.data(), pinCount, f2))
            {
                markChanged (record, stage, layer, mode, changeMask);
                result.nodeMoving = true;
                if (&curve == state.ghost)
                    ++state.ghostRevision;
            }
            // Layer A and its ghost glide together, whichever of the two edits reach: a glide
            // begun on one (a load, an undo) must not freeze on the other while it is off the grid.
            if (audioSide || layer != layerA || state.ghost == nullptr)
                continue;
            auto& partner = &curve == state.ghost ? record.layers[layerA] : *state.ghost;
            if (partner.advanceGlide (f1, nullptr, 0, f2))
            {
                markChanged (record, stage, layer, mode, changeMask);
                result.nodeMoving = true;
                if (&partner == state.ghost)
                    ++state.ghostRevision;
            }
        }
    }

    // The crossfade of what changed: the smoothing time after a pad lane moved; a hinted step
    // fades at least over its own length, and no shorter than the fade time.
    if (result.changed || result.nodeMoving)
    {
        result.glide = result.padLanesMoved ? t : -1.0f;
        if (glideHintSeconds > 0.0f)
            result.glide = std::max (std::clamp (glideHintSeconds, shortestHintSeconds, longestHintSeconds),
                                     services.syncFadeSeconds());
    }
    return result;
}

//==============================================================================
// The audio half

bool CurveBridge::syncAudioSide (float timeStepSeconds, float glideHintSeconds) noexcept
{
    const bool split = services.layersSplit();

    // What the copies started on their own goes back to the model side; a new split rebakes all.
    if (prepareAudioSplit() != 0)
    {
        setGridGlidePending (true);
        for (int stage = 0; stage < numStages; ++stage)
            stageArea.stage (stage).audio.rebakeRequested = { 1, 1 };
        scheduleAllRebakes (-1.0f);
    }
    handBackAudioResults();

    if (services.curveEdits().curveSplitChanged[1].exchange (false))
    {
        for (int stage = 0; stage < numStages; ++stage)
            stageArea.stage (stage).audio.rebakeRequested[layerB] = 1;
        scheduleAllRebakes (-1.0f);
    }

    const auto steps = syncCurves (audioSyncMode, split, timeStepSeconds, glideHintSeconds, false, false, false);
    if (steps.changed || steps.nodeMoving)
    {
        scheduleAllRebakes (steps.glide);
        setGridGlide (steps.padLanesMoved ? steps.smoothSeconds : -1.0f);
    }
    if (steps.stillGliding || steps.nodeMoving)
        services.requestSync (ChangeFlag::audioSync);
    return steps.changed;
}

std::uint8_t CurveBridge::prepareAudioSplit() noexcept
{
    auto& edits = services.curveEdits();
    std::uint8_t result = 0;
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& record = stageArea.stage (stage);
        auto& state = edits.stages[(size_t) stage];
        auto& audio = record.audio;
        const bool splitOn = services.curveSplitOn (stage);
        if (splitOn && !state.audioSplitActive)
        {
            auto& b = audio.audioModels[layerB];
            if (record.secondLayerSeeding && isUntouched (b))
            {
                // The replaced chain references go back to the message thread; wait for room.
                if (releaseRingWaiting() > splitRoomLimit - 2)
                    continue;
                model::CurveModel::HandBack references;
                b.copyFromRealtime (audio.audioModels[layerA], references);
                handBack (references);
                audio.audioModels[layerA].clearNodeLinks();
                b.clearNodeLinks();
                // Layer B's live controls start from the values its new curve carries.
                services.seedLiveControls (stage, layerB, b);
                state.writeBackPending.store (true);
                state.result.pending |= AudioSyncResult::splitBit;
                result |= AudioSyncResult::splitBit;
            }
        }
        state.audioSplitActive = splitOn;

        if (services.symmetryBelowFull (stage))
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

void CurveBridge::handBackAudioResults() noexcept
{
    auto& edits = services.curveEdits();
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& result = edits.stages[(size_t) stage].result;
        if (result.pending == 0 || result.ready.load (std::memory_order_acquire))
            continue;
        if (releaseRingWaiting() > handBackRoomLimit - 2)
            return;
        auto& audio = stageArea.stage (stage).audio;
        for (int layer : { layerA, layerB })
        {
            model::CurveModel::HandBack references;
            result.curves[(size_t) layer].copyFromRealtime (audio.audioModels[(size_t) layer], references);
            handBack (references);
        }
        result.bits = result.pending;
        result.pending = 0;
        result.ready.store (true, std::memory_order_release);
        services.requestSync (ChangeFlag::modelSync);
    }
}

//==============================================================================
// The model side's adoption of the handed-back results

bool CurveBridge::adoptAudioResults()
{
    auto& edits = services.curveEdits();
    bool changed = false;
    for (int stage = 0; stage < numStages; ++stage)
    {
        if (!edits.stages[(size_t) stage].result.ready.load (std::memory_order_acquire))
            continue;
        if ((edits.stages[(size_t) stage].result.bits & AudioSyncResult::splitBit) != 0)
        {
            // What layer B's copy replaced is freed here, on the message thread.
            model::CurveModel::HandBack replaced;
            if (adoptSplitLayer (stage, replaced))
            {
                auto& record = stageArea.stage (stage);
                record.layers[layerB].copyFramesFrom (record.layers[layerA]);
                ++record.layers[layerB].framesRevision;
            }
        }
        finishAdoption (stage);
        changed = true;
    }
    return changed;
}

bool CurveBridge::adoptAudioResultsOffline()
{
    auto& edits = services.curveEdits();
    bool changed = false;
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& state = edits.stages[(size_t) stage];
        if (!state.result.ready.load (std::memory_order_acquire))
            continue;
        if ((state.result.bits & AudioSyncResult::splitBit) != 0)
        {
            model::CurveModel::HandBack replaced;
            const bool needsFrames = adoptSplitLayer (stage, replaced);
            handBack (replaced);
            // Copying the frames allocates: the tick does it (copyFramesToLayerB).
            if (needsFrames)
                state.frameRequest.store (true);
        }
        finishAdoption (stage);
        changed = true;
    }
    return changed;
}

bool CurveBridge::adoptSplitLayer (int stage, model::CurveModel::HandBack& replaced)
{
    auto& state = services.curveEdits().stages[(size_t) stage];
    auto& record = stageArea.stage (stage);
    auto& a = record.layers[layerA];
    auto& b = record.layers[layerB];
    b.copyFromRealtime (state.result.curves[layerB], replaced);
    b.symW = std::clamp (a.symW, 0.0f, 1.0f);
    b.qcColl = std::clamp (a.qcColl, 0.0f, 1.0f);
    a.clearNodeLinks();
    b.clearNodeLinks();
    state.splitActive = true;
    return a.hasFrames() && !b.hasFrames();
}

void CurveBridge::finishAdoption (int stage)
{
    auto& state = services.curveEdits().stages[(size_t) stage];
    auto& result = state.result;
    auto& record = stageArea.stage (stage);
    if ((result.bits & AudioSyncResult::mirrorBit) != 0)
    {
        record.layers[layerA].copyNodeStateFrom (result.curves[layerA]);
        if ((result.bits & AudioSyncResult::splitBit) == 0)
            record.layers[layerB].copyNodeStateFrom (result.curves[layerB]);
    }
    state.writeBackPending.store (true);
    result.bits = 0;
    result.ready.store (false, std::memory_order_release);
}

} // namespace shaper
