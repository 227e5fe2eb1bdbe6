// The hand-over from ShaperAudioProcessor to the stage kernel: each block's stage views (players,
// smoothers, glides, rings, EQ engines and parameter values), the block's figures, the split walk
// or stage probe of the variants that use them, the audio-rate hook and the kernel's sub-block EQ
// updates. Audio thread only; nothing here allocates, locks or waits.

#include "processor/ShaperAudioProcessor.h"

#include "engine/GridWalk.h"
#include "engine/LayerCurve.h"
#include "engine/StageKernel.h"

#include <algorithm>

namespace shaper
{

namespace
{
    // Serves both as the fallback for a missing separation parameter and as the value at which a
    // stage may count as neutral, so the two cannot drift apart.
    constexpr float neutralSeparation = 0.5f;

    // The kernel's window on the processor: the EQ update per sub-block and the pre-EQ mask.
    class KernelHost final : public StageKernel::Host
    {
    public:
        explicit KernelHost (ShaperAudioProcessor& owner)
            : processor (owner)
        {
        }

        // The flags are copied after the update, so the kernel goes on with the activity this
        // sub-block's update left, not with that of the block's start.
        void updateEqs (int baseSamples, std::array<bool, numStages>& mainEqActive) noexcept override
        {
            processor.updateEqs (baseSamples);
            mainEqActive = processor.getKernelState().stageEqActive;
        }

        // Read afresh at each call, because setStagePreEqActive can change the mask.
        std::uint32_t preEqMask() const noexcept override { return processor.getFrameState().preEqMask; }

    private:
        ShaperAudioProcessor& processor;
    };

    // The stage step's audio-rate hook: the layer's settings and coefficients of this block through
    // the channel's processor, with the layer's curve for the algorithms that read it again.
    float runAudioRate (void* owner, int stage, int channel, bool layerB, float dry, float shaped,
                        bool dynamicsOff) noexcept
    {
        // The untyped owner must be the StageArea that renderKernel stores in audioRateOwner; the
        // cast has no check.
        auto& record = static_cast<StageArea*> (owner)->stage (stage);
        auto& audioRate = record.audioRate;
        const int layer = layerB ? 1 : 0;
        // The flag tells the algorithm whether the layer's curve does anything: it is false for a
        // player that is a static identity.
        const LayerCurve curve{ &record.players[(size_t) layer], !record.players[(size_t) layer].isStaticIdentity() };
        // Settings and coefficients go by layer, the running processor by channel. The mask keeps
        // the index at 0 or 1, so channel 2 would use processor 0.
        return audioRate.processors[(size_t) (channel & 1)].process (audioRate.settings[(size_t) layer],
                                                                     audioRate.coefficients[(size_t) layer], dry,
                                                                     shaped, curve, dynamicsOff);
    }

    void recordHistogram (void* owner, int stage, float value) noexcept
    {
        // The owner here is the StageKernelState, not the StageArea of the hook above.
        static_cast<StageKernelState*> (owner)->recordStageHistogram (stage, value);
    }
} // namespace

// Builds a view of each stage, mostly pointers into the processor's lasting state, so that glides,
// envelopes and ring positions run on from block to block. The variant then picks one render call,
// and what the kernel gathered in its own copies is written back after it.
void ShaperAudioProcessor::renderKernel (KernelVariant variant, float* const* channels, int numChannels,
                                         int numSamples) noexcept
{
    const int factor = OversamplerSet::factorOf (oversamplers.currentIndex);
    // Loaded once with acquire, before any ring is touched: ring contents published before a
    // column's bit was released are then visible here, and all stages of this block see the same
    // mask.
    const std::uint32_t ringsReady = frameState.lookaheadReadyMask.load (std::memory_order_acquire);

    std::array<StageKernel::Stage, numStages> stages{};
    for (int s = 0; s < numStages; ++s)
    {
        auto& record = stageArea.stage (s);
        auto& smoothing = record.smoothing;
        const auto& addresses = cachedParameters.stages[(size_t) s];
        auto& view = stages[(size_t) s];

        view.independent = read (addresses.chanInd, 0.0f) > 0.0f;
        view.players = { &record.players[0], &record.players[1] };
        view.curveActive = !record.players[0].isStaticIdentity();
        // With linked channels the second channel follows the first layer, so the second layer's
        // player is not asked.
        view.curveActiveSecond = view.independent ? !record.players[1].isStaticIdentity() : view.curveActive;
        // A band-count fade keeps the rows of the layout it leaves present.
        view.cellExists = cellGrid[(size_t) (record.columnIndex * numRows + record.rowIndex)];
        view.audioRateActive = record.audioRate.audioRateActive;
        // Either engine may be null, as engines are made on first need. The pre-EQ of stage s sits
        // numStages places after its main EQ.
        view.mainEq = kernelState.eq[(size_t) s].engine();
        view.preEq = kernelState.eq[(size_t) (s + numStages)].engine();
        view.ramps = &smoothing.ramps;
        view.angle = &smoothing.angle;
        view.separation = &smoothing.separation;
        view.envelopes = { &smoothing.posEnvelope, &smoothing.negEnvelope };
        view.coefficients = &frameState.dynamicsCaches[(size_t) s];

        view.releaseMs = read (addresses.time, 0.0f);
        view.attackMs = read (addresses.atk, 0.0f);
        view.asymmetryPercent = read (addresses.asym, 0.0f);
        view.sidechainSource = read (addresses.scSrc, 0.0f) > 0.5f;
        view.angleTarget = read (addresses.chanAng, 0.0f);
        view.separationTarget = read (addresses.chanSep, neutralSeparation);
        view.noGlideBits = noGlideBits[(size_t) s];
        // A target at rest is not enough. If the angle target has just returned to 0 while the
        // current angle is 30, the stage must still be processed until the glide arrives. The test
        // of the current values also covers a glide that has not been started yet.
        view.neutral = isStageNeutral (s) && view.angleTarget == 0.0f && view.separationTarget == neutralSeparation &&
                       !smoothing.angle.isGliding() && !smoothing.separation.isGliding() &&
                       smoothing.angle.current == 0.0f && smoothing.separation.current == neutralSeparation;

        const int column = record.columnIndex;
        auto& rings = kernelState.stageRings[(size_t) s];
        // Readiness is kept per column, so the stages of one column share a bit, while the rings
        // are per stage. If either channel's ring is empty the lookahead part of the view keeps
        // its defaults.
        if (((ringsReady >> column) & 1u) != 0 && !rings[0].empty() && !rings[1].empty())
        {
            view.lookahead.line = { rings[0].data(), rings[1].data() };
            view.lookahead.write = &kernelState.stageRingWrite[(size_t) s];
            // Masking wraps correctly only for a power-of-two length: with 1024 entries the mask
            // is 1023, and position 1024 falls back to 0.
            view.lookahead.mask = (int) rings[0].size() - 1;
            view.baseLookahead = stageLookaheadSamples (s);
        }
    }

    StageKernel::Block block;
    block.channels = channels;
    block.numChannels = numChannels;
    block.numSamples = numSamples;
    block.factor = factor;
    // numSamples counts oversampled samples: 512 at factor 4 is a base block of 128. The division
    // drops a remainder, so the length has to be a multiple of the factor.
    block.baseBlockLength = numSamples / factor;
    block.baseRate = baseSampleRate.load();
    block.metering = metering;
    block.histogramOn = kernelState.histogramOn;
    // The allocated flag is loaded with acquire and tested last, before the ring's data and size
    // are read. If one condition fails, the block keeps its default sidechain fields.
    if (sidechainPresent && kernelState.sidechainBlock != nullptr &&
        kernelState.sidechainRingAllocated.load (std::memory_order_acquire))
    {
        block.sidechain = kernelState.sidechainBlock;
        block.sidechainRing = { kernelState.sidechainRing.data(), (int) kernelState.sidechainRing.size() - 1,
                                &kernelState.sidechainWrite };
    }
    block.glidesPrimed = &kernelState.glidesPrimed;
    block.glideSeconds = syncedParameterSeconds (cachedParameters.smoothMs, 10.0f, cachedParameters.smoothSync);
    block.anyNoGlide = anyNoGlide;
    block.legacySign = kernelState.legacySign;
    resolveGrid (block.reached, -1, stageArea.columnBandCounts.data(), nullptr);

    KernelHost host (*this);
    StageKernel kernel (host, stages, block);
    // Each hook is a plain function with an untyped owner, and the pair must match: runAudioRate
    // casts its owner to StageArea, recordHistogram casts its own to StageKernelState.
    kernel.audioRate = runAudioRate;
    kernel.audioRateOwner = &stageArea;
    if (kernelState.histogramOn)
    {
        kernel.dynamics.record = recordHistogram;
        kernel.dynamics.recordOwner = &kernelState;
    }

    SplitWalk split;
    StageProbe probe;
    switch (variant)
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
        // frameState must already name the split column and its band count. The four filter
        // sections are that column's own, handed over by address so that their memory carries on
        // into the next block.
        const int column = frameState.splitColumn;
        auto& sections = stageArea.columns[(size_t) column].split;
        split.splitColumn = column;
        split.bands = frameState.splitBands;
        split.sections = { &sections.splitLow, &sections.splitHigh, &sections.allpassLow, &sections.allpassTop };
        kernel.split = &split;
        if (variant == KernelVariant::split)
            kernel.renderSplit();
        else
            kernel.renderSplitPreEq();
        break;
    }
    case KernelVariant::meteredProbe:
        probe.feed = &tapFeed;
        kernel.probe = &probe;
        kernel.renderMeteredProbe();
        break;
    case KernelVariant::general:
    case KernelVariant::bandTransition:
    {
        const bool transition = variant == KernelVariant::bandTransition;
        GridWalk walk;
        // Must come before the render: it fills the walk with the columns' sections, band counts
        // and hold counters, and with the fade positions if this is a transition.
        prepareGridWalk (walk, transition, factor);
        kernel.grid = &walk;
        // A negative probeStage means that no stage is probed. The meteredProbe variant makes no
        // such test and hooks the probe in directly.
        if (metering && tapFeed.probeStage >= 0)
        {
            probe.feed = &tapFeed;
            kernel.probe = &probe;
        }
        if (transition)
            kernel.renderBandTransition();
        else
            kernel.renderGeneral();
        // Must follow the render. The walk holds copies of the fade positions, so without this
        // step a band-count fade would start each block from the same place and never end. A fade
        // that has reached 1 is closed here and loses its bit in bandFadeMask.
        finishGridWalk (walk, transition);
        break;
    }
    // A variant with no case of its own is rendered as metered, so the block is still processed.
    case KernelVariant::metered:
    default:
        kernel.renderMetered();
        break;
    }

    // The meters are gathered in the kernel during the render and reach frameState only here, once
    // per block.
    if (metering)
        kernel.meters.writeBack (frameState.meters, numChannels > 1);
}

} // namespace shaper
