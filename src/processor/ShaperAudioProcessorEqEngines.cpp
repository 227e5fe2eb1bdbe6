// The stage EQ engines of ShaperAudioProcessor: made on the message thread (or in prepare) on first
// need, prepared for the processor's EQ rate, and kept in step with the renderer's rate and with
// audio resets. The audio thread never makes an engine: it raises the side's bit in the request
// mask, and the tick's deferred EQ service (`servicePendingEq`, whose later steps belong to the
// link queue's EQ claims) makes it.

#include "processor/ShaperAudioProcessor.h"

#include "processor/StageEqConfig.h"

namespace shaper
{

namespace
{
    constexpr int eqSides = StageKernelState::eqSides;
    constexpr int engineChannels = 2;

    bool isSide (int side) noexcept
    {
        return side >= 0 && side < eqSides;
    }
} // namespace

StageEqEngine* ShaperAudioProcessor::ensureEqEngine (int side, bool forced)
{
    if (!isSide (side))
        return nullptr;
    auto& eq = renderEngine.kernelState().eq[(size_t) side];
    if (auto* present = eq.engine())
        return present;
    if (!forced && !eq.anyNodeEnabled())
        return nullptr;

    const std::lock_guard<std::mutex> lock (eqEngineMutex);
    if (auto* present = eq.engine())
        return present;

    auto made = std::make_unique<StageEqEngine> (stageEqConfig());
    // The rate may move under us (the renderer's oversampling change); the side keeps the rate the
    // engine was really prepared for, so the next sync re-prepares an engine made at a stale one.
    const double rate = telemetryState.eqRate.load();
    const int block = telemetryState.eqBlockSize.load();
    const bool prepared = rate > 0.0;
    if (prepared)
        made->prepare (rate, block, engineChannels);
    auto* engine = made.get();
    eq.install (std::move (made), prepared ? rate : 0.0, prepared ? block : 0, !forced);
    telemetryState.eqEngineCount.fetch_add (1);
    renderEngine.kernelState().eqRefreshPending.store (1);
    return engine;
}

void ShaperAudioProcessor::ensureStageEqEngine (int side)
{
    if (!isSide (side) || hasStageEqEngine (side) || !renderEngine.kernelState().eq[(size_t) side].anyNodeEnabled())
        return;
    if (onMessageThread())
        ensureEqEngine (side, false);
    else
        renderEngine.kernelState().eqEngineRequestMask.fetch_or (1u << side);
}

bool ShaperAudioProcessor::hasStageEqEngine (int side) const noexcept
{
    return isSide (side) && renderEngine.kernelState().eq[(size_t) side].engine() != nullptr;
}

void ShaperAudioProcessor::prepareStageEqEngines (int stage, double rate, int block) noexcept
{
    if (stage < 0 || stage >= numStages)
        return;
    telemetryState.eqRate.store (rate);
    telemetryState.eqBlockSize.store (block);
    renderEngine.kernelState().eq[(size_t) stage].prepare (rate, block);
    renderEngine.kernelState().stageEqActive[(size_t) stage] = false;
    renderEngine.kernelState().eq[(size_t) (stage + numStages)].prepare (rate, block);
    setStagePreEqActive (stage, false);
}

void ShaperAudioProcessor::refreshStageEqActivity (int stage) noexcept
{
    if (stage < 0 || stage >= numStages)
        return;
    telemetryState.eqRevision.fetch_add (1);
    auto activeAfterReset = [] (StageEq& side)
    {
        auto* engine = side.engine();
        if (engine != nullptr)
            engine->reset();
        side.active = engine != nullptr && !engine->isNeutral();
        return side.active;
    };
    renderEngine.kernelState().stageEqActive[(size_t) stage] =
        activeAfterReset (renderEngine.kernelState().eq[(size_t) stage]);
    setStagePreEqActive (stage, activeAfterReset (renderEngine.kernelState().eq[(size_t) (stage + numStages)]));
}

void ShaperAudioProcessor::setStagePreEqActive (int stage, bool active) noexcept
{
    if (stage < 0 || stage >= numStages)
        return;
    renderEngine.kernelState().eq[(size_t) (stage + numStages)].active = active;
    auto& mask = renderEngine.frameState().preEqMask;
    mask = active ? mask | (1u << stage) : mask & ~(1u << stage);
}

void ShaperAudioProcessor::servicePendingEq()
{
    // 1. Rings a stage asked for off the message thread (automation on a render thread).
    const bool messageThread = onMessageThread();
    if (messageThread)
        renderEngine.ensureLookaheadRings (false);

    // 2. Engines the audio thread asked for; only the message thread makes them.
    if (renderEngine.kernelState().eqEngineRequestMask.load() != 0 && messageThread)
    {
        const auto requested = renderEngine.kernelState().eqEngineRequestMask.exchange (0);
        for (int side = 0; side < eqSides; ++side)
            if ((requested & (1u << side)) != 0)
                ensureEqEngine (side, false);
    }

    // 3. Claims of stages whose EQ nodes changed off the message thread.
    if (!messageThread)
        return;
    if (const auto claims = pendingClaimsMask.load(); claims != 0)
    {
        pendingClaimsMask.fetch_and (~claims);
        for (int stage = 0; stage < numStages; ++stage)
            if ((claims & (1u << stage)) != 0)
                eqNodeModel.publishEqNodeClaims (stage);
    }
}

} // namespace shaper
