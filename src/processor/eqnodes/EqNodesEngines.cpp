// The stage EQ engines' model half: an engine made on the message thread (or in prepare) on first
// need, prepared for the rate and block the audio half keeps and published to its side; the
// message entry and the hand-over point for a wanted engine; the tick's service of the request
// mask the audio side raises; and a side's inheritance of another's values.

#include "processor/eqnodes/EqNodes.h"

#include "engine/StageEqEngine.h"
#include "engine/StageId.h"
#include "processor/StageEqConfig.h"
#include "processor/audio/StageEqEngines.h"

#include <memory>

namespace shaper
{

namespace
{
    constexpr int eqSides = StageEqEngines::eqSides;
    constexpr int engineChannels = 2;

    bool isSide (int side) noexcept
    {
        return side >= 0 && side < eqSides;
    }
} // namespace

StageEqEngine* EqNodes::ensureEqEngine (int side, bool forced)
{
    if (!isSide (side))
        return nullptr;
    auto& engines = services.stageEqEngines();
    auto& eq = engines.side (side);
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
    const double rate = engines.engineRate();
    const int block = engines.engineBlockSize();
    const bool prepared = rate > 0.0;
    if (prepared)
        made->prepare (rate, block, engineChannels);
    auto* engine = made.get();
    eq.install (std::move (made), prepared ? rate : 0.0, prepared ? block : 0, !forced);
    engines.noteEngineInstalled();
    return engine;
}

void EqNodes::makeStageEqEngine (int side)
{
    if (!isSide (side))
        return;
    const auto& eq = services.stageEqEngines().side (side);
    if (eq.engine() != nullptr || !eq.anyNodeEnabled())
        return;
    ensureEqEngine (side, false);
}

void EqNodes::ensureStageEqEngine (int side)
{
    // The hand-over point: only the message thread makes an engine.
    if (services.onMessageThread())
        makeStageEqEngine (side);
    else
        services.stageEqEngines().requestStageEqEngine (side);
}

void EqNodes::servicePendingEq()
{
    if (!services.onMessageThread()) // Thread guard: refused off the message thread.
        return;

    // 1. Rings a stage asked for off the message thread (automation on a render thread).
    services.ensureLookaheadRings();

    // 2. Engines the audio side asked for.
    if (const auto requested = services.stageEqEngines().takeEngineRequests(); requested != 0)
        for (int side = 0; side < eqSides; ++side)
            if ((requested & (1u << side)) != 0)
                ensureEqEngine (side, false);

    // 3. Claims of stages whose EQ nodes changed off the message thread.
    if (const auto claims = services.takeClaimRequests(); claims != 0)
        for (int stage = 0; stage < numStages; ++stage)
            if ((claims & (1u << stage)) != 0)
                publishEqNodeClaims (stage);
}

void EqNodes::inheritEqSide (int sourceSide, int targetSide)
{
    const auto& source = eqNodeBank (sourceSide);
    auto& target = eqNodeBank (targetSide);
    bool sourceDefault = true;
    bool targetDefault = true;
    for (int node = 0; node < eqnode::numNodes; ++node)
        for (int field = 0; field < eqnode::numFields; ++field)
        {
            const float snappedDefault = fieldTable.snap (node, field, fieldTable.entry (node, field).defaultValue);
            sourceDefault =
                sourceDefault && fieldTable.snap (node, field, source.value (node, field)) == snappedDefault;
            targetDefault =
                targetDefault && fieldTable.snap (node, field, target.value (node, field)) == snappedDefault;
        }
    if (sourceDefault || !targetDefault)
        return;
    for (int node = 0; node < eqnode::numNodes; ++node)
        for (int field = 0; field < eqnode::numFields; ++field)
            target.value (node, field) = source.value (node, field);
    services.eqChanged();
    ensureStageEqEngine (targetSide);
}

} // namespace shaper
