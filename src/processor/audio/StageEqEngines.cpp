// The stage EQ engines' audio half: preparing a stage's present engines for the rate and block,
// taking their activity afresh after a reset, the pre-EQ activity bits, and the request bit the
// audio side raises instead of making an engine. Audio thread (and prepare); nothing here
// allocates, locks or waits.

#include "processor/audio/StageEqEngines.h"

namespace shaper
{

namespace
{
    bool isSide (int side) noexcept
    {
        return side >= 0 && side < StageEqEngines::eqSides;
    }

    bool isStage (int stage) noexcept
    {
        return stage >= 0 && stage < numStages;
    }
} // namespace

StageEqEngines::StageEqEngines (StageKernelState& kernelState, StageFrameState& frameState,
                                Telemetry& telemetry) noexcept
    : kernel (kernelState)
    , frame (frameState)
    , figures (telemetry)
{
}

void StageEqEngines::prepareStageEqEngines (int stage, double rate, int block) noexcept
{
    if (!isStage (stage))
        return;
    figures.eqRate.store (rate);
    figures.eqBlockSize.store (block);
    kernel.eq[(size_t) stage].prepare (rate, block);
    kernel.stageEqActive[(size_t) stage] = false;
    kernel.eq[(size_t) (stage + numStages)].prepare (rate, block);
    setStagePreEqActive (stage, false);
}

void StageEqEngines::refreshStageEqActivity (int stage) noexcept
{
    if (!isStage (stage))
        return;
    figures.eqRevision.fetch_add (1);
    auto activeAfterReset = [] (StageEq& eqSide)
    {
        auto* engine = eqSide.engine();
        if (engine != nullptr)
            engine->reset();
        eqSide.active = engine != nullptr && !engine->isNeutral();
        return eqSide.active;
    };
    kernel.stageEqActive[(size_t) stage] = activeAfterReset (kernel.eq[(size_t) stage]);
    setStagePreEqActive (stage, activeAfterReset (kernel.eq[(size_t) (stage + numStages)]));
}

void StageEqEngines::setStagePreEqActive (int stage, bool active) noexcept
{
    if (!isStage (stage))
        return;
    kernel.eq[(size_t) (stage + numStages)].active = active;
    auto& mask = frame.preEqMask;
    mask = active ? mask | (1u << stage) : mask & ~(1u << stage);
}

void StageEqEngines::requestStageEqEngine (int side) noexcept
{
    if (!isSide (side) || hasStageEqEngine (side) || !kernel.eq[(size_t) side].anyNodeEnabled())
        return;
    kernel.eqEngineRequestMask.fetch_or (1u << side);
}

bool StageEqEngines::hasStageEqEngine (int side) const noexcept
{
    return isSide (side) && kernel.eq[(size_t) side].engine() != nullptr;
}

void StageEqEngines::noteEngineInstalled() noexcept
{
    figures.eqEngineCount.fetch_add (1);
    kernel.eqRefreshPending.store (1);
}

std::uint32_t StageEqEngines::takeEngineRequests() noexcept
{
    if (kernel.eqEngineRequestMask.load() == 0)
        return 0;
    return kernel.eqEngineRequestMask.exchange (0);
}

} // namespace shaper
