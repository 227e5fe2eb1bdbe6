// The processor tick of ShaperAudioProcessor: about 90 times a second on the message thread it
// republishes model data, applies the quality presets, serves the renderer's oversampler
// requests, runs the model synchronisation and reports a changed latency; and the close of its
// reports when the host stops the instance.

#include "processor/ShaperAudioProcessor.h"

#include <optional>

namespace shaper
{

namespace
{
    // Marks the thread running a tick for the tick's whole length, under the running mutex.
    class RunningTick
    {
    public:
        RunningTick (std::mutex& running, std::atomic<ThreadIdentity>& ticking)
            : guard (running)
            , thread (ticking)
        {
            thread.store (currentThreadIdentity());
        }
        ~RunningTick() { thread.store (noThread); }

        RunningTick (const RunningTick&) = delete;
        RunningTick& operator= (const RunningTick&) = delete;

    private:
        const std::lock_guard<std::mutex> guard;
        std::atomic<ThreadIdentity>& thread;
    };
} // namespace

void ShaperAudioProcessor::tick (float timeStepSeconds)
{
    const RunningTick running (tickRunning, tickingThread);

    // 1. The tick holds the edit lock throughout, so the audio thread never sees a half-published
    // set. Offline this also keeps the tick's publications apart from the engine step's model work,
    // which runs the same publishers on the rendering thread: each exchange keeps one producer at a
    // time. A mode switch's model work, when the host switched on another thread, is done first.
    const bool offline = lastBlockNonRealtime.load (std::memory_order_relaxed);
    // A host sets an instance up after making it, and where the tick runs on a thread of the
    // plug-in's own (the Linux VST3 wrapper without a host run loop) a notice sent before the host
    // is done meets its setup half way; a host that stopped the instance may be tearing it down.
    // Meanwhile the quality presets, the lane write-backs, the parameter-info notice and the
    // latency report wait, still pending, for a later tick (a stopped instance's held parameter
    // writes too).
    const bool reportsOpen = hostReportsOpen();
    // Nothing the locked part writes reaches the host (or any listener) before the lock is let
    // go: a host's parameter callback may take a lock its state-restoring thread holds while that
    // thread waits for the edit lock.
    std::optional<DeferredHostWrites::Scope> deferral (std::in_place, hostWrites);
    std::optional<EditLock> lock (std::in_place, *this);
    serviceModeChange();

    // 2-3. Motions, link tables and publications.
    if (motion().advanceMotions (timeStepSeconds))
        changeFlags.set (ChangeFlag::modelSync);
    linkManager.refreshLinkTables();
    for (int stage = 0; stage < numStages; ++stage)
        frames().publishStageFrames (stage);
    // Changed cells get their blend rows, EQ-node tables and table sets before the set goes out
    // (while audio runs); what the audio side blended reaches the host parameters and EQ lanes.
    morph().publishMorphCells();
    morph().flushMorphedParameters();

    // 4-6. Quality presets, slot-pool node indices and oversampler builds.
    if (reportsOpen)
        applyQualityPreset();
    slotPools.dropStaleCurveClaims();
    slotPools.refreshCurveSlotNodeIndexes();
    renderEngine.applyPendingOversamplerBuilds();
    renderEngine.serveCeilingRequest();

    // 7-9. Pending frame lists, frame banks, returned curve objects and frame-position requests.
    frames().takePendingFrames (offline);
    frames().ensureFrameBanks();
    bridge.drainReleaseRing();
    // A publication the rendering thread could not apply to every stage is made again from here.
    if (bridge.takePublishRetry())
        bridge.publishCurves (-1.0f);
    frames().applyFramePositionRequests();
    frames().serviceGhosts();

    // 10. Model work of the mode the last block rendered in.
    if (!offline)
    {
        frames().syncGridCells();
        morph().morphStep (true);
        morph().leaveMorphIfEmpty();
        if (changeFlags.take (ChangeFlag::modelSync))
        {
            // The synchronisation steps by the audio rendered since it last ran, when known.
            const double rendered = offlineClock.exchange (0.0);
            const double rate = telemetryState.baseSampleRate.load();
            syncStepSeconds = rendered > 0.0 && rate > 0.0 ? (float) (rendered / rate) : timeStepSeconds;
            stageModel.syncEngineModel (syncStepSeconds, ModelSyncPass::tick);
        }
        else
            offlineClock.store (0.0);
        if (reportsOpen)
            pads().syncPadLanes();
        frames().refreshGridCells();
        gridTopology.serveRerouteRequests();
        gridTopology.syncColumnBands();
        // The pending EQ work first.
        eqNodeModel.servicePendingEq();
        linkManager.serviceLinkQueue();
    }
    else
    {
        // Offline the band reconciliation does not run, so edited hidden stages get their cells here;
        // the copies of layer A's frames the engine step's adoptions asked for are made here too, as
        // copying allocates. The EQ work left by automation on the rendering thread is this tick's.
        if (gridTopology.hasPendingAutoCreate())
            gridTopology.autoCreateEditedCells();
        stageModel.copyFramesToLayerB();
        eqNodeModel.servicePendingEq();
    }

    // 11. Latency reaches the host only from here and from prepare, never while the edit lock is
    // held: the host may call back into the processor from its latency notice.
    // A host that stopped the instance meanwhile waits for this tick and hears nothing more of it.
    linkManager.holdDissolvedLinks();
    lock.reset();
    deferral.reset();
    if (hostReportsOpen())
        reportLatencyIfChanged();
    if (hostReportsOpen() && parameterInfoNoticeSafeHere() && modelEditGate.takeParameterInfoNotice())
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));

    // 12. Writes that notify the host run with the edit lock let go.
    serviceDeferredParameterWrites();
    tickCount.tickFinished (!audioRun.wouldCountFlowing (audioBlockCounter.load (std::memory_order_relaxed),
                                                         getSampleRate(), getBlockSize()));
}

void ShaperAudioProcessor::serviceDeferredParameterWrites()
{
    if (hostReportsClosed.load())
        return;
    hostWrites.send();
    linkManager.serviceDeferredPropagations();
    pads().handOnLanes().serviceDeferredReverts();
}

void ShaperAudioProcessor::releaseResources()
{
    closeHostReports();
}

void ShaperAudioProcessor::closeHostReports()
{
    hostReportsClosed.store (true);
    // A host call from inside the tick's own reports finds the tick running on its own thread.
    if (tickingThread.load() == currentThreadIdentity())
        return;
    if (!tickRunning.try_lock())
    {
        tickWaits.fetch_add (1);
        tickRunning.lock();
    }
    tickRunning.unlock();
}

void ShaperAudioProcessor::reportParameterInfoChanged()
{
    if (modelEditGate.deferParameterInfoNotice())
        return;
    if (!parameterInfoNoticeSafeHere())
    {
        modelEditGate.keepParameterInfoNotice();
        return;
    }
    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
}

void ShaperAudioProcessor::timerCallback()
{
    // Timers run on the message thread, which a host may move (JUCE's Linux plug-in message thread
    // hands over to the host's run loop): follow it here.
    if (juce::MessageManager::existsAndIsCurrentThread())
        threadRoleRecord.recordMessageThread();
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
        threadRoleRecord.recordMessageThread();
    tick ((float) (elapsedMilliseconds / 1000.0));
}

} // namespace shaper
