// The curve bridge's take-over: once per rendered block, at the start of the audio clock, the
// audio side takes what the message thread published (morph cells, frame banks, stage curve
// records), merges each record into its own curves and hands the players new tables; offline, the
// publication applies the model straight to the audio side here. Audio thread only; nothing here
// allocates or frees: replaced references go to the release ring.

#include "processor/CurveLayers.h"
#include "processor/bridge/CurveBridge.h"

#include <algorithm>

namespace shaper
{

// Morph cells and frame banks are taken first because applyStageRecord reads the morph state and
// the current bank while it merges a curve.
void CurveBridge::takeOverSnapshots() noexcept
{
    if (sync == nullptr)
        return;

    services.takeOverMorphCells();

    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& frames = stageArea.stage (stage).frames;
        if (frames.bankExchange.take())
            frames.currentBank = frames.bankExchange.frontSlot();
    }

    // A deferred record has already been taken from its exchange, so take() will not report it
    // again; this mark is what brings it back.
    bool deferred = false;
    for (int stage = 0; stage < numStages; ++stage)
        deferred = deferred || stageArea.stage (stage).audio.updateDeferred != 0;
    // The mark is cleared before the records are taken, so one raised during the loop below
    // survives for the next block. A forceTables request counts only together with a record and is
    // dropped for a stage that has none.
    if (stageCurvesPending.exchange (0) == 0 && !deferred)
    {
        for (int stage = 0; stage < numStages; ++stage)
            stageArea.stage (stage).audio.forceTables.store (0);
        return;
    }

    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& record = stageArea.stage (stage);
        auto& exchange = record.curvePublication.exchange;
        // take() runs first, so a newer record replaces a deferred one; without a newer one the
        // front slot still holds the deferred record.
        if (!exchange.take() && record.audio.updateDeferred == 0)
        {
            record.audio.forceTables.store (0);
            continue;
        }
        applyStageRecord (stage, exchange.frontSlot());
    }
    // Stored after the loop, so each stage above compared with the previous pass: the first
    // records after a blend ends still do not keep the audio side's symW and qcColl.
    sync->morphBlendSeen = services.morphBlendingActive() ? 1 : 0;
}

// Merges one record into scratch, then moves scratch into the audio models and rebuilds the tables
// that need it. Whatever can postpone the record is tested before the models are taken, so a retry
// starts the merge afresh from the same record.
void CurveBridge::applyStageRecord (int stage, StageCurveRecord& taken) noexcept
{
    auto& record = stageArea.stage (stage);
    auto& audio = record.audio;
    auto& models = audio.audioModels;
    auto& scratch = sync->curves;

    // The merge hands replaced references to the release ring, so its room is checked before any
    // are produced.
    if (releaseRingUnderPressure())
    {
        audio.updateDeferred = 1;
        return;
    }
    // A record from before the last reset is dropped for good: with audioGeneration at 5,
    // generation 4 is ignored and 5 is applied.
    if ((std::uint32_t) taken.loadGeneration < (std::uint32_t) audio.audioGeneration)
    {
        audio.updateDeferred = 0;
        return;
    }

    const bool reset = taken.resetMark != 0;
    const bool keepSym = !reset && !services.morphBlendingActive() && sync->morphBlendSeen == 0;
    const auto takeIntoScratch = [&] (int layer) noexcept
    {
        if (!reset)
            return mergeIntoScratch (stage, layer, taken.models[(size_t) layer], scratch[(size_t) layer], keepSym,
                                     taken.symW, taken.qcColl);
        // A reseed takes the record's curve as it is, without adopting a running glide.
        model::CurveModel::HandBack replaced;
        scratch[(size_t) layer].copyFromRealtime (taken.models[(size_t) layer], replaced);
        handBack (replaced);
        return true;
    };
    const bool dA = takeIntoScratch (layerA);
    const bool dB = takeIntoScratch (layerB);
    // Compared before takeFrom replaces the audio models. The changed flags tell whether the audio
    // curve will differ; the same flags tell whether the merge kept the record's curve, without
    // which the record's ready tables do not fit.
    bool changedA = !models[layerA].equals (scratch[layerA]);
    const bool changedB = !models[layerB].equals (scratch[layerB]);
    const bool sameA = scratch[layerA].equals (taken.models[layerA]);
    const bool sameB = scratch[layerB].equals (taken.models[layerB]);

    // Run storage: take the record's when the audio model is short; never grow it here.
    for (size_t layer = 0; layer < 2; ++layer)
    {
        // With 12 runs needed and room for 8, a record holding 16 swaps its storage in, which
        // neither allocates nor frees; a record holding 10 defers the update.
        const int needed = scratch[layer].evalRunCount();
        if ((int) models[layer].runCaches.size() >= needed)
            continue;
        if ((int) taken.models[layer].runCaches.size() < needed)
        {
            audio.updateDeferred = 1;
            return;
        }
        models[layer].runCaches.swap (taken.models[layer].runCaches);
    }

    // The last test that can defer lies behind, so the record may now count as consumed.
    audio.updateDeferred = 0;
    record.curvePublication.consumedSequence.store (taken.recordSequence);

    for (size_t layer = 0; layer < 2; ++layer)
    {
        services.flushLiveBakeOnChainChange (stage, (int) layer, scratch[layer]);
        model::CurveModel::HandBack replaced;
        models[layer].takeFrom (scratch[layer], replaced);
        handBack (replaced);
        audio.runRecordCount[layer].store ((int) models[layer].runCaches.size());
    }

    // A bank the record was made with is blended at once; a grid-mode stage whose curve changed
    // bakes its frames again.
    const FrameBank* bank = record.frames.currentBank;
    if (bank != nullptr && bank->sequence != audio.lastBankRevision && taken.bankRevision == bank->sequence &&
        !services.morphBlendingActive())
    {
        audio.lastBankRevision = bank->sequence;
        if (services.gridBlend (stage))
            changedA = true;
    }
    if (audio.gridActive != 0 && changedA)
        services.gridRebake (stage, true, taken.hasTableA != 0 ? taken.glideA : -1.0f);

    if (reset)
        audio.audioGeneration = taken.loadGeneration;
    // While layer A kept the audio side's symW and qcColl, the stage's own pair has to stay with
    // them.
    const bool symUnchanged =
        !dA && keepSym && taken.models[layerA].symW == taken.symW && taken.models[layerA].qcColl == taken.qcColl;
    if (!symUnchanged)
    {
        audio.audioSymW = taken.symW;
        audio.audioQcColl = taken.qcColl;
    }

    const float w = services.stageChanInd (stage);
    const bool force = audio.forceTables.exchange (0) != 0 || reset;
    if (!changedA && !changedB && !dA && !dB && !force)
        return;

    // B may be mixed from A, so a change of A remakes both; in grid mode A's table is left to
    // gridRebake.
    const bool tableA = audio.gridActive == 0 && (changedA || taken.hasTableA != 0 || force);
    const bool tableB = changedA || changedB || taken.hasTableB != 0 || force;

    const bool bankSaved = bank != nullptr && bank->anySaved != 0;
    const bool recordTableA = taken.hasTableA != 0 && sameA && !bankSaved;
    // The record's B table holds for its own chanInd: made at 0.3 and used at 0.4 it would be the
    // wrong mix, so it is baked again.
    const bool recordTableB = taken.hasTableB != 0 && sameA && sameB && !bankSaved && taken.chanInd == w;

    // A layer without a glide of its own borrows the other's; -1 stands when the record carries no
    // table.
    const float glideA = taken.hasTableA != 0 ? taken.glideA : (taken.hasTableB != 0 ? taken.glideB : -1.0f);
    const float glideB = taken.hasTableB != 0 ? taken.glideB : (taken.hasTableA != 0 ? taken.glideA : -1.0f);
    rebuildPlayerTables (stage, &taken, tableA, tableB, glideA, glideB, recordTableA, recordTableB);
    updateAnyStageAsymmetric();
}

// Bakes what the layer plays at the current weight: A's model for layer A or a weight of 0 and
// below, B's at 1 and above, a mix in between.
void CurveBridge::bakeLayerTable (int stage, int layer, CurveTable& target) noexcept
{
    auto& models = stageArea.stage (stage).audio.audioModels;
    const float w = services.stageChanInd (stage);
    if (layer == layerA || w <= 0.0f)
        models[layerA].bake (target, audioBakeScratch.get());
    else if (w >= 1.0f)
        models[layerB].bake (target, audioBakeScratch.get());
    else
        bakeMixed (stage, w, target);
}

// Publishes at once instead of through timed frames. A wanted table comes from the record if it
// fits, else for B at weight 0 from the A table made just before, else from a new bake.
void CurveBridge::rebuildPlayerTables (int stage, const StageCurveRecord* taken, bool tableA, bool tableB, float glideA,
                                       float glideB, bool recordTableA, bool recordTableB) noexcept
{
    auto& record = stageArea.stage (stage);
    auto& audio = record.audio;
    const bool wanted[2] = { tableA, tableB };
    const bool fromRecord[2] = { recordTableA, recordTableB };
    const float glides[2] = { glideA, glideB };
    const CurveTable* madeA = nullptr;

    for (int layer = 0; layer < 2; ++layer)
    {
        if (!wanted[layer])
            continue;
        // A waiting frame was baked from the older curve and would replace this table when due;
        // requested and pending rebakes are covered by the new table too.
        cancelTimedFrames (stage, layer);
        audio.rebakeRequested[(size_t) layer] = 0;
        audio.rebakePending[(size_t) layer] = 0;

        auto& player = record.players[(size_t) layer];
        CurveTable* staging = player.acquireStagingTable();
        if (staging == nullptr)
        {
            audio.rebakeRequested[(size_t) layer] = 1; // retried as a rebake
            continue;
        }
        const int slot = player.getLastClaimedSlot();
        if (fromRecord[layer] && taken != nullptr)
            *staging = layer == layerA ? taken->tableA : taken->tableB;
        else if (layer == layerB && madeA != nullptr && services.stageChanInd (stage) <= 0.0f)
            *staging = *madeA;
        else
            bakeLayerTable (stage, layer, *staging);
        player.getStagingBreakpoints (slot) = {};
        audio.audioAsymmetric[(size_t) layer] = isAsymmetric (*staging) ? 1 : 0;
        if (layer == layerA)
            madeA = staging;
        player.publish (slot, false, glides[layer]);
    }
}

// Builds in target the curve the audio side should hold next, leaving the audio model as it is.
// Returns true when the source was taken outright and false when a running glide was carried over;
// callers use that to decide whose symW and qcColl stay.
bool CurveBridge::mergeIntoScratch (int stage, int layer, const model::CurveModel& source, model::CurveModel& target,
                                    bool keepSym, float symW, float qcColl) noexcept
{
    auto& audio = stageArea.stage (stage).audio;
    const auto& audioModel = audio.audioModels[(size_t) layer];
    // The audio side's values are kept just where the layer carries the same pair as the stage.
    if (source.symW != symW || source.qcColl != qcColl)
        keepSym = false;

    model::CurveModel::HandBack replaced;
    target.copyFromRealtime (source, replaced);
    handBack (replaced);

    // While the morph blend holds a blend it owns the base tables: a published curve, even a newly
    // loaded one, must not put back the table the blend has since replaced.
    const bool blendOwnsBase = services.morphBlendLive();
    if (source.loadRevision != audioModel.loadRevision || !glideRunning (source))
    {
        if (blendOwnsBase)
            target.copyBaseTable (audioModel);
        return true;
    }

    // A glide is running: keep what the audio side animates. Nodes matched by uid take its glide
    // caches while both sides rebuilt their mirrors alike; what the node and segment lanes drive,
    // and the op controls that pad or pool lanes carry, take its values.
    std::array<std::uint32_t, pool::maxSlots> nodeUids{};
    std::array<std::uint32_t, pool::maxSlots> segmentUids{};
    std::array<std::uint32_t, model::CurveModel::maxOpSlots> controlMasks{};
    model::AdoptSelection selection;
    // The selection points into these local arrays, so they must live until adoptStateFrom
    // returns.
    selection.uidsA = nodeUids.data();
    selection.countA = services.laneDrivenUids (stage, layer, target, false, nodeUids);
    selection.uidsB = segmentUids.data();
    selection.countB = services.laneDrivenUids (stage, layer, target, true, segmentUids);
    services.markLaneBoundControls (stage, layer, target, controlMasks);
    selection.slotMasks = controlMasks.data();
    selection.copyValues = true;
    selection.copyCaches = source.restRevision == audioModel.restRevision;
    target.adoptStateFrom (audioModel, selection);

    std::array<std::uint32_t, CurveBridgeServices::motionSlots> settled{};
    const int settledCount = services.keepMotionNodes (stage, layer, audioModel, target, settled);

    if (keepSym)
    {
        target.symW = audioModel.symW;
        target.qcColl = audioModel.qcColl;
    }
    const FrameBank* bank = stageArea.stage (stage).frames.currentBank;
    if (blendOwnsBase || (layer == layerA && bank != nullptr && bank->anySaved != 0))
        target.copyBaseTable (audioModel);

    target.resortGlidePositions (true);
    target.dirty = true;
    // A node whose lanes already hold its motion's end glides no further: it sits where they put it.
    target.snapGlide (settled.data(), settledCount, false);
    return false;
}

// Compares exactly: a cached position that differs from its node in the last bit still counts as
// gliding. Settled segments with no nodes give false.
bool CurveBridge::glideRunning (const model::CurveModel& curve) noexcept
{
    if (!curve.segmentGlidesSettled())
        return true;
    const int cached = std::min ((int) curve.nodes.size(), model::CurveModel::maxNodes);
    for (int i = 0; i < cached; ++i)
    {
        const auto& node = curve.nodes[(size_t) i];
        const auto& glided = curve.glidePos[(size_t) i];
        if (glided.x != node.x || glided.y != node.y)
            return true;
    }
    return false;
}

// Works from record.layers and the curveDirty marks instead of a published record, and leaves the
// tables to timed frames. allApplied is only ever set to false here, so the caller starts it at
// true and can pass it through all stages.
void CurveBridge::applyStageOnAudioThread (int stage, float glideSeconds, bool& allApplied, bool keepSym) noexcept
{
    auto& record = stageArea.stage (stage);
    auto& audio = record.audio;
    auto& models = audio.audioModels;
    auto& scratch = sync->curves;

    // Set ahead of the returns below, so a grid rebuild is asked for even when the curve itself is
    // not applied in this call.
    if (record.curveDirty[layerA] && record.gridMode)
    {
        audio.gridRebuild = 1;
        gridGlide = glideSeconds;
    }
    if (!record.curveDirty[layerA] && !record.curveDirty[layerB])
        return;
    if ((std::uint32_t) record.loadGeneration < (std::uint32_t) audio.audioGeneration)
        return;
    if (releaseRingUnderPressure())
    {
        allApplied = false;
        return;
    }

    const float symW = record.layers[layerA].symW;
    const float qcColl = record.layers[layerA].qcColl;
    bool replacedOutright = false;
    bool dA = false;
    for (size_t layer = 0; layer < 2; ++layer)
    {
        const bool d =
            mergeIntoScratch (stage, (int) layer, record.layers[layer], scratch[layer], keepSym, symW, qcColl);
        if (layer == layerA)
            dA = d;
        if ((int) models[layer].runCaches.size() < scratch[layer].evalRunCount())
        {
            allApplied = false;
            continue;
        }
        // Compared before takeFrom overwrites the audio model; an equal curve needs no new table.
        if (!models[layer].equals (scratch[layer]))
            audio.rebakeRequested[layer] = 1;
        replacedOutright = replacedOutright || d;
        model::CurveModel::HandBack replaced;
        models[layer].takeFrom (scratch[layer], replaced);
        handBack (replaced);
    }

    if (dA || !keepSym || record.layers[layerA].symW != symW || record.layers[layerA].qcColl != qcColl)
    {
        audio.audioSymW = symW;
        audio.audioQcColl = qcColl;
    }
    // In grid mode layer A's mark stays set, so a later call asks for the grid rebuild again
    // unless the mark is cleared first.
    if (!record.gridMode)
        record.curveDirty[layerA] = false;
    record.curveDirty[layerB] = false;
    if (audio.rebakeRequested[layerA] != 0 || audio.rebakeRequested[layerB] != 0 || replacedOutright)
        scheduleStageRebake (stage, glideSeconds, glideSeconds);
}

} // namespace shaper
