// The processor tick of ShaperAudioProcessor: about 90 times a second on the message thread it
// republishes model data, applies the quality presets, serves the renderer's oversampler
// requests, runs the model synchronisation and reports a changed latency.

#include "processor/ShaperAudioProcessor.h"

#include <optional>

namespace shaper
{

namespace
{
    constexpr std::uint8_t modelSyncRequest = 1u << 0;
} // namespace

void ShaperAudioProcessor::tick (float timeStepSeconds)
{
    // 1. In realtime mode the tick holds the edit lock throughout, so the audio thread never sees
    // a half-published set; offline, only the steps that edit the model take it.
    const bool offline = lastBlockNonRealtime.load (std::memory_order_relaxed);
    std::optional<EditLock> lock;
    if (!offline)
        lock.emplace (*this);

    // 2-3. Motions, link tables and publications.
    if (advanceMotions (timeStepSeconds))
        changeFlags.fetch_or (modelSyncRequest);
    refreshLinkTables();
    for (int stage = 0; stage < numStages; ++stage)
        publishStageFrames (stage);
    // Changed cells get their blend rows, EQ-node tables and table sets before the set goes out
    // (while audio runs); what the audio side blended reaches the host parameters and EQ lanes.
    publishMorphCells();
    flushMorphedParameters();

    // 4-6. Quality presets, slot-pool node indices and oversampler builds.
    applyQualityPreset();
    syncSlotPoolNodes();
    refreshCurveSlotNodeIndexes();
    applyPendingOversamplerBuilds();
    oversamplingManager.serveRequest();

    // 7-9. Pending frame lists, frame banks, returned curve objects and frame-position requests.
    takePendingFrames (offline);
    ensureFrameBanks();
    drainReleaseRing();
    // A publication the rendering thread could not apply to every stage is made again from here.
    if (publishRetry.exchange (0) != 0)
        publishCurves (-1.0f);
    applyFramePositionRequests();
    serviceGhosts();

    // 10. Model work of the mode the last block rendered in.
    if (!offline)
    {
        syncGridCells();
        morphStep (true);
        leaveMorphIfEmpty();
        if ((changeFlags.fetch_and ((std::uint8_t) ~modelSyncRequest) & modelSyncRequest) != 0)
        {
            // The synchronisation steps by the audio rendered since it last ran, when known.
            const double rendered = offlineClock.exchange (0.0);
            const double rate = baseSampleRate.load();
            syncStepSeconds = rendered > 0.0 && rate > 0.0 ? (float) (rendered / rate) : timeStepSeconds;
            syncEngineModel (syncStepSeconds);
        }
        else
            offlineClock.store (0.0);
        syncPadLanes();
        refreshGridCells();
        serveRerouteRequests();
        syncColumnBands();
        serviceLinkQueue(); // serves the pending EQ work first
    }
    else
    {
        // Offline the band reconciliation does not run, so edited hidden stages get their cells here.
        if (hasPendingAutoCreate())
        {
            const EditLock editLock (*this);
            autoCreateEditedCells();
        }
        servicePendingEq();
    }

    // 11. Latency reaches the host only from here and from prepare.
    reportLatencyIfChanged();

    // 12. Writes that notify the host run with the edit lock let go.
    lock.reset();
    serviceDeferredParameterWrites();
}

void ShaperAudioProcessor::timerCallback()
{
    // Timers run on the message thread, which a host may move (JUCE's Linux plug-in message thread
    // hands over to the host's run loop): follow it here.
    if (juce::MessageManager::existsAndIsCurrentThread())
        threadRoles.recordMessageThread();
    tick (tickSeconds);
}

void ShaperAudioProcessor::setEditorDrivesTick (bool editorDrives)
{
    if (editorDrives == editorDrivesTick)
        return;

    editorDrivesTick = editorDrives;

    if (editorDrives)
        stopTimer();
    else
        startTimer (tickPeriodMs);
}

void ShaperAudioProcessor::driveTick (double elapsedMilliseconds)
{
    if (!editorDrivesTick)
        return;
    if (juce::MessageManager::existsAndIsCurrentThread())
        threadRoles.recordMessageThread();
    tick ((float) (elapsedMilliseconds / 1000.0));
}

} // namespace shaper
