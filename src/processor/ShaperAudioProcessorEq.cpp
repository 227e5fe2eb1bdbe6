// The sub-block EQ update of ShaperAudioProcessor: the 24 stage EQ sides with the pre-EQ stage mask,
// and the eight detail-preserve nodes. Audio thread only; the request flags other threads raise are
// taken with atomic exchanges, the engine requests raised with an atomic OR.

#include "processor/ShaperAudioProcessor.h"

#include <cmath>

namespace shaper
{

namespace
{
    // Just under half the rate, handed to every detail node as its upper limit: a rate of 48000
    // gives 23520.
    constexpr float detailHighestFraction = 0.49f;
    // Picked by node index modulo four, so the pattern repeats: node 5 is a peak and node 7 a high
    // shelf.
    constexpr std::array<DetailEqNode::Type, 4> detailTypes{ DetailEqNode::Type::lowShelf, DetailEqNode::Type::peak,
                                                             DetailEqNode::Type::peak, DetailEqNode::Type::highShelf };
} // namespace

// Takes one of two paths: with nothing changed it only re-derives the active flags and returns;
// otherwise it syncs the stage EQs, commits their bands on a full pass, and updates the detail
// nodes.
void ShaperAudioProcessor::updateEqs (int baseSamples) noexcept
{
    auto& k = kernelState;
    // All three requests are consumed before the early return, so one raised after its exchange
    // stays set for the next call.
    const bool paramsChanged = eqDirty.exchange (0) != 0;
    const bool commit = k.eqCommitRequested.exchange (0) != 0;
    // Taken in one step: a refresh raised between a read and a separate clear would be lost.
    const bool refresh = k.eqRefreshPending.exchange (0) != 0;
    // A parameter change alone syncs without committing bands, except while the idle gate is
    // suspended, when it forces the full pass.
    const bool full = commit || refresh || (paramsChanged && idleGate.isSuspended());

    bool detailMoving = false;
    // A node still smoothing needs its update below even when no parameter changed, so it rules
    // out the early return.
    for (const auto& node : frameState.detailNodes)
        detailMoving = detailMoving || node.gain.isSmoothing() || node.frequency.isSmoothing() || node.q.isSmoothing();

    auto& mask = frameState.preEqMask;
    if (!paramsChanged && !full && !detailMoving)
    {
        for (int s = 0; s < numStages; ++s)
        {
            auto& main = k.eq[(size_t) s];
            if (generalKernel)
            {
                const auto* engine = main.engine();
                main.active = engine != nullptr && !engine->isNeutral();
            }
            k.stageEqActive[(size_t) s] = main.active;
        }
        for (int s = 0; s < numStages; ++s)
        {
            // This path can clear mask bits but not set them: with mask 0b101 and stage 2 now
            // neutral, 0b001 remains. A pre side that becomes active gets its bit on the path
            // below.
            if (((mask >> s) & 1u) == 0)
                continue;
            auto& pre = k.eq[(size_t) (s + numStages)];
            const auto* engine = pre.engine();
            pre.active = engine != nullptr && !engine->isNeutral();
            if (!pre.active)
                mask &= ~(1u << s);
        }
        for (size_t node = 0; node < frameState.detailNodes.size(); ++node)
            frameState.detailNodeActive[node] = frameState.detailNodes[node].active;
        return;
    }

    // The engines run at the processor's EQ rate, which follows the oversampling choice.
    const double rate = internalRate;
    const double engineRate = eqRate.load (std::memory_order_relaxed);
    const int engineBlock = eqBlockSize.load (std::memory_order_relaxed);
    for (int s = 0; s < numStages; ++s)
    {
        StageEq::PushContext context;
        context.motion = &ShaperAudioProcessor::eqNodeMotionValue;
        context.motionOwner = this;
        context.stage = s;
        context.baseAngle = read (cachedParameters.stages[(size_t) s].chanAng, 0.0f) * 90.0f;

        context.side = 0;
        auto& main = k.eq[(size_t) s];
        k.stageEqActive[(size_t) s] = main.sync (engineRate, engineBlock, full, context, k.eqEngineRequestMask);

        context.side = 1;
        auto& pre = k.eq[(size_t) (s + numStages)];
        // A pre side that is inactive with no node enabled is skipped. One that is still active is
        // synced even with its nodes off, so that its mask bit can be cleared.
        if (pre.active || pre.anyNodeEnabled())
        {
            const bool active = pre.sync (engineRate, engineBlock, full, context, k.eqEngineRequestMask);
            mask = active ? mask | (1u << s) : mask & ~(1u << s);
        }
    }

    // Runs after the syncs, and the neutral test on the committed bands overrides the active state
    // they returned.
    if (full)
        for (int s = 0; s < numStages; ++s)
        {
            auto& main = k.eq[(size_t) s];
            if (auto* engine = main.engine())
            {
                engine->commitBands();
                main.active = !engine->isNeutral();
                k.stageEqActive[(size_t) s] = main.active;
            }
            auto& pre = k.eq[(size_t) (s + numStages)];
            if (auto* engine = pre.engine(); engine != nullptr && (pre.active || pre.anyNodeEnabled()))
            {
                engine->commitBands();
                pre.active = !engine->isNeutral();
                mask = pre.active ? mask | (1u << s) : mask & ~(1u << s);
            }
        }

    // The detail nodes use the internal rate, while the stage engines above were given the EQ
    // rate.
    const float highest = detailHighestFraction * (float) rate;
    for (size_t node = 0; node < frameState.detailNodes.size(); ++node)
        frameState.detailNodeActive[node] =
            frameState.detailNodes[node].update (detailTypes[node % detailTypes.size()], baseSamples, rate, highest);
}

} // namespace shaper
