// The audio engine's per-block settings: the curve players' fade time, the curve tables'
// interpolation, the stereo test with the split stages, the frame positions' glides, the stage
// smoothing (drive, output and mix ramps with their coefficients) and the audio-rate algorithms'
// settings, revisions and resets. The renderer sets targets here on the audio thread; the stage
// kernel advances them. Audio thread (prepare: before any block); nothing here allocates, locks or
// waits.

#include "processor/audio/AudioEngine.h"

#include "chain/SignalPrimitives.h"
#include "engine/Decibels.h"
#include "engine/NoGlideBit.h"
#include "processor/StageRecord.h"
#include "processor/Telemetry.h"
#include "processor/model/StageModel.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    // The floor for smoothing times, and also the time used for a drive or output whose no-glide
    // bit is set, so even those move over 20 ms instead of stepping.
    constexpr float shortestSmoothingSeconds = 0.02f;
    // At an internal rate of 48000 Hz this is a glide of 240 samples, and the statistics window
    // below is 4800.
    constexpr double frameGlideSeconds = 0.005;
    constexpr double frameStatisticsSeconds = 0.1;
    constexpr float highestFramePosition = 3.0f;
    constexpr int lastInterpolationMode = 3;
} // namespace

// The sync choice and the host tempo go into the conversion along with the milliseconds, so a
// synced time can change with the tempo while the parameter stands still.
float AudioEngine::syncedParameterSeconds (const std::atomic<float>* milliseconds, float absentMs,
                                           const std::atomic<float>* sync) const noexcept
{
    const int syncChoice = reader.readChoice (sync, 0, syncChoiceCount - 1);
    return syncedSeconds (read (milliseconds, absentMs), syncChoice, hostTempo());
}

//==============================================================================
void AudioEngine::prepareStageSmoothers (double sampleRate) noexcept
{
    // A zero or negative rate would break the coefficient formula below, so it is replaced.
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;

    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& smoothing = stageArea.stage (stage).smoothing;
        const auto& addresses = parameters.stages[(size_t) stage];
        smoothing.rate = rate;

        for (auto* ramp : { &smoothing.ramps.driveFade, &smoothing.ramps.outputFade, &smoothing.ramps.mix })
            ramp->resetForRate (rate);
        // Coefficients depend on the rate and are recomputed here for the lengths already stored.
        // At 48000 Hz, 0.02 s gives 1 - exp(-16 / 480), about 0.033. A length of zero is skipped
        // because it would divide by zero; `updateStageSmoothing` computes that coefficient when
        // it stores a real length.
        for (int k = 0; k < StageSmoothing::numCoefficients; ++k)
            if (smoothing.coefficientSeconds[(size_t) k] > 0.0f)
                smoothing.coefficients[(size_t) k] =
                    1.0f - std::exp (-16.0f / (0.5f * (float) rate * smoothing.coefficientSeconds[(size_t) k]));
        smoothing.applyCoefficients();

        // Only the first prepare snaps the ramps to the parameters. Later calls, such as a switch
        // of the oversampling factor, leave the drive, output and slope values where they are, so
        // the sound does not jump.
        if (!smoothing.initialised)
        {
            const float drive = read (addresses.drive, 0.0f);
            const bool inverse = read (addresses.invLink, 0.0f) > 0.5f;
            smoothing.driveDb = drive;
            smoothing.driveGain = gainOfDecibels (drive);
            // With the inverse link the output mirrors the drive: 6 dB of drive gives -6 dB, and
            // the output parameter is ignored.
            smoothing.outputDb = inverse ? -drive : read (addresses.outGain, 0.0f);
            smoothing.outputGain = gainOfDecibels (smoothing.outputDb);
            smoothing.overSlope = std::clamp (read (addresses.overSlope, 0.0f), 0.0f, 1.0f);
            smoothing.ramps.drive.snap (smoothing.driveDb, smoothing.driveGain);
            smoothing.ramps.output.snap (smoothing.outputDb, smoothing.outputGain);
            smoothing.ramps.overSlope.snap (smoothing.overSlope, smoothing.overSlope);
            smoothing.ramps.driveFade.snap (1.0f);
            smoothing.ramps.outputFade.snap (1.0f);
            smoothing.ramps.mix.snap (read (addresses.mix, 100.0f) / 100.0f);
            smoothing.initialised = true;
        }
        // This makes the next `updateStageSmoothing` set the fade and mix targets again even if no
        // parameter has changed, since those ramps were just reset for the rate.
        smoothing.seen = false;
    }
}

//==============================================================================
float AudioEngine::smoothingSeconds() const noexcept
{
    // A non-finite time or one of 20 ms or less becomes 20 ms: an unsynced 10 ms gives 0.02 s,
    // while 50 ms passes as 0.05 s.
    const float seconds = syncedParameterSeconds (parameters.smoothMs, 10.0f, parameters.smoothSync);
    return std::isfinite (seconds) && seconds > shortestSmoothingSeconds ? seconds : shortestSmoothingSeconds;
}

// Each stage's parameters are compared with those of the last call, and targets are set only for
// what moved or for a stage not seen since prepare. Nothing advances here.
void AudioEngine::updateStageSmoothing() noexcept
{
    const float smoothing = smoothingSeconds();
    // Taking the mask clears it, so every set bit must be served in this call or its fade-in is
    // lost.
    const std::uint32_t snapMask = services.takeMixSnapMask();

    // Solos are gathered in a pass of their own because a later stage can solo the column of an
    // earlier one.
    std::array<bool, numColumns> columnSolo{};
    for (int stage = 0; stage < numStages; ++stage)
        if (read (parameters.stages[(size_t) stage].bandSolo, 0.0f) > 0.5f)
            columnSolo[(size_t) stageArea.stage (stage).columnIndex] = true;

    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& addresses = parameters.stages[(size_t) stage];
        auto& record = stageArea.stage (stage);
        auto& state = record.smoothing;
        const bool inverse = read (addresses.invLink, 0.0f) > 0.5f;
        const std::uint8_t bits = stageModel.isAnyNoGlide() ? stageModel.noGlideMask (stage) : 0;

        // The order is that of the coefficient array: drive, output, then one that ignores the
        // no-glide bits. With the inverse link the output is derived from the drive, so it follows
        // the drive's bit.
        const std::array<float, StageSmoothing::numCoefficients> seconds{
            hasNoGlideBit (bits, NoGlideBit::drive) ? shortestSmoothingSeconds : smoothing,
            hasNoGlideBit (bits, inverse ? NoGlideBit::drive : NoGlideBit::outputGain) ? shortestSmoothingSeconds
                                                                                       : smoothing,
            smoothing
        };
        // The exponential runs only when a length changes. It uses the rate stored by
        // `prepareStageSmoothers`, which therefore has to come first.
        for (int k = 0; k < StageSmoothing::numCoefficients; ++k)
            if (seconds[(size_t) k] != state.coefficientSeconds[(size_t) k])
            {
                state.coefficientSeconds[(size_t) k] = seconds[(size_t) k];
                state.coefficients[(size_t) k] =
                    1.0f - std::exp (-16.0f / (0.5f * (float) state.rate * seconds[(size_t) k]));
            }

        const float overSlope = std::clamp (read (addresses.overSlope, 0.0f), 0.0f, 1.0f);
        if (overSlope != state.overSlope)
        {
            state.overSlope = overSlope;
            state.overSlopeChanged = true;
        }

        const bool soloed = read (addresses.bandSolo, 0.0f) > 0.5f;
        // Mute wins over solo. If one of a column's stages is soloed, its unsoloed neighbours go
        // inactive; other columns are unaffected.
        const bool active =
            !(read (addresses.bandMute, 0.0f) > 0.5f) && !(columnSolo[(size_t) record.columnIndex] && !soloed);
        const float drive = read (addresses.drive, 0.0f);
        const float output = inverse ? -drive : read (addresses.outGain, 0.0f);
        const float mix = read (addresses.mix, 100.0f);

        if (drive != state.lastDrive || !state.seen)
        {
            state.ramps.driveFade.setTarget (1.0f);
            // The decibel value is checked on its own: a stage seen for the first time with an
            // unchanged drive needs its fade target, but no new gain.
            if (drive != state.driveDb)
            {
                state.driveDb = drive;
                state.driveGain = gainOfDecibels (drive);
                state.driveChanged = true;
            }
        }

        // A change of mute or solo alone enters here and moves only the fade; the output gain
        // keeps its target.
        if (output != state.lastOutput || active != state.lastActive || !state.seen)
        {
            // A mute fades the stage out over the ramp instead of cutting it.
            state.ramps.outputFade.setTarget (active ? 1.0f : 0.0f);
            if (output != state.outputDb)
            {
                state.outputDb = output;
                state.outputGain = gainOfDecibels (output);
                state.outputChanged = true;
            }
        }

        // The mix drops to zero and then heads for its target, so the stage fades in from silence
        // even when the mix parameter has not moved.
        if ((snapMask >> stage) & 1u)
        {
            state.ramps.mix.snap (0.0f);
            state.ramps.mix.setTarget (mix / 100.0f);
        }
        else if (mix != state.lastMix || !state.seen)
            state.ramps.mix.setTarget (mix / 100.0f);

        // The coefficients go in before the targets, so a ramp that starts now already has this
        // block's speed.
        state.applyCoefficients();
        if (state.driveChanged)
            state.ramps.drive.setTarget (state.driveDb, state.driveGain);
        if (state.outputChanged)
            state.ramps.output.setTarget (state.outputDb, state.outputGain);
        if (state.overSlopeChanged)
            state.ramps.overSlope.setTarget (state.overSlope, state.overSlope);
        // The flags are consumed by the targets just set; left standing, they would set them again
        // on every block.
        state.driveChanged = state.outputChanged = state.overSlopeChanged = false;

        state.lastDrive = drive;
        state.lastOutput = output;
        state.lastMix = mix;
        state.lastActive = active;
        state.seen = true;
    }
}

// Without the parameter the mode is 1; otherwise it is read as a choice with a default of 1 and an
// upper limit of 3.
void AudioEngine::updateInterpolationMode() noexcept
{
    telemetry.interpolationMode =
        parameters.lutInterp == nullptr ? 1 : reader.readChoice (parameters.lutInterp, 1, lastInterpolationMode);
}

// The loop does not stop at the first stage that breaks neutrality, because `splitLayers` has to
// be refreshed for all of them. An angle clears the flag without marking the stage as split.
void AudioEngine::updateStereoNeutral() noexcept
{
    stereoNeutral = true;
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& addresses = parameters.stages[(size_t) stage];
        const bool split = read (addresses.chanInd, 0.0f) > 0.0f;
        splitLayers[(size_t) stage] = split;
        if (split || read (addresses.chanAng, 0.0f) != 0.0f)
            stereoNeutral = false;
    }
}

void AudioEngine::updateFadeTime() noexcept
{
    // Differences of up to a microsecond are ignored, so rounding in the tempo conversion does not
    // rewrite the value.
    const float seconds = syncedParameterSeconds (parameters.fadeMs, 10.0f, parameters.fadeSync);
    // The curve players take the new fade length once they are part of the stage records.
    if (std::abs (seconds - telemetry.fadeTimeSeconds) > 1.0e-6f)
        telemetry.fadeTimeSeconds = seconds;
}

// The id is checked before the shift, and an invalid one is dropped. Repeated requests for a stage
// merge into one bit until they are served.
void AudioEngine::requestStageReset (int stage) noexcept
{
    if (isStageId (stage))
        stageResetRequests.fetch_or (1u << (unsigned) stage, std::memory_order_relaxed);
}

// The exchange takes all requests at once, and one raised after it waits for the next call. Only
// the frame glide is reset; the stage's ramps are left alone.
void AudioEngine::serveStageResets() noexcept
{
    const std::uint32_t requests = stageResetRequests.exchange (0, std::memory_order_relaxed);
    for (int stage = 0; stage < numStages; ++stage)
        if ((requests & (1u << (unsigned) stage)) != 0)
            stageArea.stage (stage).smoothing.frameGlide.reset();
}

void AudioEngine::updateFramePositions (int numSamples) noexcept
{
    const int window = (int) (telemetry.internalRate * frameStatisticsSeconds);
    const int glideLength = std::max (1, (int) (telemetry.internalRate * frameGlideSeconds));
    const bool legacy = services.legacySmoothing();

    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& addresses = parameters.stages[(size_t) stage];
        // A stage without the position parameter is left out entirely, so its player keeps its
        // position.
        if (addresses.framePos == nullptr)
            continue;

        const float x = std::clamp (read (addresses.framePos, 0.0f), 0.0f, highestFramePosition);
        // The vertical axis is flipped: a parameter of 0 gives y = 3 and 1 gives 2. An absent
        // parameter gives 0, not the flipped 3.
        const float y =
            addresses.framePosY == nullptr
                ? 0.0f
                : highestFramePosition - std::clamp (read (addresses.framePosY, 0.0f), 0.0f, highestFramePosition);
        // Only a player that plays a frame grid glides to the new position.
        auto& record = stageArea.stage (stage);
        const bool gridActive = record.audio.gridActive != 0;
        // The glide is updated for stages without an active grid too, so it is told of every
        // position.
        const auto move =
            record.smoothing.frameGlide.update (x, y, numSamples, window, glideLength, gridActive, legacy);
        // Only the first player is moved. A jump passes a length of zero, so the position changes
        // without a glide.
        if (move.changed)
            record.players[0].setFramePosition (x, y, move.jump ? 0 : move.glideSamples);
    }
}

//==============================================================================
void AudioEngine::updateAudioRateSettings() noexcept
{
    // The rate is computed from the base rate and the current factor, and both are handed on
    // because the settings take them separately.
    const int factor = oversamplingFactor();
    const double oversampledRate = telemetry.baseSampleRate.load (std::memory_order_relaxed) * factor;
    // While the idle gate holds the render path suspended, a stage whose settings nothing has
    // moved keeps them rather than reading them again.
    const bool renderSuspended = gate.isSuspended();

    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& record = stageArea.stage (stage);
        const std::array<const model::CurveModel*, 2> models{ &record.audio.audioModels[0],
                                                              &record.audio.audioModels[1] };
        const std::array<const CurvePlayer*, 2> players{ &record.players[0], &record.players[1] };
        // Both paths get the same revision counter, which all stages share.
        if (renderSuspended)
            record.audioRate.updateWhileSuspended (models, players, oversampledRate, factor, audioRateRevisionCounter);
        else
            record.audioRate.update (models, players, oversampledRate, factor, audioRateRevisionCounter);
    }
}

// The caller passes the settings from before its change for both layers. A stage out of range is
// ignored.
void AudioEngine::bumpAudioRateRevisions (int stage, const std::array<AudioRateSettings, 2>& oldSettings) noexcept
{
    if (stage >= 0 && stage < numStages)
        stageArea.stage (stage).audioRate.bumpRevisions (oldSettings, audioRateRevisionCounter);
}

// The transport position is forgotten along with the processor state, so neither outlives the
// other.
void AudioEngine::resetAudioRateProcessors() noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        stageArea.stage (stage).audioRate.reset (stage);
    forgetTransportPosition();
}

// Narrower than the full reset above: only the sub-trackers are reset, and the transport position
// is kept.
void AudioEngine::resetSubTrackers() noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        stageArea.stage (stage).audioRate.resetSubTrackers();
}

// This too leaves the transport position alone.
void AudioEngine::realignAudioRateProcessors() noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        stageArea.stage (stage).audioRate.realign();
}

} // namespace shaper
