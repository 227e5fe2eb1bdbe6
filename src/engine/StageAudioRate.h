#pragma once

#include "engine/AudioRateLayerCache.h"
#include "engine/AudioRateProcessor.h"
#include "engine/AudioRateSettings.h"

#include <array>
#include <cstdint>

namespace shaper
{
class CurvePlayer;
namespace model
{
    class CurveModel;
}

// One stage's audio-rate state: its two processors (channels 0 and 1), the per-block settings and
// coefficients of its two layers (A, then B) with their caches, and the flag that tells the
// kernels to run the processors. Embedded in the stage record; audio thread only, reset at prepare.
struct StageAudioRate
{
    static constexpr int layers = 2;
    static constexpr int channels = 2;

    /** [audio thread] One block's update of the stage: each layer's settings from its audio model
        (and curve player for the offset and track scale), the active flag, the coefficients at the
        oversampled rate, and the revisions, raised from the processor-wide counter. */
    void update (const std::array<const model::CurveModel*, layers>& models,
                 const std::array<const CurvePlayer*, layers>& players, double oversampledRate, int oversamplingFactor,
                 std::uint32_t& revisionCounter) noexcept;

    /** [audio thread] As update, for a block of the suspended render path (no kernel runs): when
        the last update also ran suspended, left the stage inactive and raised no revision, and
        nothing it read has moved since, it keeps what it has (update would give the same, bit for
        bit) and returns false; otherwise it runs update and returns true. */
    bool updateWhileSuspended (const std::array<const model::CurveModel*, layers>& models,
                               const std::array<const CurvePlayer*, layers>& players, double oversampledRate,
                               int oversamplingFactor, std::uint32_t& revisionCounter) noexcept;

    /** [audio thread] Gives every layer whose watched fields differ from its old copy a fresh
        revision from the counter (which never reaches all ones). */
    void bumpRevisions (const std::array<AudioRateSettings, layers>& oldSettings,
                        std::uint32_t& revisionCounter) noexcept;

    /** [any thread that owns it] Both processors initialised with the seeds of the stage at position
        n of the stage order, coefficients forgotten, inactive. */
    void reset (int stagePosition) noexcept;

    /** [audio thread] The sub trackers only: detector states 0, polarity +1, 55 Hz, counters and
        ramps 0. */
    void resetSubTrackers() noexcept;

    /** [audio thread] Host playback started or jumped: realign and restart the counters. */
    void realign() noexcept;

    std::array<AudioRateProcessor, channels> processors;
    std::array<AudioRateSettings, layers> settings;
    std::array<AudioRateCoefficients, layers> coefficients;
    std::array<AudioRateLayerCache, layers> caches;
    bool audioRateActive = false;

private:
    // Set by an update on the suspended path that left the stage inactive and raised no revision,
    // for these models; cleared by any other update and by everything that moves the processors.
    bool quiet = false;
    std::array<const model::CurveModel*, layers> quietModels{};

    bool anythingToDo() const noexcept;
    static float zeroOffsetOf (const CurvePlayer* player) noexcept;
    static float trackScaleOf (const CurvePlayer* player) noexcept;
};

} // namespace shaper
