#pragma once

#include "engine/KernelSelection.h"
#include "engine/StageId.h"
#include "engine/StageKernel.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>

namespace shaper
{

class ShaperAudioProcessor;

// The audio engine: owned by ShaperAudioProcessor (one per instance, made with it) and run by
// the host's audio thread only, from processBlock and the bypass fade, once prepare has sized
// everything. `process` is the whole render path of a block, as a list of named steps in signal
// order; what a block depends on (the oversampling factor, the routed cells, the latency, the
// kernel variant) is decided once, in `planBlock`, and every later step reads that plan. The
// stage kernel reaches the EQ updates through this engine (the kernel's Host), never through the
// processor. While the processor's audio state moves in here, the steps still reach the parts
// of it that have not moved through the owner reference; nothing here allocates, locks or waits.
class AudioEngine final : private StageKernel::Host
{
public:
    using CellFlags = std::array<bool, numColumns * numRows>;

    explicit AudioEngine (ShaperAudioProcessor& owner) noexcept;

    /** [audio thread] Renders a block in place: input checks and the sidechain, then the block
        in chunks of at most the prepared size. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** [audio thread] Brings the stage EQs and the detail nodes up to date for the coming
        base-rate samples: the fast path when nothing changed, else every side's sync and, on a
        full refresh, a commit of every present engine. */
    void updateEqs (int baseSamples) noexcept;

private:
    // What one chunk depends on, decided once after the per-block settings are read.
    struct BlockPlan
    {
        int factorIndex = -1;
        bool highQuality = false;
        int factor = 1;
        /** The cells the parameters route this block (with the current band counts). */
        CellFlags routed{};
        bool generalKernel = false;
        KernelVariant variant = KernelVariant::plain;
    };

    // The steps of a chunk, in signal order.
    void processChunk (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool firstBlock) noexcept;
    void followRenderingMode (int numSamples) noexcept;
    void readBlockSettings (int numSamples) noexcept;
    void planBlock() noexcept;
    void decideLatency() noexcept;
    void prepareDelta (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool firstBlock) noexcept;
    void holdSuspended (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void processWet (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void renderOversampled (juce::dsp::AudioBlock<float>& block) noexcept;
    void renderStageGrid (float* const* channels, int numChannels, int numSamples) noexcept;
    void renderKernel (float* const* channels, int numChannels, int numSamples) noexcept;
    void fillStageViews (std::array<StageKernel::Stage, numStages>& stages) noexcept;
    void fillBlockFigures (StageKernel::Block& block, float* const* channels, int numChannels,
                           int numSamples) noexcept;

    // StageKernel::Host
    void updateEqs (int baseSamples, std::array<bool, numStages>& mainEqActive) noexcept override;
    std::uint32_t preEqMask() const noexcept override;

    ShaperAudioProcessor& processor;
    BlockPlan plan;
};

} // namespace shaper
