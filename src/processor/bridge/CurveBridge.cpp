// The curve bridge's audio clock: rendered samples, counted on the audio thread, drive the engine
// steps (one per 1/90 s of audio), the timed rebakes and the dispatch of their frames, and in
// non-realtime mode the tick's model work.

#include "processor/bridge/CurveBridge.h"

#include <algorithm>

namespace shaper
{

namespace
{
    constexpr float shortestStepSeconds = 0.005f;
    constexpr float longestStepSeconds = 0.04f;
} // namespace

CurveBridge::CurveBridge (CurveBridgeServices& bridgeServices, StageArea& stages) noexcept
    : services (bridgeServices)
    , stageArea (stages)
{
}

void CurveBridge::createStorage()
{
    sync = std::make_unique<SyncScratch>();
    audioBakeScratch = std::make_unique<model::BakeScratch>();
    mixTables = std::make_unique<std::array<CurveTable, 2>>();
    for (auto& table : *mixTables)
        CurveTable::makeBlank (table);

    publishMixTables = std::make_unique<std::array<CurveTable, 2>>();
    for (auto& table : *publishMixTables)
        CurveTable::makeBlank (table);

    timedFrames = std::make_unique<std::array<TimedFrame, TimedFrame::total>>();
    for (auto& frame : *timedFrames)
    {
        CurveTable::makeBlank (frame.bakedTable);
        CurveTable::makeIdentity (frame.bakedTable);
    }

    // The take-over merges into these, so they get their storage now, like every audio-side curve.
    // A merge copies nodes, base table and fold bank; the scratch is never evaluated, so it holds no
    // run records.
    for (auto& curve : sync->curves)
        curve.reserveStorage();
}

void CurveBridge::advanceAudioClock (int numSamples, bool offline) noexcept
{
    const double rate = clockRate.load();
    if (!(rate > 0.0) || sync == nullptr)
        return;

    // The engine step's model work and the players' publications expect the rendering thread here.
    const bool marksThread = services.markRenderingThread();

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
        sync->stepTime = stepTime + stepLength;

        rebakePendingStages();
        if (offline)
            services.runOfflineModelStep();
        services.runEngineStepAudioWork();
        lastStepBlockStart = clockTotal;
    }

    rebakeWithinBudget (n);
    dispatchTimedFrames (blockEnd, false);
    clockTotal = blockEnd;

    if (marksThread)
        services.forgetRenderingThread();
}

void CurveBridge::resetAudioClock() noexcept
{
    if (sync != nullptr)
        rebakePendingStages();
    dispatchTimedFrames (0.0, true);
    clockAccumulator = 0.0;
    clockTotal = 0.0;
}

} // namespace shaper
