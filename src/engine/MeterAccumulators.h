#pragma once

#include "engine/StageId.h"

#include <array>
#include <atomic>

namespace shaper
{

// The meter figures one metered block leaves for the editor and the drive compensation: the level
// into the grid and, per stage, its input peak (with a hold the reader resets), driven peak,
// detector level and deepest gain reduction. Owned by the processor; written once per metered
// block on the audio thread, read (and the hold cleared) on the message thread without a lock.
struct MeterFigures
{
    struct Stage
    {
        std::atomic<float> stagePeakHold{ 0.0f };
        std::atomic<float> stagePeak{ 0.0f };
        std::atomic<float> stageDrivenPeak{ 0.0f };
        std::atomic<float> stageGainReductionDb{ 0.0f };
        std::atomic<float> stageDetectorLevel{ 0.0f };
    };

    std::atomic<float> inputPeakLeft{ 0.0f };
    std::atomic<float> inputPeakRight{ 0.0f };
    std::array<Stage, numStages> stages;

    static_assert (std::atomic<float>::is_always_lock_free);
};

// The block-local meter accumulators of the stage kernel: filled during the sample loop, written
// into the figures once after it. Lives on the audio thread for one block. Every update skips a
// NaN (an ordinary comparison never takes one), so a non-finite sample raises no meter.
class MeterAccumulators
{
public:
    // The deepest gain reduction shown: a gain below this reads as this (-80 dB).
    static constexpr float smallestShownGain = 0.0001f;

    /** Start values: peaks and detector levels 0, dynamic gains 1. */
    void reset() noexcept;

    void noteInput (int channel, float sample) noexcept { raise (inputPeak[(size_t) (channel & 1)], sample); }

    /** The stage input sample and the same times the stage's drive gain; both channels fold into
        one value per stage. */
    void noteStage (int stage, float sample, float driveGain) noexcept
    {
        raise (stagePeak[(size_t) stage], sample);
        raise (drivenPeak[(size_t) stage], sample * driveGain);
    }

    void noteDetector (int stage, int channel, float envelope) noexcept
    {
        raise (detectorLevel[(size_t) stage][(size_t) (channel & 1)], envelope);
    }

    void noteDynamicGain (int stage, int channel, float gainFactor) noexcept
    {
        const float magnitude = gainFactor < 0.0f ? -gainFactor : gainFactor;
        auto& deepest = dynamicGain[(size_t) stage][(size_t) (channel & 1)];
        if (magnitude < deepest)
            deepest = magnitude;
    }

    /** Writes the block's figures: raises each hold, stores peaks, the input peaks (left into both
        for a mono block), the gain reduction in dB (never below -80, never above 0) and the
        larger detector level. */
    void writeBack (MeterFigures& figures, bool stereo) const noexcept;

    std::array<float, 2> inputPeak{};
    std::array<float, numStages> stagePeak{};
    std::array<float, numStages> drivenPeak{};
    std::array<std::array<float, 2>, numStages> detectorLevel{};
    std::array<std::array<float, 2>, numStages> dynamicGain{};

private:
    static void raise (float& peak, float sample) noexcept
    {
        const float magnitude = sample < 0.0f ? -sample : sample;
        if (magnitude > peak)
            peak = magnitude;
    }
};

} // namespace shaper
