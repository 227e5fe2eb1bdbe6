// The audio clock of ShaperAudioProcessor: rendered samples, counted on the audio thread, drive the
// engine steps (one per 1/90 s of audio), the timed rebakes and the dispatch of their frames, and
// in non-realtime mode the tick's model work.

#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <exception>

namespace shaper
{

namespace
{
    constexpr float shortestStepSeconds = 0.005f;
    constexpr float longestStepSeconds = 0.04f;
    constexpr int audioSyncMode = 2;
    constexpr float noGlide = -1.0f;
} // namespace

void ShaperAudioProcessor::advanceAudioClock (int numSamples, bool offline) noexcept
{
    const double rate = clockRate.load();
    if (!(rate > 0.0) || syncScratch == nullptr)
        return;

    // The engine step's model work and the players' publications expect the rendering thread here.
    const auto self = currentThreadIdentity();
    const bool recordsThread = audioThreadId.load() != self;
    if (recordsThread)
        audioThreadId.store (self);

    takeOverSnapshots();

    const int n = std::max (0, numSamples);
    clockAccumulator += n;
    const double blockEnd = clockTotal + n;
    stepLength = rate / (double) stepsPerSecond;
    stepSeconds = std::clamp ((float) (stepLength / rate), shortestStepSeconds, longestStepSeconds);

    for (int steps = 0; clockAccumulator >= stepLength && steps < maxStepsPerBlock; ++steps)
    {
        // Boundaries lie at whole multiples of the step length since the clock was cleared. Frames
        // made in this step, its own rebakes included, become due one step after its boundary.
        stepTime = blockEnd - clockAccumulator + stepLength;
        clockAccumulator -= stepLength;
        ++stepCount;
        syncScratch->stepTime = stepTime + stepLength;

        rebakePendingStages();
        if (offline)
        {
            enterRender();
            runOfflineModelWork();
            leaveRender();
        }
        runEngineStepAudioWork();
        lastStepBlockStart = clockTotal;
    }

    rebakeWithinBudget (n);
    dispatchTimedFrames (blockEnd, false);
    clockTotal = blockEnd;

    if (recordsThread)
        audioThreadId.store (noThread);
}

void ShaperAudioProcessor::runOfflineModelWork()
{
    frames().syncGridCells();
    morph().morphStep (false);
    morph().leaveMorphIfEmpty();
    if (changeFlags.take (ChangeFlag::modelSync))
    {
        syncStepSeconds = tickSeconds;
        syncEngineModel (syncStepSeconds);
    }
    frames().refreshGridCells();
    servicePendingEq();
    linkManager.serviceLinkQueue();
    for (int stage = 0; stage < numStages; ++stage)
        frames().publishStageFrames (stage);
    updateStageFlags();
}

void ShaperAudioProcessor::runEngineStepAudioWork() noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        stageArea.stage (stage).audio.gridRebuild = 0;
    gridGlide = noGlide;
    gridGlidePending = 0;

    if (!morph().messageBlendBusy() && morph().applyMorphBlend (morph().cells().current, true) && nonRealtime.load())
        for (int stage = 0; stage < numStages; ++stage)
            morph().republishStageBlend (stage, -1.0f, -1.0f);
    if (changeFlags.take (ChangeFlag::audioSync))
        engineModelSync (audioSyncMode, tickSeconds, tickSeconds);
    frames().gridStep();
}

void ShaperAudioProcessor::resetAudioClock() noexcept
{
    if (syncScratch != nullptr)
        rebakePendingStages();
    dispatchTimedFrames (0.0, true);
    clockAccumulator = 0.0;
    clockTotal = 0.0;
}

void ShaperAudioProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    // The VST3 wrapper repeats the flag on the rendering thread before every block: unless the
    // mode changed, that is all this does.
    if (nonRealtime.exchange (isNonRealtime) == isNonRealtime)
        return;
    juce::AudioProcessor::setNonRealtime (isNonRealtime);

    // The mode's model work allocates and frees curve sets, so it runs only on the message thread:
    // at once when the host switches from there (the wrapper's processing setup), else at the
    // next tick. Until then the engine step blends from the cells' table sets, which the realtime
    // tick keeps baked, and leaves a cell without a curve set as it is.
    modeChangePending.store (true);
    if (onMessageThread())
        serviceModeChange();
}

bool ShaperAudioProcessor::serviceModeChange() noexcept
{
    if (!modeChangePending.exchange (false))
        return true;

    try
    {
        const EditLock lock (*this);
        // A switch made meanwhile raised the request again; this does the work of the mode now.
        if (nonRealtime.load())
        {
            morph().prepareMorphCellsOffline();
            morph().publishMorphCells();
        }
        else
        {
            morph().releaseOfflineCurveSets();
        }
        return true;
    }
    catch (const std::exception&)
    {
        // Out of memory building the curve sets: counted, and the next tick tries again.
        modeChangeFailures.fetch_add (1);
        modeChangePending.store (true);
        jassertfalse;
        return false;
    }
}

} // namespace shaper
