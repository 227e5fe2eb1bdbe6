// The audio engine's hand-over to the stage kernel: each block's stage views (players, smoothers,
// glides, rings, EQ engines and parameter values), the block's figures, the split walk or stage
// probe of the variants that use them, the audio-rate hook, and the kernel's sub-block EQ updates
// (the 24 stage EQ sides with the pre-EQ stage mask, and the eight detail-preserve nodes). Audio
// thread only; nothing here allocates, locks or waits. The request flags other threads raise are
// taken with atomic exchanges, the engine requests raised with an atomic OR.

#include "processor/audio/AudioEngine.h"

#include "engine/GridWalk.h"
#include "engine/LayerCurve.h"
#include "eqkit/TapFeed.h"
#include "processor/StageRecord.h"
#include "processor/model/StageModel.h"
#include "processor/motion/MotionCapture.h"

#include <algorithm>

namespace shaper
{

namespace
{
    // This is also the fallback passed when a stage's separation is read, so a stage without that
    // parameter still meets the separation half of the neutral test.
    constexpr float neutralSeparation = 0.5f;
    constexpr float detailHighestFraction = 0.49f;
    // The pattern repeats through `node % 4`, so with eight nodes, 0 and 4 are low shelves, 3 and
    // 7 are high shelves and the rest are peaks.
    constexpr std::array<DetailEqNode::Type, 4> detailTypes{ DetailEqNode::Type::lowShelf, DetailEqNode::Type::peak,
                                                             DetailEqNode::Type::peak, DetailEqNode::Type::highShelf };

    // The stage step's audio-rate hook: the layer's settings and coefficients of this block through
    // the channel's processor, with the layer's curve for the algorithms that read it again.
    float runAudioRate (void* owner, int stage, int channel, bool layerB, float dry, float shaped,
                        bool dynamicsOff) noexcept
    {
        // The owner must be the StageArea that `renderKernel` stores in `audioRateOwner`; the cast
        // checks nothing, so both ends have to change together.
        auto& record = static_cast<StageArea*> (owner)->stage (stage);
        auto& audioRate = record.audioRate;
        const int layer = layerB ? 1 : 0;
        const LayerCurve curve{ &record.players[(size_t) layer], !record.players[(size_t) layer].isStaticIdentity() };
        // Both layers go through the one processor of their channel; only the settings and
        // coefficients are picked by layer. The mask keeps the channel index within two
        // processors.
        return audioRate.processors[(size_t) (channel & 1)].process (audioRate.settings[(size_t) layer],
                                                                     audioRate.coefficients[(size_t) layer], dry,
                                                                     shaped, curve, dynamicsOff);
    }

    // Unlike the audio-rate hook, this one is owned by the StageKernelState, and it is attached
    // only while the histogram is on.
    void recordHistogram (void* owner, int stage, float value) noexcept
    {
        static_cast<StageKernelState*> (owner)->recordStageHistogram (stage, value);
    }
} // namespace

// The views point into the stage records, EQ engines and rings, so they are refilled for each
// block. Fields not written here keep the values of the caller's fresh array, which is how a stage
// without usable rings ends up with the default lookahead.
void AudioEngine::fillStageViews (std::array<StageKernel::Stage, numStages>& stages) noexcept
{
    // One load serves the whole loop, so every stage is judged by the same mask; a column whose
    // bit is set later joins at the next block.
    const std::uint32_t ringsReady = stageFrame.lookaheadReadyMask.load (std::memory_order_acquire);

    for (int s = 0; s < numStages; ++s)
    {
        auto& record = stageArea.stage (s);
        auto& smoothing = record.smoothing;
        const auto& addresses = parameters.stages[(size_t) s];
        auto& view = stages[(size_t) s];

        view.independent = read (addresses.chanInd, 0.0f) > 0.0f;
        view.players = { &record.players[0], &record.players[1] };
        view.curveActive = !record.players[0].isStaticIdentity();
        // Without independent layers the second flag copies the first, whatever curve the second
        // player holds.
        view.curveActiveSecond = view.independent ? !record.players[1].isStaticIdentity() : view.curveActive;
        // A band-count fade keeps the rows of the layout it leaves present.
        view.cellExists = blockCells[(size_t) (record.columnIndex * numRows + record.rowIndex)];
        view.audioRateActive = record.audioRate.audioRateActive;
        // The EQ array holds the main sides first and the pre-EQ sides `numStages` further on:
        // with 12 stages, stage 3 uses slots 3 and 15. Either pointer may be null.
        view.mainEq = stageKernel.eq[(size_t) s].engine();
        view.preEq = stageKernel.eq[(size_t) (s + numStages)].engine();
        view.ramps = &smoothing.ramps;
        view.angle = &smoothing.angle;
        view.separation = &smoothing.separation;
        view.envelopes = { &smoothing.posEnvelope, &smoothing.negEnvelope };
        view.coefficients = &stageFrame.dynamicsCaches[(size_t) s];

        view.releaseMs = read (addresses.time, 0.0f);
        view.attackMs = read (addresses.atk, 0.0f);
        view.asymmetryPercent = read (addresses.asym, 0.0f);
        view.sidechainSource = read (addresses.scSrc, 0.0f) > 0.5f;
        view.angleTarget = read (addresses.chanAng, 0.0f);
        view.separationTarget = read (addresses.chanSep, neutralSeparation);
        view.noGlideBits = stageModel.noGlideMask (s);
        // Targets alone do not decide this: a glide still on its way to zero angle or neutral
        // separation keeps changing samples after its target is neutral. The stage therefore
        // counts as neutral only once both glides have stopped and their current values are at
        // rest.
        view.neutral = services.isStageNeutral (s) && view.angleTarget == 0.0f &&
                       view.separationTarget == neutralSeparation && !smoothing.angle.isGliding() &&
                       !smoothing.separation.isGliding() && smoothing.angle.current == 0.0f &&
                       smoothing.separation.current == neutralSeparation;

        const int column = record.columnIndex;
        auto& rings = stageKernel.stageRings[(size_t) s];
        if (((ringsReady >> column) & 1u) != 0 && !rings[0].empty() && !rings[1].empty())
        {
            view.lookahead.line = { rings[0].data(), rings[1].data() };
            view.lookahead.write = &stageKernel.stageRingWrite[(size_t) s];
            // Size minus one wraps an index correctly only when the size is a power of two, for
            // example 1024 and 1023, so the lookahead capacity has to keep to that.
            view.lookahead.mask = (int) rings[0].size() - 1;
            view.baseLookahead = services.stageLookaheadSamples (s);
        }
    }
}

// `numSamples` counts oversampled samples: 2048 at factor 4 gives a base length of 512. The
// division truncates, so the count must be a multiple of the factor.
void AudioEngine::fillBlockFigures (StageKernel::Block& block, float* const* channels, int numChannels,
                                    int numSamples) noexcept
{
    block.channels = channels;
    block.numChannels = numChannels;
    block.numSamples = numSamples;
    block.factor = plan.factor;
    block.baseBlockLength = numSamples / plan.factor;
    block.baseRate = telemetry.baseSampleRate.load();
    block.metering = metering;
    block.histogramOn = stageKernel.histogramOn;
    // The acquire load comes before the ring's pointer and size are read, pairing with the release
    // store that `ensureLookaheadRings` makes after sizing it. If a condition fails, the block
    // keeps its default sidechain fields.
    if (sidechainPresent && stageKernel.sidechainBlock != nullptr &&
        stageKernel.sidechainRingAllocated.load (std::memory_order_acquire))
    {
        block.sidechain = stageKernel.sidechainBlock;
        // The write position is passed by address and lives in the kernel state, so it carries
        // over from one block to the next.
        block.sidechainRing = { stageKernel.sidechainRing.data(), (int) stageKernel.sidechainRing.size() - 1,
                                &stageKernel.sidechainWrite };
    }
    block.glidesPrimed = &stageKernel.glidesPrimed;
    // This is the plain parameter value; the 20 ms minimum that `smoothingSeconds` puts on the
    // same parameter does not apply here.
    block.glideSeconds = syncedParameterSeconds (parameters.smoothMs, 10.0f, parameters.smoothSync);
    block.anyNoGlide = stageModel.isAnyNoGlide();
    block.legacySign = stageKernel.legacySign;
    block.reached = plan.routed;
}

// The views and figures are complete before the kernel is built on them, the hooks are attached
// next, and then exactly one variant renders the block.
void AudioEngine::renderKernel (float* const* channels, int numChannels, int numSamples) noexcept
{
    std::array<StageKernel::Stage, numStages> stages{};
    fillStageViews (stages);
    StageKernel::Block block;
    fillBlockFigures (block, channels, numChannels, numSamples);

    StageKernel kernel (*this, stages, block);
    kernel.audioRate = runAudioRate;
    kernel.audioRateOwner = &stageArea;
    if (stageKernel.histogramOn)
    {
        kernel.dynamics.record = recordHistogram;
        kernel.dynamics.recordOwner = &stageKernel;
    }

    // The kernel is given pointers to these two, so they are declared outside the switch rather
    // than inside a case.
    SplitWalk split;
    StageProbe probe;
    switch (plan.variant)
    {
    case KernelVariant::plain:
        kernel.renderPlain();
        break;
    case KernelVariant::preEq:
        kernel.renderPreEq();
        break;
    case KernelVariant::split:
    case KernelVariant::splitPreEq:
    {
        // The sections belong to the split column and are borrowed by address, so their filter
        // state continues from block to block.
        const int column = stageFrame.splitColumn;
        auto& sections = splits[(size_t) column];
        split.splitColumn = column;
        split.bands = stageFrame.splitBands;
        split.sections = { &sections.splitLow, &sections.splitHigh, &sections.allpassLow, &sections.allpassTop };
        kernel.split = &split;
        if (plan.variant == KernelVariant::split)
            kernel.renderSplit();
        else
            kernel.renderSplitPreEq();
        break;
    }
    case KernelVariant::meteredProbe:
        // This variant always attaches the probe, while the general and transition variants do so
        // only when metering is on and a probe stage is set.
        probe.feed = &tapFeed;
        kernel.probe = &probe;
        kernel.renderMeteredProbe();
        break;
    case KernelVariant::general:
    case KernelVariant::bandTransition:
    {
        const bool transition = plan.variant == KernelVariant::bandTransition;
        GridWalk walk;
        // Prepare and finish bracket the render and must get the same transition flag.
        prepareGridWalk (walk, transition);
        kernel.grid = &walk;
        if (metering && tapFeed.probeStage >= 0)
        {
            probe.feed = &tapFeed;
            kernel.probe = &probe;
        }
        if (transition)
            kernel.renderBandTransition();
        else
            kernel.renderGeneral();
        finishGridWalk (walk, transition);
        break;
    }
    // A variant without a case of its own also renders through the metered path.
    case KernelVariant::metered:
    default:
        kernel.renderMetered();
        break;
    }

    // The meters are written back only after the render, and only for a metering block; the flag
    // says whether there is a second channel.
    if (metering)
        kernel.meters.writeBack (stageFrame.meters, numChannels > 1);
}

// The update has to run first, since the flags copied out are the ones it has just refreshed. The
// pre-EQ result is not returned here but read through `preEqMask`.
void AudioEngine::updateEqs (int baseSamples, std::array<bool, numStages>& mainEqActive) noexcept
{
    updateEqs (baseSamples);
    mainEqActive = stageKernel.stageEqActive;
}

// Bit s stands for stage s, so pre-EQs active on stages 0 and 3 give 9. The value is as recent as
// the last `updateEqs`.
std::uint32_t AudioEngine::preEqMask() const noexcept
{
    return stageFrame.preEqMask;
}

// With nothing changed, only the active flags are refreshed and the call returns early. Otherwise
// the EQ sides are synced, a full update also commits their bands, and the detail nodes advance
// last.
void AudioEngine::updateEqs (int baseSamples) noexcept
{
    auto& k = stageKernel;
    auto& frame = stageFrame;
    const bool paramsChanged = stageEqs.takeEqDirty();
    const bool commit = k.eqCommitRequested.exchange (0) != 0;
    // Taken in one step: a refresh raised between a read and a separate clear would be lost.
    const bool refresh = k.eqRefreshPending.exchange (0) != 0;
    // A parameter change alone forces the commit pass only while the idle gate is suspended; at
    // other times it gets the sync without the commit.
    const bool full = commit || refresh || (paramsChanged && gate.isSuspended());

    // A node that is still smoothing needs `update` on every call, so it keeps the long path
    // running even when no parameter has moved.
    bool detailMoving = false;
    for (const auto& node : frame.detailNodes)
        detailMoving = detailMoving || node.gain.isSmoothing() || node.frequency.isSmoothing() || node.q.isSmoothing();

    auto& mask = frame.preEqMask;
    if (!paramsChanged && !full && !detailMoving)
    {
        for (int s = 0; s < numStages; ++s)
        {
            auto& main = k.eq[(size_t) s];
            // Only under the general kernel is the main side's flag read again from its engine;
            // other plans keep the flag of the last sync or commit.
            if (plan.generalKernel)
            {
                const auto* engine = main.engine();
                main.active = engine != nullptr && !engine->isNeutral();
            }
            k.stageEqActive[(size_t) s] = main.active;
        }
        for (int s = 0; s < numStages; ++s)
        {
            // A pre-EQ can only lose its bit on this path. Gaining one takes the sync below.
            if (((mask >> s) & 1u) == 0)
                continue;
            auto& pre = k.eq[(size_t) (s + numStages)];
            const auto* engine = pre.engine();
            pre.active = engine != nullptr && !engine->isNeutral();
            if (!pre.active)
                mask &= ~(1u << s);
        }
        for (size_t node = 0; node < frame.detailNodes.size(); ++node)
            frame.detailNodeActive[node] = frame.detailNodes[node].active;
        return;
    }

    // The engines run at the processor's EQ rate, which follows the oversampling choice.
    const double rate = telemetry.internalRate;
    // The stage engines are synced at this rate and block size, while the detail nodes at the end
    // use the internal rate with the base sample count.
    const double engineRate = telemetry.eqRate.load (std::memory_order_relaxed);
    const int engineBlock = telemetry.eqBlockSize.load (std::memory_order_relaxed);
    for (int s = 0; s < numStages; ++s)
    {
        StageEq::PushContext context;
        context.motion = &MotionCapture::eqNodeMotionValue;
        context.motionOwner = &motion;
        context.stage = s;
        context.baseAngle = read (parameters.stages[(size_t) s].chanAng, 0.0f) * 90.0f;

        // One context serves both sides, so the side must be set before each sync.
        context.side = 0;
        auto& main = k.eq[(size_t) s];
        k.stageEqActive[(size_t) s] = main.sync (engineRate, engineBlock, full, context, k.eqEngineRequestMask);

        context.side = 1;
        auto& pre = k.eq[(size_t) (s + numStages)];
        // A side whose last node was just disabled is still marked active, so it gets one more
        // sync, which can then clear its bit.
        if (pre.active || pre.anyNodeEnabled())
        {
            const bool active = pre.sync (engineRate, engineBlock, full, context, k.eqEngineRequestMask);
            mask = active ? mask | (1u << s) : mask & ~(1u << s);
        }
    }

    // The commit follows the sync of all sides, and neutrality is read again afterwards because
    // the committed bands may differ from what the sync saw. Any existing main engine is
    // committed, but a pre-EQ only when it is active or has an enabled node.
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

    // The limit stays just under half the internal rate: at 96000 Hz it is 47040 Hz.
    const float highest = detailHighestFraction * (float) rate;
    for (size_t node = 0; node < frame.detailNodes.size(); ++node)
        frame.detailNodeActive[node] =
            frame.detailNodes[node].update (detailTypes[node % detailTypes.size()], baseSamples, rate, highest);
}

} // namespace shaper
