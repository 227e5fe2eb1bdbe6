// The curve bridge's publication: on the message thread each changed stage's curves are baked and
// copied into the back record of the stage's exchange and published, for the take-over to apply;
// offline, inside the engine step, the publication applies the model straight to the audio side.
// Replaced chain references come back through the release ring.

#include "processor/CurveLayers.h"
#include "processor/ServicesEditLock.h"
#include "processor/bridge/CurveBridge.h"

#include <algorithm>

namespace shaper
{

namespace
{
    // A stage glide shorter than this is no glide: the layers switch at once.
    constexpr float minimumStageGlideSeconds = 0.03f;
} // namespace

bool CurveBridge::publishCurves (float glideSeconds)
{
    const ServicesEditLock edit (services);
    // The hand-over point: offline, inside the engine step, straight to the audio side.
    if (services.onRenderingThread())
        applyCurvesOffline (glideSeconds);
    else
        publishToAudio (glideSeconds);
    curvesRevision.fetch_add (1);
    return true;
}

void CurveBridge::applyCurvesOffline (float glideSeconds) noexcept
{
    const bool morphOff = !services.morphBlendingActive();
    const bool keepSym = morphOff && morphOffAtLastApplication;
    bool allApplied = true;
    for (int stage = 0; stage < numStages; ++stage)
        applyStageOnAudioThread (stage, glideSeconds, allApplied, keepSym);
    morphOffAtLastApplication = morphOff;
    if (!allApplied)
        publishRetry.store (1);
}

void CurveBridge::publishToAudio (float glideSeconds)
{
    drainReleaseRing();
    for (int stage = 0; stage < numStages; ++stage)
        services.publishStageFrames (stage);
    for (int stage = 0; stage < numStages; ++stage)
        publishStageCurves (stage, glideSeconds);

    bool any = false;
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& flags = stageArea.stage (stage).asymmetric;
        any = any || flags[0] || flags[1];
    }
    publishAnyStageAsymmetric (any);
}

void CurveBridge::publishStageCurves (int stage, float glideSeconds)
{
    auto& record = stageArea.stage (stage);
    auto& publication = record.curvePublication;
    bool dirtyA = record.curveDirty[layerA];
    bool dirtyB = record.curveDirty[layerB];
    if (!dirtyA && !dirtyB && !record.gridMode)
        return;

    // Tables of a record the audio side never took are carried into this one.
    float glideA = glideSeconds;
    float glideB = glideSeconds;
    if (publication.consumedSequence.load() != publication.publishedSequence)
    {
        const bool neitherDirty = !dirtyA && !dirtyB;
        if (publication.lastHasTableA && !dirtyA && !record.gridMode)
        {
            dirtyA = true;
            glideA = publication.lastGlideA;
        }
        if (publication.lastHasTableB && neitherDirty)
        {
            dirtyB = true;
            glideB = publication.lastGlideB;
        }
    }

    auto& slot = publication.exchange.backSlot();
    slot.hasTableA = 0;
    slot.hasTableB = 0;
    slot.glideA = glideA;
    slot.glideB = glideB;
    slot.chanInd = services.stageChanInd (stage);
    slot.gridMode = record.gridMode ? 1 : 0;
    slot.symW = record.layers[layerA].symW;
    slot.qcColl = record.layers[layerA].qcColl;
    slot.loadGeneration = record.loadGeneration;
    slot.bankRevision = record.frames.bankCounter;
    // A reseed stays asked for until the audio side takes a record that carries it.
    const bool resetUntaken =
        publication.lastResetMark && publication.consumedSequence.load() != publication.publishedSequence;
    slot.resetMark = publishingReset || resetUntaken ? 1 : 0;

    const bool layerAWasDirty = dirtyA;
    if (record.gridMode)
    {
        // The audio side plays the frame bank; no table A is baked.
        dirtyA = false;
    }
    else if (dirtyA)
    {
        CurveTable::makeBlank (slot.tableA);
        record.layers[layerA].bake (slot.tableA, nullptr);
        const bool asymmetric = isAsymmetric (slot.tableA);
        slot.asymmetricA = asymmetric ? 1 : 0;
        record.asymmetric[layerA] = asymmetric;
        slot.hasTableA = 1;
        dirtyA = false;
    }
    record.curveDirty[layerA] = dirtyA;

    if (layerAWasDirty)
        dirtyB = true;
    if (dirtyB)
    {
        const float w = slot.chanInd;
        CurveTable::makeBlank (slot.tableB);
        if (w <= 0.0f)
        {
            if (slot.hasTableA != 0)
                slot.tableB = slot.tableA;
            else
                record.layers[layerA].bake (slot.tableB, nullptr);
        }
        else if (w >= 1.0f)
            record.layers[layerB].bake (slot.tableB, nullptr);
        else
        {
            auto& scratch = *publishMixTables;
            record.layers[layerA].bake (scratch[0], nullptr);
            record.layers[layerB].bake (scratch[1], nullptr);
            blendTables (scratch[0], scratch[1], w, slot.tableB);
        }
        const bool asymmetric = isAsymmetric (slot.tableB);
        slot.asymmetricB = asymmetric ? 1 : 0;
        record.asymmetric[layerB] = asymmetric;
        slot.hasTableB = 1;
        record.curveDirty[layerB] = false;
    }

    for (size_t layer = 0; layer < 2; ++layer)
    {
        auto& copy = slot.models[layer];
        const auto& source = record.layers[layer];
        copy.reserveStorage();
        model::CurveModel::HandBack released;
        copy.copyFromRealtime (source, released);
        // The replaced references are released here, on the message thread, as `released` ends.

        // Give the audio side run storage it lacks; otherwise the record needs none.
        const int needed = source.evalRunCount();
        if (record.audio.runRecordCount[layer].load() < needed)
            copy.preallocate();
        else
            model::CurveModel::RunCacheVector().swap (copy.runCaches);
    }

    slot.recordSequence = ++publication.publishedSequence;
    publication.lastHasTableA = slot.hasTableA != 0;
    publication.lastHasTableB = slot.hasTableB != 0;
    publication.lastGlideA = slot.glideA;
    publication.lastGlideB = slot.glideB;
    publication.lastResetMark = slot.resetMark != 0;
    publication.exchange.publish();
    stageCurvesPending.store (1);
}

void CurveBridge::setStageGlideTime (int stage, float seconds)
{
    if (!isStageId (stage) || !(seconds >= minimumStageGlideSeconds))
        return;
    auto& state = services.curveEdits().stages[(size_t) stage];
    for (int layer : { layerA, layerB })
    {
        state.pendingGlide[(size_t) layer].store (seconds);
        state.glideCounter[(size_t) layer].fetch_add (1, std::memory_order_release);
    }
}

void CurveBridge::glideStageCurves (int stage)
{
    if (!isStageId (stage))
        return;
    stageArea.stage (stage).curveDirty = { true, true };
    const float t = services.syncSmoothSeconds();
    if (t >= minimumStageGlideSeconds)
        setStageGlideTime (stage, t);
    publishCurves (t);
}

void CurveBridge::markAllStagesDirty() noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        stageArea.stage (stage).curveDirty = { true, true };
}

void CurveBridge::publishAudioReset()
{
    const ServicesEditLock edit (services);
    markAllStagesDirty();
    publishingReset = true;
    for (int stage = 0; stage < numStages; ++stage)
        publishStageCurves (stage, -1.0f);
    publishingReset = false;
}

void CurveBridge::resetAudioStages()
{
    if (sync == nullptr)
        return;

    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& record = stageArea.stage (stage);
        auto& audio = record.audio;
        for (size_t layer = 0; layer < 2; ++layer)
        {
            auto& model = audio.audioModels[layer];
            model::CurveModel::HandBack released;
            model.copyFromRealtime (record.layers[layer], released);
            if (model.needsPreallocation())
                model.preallocate();
            audio.runRecordCount[layer].store ((int) model.runCaches.size());
            audio.audioAsymmetric[layer] = record.asymmetric[layer] ? 1 : 0;
        }
        audio.audioSymW = record.layers[layerA].symW;
        audio.audioQcColl = record.layers[layerA].qcColl;
        audio.gridActive = record.gridMode ? 1 : 0;
        audio.audioGeneration = record.loadGeneration;
        audio.forceTables.store (1);
    }
    sync->morphBlendSeen = services.morphBlendingActive() ? 1 : 0;
    updateAnyStageAsymmetric();
}

} // namespace shaper
