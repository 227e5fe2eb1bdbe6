/*
 * Turns the curve models of a stage's layers into per-layer audio-rate settings, and decides
 * whether the stage has any audio-rate work at all. An update reads the settings first, derives
 * activity from them and from the processors' own state, fills in curve-derived values and
 * coefficients only when active, and finally bumps the revision of layers whose watched fields
 * changed. A suspended stage can skip that pass while nothing it would read has changed; the quiet
 * flag carries this permission, and the other state-changing methods here withdraw it.
 */
#include "engine/StageAudioRate.h"

#include "chain/CurvePlayer.h"
#include "chain/SignalPrimitives.h"
#include "curve/CurveModel.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr int trackPoints = 16;
    constexpr double smallestSpread = 1e-6;
    constexpr float lowestTrackScale = 0.25f;
    constexpr float highestTrackScale = 4.0f;

    bool anyAmount (const AudioRateSettings& s) noexcept
    {
        // A NaN is not 0, so it keeps the stage running.
        return s.subDepth != 0.0f || s.breathAmount != 0.0f || s.jitterAmount != 0.0f || s.erodeAmount != 0.0f;
    }

    bool anyAmount (const AudioRateProcessor& p) noexcept
    {
        return p.subDepth != 0.0f || p.breathAmount != 0.0f || p.jitterAmount != 0.0f || p.erodeAmount != 0.0f;
    }
} // namespace

// A processor still holding a nonzero amount keeps the stage active even after the settings have
// gone to zero, and an attached depth or amount map does so even when its base value is 0.
bool StageAudioRate::anythingToDo() const noexcept
{
    for (const auto& layer : settings)
        if (anyAmount (layer) || layer.subDepthMap != nullptr || layer.breathAmountMap != nullptr)
            return true;
    for (const auto& processor : processors)
        if (anyAmount (processor))
            return true;
    return false;
}

// The curve's output for zero input; a missing player or an identity curve yields 0 without an
// evaluation.
float StageAudioRate::zeroOffsetOf (const CurvePlayer* player) noexcept
{
    if (player == nullptr || player->isStaticIdentity())
        return 0.0f;
    return player->evaluate (0.0f);
}

float StageAudioRate::trackScaleOf (const CurvePlayer* player) noexcept
{
    if (player == nullptr || player->isStaticIdentity())
        return 1.0f;
    // The identity's mean distance from its centre over the curve's: 1 for the identity itself.
    const double centre = player->evaluate (0.0f);
    double identitySpread = 0.0;
    double curveSpread = 0.0;
    for (int k = 0; k < trackPoints; ++k)
    {
        // Points sit at cell midpoints, 1/32 to 31/32, so the identity's spread sums to 16. A
        // curve y = 2x sums to 32 and gets scale 0.5; y = 0.1x sums to 1.6, and its ratio of 10 is
        // held at 4.
        const float x = ((float) k + 0.5f) / (float) trackPoints;
        identitySpread += 2.0 * x;
        curveSpread += std::abs (player->evaluate (x) - centre) + std::abs (player->evaluate (-x) - centre);
    }
    // Guards the division against a flat curve; the negated comparison also sends a NaN sum to the
    // neutral 1.
    if (!(curveSpread > smallestSpread))
        return 1.0f;
    return (float) std::min ((double) highestTrackScale,
                             std::max ((double) lowestTrackScale, identitySpread / curveSpread));
}

// Returns false when the pass was skipped, true when update ran. A null model never counts as
// unchanged, so it forces the full pass.
bool StageAudioRate::updateWhileSuspended (const std::array<const model::CurveModel*, layers>& models,
                                           const std::array<const CurvePlayer*, layers>& players,
                                           double oversampledRate, int oversamplingFactor,
                                           std::uint32_t& revisionCounter) noexcept
{
    // Inactive, the players, the rate and the coefficients play no part; the processors only move
    // in the kernel (which a suspended block skips) and in the resets (which clear the flag).
    if (quiet && !audioRateActive && models == quietModels)
    {
        bool same = true;
        for (int layer = 0; layer < layers && same; ++layer)
            same = models[(size_t) layer] != nullptr &&
                   caches[(size_t) layer].wouldReadTheSame (*models[(size_t) layer], settings[(size_t) layer]);
        if (same)
            return false;
    }

    const auto revisionBefore = revisionCounter;
    update (models, players, oversampledRate, oversamplingFactor, revisionCounter);
    // Must follow update, which clears the flag. A pass that bumped a revision does not count as
    // quiet, so the next call runs in full once more before skipping can begin.
    quiet = !audioRateActive && revisionCounter == revisionBefore;
    quietModels = models;
    return true;
}

void StageAudioRate::update (const std::array<const model::CurveModel*, layers>& models,
                             const std::array<const CurvePlayer*, layers>& players, double oversampledRate,
                             int oversamplingFactor, std::uint32_t& revisionCounter) noexcept
{
    quiet = false;
    // The settings are overwritten in place below, so the change test needs this copy.
    const auto oldSettings = settings;

    for (int layer = 0; layer < layers; ++layer)
    {
        if (models[(size_t) layer] != nullptr)
            caches[(size_t) layer].readSettings (*models[(size_t) layer], settings[(size_t) layer]);
        else
            settings[(size_t) layer].restart();
    }

    audioRateActive = anythingToDo();
    if (audioRateActive)
    {
        // Either channel's processor may still use the sub or tracking after the settings drop to
        // 0, so the offset stays current for both layers.
        const bool processorSub = processors[0].subDepth != 0.0f || processors[1].subDepth != 0.0f;
        const bool processorTrack = processors[0].breathTrack > 0.0f || processors[1].breathTrack > 0.0f;
        for (int layer = 0; layer < layers; ++layer)
        {
            auto& s = settings[(size_t) layer];
            const auto* player = players[(size_t) layer];
            if (s.subDepth != 0.0f || processorSub || s.breathTrack > 0.0f || processorTrack)
                s.zeroOffset = zeroOffsetOf (player);
            // Computed only when tracking has an amount to scale, since it costs 33 curve
            // evaluations.
            if (s.breathTrack > 0.0f && s.breathAmount != 0.0f)
                s.trackScale = trackScaleOf (player);
            caches[(size_t) layer].updateCoefficients (coefficients[(size_t) layer], s.breathColor, oversampledRate,
                                                       oversamplingFactor);
        }
    }

    bumpRevisions (oldSettings, revisionCounter);
}

void StageAudioRate::bumpRevisions (const std::array<AudioRateSettings, layers>& oldSettings,
                                    std::uint32_t& revisionCounter) noexcept
{
    quiet = false;
    for (int layer = 0; layer < layers; ++layer)
    {
        auto& s = settings[(size_t) layer];
        if (s.sameWatchedFields (oldSettings[(size_t) layer]))
            continue;
        // On 32-bit wrap-around the counter steps past the value reserved for an absent revision,
        // so no layer is ever stamped with it.
        if (++revisionCounter == AudioRateSettings::absentRevision)
            ++revisionCounter;
        s.revision = revisionCounter;
    }
}

void StageAudioRate::reset (int stagePosition) noexcept
{
    quiet = false;
    // The channels get their own noise seeds but share the stage's seed.
    for (int channel = 0; channel < channels; ++channel)
        processors[(size_t) channel].init (channelNoiseSeed (stagePosition, channel), stageNoiseSeed (stagePosition),
                                           stereoSignOf (channel));
    for (auto& cache : caches)
        cache.forgetCoefficients();
    audioRateActive = false;
}

void StageAudioRate::resetSubTrackers() noexcept
{
    quiet = false;
    for (auto& p : processors)
    {
        p.resetSub();
        p.detectorLp1 = p.detectorLp2 = 0.0;
        p.envelope = p.envelopeAverage = 0.0f;
        p.prevInput = p.prevOutput = 0.0f;
        p.polarity = 1.0f;
        p.armed = p.togglePending = p.flipPending = p.realign = 0;
        p.silent = 1;
        // Current values equal their targets and the steps are zero, so no ramp is left in flight.
        p.subCoef = p.subGain = p.subCoefTarget = p.subGainTarget = 1.0f;
        p.subCoefStep = p.subGainStep = 0.0f;
    }
}

void StageAudioRate::realign() noexcept
{
    quiet = false;
    for (auto& p : processors)
    {
        // Both channels restart their counters from zero together, which puts them on the same
        // count.
        p.realign = 1;
        p.noiseCounter = 0;
        p.sampleCounter = 0;
    }
}

} // namespace shaper
