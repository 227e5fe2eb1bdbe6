/*
 * Moves each equaliser band from the filter it is running to the one its settings ask for, by
 * gliding or by jumping. A retarget sets the smoother targets, picks a filter structure and writes
 * the designed coefficients to target arrays. stepBand then counts down to controlUpdate, which
 * advances the smoothers, designs an intermediate filter and starts a ramp that the following
 * steps apply to the current arrays. Once the smoothers rest and current equals target, the band
 * stops updating and is trimmed. Each band owns slotsPerBand consecutive slots from firstSlot, and
 * the same slot index is used in the current, target, final and increment arrays of both
 * coefficient sets.
 */
#include "eqkit/BandTraits.h"
#include "eqkit/ChannelWeight.h"
#include "eqkit/CoefficientRamp.h"
#include "eqkit/DirectDesigns.h"
#include "eqkit/EngineImpl.h"
#include "eqkit/FittedDesign.h"
#include "eqkit/SectionPlan.h"
#include "eqkit/TypeBlend.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{

namespace
{
    constexpr double pi = 3.14159265358979323846;
    // Above this time constant a single bell or shelf glides with multiplicative ramps: the linear
    // coefficient ramp of one control interval would bend its gain audibly at such low rates.
    constexpr double exponentialRampConstant = 2.0 * pi * 0.0316;
    // c3 of 1 with c4 and c5 at 0 passes the input unchanged. Here c0 to c2 are zero too, unlike
    // the identities made in designSvfTargets, which keep the target's poles.
    constexpr SectionCoefficients fullIdentity{ 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

    // A vowel band mixes kinds: sections 0 to 4 are bells, 5 is a low shelf and 6 a high shelf.
    // Sections therefore have to be designed one at a time with their own kind.
    std::int32_t vowelSectionKind (std::int32_t section) noexcept
    {
        return section == 5 ? lowShelfKind : (section == 6 ? highShelfKind : bellKind);
    }

    // Types 12 to 14 keep their filter in a drive record instead of in section slots. Callers pass
    // type - 12 to designDriveFilter, so the range must stay contiguous.
    bool isDriveType (std::int32_t type) noexcept
    {
        return type >= 12 && type <= 14;
    }

    DriveFilterRecord neutralDrive() noexcept
    {
        return DriveFilterRecord{};
    }

    // Compares the magnitudes half an octave above and half an octave below freq. The two points
    // lie exactly one octave apart, so the decibel difference is already a slope per octave:
    // magnitudes 0.5 and 1.0 give about 6.02.
    double onePoleSlope (const SectionCoefficients& section, double freq, double fs) noexcept
    {
        const double up = sectionMagnitude (2, section, freq * std::sqrt (2.0), fs);
        const double down = sectionMagnitude (2, section, freq / std::sqrt (2.0), fs);
        // The negated comparisons also catch NaN, so the logarithm below sees neither a zero nor
        // an undefined ratio.
        if (!(up > 0.0) || !(down > 0.0))
            return 0.0;
        return std::abs (20.0 * std::log10 (up / down));
    }
} // namespace

// Each band has four consecutive records, so band 2 with k 1 is entry 9. Returns null when the
// index falls outside the vector. k has to stay within 0 to 3, because a larger value would land
// in the next band's records.
VowelCache* Engine::Impl::vowelRecord (std::int32_t b, std::int32_t k) noexcept
{
    // Computed in 64 bits so that a large band number cannot overflow before the range check.
    const std::int64_t index = (std::int64_t) b * 4 + k;
    if (b < 0 || k < 0 || index >= (std::int64_t) vowelCaches.size())
        return nullptr;
    return &vowelCaches[(std::size_t) index];
}

// Derives the per-update smoothing coefficients and the ramp length caps from the fast and slow
// times. All four depend on controlInterval and sampleRate, so they go stale together when either
// one changes.
void Engine::Impl::updateSmoothingRates() noexcept
{
    fastCoefficient = smoothingCoefficient (controlInterval, sampleRate, fastTime);
    slowCoefficient = smoothingCoefficient (controlInterval, sampleRate, slowTime);
    fastRampCap = rampTickLimit (fastRampLimit, fastTime, controlInterval, sampleRate);
    slowRampCap = rampTickLimit (slowRampLimit, slowTime, controlInterval, sampleRate);
}

// Records the smoother targets that targetsDifferFromSnapshot later compares against. It is taken
// at the first retarget of a frame and again after a reset, so several retargets in one frame are
// judged against the same start.
void Engine::Impl::takeTargetsSnapshot (std::int32_t b) noexcept
{
    auto& band = bands[(std::size_t) b];
    for (std::int32_t i = 0; i < BandSmoothers::count; ++i)
        band.targetsAtFrameStart[(std::size_t) i] = band.smoothers[i].target;
}

bool Engine::Impl::targetsDifferFromSnapshot (std::int32_t b) const noexcept
{
    const auto& band = bands[(std::size_t) b];
    const bool vowel = effectiveTypeOf (b) == vowelBellKind;
    for (std::int32_t i = 0; i < BandSmoothers::count; ++i)
    {
        // The smoothers from vowelFloor to vowelBalance are ignored for other types, so a change
        // to them alone does not count as a moved target.
        if (!vowel && i >= BandSmoothers::vowelFloor && i <= BandSmoothers::vowelBalance)
            continue;
        const double before = band.targetsAtFrameStart[(std::size_t) i];
        const double now = band.smoothers[i].target;
        // Written as a negated equality so that a NaN on either side counts as a difference.
        if (!(before == now))
            return true;
    }
    return false;
}

// Tells whether the audible filter still has to travel. Drive bands are compared by their records,
// because their section slot only holds an identity; other bands are compared over their active
// sections.
bool Engine::Impl::currentDiffersFromTarget (std::int32_t b) const noexcept
{
    if (isDriveBand (b))
        return !driveRecordsEqual (store.currentDrive[(std::size_t) b], store.targetDrive[(std::size_t) b]);
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    for (std::int32_t i = 0; i < store.sectionCount[(std::size_t) b]; ++i)
        if (!sameCoefficients (store.current[(std::size_t) (first + i)], store.target[(std::size_t) (first + i)]))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Retarget

void Engine::Impl::retargetBand (std::int32_t b, std::int32_t oldRunningCode, bool settingsChangedOnResume,
                                 bool justEnabled) noexcept
{
    // Decides how the band reaches its new settings. It glides when the structure stays one that
    // can glide and the running code is unchanged. With an unchanged code but a structure that
    // cannot glide it hard resets at once. With a changed code it first lets the old filter ring
    // out or restarts the band where needed, then clears the filter state and resets.
    auto& band = bands[(std::size_t) b];
    const BandParams& s = settings[(std::size_t) b].stored;
    if (!s.on)
    {
        hardResetBand (b, false);
        return;
    }
    // A band enabled again while its fade-out is held takes back its parked smoothers, so it
    // continues from those values. The clock and snapshot are restarted with them, or the next
    // comparison would use targets of the discarded smoothers.
    if (justEnabled && band.fadeOutHold)
    {
        band.smoothers = band.parkedSmoothers;
        band.rampClock.restart (frameNumber);
        takeTargetsSnapshot (b);
    }

    // computeBandTargets may change the section count, so the count and transparency of the
    // running filter must be read before it runs. spawnTail needs the old count.
    std::int32_t rememberedCount = 0;
    bool rememberedTransparent = true;
    const bool updateFlag = inUpdate;
    if (updateFlag)
    {
        rememberedCount = store.sectionCount[(std::size_t) b];
        rememberedTransparent = currentFilterTransparent (b);
    }

    // Under the in-update flag the running filter may become a switch-over tail below: the design
    // must not overwrite any of its sections before that is decided.
    const std::uint8_t byteBefore = band.structureCode;
    computeBandTargets (b, updateFlag);
    const std::int32_t f = structureCodeOf (b);
    // Settings changed on resume are not glided to, unless the fade-out is held; the band then
    // lands on them directly.
    const bool jump = settingsChangedOnResume && !band.fadeOutHold;

    // Only structure 0 and the tilt shelf's structure 2 have an intermediate design in
    // controlUpdate. The byte must match before and after, since coefficients of two structures
    // cannot be ramped into each other.
    const bool glides = (band.structureCode == 0 && byteBefore == 0) ||
                        (s.type == tiltShelfKind && band.structureCode == 2 && byteBefore == 2);
    if (glides && f == oldRunningCode)
    {
        if (jump)
        {
            hardResetBand (b, false);
            return;
        }
        // computeBandTargets was told to keep the running sections, so the release it would
        // normally do for one-section filters is caught up here, now that no tail is needed.
        if (updateFlag && (band.structureCode != 0 || isDriveBand (b)))
            releaseSpareSlots (b);
        band.runningStructureCode = f;
        // Work remains if a smoother moves, a ramp is under way, or the coefficients have not yet
        // reached the target. The last case covers a new design whose smoothers already rest.
        const bool keep = !band.smoothers.allIdle() || band.stepsLeft > 0 || currentDiffersFromTarget (b);
        if (keep)
        {
            // Spreads the control updates of different bands over the interval. With an interval
            // of 32, band 0 gets 1, band 31 gets 32 and band 33 gets 2. A band that is already
            // updating keeps its countdown, so its ramp is not cut short.
            if (!band.updating)
                band.controlCountdown = b % controlInterval + 1;
            band.updating = true;
        }
        else
        {
            band.updating = false;
        }

        const auto& blendSmoother = band.smoothers[BandSmoothers::blend];
        // The multiplicative ramp knows nothing of blending, so blending must be inactive or
        // resting at exactly zero in the setting and in the smoother.
        const bool blendQuiet =
            !blendActive (b) || (s.blend == 0.0f && blendSmoother.current == 0.0 && blendSmoother.target == 0.0);
        // The multiplicative ramp writes one unweighted section of the first set, hence the
        // demands for weight exactly 1, no second set, one section and type 0 to 2. The time test
        // holds when slowTime is shorter than about 5.04 control intervals: with 32 samples at
        // 48000 Hz that is roughly 3.36 ms.
        band.exponentialMode = band.updating && s.linka * s.weight == 1.0f &&
                               band.smoothers[BandSmoothers::firstWeight].current == 1.0 && !band.secondSetPresent &&
                               blendQuiet && store.sectionCount[(std::size_t) b] == 1 && s.type >= 0 && s.type <= 2 &&
                               controlInterval > 0 && sampleRate >= 1.0 && slowTime > 0.0 &&
                               slowTime < (double) controlInterval / (sampleRate * exponentialRampConstant);
        return;
    }

    // The code is the same but the structure has no glide, so the new coefficients are taken over
    // in one jump without clearing the filter state.
    if (f == oldRunningCode)
    {
        hardResetBand (b, false);
        return;
    }
    if (updateFlag)
    {
        // An old filter that still shapes the signal is handed to a tail with its remembered
        // section count. If it was transparent there is nothing to ring out, and a restart is
        // needed only when the new filter is not flat.
        if (!rememberedTransparent)
            spawnTail (b, rememberedCount);
        else if (!targetFilterFlat (b))
            restartBand (b);
    }
    // The state of the old structure has no meaning in the new one, so every slot of the band is
    // cleared. This must follow spawnTail, which may still need that state.
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    for (std::int32_t slot = first; slot < first + slotsPerBand; ++slot)
        clearSlotState (slot);
    hardResetBand (b, false);
}

// Extends the store's release to the second set: slots 1 and up of its current coefficients return
// to identity, while slot 0 stays in use.
void Engine::Impl::releaseSpareSlots (std::int32_t b) noexcept
{
    store.releaseSpareSlots (b);
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    for (std::int32_t i = 1; i < slotsPerBand; ++i)
        secondCurrent[(std::size_t) (first + i)] = fullIdentity;
}

// Designs the filter for the stored settings into the target arrays, and leaves the current
// coefficients alone except for slots it adds or releases. The paths are tried in order: tilt
// shelf, drive, one-pole (2), biquad (1), then the SVF design (0), which also takes over when a
// biquad plan does not fit. keepRunningFilter postpones the release of spare slots.
void Engine::Impl::computeBandTargets (std::int32_t b, bool keepRunningFilter) noexcept
{
    auto& band = bands[(std::size_t) b];
    const BandParams& s = settings[(std::size_t) b].stored;
    const std::int32_t type = s.type;
    const EffectiveBandParams e = effectiveBandParams (s, sampleRate);
    // The cached sections belong to the previous settings; designSvfTargets marks the cache valid
    // again if it refills it.
    band.cacheValid = false;

    // Must come before plannedStructure, because it can set blendUsed, which rules out the direct
    // structures.
    const bool blending = retargetBandSmoothers (b, e);
    const std::uint8_t structure = plannedStructure (b, e);

    const std::int32_t first = store.firstSlot[(std::size_t) b];
    SectionCoefficients* target = store.target.data() + first;
    SectionCoefficients* second = secondTarget.data() + first;
    store.targetDrive[(std::size_t) b] = neutralDrive();
    const double firstWeight = (double) (s.linka * s.weight);
    const double secondWeight = (double) (s.linkb * s.weight);
    // Weight acts in two places. weightBeforeDesign can adjust the design's parameters, and
    // applyWeight works on the finished coefficients; both must be given the same weight.
    WeightedDesign weighted{ e.freq, e.gain, 0.0 };
    weightBeforeDesign (type, firstWeight, cutFadeOn, sampleRate, weighted);
    // A second set that is still present keeps receiving targets even when it is no longer
    // required, so it has something to ramp towards.
    const bool secondWanted = needsSecondSet (b) || band.secondSetPresent;
    // Shared by the paths that need a single slot. The other slots of the second target become
    // identities, and the running ones are released only if the caller does not still need them.
    const auto oneSection = [&]
    {
        store.targetOneSection (b);
        for (std::int32_t i = 1; i < slotsPerBand; ++i)
            secondTarget[(std::size_t) (first + i)] = fullIdentity;
        if (!keepRunningFilter)
            releaseSpareSlots (b);
    };

    if (type == tiltShelfKind)
    {
        // Set before the second set is designed, because designDirectForWeight reads structureCode
        // to choose its path. The structure 2 and structure 1 paths below rely on the same order.
        band.structureCode = 2;
        band.lowFrequencyFallback = false;
        oneSection();
        target[0] = designOnePoleSection (tiltShelfKind, e.freq, weighted.gainDb, sampleRate);
        if (secondWanted)
            designDirectForWeight (b, true, secondWeight, second);
        band.slopeDb = 0.0f;
        return;
    }
    if (isDriveType (type))
    {
        band.structureCode = 0;
        band.lowFrequencyFallback = false;
        // The whole filter goes into the drive record. Its one section slot is an identity in both
        // sets, so nothing is filtered twice.
        store.targetDrive[(std::size_t) b] =
            designDriveFilter (type - 12, e.freq, e.q, (double) s.drive, e.gain, sampleRate);
        oneSection();
        target[0] = fullIdentity;
        second[0] = fullIdentity;
        band.slopeDb = 0.0f;
        return;
    }
    if (structure == 2)
    {
        band.structureCode = 2;
        oneSection();
        target[0] = designOnePoleSection (type, weighted.freq, weighted.gainDb, sampleRate);
        applyWeight (type, 2, firstWeight, cutFadeOn, target, 1);
        band.slopeDb = (float) onePoleSlope (target[0], e.freq, sampleRate);
        if (secondWanted)
            designDirectForWeight (b, true, secondWeight, second);
        return;
    }
    // Even when structure 1 was planned, the plan itself has the last word: it must come down to
    // one full section with mix 1 and no half-order morph. Anything else falls through to the SVF
    // design.
    if (structure == 1)
    {
        SectionPlan plan;
        plan.build (type, weighted.freq, e.q, weighted.gainDb, e.slope, sampleRate, 1);
        const SectionSpec& planned = plan.sections[0];
        if (plan.count == 1 && planned.mix == 1.0 && planned.halfOrderMorph == 0.0)
        {
            band.structureCode = 1;
            oneSection();
            // A skipped section has no effect on the response, so it becomes an identity instead
            // of being designed.
            target[0] = planned.skip ? fullIdentity
                                     : designBiquadSection (type, planned.freq, planned.q, planned.gainDb, sampleRate);
            applyWeight (type, 1, firstWeight, cutFadeOn, target, 1);
            band.slopeDb = (float) plan.measuredSlope;
            if (secondWanted)
                designDirectForWeight (b, true, secondWeight, second);
            return;
        }
        band.lowFrequencyFallback = false;
    }

    designSvfTargets (b, e, blending, secondWanted);
}

// Aims every smoother at the new settings and returns whether blending is active. Frequency and Q
// use the fast ramp length, the others the slow one. Smoothers keep their current values here,
// apart from the blend and vowel ones that are snapped or restored below.
bool Engine::Impl::retargetBandSmoothers (std::int32_t b, const EffectiveBandParams& e) noexcept
{
    auto& band = bands[(std::size_t) b];
    const BandParams& s = settings[(std::size_t) b].stored;
    const std::int32_t type = s.type;
    auto& sm = band.smoothers;

    // Ramp bookkeeping: every retarget of one frame judges against the state at its start.
    if (band.rampClock.firstInFrame (frameNumber))
    {
        // previousTypeKey holds the type as it was when the frame began, so a type changed and
        // changed back within one frame counts as no change.
        band.previousTypeKey = band.typeKey;
        band.blendSaved = false;
        takeTargetsSnapshot (b);
    }
    band.rampClock.beginRetarget (frameNumber);
    const std::int32_t fastRamp = band.rampClock.rampTicks (fastRampCap);
    const std::int32_t slowRamp = band.rampClock.rampTicks (slowRampCap);

    sm[BandSmoothers::frequency].setTarget (e.freq, fastRamp);
    sm[BandSmoothers::q].setTarget (e.q, fastRamp);
    sm[BandSmoothers::gain].setTargetDomain (e.gain, slowRamp);
    sm[BandSmoothers::slope].setTargetDomain (e.slope, slowRamp);
    sm[BandSmoothers::drive].setTargetDomain ((double) s.drive, slowRamp);
    sm[BandSmoothers::firstWeight].setTargetDomain ((double) (s.linka * s.weight), slowRamp);
    sm[BandSmoothers::secondWeight].setTargetDomain ((double) (s.linkb * s.weight), slowRamp);

    // Packs type and blend type into 16 bits: type 3 with blend type 2 gives 770. A change in
    // either one changes the key.
    const auto key = (std::uint16_t) ((std::uint32_t) (type * 256 + s.blendtype) % 65536u);
    const bool sameKey = key == band.previousTypeKey;
    // The first key change in a frame saves the blend smoother. If a later retarget of the same
    // frame returns to the old key, the saved smoother comes back and its glide goes on
    // undisturbed. Further different keys leave the first save alone.
    if (sameKey || band.blendSaved)
    {
        if (sameKey && band.blendSaved)
        {
            sm[BandSmoothers::blend] = band.savedBlend;
            band.blendSaved = false;
        }
    }
    else
    {
        band.savedBlend = sm[BandSmoothers::blend];
        band.blendSaved = true;
    }
    band.typeKey = key;

    const bool blending = blendActive (b);
    const double blendAmount = blending ? std::clamp ((double) s.blend, 0.0, 1.0) : 0.0;
    auto& blendSmoother = sm[BandSmoothers::blend];
    blendSmoother.setTargetDomain (blendAmount, slowRamp);
    // A blend amount belongs to one pair of types, so after a key change it jumps to its target
    // instead of gliding from the old pair's value. It also jumps when blending was switched off
    // in mid-glide.
    if (key != band.previousTypeKey || (!blending && blendSmoother.active))
        blendSmoother.snap();

    sm[BandSmoothers::vowelFloor].setTargetDomain (std::clamp ((double) s.aux4, 0.0, 1.0), slowRamp);
    sm[BandSmoothers::aux3].setTargetDomain (std::clamp ((double) s.aux3, 0.0, 1.0), slowRamp);
    sm[BandSmoothers::vowelBalance].setTargetDomain (std::clamp ((double) s.aux5, 0.0, 1.0), slowRamp);
    // For other types these smoothers go straight to their targets, so they add no gliding time.
    if (type != vowelBellKind)
        for (std::int32_t i = BandSmoothers::vowelFloor; i <= BandSmoothers::vowelBalance; ++i)
            sm[i].snap();

    // Tells the clock whether this frame has moved any target so far, judged against the snapshot
    // and not against the previous retarget.
    band.rampClock.endRetarget (targetsDifferFromSnapshot (b));

    // A latch: once a blend has been heard or requested, plannedStructure keeps the band on
    // structure 0, even after the amount returns to zero. A full hard reset clears it, unless the
    // fade-out is held.
    if (blending && (blendAmount > 0.0 || blendSmoother.current > 0.0))
        band.blendUsed = true;
    return blending;
}

// Turns the requested structure into one the band can really use, with 0 as the general answer.
// Structure 2 serves types 1 to 4 with a slope of at most 6; structure 1 serves types 0 to 7 that
// need no more than one section.
std::uint8_t Engine::Impl::plannedStructure (std::int32_t b, const EffectiveBandParams& e) noexcept
{
    auto& band = bands[(std::size_t) b];
    const BandParams& s = settings[(std::size_t) b].stored;
    const std::int32_t type = s.type;
    std::uint8_t structure = 0;
    if (s.structure == 2 && type >= 1 && type <= 4)
    {
        structure = (e.slope > 6.0 || band.blendUsed) ? 0 : 2;
        band.lowFrequencyFallback = false;
    }
    else if (s.structure == 1 && type >= 0 && type <= 7)
    {
        if (sectionCount (type, e.gain, e.slope).count > 1)
            band.lowFrequencyFallback = false;
        else
        {
            // Low corners fall back to structure 0 with hysteresis. At 48000 Hz a bell falls back
            // below 99.84 Hz and returns only above 199.68 Hz. At 150 Hz it keeps whichever state
            // it had, so a slow sweep around the limit does not switch structures repeatedly.
            const double r = e.freq / sampleRate;
            const double w = type == bellKind ? 0.00208 : (type <= highShelfKind ? 0.0018 : 0.000548);
            if (!band.lowFrequencyFallback)
                band.lowFrequencyFallback = r < w;
            else if (r > 2.0 * w)
                band.lowFrequencyFallback = false;
            structure = band.lowFrequencyFallback ? 0 : 1;
        }
        // Applied after the fallback has been updated, so the hysteresis keeps tracking the
        // frequency while blending holds the band on structure 0.
        if (band.blendUsed)
            structure = 0;
    }
    else
    {
        band.lowFrequencyFallback = false;
    }
    return structure;
}

// Designs the structure 0 target. The section count covers both the place the smoothers are now
// and the place they are heading, so the whole glide fits into one count. Sections added for this
// start as pass-through and fade in with the ramp.
void Engine::Impl::designSvfTargets (std::int32_t b, const EffectiveBandParams& e, bool blending,
                                     bool secondWanted) noexcept
{
    auto& band = bands[(std::size_t) b];
    const BandParams& s = settings[(std::size_t) b].stored;
    const std::int32_t type = s.type;
    auto& sm = band.smoothers;
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    SectionCoefficients* target = store.target.data() + first;
    SectionCoefficients* second = secondTarget.data() + first;
    const double firstWeight = (double) (s.linka * s.weight);
    const double secondWeight = (double) (s.linkb * s.weight);

    // Svf: the count never shrinks here; only settling trims identity sections.
    band.structureCode = 0;
    const std::int32_t oldCount = store.sectionCount[(std::size_t) b];
    std::int32_t count = oldCount;
    const double smoothedGain = sm[BandSmoothers::gain].current;
    const double smoothedSlope = sm[BandSmoothers::slope].current;
    // Takes the largest count over every pairing of target and current gain with target and
    // current slope. Zero gain joins in when weights are involved, because a weight can take the
    // effective gain there during the glide.
    const auto countFor = [&] (std::int32_t kind, bool withZeroGain)
    {
        std::int32_t n = 0;
        for (const double g : { e.gain, smoothedGain })
            for (const double sl : { e.slope, smoothedSlope })
                n = std::max (n, sectionCount (kind, g, sl).count);
        if (withZeroGain)
            for (const double sl : { e.slope, smoothedSlope })
                n = std::max (n, sectionCount (kind, 0.0, sl).count);
        return n;
    };
    // Any weight other than a resting 1 on the first set, or the presence of a second set, calls
    // for the zero-gain count.
    const bool weightedCount =
        secondWanted || s.linka * s.weight != 1.0f || sm[BandSmoothers::firstWeight].current != 1.0;
    if (type == vowelBellKind)
        count = std::max (
            { count, vowelSectionCount ((double) s.aux4), vowelSectionCount (sm[BandSmoothers::vowelFloor].current) });
    else
        count = std::max (count, countFor (type, weightedCount));
    if (blending)
        count = std::max (count, countFor (s.blendtype, weightedCount));
    // At least one section stays in use, and the upper limit keeps the writes inside the band's
    // slots and the fixed-size arrays of controlUpdate.
    count = std::clamp (count, 1, slotsPerBand);

    const double slope = designSvfSections (b, false, count, target, firstWeight);
    // For these types the sections are stored before applyWeight changes them. While only weights
    // move, controlUpdate can then weight a copy again at every update instead of repeating the
    // design.
    if (type == 5 || type == 6 || ((type == 3 || type == 4) && cutFadeOn))
    {
        std::copy (target, target + count, band.cachedSections.begin());
        band.cachedFirst = first;
        band.cachedCount = count;
        band.cacheValid = true;
    }
    applyWeight (type, 0, firstWeight, cutFadeOn, target, count);
    if (secondWanted)
        designBandForWeight (b, true, secondWeight, second, count);

    // Slots the count added start as identities on the target's own poles, at rest, in both sets.
    for (std::int32_t i = oldCount; i < count; ++i)
    {
        const std::size_t slot = (std::size_t) (first + i);
        store.current[slot] = { target[i].c0, target[i].c1, target[i].c2, 1.0f, 0.0f, 0.0f };
        finalSet[slot] = store.current[slot];
        incrementSet[slot] = { 0, 0, 0, 0, 0, 0 };
        secondCurrent[slot] = { second[i].c0, second[i].c1, second[i].c2, 1.0f, 0.0f, 0.0f };
        secondFinal[slot] = secondCurrent[slot];
        secondIncrement[slot] = { 0, 0, 0, 0, 0, 0 };
        clearSlotState (first + i);
    }
    store.sectionCount[(std::size_t) b] = (std::uint8_t) count;
    band.slopeDb = (float) slope;
}

// Puts the band on its settings at once: targets are designed, smoothers snapped and targets
// copied to the current coefficients, with no ramp left over. A full reset also forgets earlier
// blending and clears the filter state if the structure code changed, but neither while the
// fade-out is held.
void Engine::Impl::hardResetBand (std::int32_t b, bool full) noexcept
{
    auto& band = bands[(std::size_t) b];
    band.rampClock = RampClock{};
    takeTargetsSnapshot (b);
    if (full && !band.fadeOutHold)
        band.blendUsed = false;

    computeBandTargets (b);

    // Must follow computeBandTargets, which is what gives the smoothers their new targets. The
    // section count was still chosen with the old smoothed values, so trimSections below removes
    // what the settled filter does not need.
    band.smoothers.snapAll();
    band.previousTypeKey = band.typeKey;
    band.blendSaved = false;
    band.rampClock.restart (frameNumber);
    takeTargetsSnapshot (b);

    // Compared before runningStructureCode is overwritten at the end; afterwards the two would be
    // equal and the old state would be kept.
    if (full && !band.fadeOutHold && structureCodeOf (b) != band.runningStructureCode)
    {
        const std::int32_t first = store.firstSlot[(std::size_t) b];
        for (std::int32_t slot = first; slot < first + slotsPerBand; ++slot)
            clearSlotState (slot);
    }

    const std::int32_t first = store.firstSlot[(std::size_t) b];
    for (std::int32_t i = 0; i < store.sectionCount[(std::size_t) b]; ++i)
    {
        store.current[(std::size_t) (first + i)] = store.target[(std::size_t) (first + i)];
        if (band.secondSetPresent)
            secondCurrent[(std::size_t) (first + i)] = secondTarget[(std::size_t) (first + i)];
    }
    store.currentDrive[(std::size_t) b] = store.targetDrive[(std::size_t) b];

    band.stepsLeft = 0;
    band.exponentialMode = false;
    band.updating = false;
    band.controlCountdown = b % controlInterval + 1;

    // Trimming needs current and target to agree, so it follows the copy. The flags come after it
    // and describe the sections that remain.
    trimSections (b);
    updateAudibleFlags (b);
    band.runningStructureCode = structureCodeOf (b);
}

// The per-band resets come first, as the later calls then work on settled sections and fresh
// audible flags.
void Engine::Impl::hardResetAllBands() noexcept
{
    for (std::int32_t b = 0; b < store.bandCount(); ++b)
        hardResetBand (b, true);
    reinitAllBands();
    rebuildActiveBands();
}

// Judges the coefficients now running, not the targets. The two answers are separate tests for
// section bands: audible asks whether c4 or c5 is nonzero in some section, transparent whether
// every section is an identity. A c3 of 0.5 alone therefore does not raise audible.
void Engine::Impl::audibleTest (std::int32_t b, bool& audible, bool& transparent) const noexcept
{
    if (isDriveBand (b))
    {
        // For a drive record, entry 1 alone decides, so the two flags are exact opposites here.
        audible = store.currentDrive[(std::size_t) b].r[1] != 0.0f;
        transparent = !audible;
        return;
    }
    audible = false;
    transparent = true;
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    const bool second = bands[(std::size_t) b].secondSetPresent;
    for (std::int32_t i = 0; i < store.sectionCount[(std::size_t) b]; ++i)
        for (std::int32_t set = 0; set < (second ? 2 : 1); ++set)
        {
            const SectionCoefficients& c = (set == 0 ? store.current : secondCurrent)[(std::size_t) (first + i)];
            audible = audible || c.c4 != 0.0f || c.c5 != 0.0f;
            transparent = transparent && c.isIdentity();
        }
}

void Engine::Impl::updateAudibleFlags (std::int32_t b) noexcept
{
    auto& band = bands[(std::size_t) b];
    audibleTest (b, band.audible, band.transparent);
}

void Engine::Impl::trimSections (std::int32_t b) noexcept
{
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    // When a second set is present its arrays go along, so that both sets keep the same section
    // count.
    if (bands[(std::size_t) b].secondSetPresent)
        store.trimSections (b, bands[(std::size_t) b].structureCode, isDriveBand (b), secondCurrent.data() + first,
                            secondTarget.data() + first);
    else
        store.trimSections (b, bands[(std::size_t) b].structureCode, isDriveBand (b));
}

// ---------------------------------------------------------------------------------------------
// Control rate

void Engine::Impl::stepBand (std::int32_t b) noexcept
{
    // Advances the band by one step. The countdown decides when controlUpdate plans a new ramp;
    // every step in between only adds increments or multiplies factors. The update runs before the
    // ramp step, so a new ramp moves in the same call.
    auto& band = bands[(std::size_t) b];
    if (!band.updating)
        return;
    if (--band.controlCountdown <= 0)
    {
        band.controlCountdown = controlInterval;
        controlUpdate (b);
        // controlUpdate may have found the band settled, in which case there is nothing left to
        // step.
        if (!band.updating)
            return;
    }
    // No steps left means the last design equalled the running coefficients. The band holds still
    // and waits for the next control update.
    if (band.stepsLeft <= 0)
        return;
    const bool last = --band.stepsLeft == 0;
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    const std::int32_t type = effectiveTypeOf (b);

    if (band.exponentialMode)
    {
        ExponentialRamp& x = band.exponential;
        // The terms are a, a squared, 1/a, the root of a and its reciprocal. Each has its own
        // matching factor, so their relations hold at every step without a power or root being
        // computed.
        for (std::size_t i = 0; i < x.gainTerms.size(); ++i)
            x.gainTerms[i] *= x.gainFactors[i];
        x.g += x.gStep;
        x.inverseQ += x.inverseQStep;
        const double a = x.gainTerms[0], a2 = x.gainTerms[1], sqrtA = x.gainTerms[3];
        const double k = x.inverseQ;
        double kk = k, gg = x.g;
        // Gain shifts one parameter per type: the bell divides the damping by a, the low shelf
        // divides g by the root of a, and the high shelf multiplies g by it.
        if (type == bellKind)
            kk = k * x.gainTerms[2];
        else if (type == lowShelfKind)
            gg = x.g * x.gainTerms[4];
        else
            gg = x.g * sqrtA;
        // One Newton step towards 1 / ((kk + gg) * gg + 1), which saves a division. If the
        // denominator moves to 2.1 while v is 0.5, the result is (2 - 1.05) * 0.5 = 0.475, against
        // an exact 0.4762. It stays accurate only while the denominator changes little per step.
        x.v = (2.0 - ((kk + gg) * gg + 1.0) * x.v) * x.v;
        SectionCoefficients& c = store.current[(std::size_t) first];
        c.c0 = (float) x.v;
        c.c1 = (float) (x.v * gg);
        c.c2 = (float) (gg * x.v * gg);
        // c3 to c5 mix the section's output. For a bell at 12 dB, a squared is about 3.98, so c4
        // is about 2.98 * kk; at 0 dB all three types reduce to 1, 0, 0.
        if (type == bellKind)
        {
            c.c3 = 1.0f;
            c.c4 = (float) ((a2 - 1.0) * kk);
            c.c5 = 0.0f;
        }
        else if (type == lowShelfKind)
        {
            c.c3 = 1.0f;
            c.c4 = (float) ((a - 1.0) * k);
            c.c5 = (float) (a2 - 1.0);
        }
        else
        {
            c.c3 = (float) a2;
            c.c4 = (float) (k * a * (1.0 - a));
            c.c5 = (float) (1.0 - a2);
        }
        return;
    }

    if (isDriveType (type))
    {
        DriveFilterRecord& current = store.currentDrive[(std::size_t) b];
        // The last step copies the complete record. This removes accumulated rounding and is also
        // the only moment at which entries 0 and 1 change, since the increments start at entry 2.
        if (last)
            current = band.finalDrive;
        else
            for (std::size_t i = 2; i < current.r.size(); ++i)
                current.r[i] += band.driveIncrement.r[i];
        return;
    }
    stepCoefficientRamp (store.current.data() + first, finalSet.data() + first, incrementSet.data() + first,
                         store.sectionCount[(std::size_t) b], last);
    // The second set uses the same step count and the same last flag, so both sets arrive
    // together.
    if (band.secondSetPresent)
        stepCoefficientRamp (secondCurrent.data() + first, secondFinal.data() + first, secondIncrement.data() + first,
                             store.sectionCount[(std::size_t) b], last);
}

// Prepares one control interval of multiplicative gain movement, from the smoother values before
// the advance to those after it. Everything is computed afresh each time, so errors from the
// stepping do not build up over a long glide.
void Engine::Impl::startExponentialRamp (std::int32_t b, double gainBefore, double freqBefore, double qBefore) noexcept
{
    auto& band = bands[(std::size_t) b];
    const auto& sm = band.smoothers;
    const std::int32_t type = effectiveTypeOf (b);
    const double steps = (double) controlInterval;
    ExponentialRamp& x = band.exponential;

    const double a = std::pow (10.0, gainBefore / 40.0);
    // The per-step factor is the root of the whole ratio. From 0 to 6 dB, a goes from 1 to about
    // 1.4125, so with 32 steps the factor is about 1.0108.
    const double factor = std::pow (std::pow (10.0, sm[BandSmoothers::gain].value / 40.0) / a, 1.0 / steps);
    x.gainTerms = { a, a * a, 1.0 / a, std::sqrt (a), 1.0 / std::sqrt (a) };
    x.gainFactors = { factor, factor * factor, 1.0 / factor, std::sqrt (factor), 1.0 / std::sqrt (factor) };
    x.g = std::tan (pi * freqBefore / sampleRate);
    x.gStep = (std::tan (pi * sm[BandSmoothers::frequency].value / sampleRate) - x.g) / steps;
    x.inverseQ = 1.0 / qBefore;
    x.inverseQStep = (1.0 / sm[BandSmoothers::q].value - x.inverseQ) / steps;

    double kk = x.inverseQ, gg = x.g;
    if (type == bellKind)
        kk = x.inverseQ / a;
    else if (type == lowShelfKind)
        gg = x.g / std::sqrt (a);
    else
        gg = x.g * std::sqrt (a);
    // An exact reciprocal as the starting point, which the Newton step in stepBand needs in order
    // to follow the moving denominator.
    x.v = 1.0 / ((kk + gg) * gg + 1.0);
    band.stepsLeft = controlInterval;
}

// Designs count sections into out and returns the measured slope. fromSmoothers selects the
// gliding values; otherwise the stored settings are used. The result has not been through
// applyWeight, which is left to the caller, so that unweighted sections can be cached.
double Engine::Impl::designSvfSections (std::int32_t b, bool fromSmoothers, std::int32_t count,
                                        SectionCoefficients* out, double weight, bool secondSet) noexcept
{
    ++designCount;
    const BandParams& s = settings[(std::size_t) b].stored;
    const auto& sm = bands[(std::size_t) b].smoothers;
    const std::int32_t type = s.type;
    const EffectiveBandParams e = effectiveBandParams (s, sampleRate);
    const auto unit = [] (float value) { return std::clamp ((double) value, 0.0, 1.0); };
    WeightedDesign weighted{ fromSmoothers ? sm[BandSmoothers::frequency].value : e.freq,
                             fromSmoothers ? sm[BandSmoothers::gain].value : e.gain,
                             fromSmoothers ? sm[BandSmoothers::aux3].value : unit (s.aux3) };
    weightBeforeDesign (type, weight, cutFadeOn, sampleRate, weighted);
    const double freq = weighted.freq;
    const double q = fromSmoothers ? sm[BandSmoothers::q].value : e.q;
    const double gain = weighted.gainDb;
    const double slope = fromSmoothers ? sm[BandSmoothers::slope].value : e.slope;
    const bool blending = blendActive (b);
    const double blendAmount = !blending       ? 0.0
                               : fromSmoothers ? std::min (1.0, sm[BandSmoothers::blend].value)
                                               : unit (s.blend);

    // The first set's settings design reads vowel record 0, its glide record 1; the second set's
    // designs read records 2 and 3.
    SectionPlan plan;
    if (type == vowelBellKind)
    {
        const double floor = fromSmoothers ? sm[BandSmoothers::vowelFloor].value : unit (s.aux4);
        const double balance = fromSmoothers ? sm[BandSmoothers::vowelBalance].value : unit (s.aux5);
        const double amount = weighted.aux3;
        const std::int32_t record = (fromSmoothers ? 1 : 0) + (secondSet ? 2 : 0);
        // The sibling is the record of the same kind of design in the other set: 0 pairs with 2,
        // and 1 with 3.
        const std::int32_t sibling = secondSet ? record - 2 : record + 2;
        designVowelPlan (plan, vowelRecord (b, record), (double) s.aux1, (double) s.aux2, freq, q, floor, balance,
                         sampleRate, amount, gain, count, {}, vowelRecord (b, sibling));
    }
    else
    {
        plan.build (type, freq, q, gain, slope, sampleRate, count, &bands[(std::size_t) b].cutoffMemo);
    }
    // The band's sections mostly share one corner: their fits share its values.
    FitCorner corner;
    const std::int32_t planned = std::min (count, plan.count);
    if (type == vowelBellKind)
        for (std::int32_t i = 0; i < planned; ++i)
            out[i] = designSection (plan.sections[(std::size_t) i], defaultDesignMode (vowelSectionKind (i)),
                                    vowelSectionKind (i), sampleRate, &corner);
    else
        designSections (plan.sections.data(), planned, defaultDesignMode (type), type, sampleRate, corner, out);
    // Sections beyond the plan pass the signal through but keep the c0 to c2 already in the
    // buffer. out is thus read as well as written, and its contents must be initialised by the
    // caller.
    for (std::int32_t i = std::max (planned, 0); i < count; ++i)
        out[i] = SectionCoefficients{ out[i].c0, out[i].c1, out[i].c2, 1.0f, 0.0f, 0.0f };
    double measured = plan.measuredSlope;
    if (blending)
    {
        // Blending works on the finished sections in place and may replace the measured slope, so
        // it has to come last.
        TypeBlend blend;
        blend.ownType = type;
        blend.blendType = s.blendtype;
        blend.frequencyHz = freq;
        blend.q = q;
        blend.gainDb = gain;
        blend.slope = slope;
        blend.phase = s.phase;
        blend.sampleRate = sampleRate;
        blend.amount = blendAmount;
        blendBandSections (blend, plan, count, out, out, &measured);
    }
    return measured;
}

// Runs once per control interval. It advances the smoothers, then either settles the band, starts
// a final ramp onto the stored target, or designs an intermediate filter and ramps towards it.
void Engine::Impl::controlUpdate (std::int32_t b) noexcept
{
    auto& band = bands[(std::size_t) b];
    auto& sm = band.smoothers;
    const BandParams& s = settings[(std::size_t) b].stored;
    const std::int32_t type = s.type;
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    const std::int32_t count = store.sectionCount[(std::size_t) b];

    band.rampClock.tick();
    // Read before the advance, so that the update in which a weight arrives still refreshes the
    // channel gains. The old gain, frequency and Q are kept for the start of the multiplicative
    // ramp.
    const bool weightsMoving = sm[BandSmoothers::firstWeight].active || sm[BandSmoothers::secondWeight].active;
    const double gainBefore = sm[BandSmoothers::gain].value;
    const double freqBefore = sm[BandSmoothers::frequency].value;
    const double qBefore = sm[BandSmoothers::q].value;
    sm.advanceAll (fastCoefficient, slowCoefficient);
    if (weightsMoving)
        updateChannelGains (b, false, false);

    if (sm.allIdle())
    {
        const bool arrived = !currentDiffersFromTarget (b);
        if (arrived && band.stepsLeft > 0)
            return;
        // The band has settled: it leaves the updating state, spare sections are trimmed, and the
        // flags are renewed from what remains. The lists are marked dirty because these changes
        // can affect them.
        if (arrived)
        {
            band.updating = false;
            band.exponentialMode = false;
            if (band.secondSetPresent)
                updateChannelGains (b, false, false);
            band.rampClock.settle();
            trimSections (b);
            updateAudibleFlags (b);
            lists.dirty = true;
            return;
        }
        // The smoothers rest but the coefficients are not exactly on target, for instance after a
        // multiplicative ramp. One last linear ramp closes the gap, since the multiplicative one
        // does not head for the stored target.
        band.exponentialMode = false;
        if (isDriveType (type))
        {
            const DriveFilterRecord& current = store.currentDrive[(std::size_t) b];
            band.finalDrive = store.targetDrive[(std::size_t) b];
            for (std::size_t i = 2; i < current.r.size(); ++i)
                band.driveIncrement.r[i] = (band.finalDrive.r[i] - current.r[i]) / (float) controlInterval;
        }
        else
        {
            // The result of beginCoefficientRamp is ignored here and the steps run regardless, so
            // the final values are filled in beforehand.
            for (std::int32_t i = 0; i < count; ++i)
                finalSet[(std::size_t) (first + i)] = store.target[(std::size_t) (first + i)];
            beginCoefficientRamp (store.current.data() + first, store.target.data() + first, finalSet.data() + first,
                                  incrementSet.data() + first, count, controlInterval);
            if (band.secondSetPresent)
                beginBothRamps (b, store.target.data() + first, secondTarget.data() + first, count);
        }
        band.stepsLeft = controlInterval;
        return;
    }

    if (isDriveType (type))
    {
        const DriveFilterRecord design =
            designDriveFilter (type - 12, sm[BandSmoothers::frequency].value, sm[BandSmoothers::q].value,
                               sm[BandSmoothers::drive].value, sm[BandSmoothers::gain].value, sampleRate);
        const DriveFilterRecord& current = store.currentDrive[(std::size_t) b];
        // The smoothed values give the record already running. The band stays updating and tries
        // again at the next control update.
        if (driveRecordsEqual (design, current))
        {
            band.stepsLeft = 0;
            return;
        }
        band.finalDrive = design;
        for (std::size_t i = 2; i < current.r.size(); ++i)
            band.driveIncrement.r[i] = (design.r[i] - current.r[i]) / (float) controlInterval;
        band.stepsLeft = controlInterval;
        return;
    }

    if (band.exponentialMode)
    {
        startExponentialRamp (b, gainBefore, freqBefore, qBefore);
        return;
    }

    const double x1 = sm[BandSmoothers::firstWeight].value;
    const double x2 = sm[BandSmoothers::secondWeight].value;
    std::array<SectionCoefficients, slotsPerBand> design{};
    std::array<SectionCoefficients, slotsPerBand> secondDesign{};
    // The tilt shelf glides as a one-pole section, so it must not go through the SVF design below.
    if (type == tiltShelfKind)
    {
        WeightedDesign weighted{ sm[BandSmoothers::frequency].value, sm[BandSmoothers::gain].value, 0.0 };
        weightBeforeDesign (type, x1, cutFadeOn, sampleRate, weighted);
        design[0] = designOnePoleSection (tiltShelfKind, weighted.freq, weighted.gainDb, sampleRate);
        if (band.secondSetPresent)
            designBandForWeight (b, false, x2, secondDesign.data(), 1);
    }
    else
    {
        // The cached sections were designed from the settings, not from the smoothers. They are
        // right only while the smoothers that shape the design rest and the count and slot
        // position are unchanged.
        const bool cacheUsable = band.cacheValid && band.cachedCount == count && band.cachedFirst == first &&
                                 band.structureCode == 0 && smoothersIdleForCache (b);
        if (cacheUsable)
            std::copy (band.cachedSections.begin(), band.cachedSections.begin() + count, design.begin());
        else
            designSvfSections (b, true, count, design.data(), x1);
        applyWeight (type, 0, x1, cutFadeOn, design.data(), count);
        if (band.secondSetPresent)
            designBandForWeight (b, false, x2, secondDesign.data(), count);
    }
    // Zero steps mean that this update changes nothing; the band remains updating until its
    // smoothers rest.
    if (band.secondSetPresent)
        band.stepsLeft = beginBothRamps (b, design.data(), secondDesign.data(), count) ? controlInterval : 0;
    else
        band.stepsLeft = beginCoefficientRamp (store.current.data() + first, design.data(), finalSet.data() + first,
                                               incrementSet.data() + first, count, controlInterval)
                             ? controlInterval
                             : 0;
}

// Checks every smoother up to index vowelBalance, so any motion among them forces a new design.
bool Engine::Impl::smoothersIdleForCache (std::int32_t b) const noexcept
{
    const auto& sm = bands[(std::size_t) b].smoothers;
    for (std::int32_t i = 0; i <= BandSmoothers::vowelBalance; ++i)
        if (sm[i].active)
            return false;
    return true;
}

// Starts the ramps of both sets and returns whether either one moves. The caller then sets a
// single step count for the two.
bool Engine::Impl::beginBothRamps (std::int32_t b, const SectionCoefficients* next,
                                   const SectionCoefficients* secondNext, std::int32_t count) noexcept
{
    // Both sets share one step count: a set that does not move ramps by zero onto itself.
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    const auto begin = [&] (SectionCoefficients* current, const SectionCoefficients* to, SectionCoefficients* final,
                            SectionCoefficients* increment)
    {
        if (beginCoefficientRamp (current, to, final, increment, count, controlInterval))
            return true;
        // The other set may still run the full step count, so a resting set gets its current
        // values as the end point and zero increments. Left-over increments from an earlier ramp
        // would otherwise move it.
        for (std::int32_t i = 0; i < count; ++i)
        {
            final[i] = current[i];
            increment[i] = SectionCoefficients{ 0, 0, 0, 0, 0, 0 };
        }
        return false;
    };
    // Both results are computed before they are combined; calling them inside the final expression
    // would skip the second set whenever the first one moves.
    const bool firstMoves =
        begin (store.current.data() + first, next, finalSet.data() + first, incrementSet.data() + first);
    const bool secondMoves =
        begin (secondCurrent.data() + first, secondNext, secondFinal.data() + first, secondIncrement.data() + first);
    return firstMoves || secondMoves;
}

// Designs the single section of a direct structure for weight x, from the settings or from the
// smoothers. band.structureCode must already hold the new code: 2 gives a one-pole section, and
// anything else takes the biquad path. The tilt shelf is handled first and gets its weight only
// through weightBeforeDesign.
void Engine::Impl::designDirectForWeight (std::int32_t b, bool fromSettings, double x,
                                          SectionCoefficients* out) noexcept
{
    const auto& band = bands[(std::size_t) b];
    const BandParams& s = settings[(std::size_t) b].stored;
    const std::int32_t type = s.type;
    const EffectiveBandParams e = effectiveBandParams (s, sampleRate);
    const auto& sm = band.smoothers;
    WeightedDesign weighted{ fromSettings ? e.freq : sm[BandSmoothers::frequency].value,
                             fromSettings ? e.gain : sm[BandSmoothers::gain].value, 0.0 };
    weightBeforeDesign (type, x, cutFadeOn, sampleRate, weighted);
    ++designCount;
    if (type == tiltShelfKind)
    {
        out[0] = designOnePoleSection (tiltShelfKind, weighted.freq, weighted.gainDb, sampleRate);
        return;
    }
    if (band.structureCode == 2)
    {
        out[0] = designOnePoleSection (type, weighted.freq, weighted.gainDb, sampleRate);
        applyWeight (type, 2, x, cutFadeOn, out, 1);
        return;
    }
    // Mirrors the biquad path of computeBandTargets, so both sets get the same kind of section and
    // differ only by weight.
    SectionPlan plan;
    plan.build (type, weighted.freq, fromSettings ? e.q : sm[BandSmoothers::q].value, weighted.gainDb,
                fromSettings ? e.slope : sm[BandSmoothers::slope].value, sampleRate, 1);
    const SectionSpec& planned = plan.sections[0];
    out[0] =
        planned.skip ? fullIdentity : designBiquadSection (type, planned.freq, planned.q, planned.gainDb, sampleRate);
    applyWeight (type, 1, x, cutFadeOn, out, 1);
}

} // namespace eqkit
