/*
 * Carries each frame through the active bands in turn and decides which bands need to run at all.
 * processFrame rebuilds the band list when it is marked dirty, steps glides and fades, then sends
 * the frame through channelPath or stereoPath, so each band filters the output of the one before.
 * A band that is switched off can stay listed while its old filter rings out, until retireHold
 * finds its state at zero. Non-finite audio, before or after the bands, clears the state and
 * silences the frame. The remaining methods are tests on current or target coefficients that feed
 * the list, the change detection and the displayed response.
 */
#include "eqkit/EngineImpl.h"
#include "eqkit/BandTraits.h"
#include "eqkit/CoefficientRamp.h"
#include "eqkit/DenormalGuard.h"
#include "eqkit/FrameCheck.h"
#include "eqkit/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{

namespace
{
    constexpr float silenceLevel = SectionStore::silenceLevel;

    std::int32_t switchOverSamples (double rate) noexcept
    {
        // Twelve milliseconds in samples: 576 at 48000 Hz and 529 at 44100 Hz. The lower limit of
        // 1 keeps the length from being zero at very low rates.
        return std::max (1, (std::int32_t) std::lround (0.012 * rate));
    }
} // namespace

// The buffers are sized from the store's counts, not from configIn. Each band has four tails of
// ten sections: 12 bands give 48 tails and 480 sections, and with two channels 960 section states.
Engine::Impl::Impl (const EngineConfig& configIn)
    : store (configIn.bandCount, configIn.channelCount)
    , config (configIn)
    , cutFadeOn (configIn.cutFade == 1)
    , activeChannels (store.channelCount())
    , settings ((std::size_t) store.bandCount())
    , bands ((std::size_t) store.bandCount())
    , finalSet ((std::size_t) store.slotCount())
    , incrementSet ((std::size_t) store.slotCount(), SectionCoefficients{ 0, 0, 0, 0, 0, 0 })
    , vowelCaches ((std::size_t) (4 * store.bandCount()))
    , lists (store.bandCount())
    , tails ((std::size_t) (4 * store.bandCount()))
    , tailFirstSet ((std::size_t) (40 * store.bandCount()))
    , tailSecondSet ((std::size_t) (40 * store.bandCount()))
    , tailStates ((std::size_t) (40 * store.bandCount() * store.channelCount()))
    , tailDrive ((std::size_t) (4 * store.bandCount()))
    , tailDriveStates ((std::size_t) (4 * store.bandCount() * store.channelCount()))
    , transitionDrive ((std::size_t) (2 * store.bandCount()))
    , transitionStates ((std::size_t) (4 * store.bandCount()))
    , secondCurrent ((std::size_t) store.slotCount())
    , secondTarget ((std::size_t) store.slotCount())
    , secondIncrement ((std::size_t) store.slotCount(), SectionCoefficients{ 0, 0, 0, 0, 0, 0 })
    , secondFinal ((std::size_t) store.slotCount())
    , stagingSnapshots ((std::size_t) store.bandCount())
{
    // The configuration takes over the counts the store really holds, so it agrees with the size
    // of the buffers.
    config.bandCount = store.bandCount();
    config.channelCount = store.channelCount();
    for (auto& cache : vowelCaches)
        cache.enabled = true;
    switchOverLength = switchOverSamples (sampleRate);
    for (std::int32_t b = 0; b < store.bandCount(); ++b)
    {
        auto& band = bands[(std::size_t) b];
        // Starting at the full length makes the band look as if its last update lay a whole
        // switch-over in the past.
        band.samplesSinceUpdate = switchOverLength;
        band.updateSpacing = switchOverLength;
        // The countdowns start at different values from 1 to controlInterval, band 0 at 1, which
        // spreads the bands' control work over several samples.
        band.controlCountdown = b % controlInterval + 1;
    }
    reinitAllBands();
    updateSmoothingRates();
    hardResetAllBands();
}

void Engine::Impl::prepare (double rate, std::int32_t block, std::int32_t channels) noexcept
{
    // The rate comes first because the switch-over length below is computed from it. The list is
    // rebuilt last, since it depends on the filter state and the holds being cleared already.
    sampleRate = designSampleRate (rate);
    blockSize = block < 1 ? 0 : block;
    // A request for 0 channels becomes 1, and 8 on a two-channel store becomes 2. processFrame
    // limits its channels by the store's count, not by this value.
    activeChannels = std::min (store.channelCount(), std::max (1, channels));
    switchOverLength = switchOverSamples (sampleRate);
    updateSmoothingRates();
    recomputeAllBands();
    clearState();
    clearHolds();
    rebuildActiveBands();
}

void Engine::Impl::setSampleRate (double rate) noexcept
{
    // Both stored values have already been brought into range, so passing them through prepare
    // again leaves them as they are.
    prepare (rate, blockSize, activeChannels);
}

void Engine::Impl::reset() noexcept
{
    recomputeAllBands();
    clearState();
    clearHolds();
    rebuildActiveBands();
}

void Engine::Impl::commitBands() noexcept
{
    // Unlike reset, this makes no call to clear the filter state or the holds, so a band that is
    // ringing out can go on doing so.
    recomputeAllBands();
    rebuildActiveBands();
}

// ---------------------------------------------------------------------------------------------
// Frame processing

void Engine::Impl::processFrame (float* frame, std::int32_t channels) noexcept
{
    // Declared before the first return, so the guard covers the whole frame and ends with the
    // call.
    const DenormalGuard denormals;
    if (frame == nullptr || channels < 1)
        return;
    // Samples beyond the store's channel count have no filter state, so they are neither read nor
    // written.
    const std::int32_t n = std::min (channels, store.channelCount());

    // The input is tested before any filter runs, because a single NaN would enter the recursive
    // states and remain there for all later frames.
    if (hasNonFinite (frame, n))
    {
        resetAfterBadInput();
        std::fill (frame, frame + n, 0.0f);
        return;
    }

    ++frameNumber;
    // The list is rebuilt here, before the loop. retireHold only marks it dirty, so the entries
    // being walked do not change under the loop.
    if (lists.dirty)
        rebuildActiveBands();

    for (std::int32_t entry = 0; entry < lists.activeBandCount(); ++entry)
    {
        const std::int32_t b = lists.band (entry);
        const std::uint16_t* slots = lists.slotsOf (entry);
        const std::int32_t slotCount = lists.slotCountOf (entry);
        auto& band = bands[(std::size_t) b];
        const bool on = settings[(std::size_t) b].stored.on;
        // Read before stepEnableFade, which may change the band's own flag. A band that is fading
        // at this point is therefore not considered for retirement until a later frame.
        const bool fading = band.enableFadeRunning;

        if (on && band.updating)
            stepBand (b);
        if (fading)
            stepEnableFade (b);
        if (band.stereoPath)
            stereoPath (b, slots, slotCount, frame, n);
        else
            channelPath (b, slots, slotCount, frame, n);
        // With the band off and no fade left, only the ringing of its old filter keeps it listed.
        if (!on && !fading)
            retireHold (b);
    }

    // Finite input can still overflow inside a filter, so the output is tested as well before it
    // leaves the engine.
    if (hasNonFinite (frame, n))
    {
        resetAfterBadInput();
        std::fill (frame, frame + n, 0.0f);
    }
}

// Gives one sample of free ringing for one channel, with silence as the filter's input. The caller
// adds it to the signal.
float Engine::Impl::ringOut (std::int32_t b, const std::uint16_t* slots, std::int32_t slotCount, std::int32_t channel,
                             bool secondSet) noexcept
{
    const auto& band = bands[(std::size_t) b];
    // Kind 4 is a held drive filter. Its states lie band by band: band 3, channel 1 of a
    // two-channel store is index 7.
    if (band.holdKind == 4)
        return driveRingOut (store.currentDrive[(std::size_t) b],
                             store.driveStates[(std::size_t) (b * store.channelCount() + channel)]);
    return runRingOut (band.structureCode, slots, slotCount, channel,
                       secondSet ? secondCurrentBank() : store.currentBank());
}

void Engine::Impl::channelPath (std::int32_t b, const std::uint16_t* slots, std::int32_t slotCount, float* frame,
                                std::int32_t channels) noexcept
{
    const auto& band = bands[(std::size_t) b];
    const bool on = settings[(std::size_t) b].stored.on;
    const bool drive = isDriveBand (b);
    const SectionBank bank = store.currentBank();
    // The fade comes first because fadePath has to handle the band whether it is going on or off;
    // the paths below assume it is fully one or the other.
    if (band.enableFadeRunning)
    {
        for (std::int32_t c = 0; c < channels; ++c)
            frame[c] = fadePath (b, slots, slotCount, c, frame[c]);
        return;
    }
    if (on && !drive && channels == 2)
    {
        // Both channels share the first set: the paired kernel computes exactly what the
        // single-channel cascade computes on each, in one pass.
        if (band.structureCode == 1)
            runPairTdf2 (bank, slots, slotCount, 3u, frame[0], frame[1]);
        else if (band.structureCode == 2)
            runPairOnePole (bank, slots, slotCount, 3u, frame[0], frame[1]);
        else
            runPairSvf (bank, slots, slotCount, 3u, frame[0], frame[1]);
        return;
    }
    for (std::int32_t c = 0; c < channels; ++c)
    {
        float& x = frame[c];
        // An off band passes its input and merely adds the ringing, while an active one replaces
        // the sample with the filter's output.
        if (!on)
            x += ringOut (b, slots, slotCount, c);
        else if (drive)
            x = processDrive (store.currentDrive[(std::size_t) b],
                              store.driveStates[(std::size_t) (b * store.channelCount() + c)], x);
        else if (band.structureCode == 1)
            x = runTdf2 (bank, slots, slotCount, c, x);
        else if (band.structureCode == 2)
            x = runOnePole (bank, slots, slotCount, c, x);
        else
            x = runSvf (bank, slots, slotCount, c, x);
    }
}

void Engine::Impl::retireHold (std::int32_t b) noexcept
{
    auto& band = bands[(std::size_t) b];
    // The test is for exact zeros, not for a small level, so dropping the band cannot cut off a
    // remainder. For drive filters driveRingOut makes this reachable by setting a decayed state to
    // 0.
    if (!store.stateExactlyZero (b, band.holdKind == 4))
        return;
    band.fadeOutHold = false;
    band.holdKind = 0;
    lists.dirty = true;
}

// Holds and fades go together with the filter state, as they would otherwise continue from signals
// that no longer exist. The settings stay, so the bands filter again from the next frame on.
void Engine::Impl::resetAfterBadInput() noexcept
{
    clearState();
    clearHolds();
    resetFades();
    lists.dirty = true;
    nonFiniteResets.fetch_add (1, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------
// State

void Engine::Impl::clearState() noexcept
{
    store.clearState();
}

void Engine::Impl::clearHolds() noexcept
{
    for (auto& band : bands)
    {
        band.fadeOutHold = false;
        band.holdKind = 0;
    }
}

void Engine::Impl::clearSlotState (std::int32_t slot) noexcept
{
    // States are stored slot by slot with the channels side by side: slot 11, channel 1 of two is
    // index 23.
    for (std::int32_t c = 0; c < store.channelCount(); ++c)
        store.states[(std::size_t) (slot * store.channelCount() + c)] = SectionState{};
}

void Engine::Impl::clearBandState (std::int32_t b) noexcept
{
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    // Clears all slots of the band rather than just the sections in use, so nothing is left behind
    // from a longer cascade.
    for (std::int32_t slot = first; slot < first + slotsPerBand; ++slot)
        clearSlotState (slot);
    for (std::int32_t c = 0; c < store.channelCount(); ++c)
        store.driveStates[(std::size_t) (b * store.channelCount() + c)] = DriveFilterState{};
}

void Engine::Impl::resetFades() noexcept
{
    for (auto& tail : tails)
        tail = TailSlot{};
    for (auto& band : bands)
    {
        for (auto& transition : band.transitions)
            transition.rest();
        band.transitionRunning = false;
        band.switchOverFades = 0;
        band.newestShare = 1.0f;
        band.enableValue = 1.0f;
        band.direct = DirectTail{};
        // As in the constructor, a full length counts as a switch-over that is long finished.
        band.samplesSinceSwitch = switchOverLength;
        band.samplesSinceUpdate = switchOverLength;
        band.updateSpacing = switchOverLength;
        // The largest 64-bit number cannot be reached by a counter that grows by one per frame, so
        // it matches no real frame.
        band.cacheFrame = ~std::uint64_t{ 0 };
    }
}

// ---------------------------------------------------------------------------------------------
// Lists and tests

void Engine::Impl::rebuildActiveBands() noexcept
{
    lists.rebuild (store,
                   [this] (std::int32_t b)
                   {
                       const auto& band = bands[(std::size_t) b];
                       BandListing listing;
                       listing.needsProcessing = bandNeedsProcessing (b);
                       listing.on = settings[(std::size_t) b].stored.on;
                       listing.stateSilent = bandStateSilent (b);
                       // Both ring gains are on their way to 0: the band is leaving but still
                       // audible until they arrive.
                       const bool fadingOut = band.ring.moving() && band.ring.firstGain.target == 0.0f &&
                                              band.ring.secondGain.target == 0.0f;
                       // In these states a slot that looks like an identity may still be changing
                       // or hold sound, so none may be left out. Drive bands always take this
                       // route.
                       listing.processAllSlots = isDriveBand (b) || band.fadeOutHold || band.switchOverFades != 0 ||
                                                 band.transitionRunning || band.updating || fadingOut;
                       listing.structure = band.structureCode;
                       // A band weighted out of its first channel filters through the second set
                       // alone: its first set is an identity, so both sets decide what is skipped.
                       listing.secondSet = band.secondSetPresent ? secondCurrent.data() : nullptr;
                       return listing;
                   });
}

bool Engine::Impl::bandNeedsProcessing (std::int32_t b) const noexcept
{
    const auto& band = bands[(std::size_t) b];
    // An off band fails bandActive at once, so only a hold or a running enable fade keeps it in
    // the list.
    return band.fadeOutHold || band.enableFadeRunning || bandActive (b);
}

// The order of the tests matters: off wins over everything, an update in progress keeps the band
// active even when inaudible, and transparency is consulted only after the ring gains.
bool Engine::Impl::bandActive (std::int32_t b) const noexcept
{
    const auto& band = bands[(std::size_t) b];
    const BandParams& s = settings[(std::size_t) b].stored;
    if (!s.on)
        return false;
    if (band.updating)
        return true;
    const auto& ring = band.ring;
    if (skipInaudibleBands)
    {
        const auto silent = [&] (float link, std::int32_t smoother)
        {
            // Both the set weight and the smoothed one must be inaudible. A weight just set to 0
            // therefore keeps the band running while its smoother is still on the way down.
            return !channelAudible (s.type, s.weight * link) &&
                   !channelAudible (s.type, (float) band.smoothers[smoother].current);
        };
        // Silent weights alone are not enough; the band is skipped only once the ring gains rest
        // at 0 and no switch-over or transition is left that could still sound.
        if (silent (s.linka, BandSmoothers::firstWeight) && silent (s.linkb, BandSmoothers::secondWeight) &&
            ring.firstShapedGain == 0.0f && ring.secondShapedGain == 0.0f && !ring.moving() && !ring.firstReachedZero &&
            !ring.secondReachedZero && band.switchOverFades == 0 && !band.transitionRunning)
            return false;
    }
    if (ring.moving() && ring.firstGain.target == 0.0f && ring.secondGain.target == 0.0f)
        return true;
    if (!band.transparent)
        return true;
    // Structure 1 adds its stored state to the output even with identity coefficients, so the band
    // has to run until that state is silent.
    return band.structureCode == 1 && !bandStateSilent (b);
}

bool Engine::Impl::bandStateSilent (std::int32_t b) const noexcept
{
    // A transition keeps its states in buffers outside the store, which the tests below do not
    // see.
    if (bands[(std::size_t) b].transitionRunning)
        return false;
    if (isDriveBand (b))
        return store.driveStateSilent (b);
    return store.sectionStateSilent (b);
}

bool Engine::Impl::isNeutral() const noexcept
{
    for (std::int32_t b = 0; b < store.bandCount(); ++b)
    {
        const auto& band = bands[(std::size_t) b];
        // The same three conditions as bandNeedsProcessing, taken directly from the bands, so the
        // answer holds even while the list is dirty.
        if (band.fadeOutHold || band.enableFadeRunning || bandActive (b))
            return false;
    }
    return true;
}

bool Engine::Impl::currentFilterTransparent (std::int32_t b) const noexcept
{
    const auto& band = bands[(std::size_t) b];
    // Codes from 768 up are drive filters, which pass their input exactly when r[1] is 0. The
    // running code is used because this asks about the filter in use now, not the one being moved
    // to.
    if (band.runningStructureCode >= 768)
        return store.currentDrive[(std::size_t) b].r[1] == 0.0f;
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    const std::int32_t count = store.sectionCount[(std::size_t) b];
    // A Tdf2 section with its output weights at 1, 0, 0 still feeds its state back through a1 and
    // a2, so only the structure-aware identity test says that the section passes its input.
    // A band weighted out of its first channel runs an identity first set and filters through its
    // second set alone, so both sets must pass for the band to be transparent.
    for (std::int32_t i = 0; i < count; ++i)
        if (!isIdentitySection (band.structureCode, store.current[(std::size_t) (first + i)]) ||
            (band.secondSetPresent &&
             !isIdentitySection (band.structureCode, secondCurrent[(std::size_t) (first + i)])))
            return false;
    // Identity coefficients do not suffice for structure 1, whose remaining state would still
    // reach the output.
    if ((band.runningStructureCode & 0xff) == 1 && count > 0)
        return store.sectionStateSilent (b);
    return true;
}

// Compares the new targets with a snapshot taken earlier. Switching on or off counts as a change,
// but anything altered while the band stays off does not.
bool Engine::Impl::targetChanged (std::int32_t b, bool oldOn, const BandSnapshot& snapshot) const noexcept
{
    const bool on = settings[(std::size_t) b].stored.on;
    if (on != oldOn)
        return true;
    if (!on)
        return false;
    const std::int32_t count = store.sectionCount[(std::size_t) b];
    if (count != snapshot.sectionCount)
        return true;
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    // Two flat filters sound alike even if their coefficients differ, so that case counts as
    // unchanged. An engaged drive filter on either side rules it out.
    bool bothFlat = !(snapshot.driveRecordPresent && snapshot.drive.r[1] != 0.0f);
    for (std::int32_t i = 0; i < count && bothFlat; ++i)
        bothFlat =
            snapshot.sections[(std::size_t) i].isIdentity() && store.target[(std::size_t) (first + i)].isIdentity();
    if (bothFlat && store.targetDrive[(std::size_t) b].r[1] == 0.0f)
        return false;
    for (std::int32_t i = 0; i < count; ++i)
        if (!sameCoefficients (store.target[(std::size_t) (first + i)], snapshot.sections[(std::size_t) i]))
            return true;
    if (snapshot.driveRecordPresent)
        return !driveRecordsEqual (store.targetDrive[(std::size_t) b], snapshot.drive);
    return false;
}

// The counterpart of targetChanged for the second channel. It reports nothing unless both the
// given flag and the stored setting are on.
bool Engine::Impl::secondTargetChanged (std::int32_t b, bool on, const BandSnapshot& snapshot) const noexcept
{
    const BandParams& s = settings[(std::size_t) b].stored;
    if (!on || !s.on)
        return false;
    const bool firstAudible = channelAudible (s.type, s.weight * s.linka);
    const bool secondAudible = channelAudible (s.type, s.weight * s.linkb);
    if (firstAudible != snapshot.firstAudible || secondAudible != snapshot.secondAudible)
        return true;
    // The audibility was found equal above, so an inaudible second channel was inaudible before
    // too and its coefficients do not matter.
    if (!secondAudible)
        return false;
    const std::int32_t count = store.sectionCount[(std::size_t) b];
    if (count != snapshot.sectionCount)
        return true;
    // The second channel runs the second set when there is one, else the first; on both sides.
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    const auto& theirs = snapshot.secondSetPresent ? snapshot.secondSet : snapshot.sections;
    // The offset makes ours start at the band's first slot, so index i means the same section here
    // and in the snapshot.
    const SectionCoefficients* ours =
        (bands[(std::size_t) b].secondSetPresent ? secondTarget.data() : store.target.data()) + first;
    bool allIdentity = true;
    for (std::int32_t i = 0; i < count && allIdentity; ++i)
        allIdentity = ours[i].isIdentity() && theirs[(std::size_t) i].isIdentity();
    if (allIdentity)
        return false;
    for (std::int32_t i = 0; i < count; ++i)
        if (!sameCoefficients (ours[i], theirs[(std::size_t) i]))
            return true;
    return false;
}

bool Engine::Impl::targetFilterFlat (std::int32_t b) const noexcept
{
    // Drive bands are judged by their record alone; section coefficients play no part in their
    // sound.
    if (isDriveBand (b))
        return store.targetDrive[(std::size_t) b].r[1] == 0.0f;
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    const std::int32_t count = store.sectionCount[(std::size_t) b];
    for (std::int32_t i = 0; i < count; ++i)
        if (!store.target[(std::size_t) (first + i)].isIdentity())
            return false;
    // A band weighted out of its first channel filters through its second set alone.
    if (bands[(std::size_t) b].secondSetPresent || needsSecondSet (b))
        for (std::int32_t i = 0; i < count; ++i)
            if (!secondTarget[(std::size_t) (first + i)].isIdentity())
                return false;
    return true;
}

float Engine::Impl::bandSlopeDb (std::int32_t b) const noexcept
{
    return b >= 0 && b < store.bandCount() ? bands[(std::size_t) b].slopeDb : 0.0f;
}

double Engine::Impl::bandChannelResponseDb (std::int32_t b, std::int32_t channel, double frequency,
                                            bool useSecondSet) const noexcept
{
    const BandParams& s = settings[(std::size_t) b].stored;
    // An inaudible or switched-off band contributes 0 dB, that is, it leaves the sum over the
    // bands unchanged.
    if (!channelAudible (s.type, s.weight * (channel == 0 ? s.linka : s.linkb)) || !s.on)
        return 0.0;
    if (isDriveBand (b))
    {
        const double m = driveMagnitude (store.targetDrive[(std::size_t) b], frequency, sampleRate);
        // The logarithm is taken only of positive magnitudes: 0.5 gives about -6.02 dB, while 0
        // and anything below 1e-30 read -600.
        return m > 0.0 ? std::max (-600.0, 20.0 * std::log10 (m)) : -600.0;
    }
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    const std::int32_t structure = bands[(std::size_t) b].structureCode;
    const bool second = useSecondSet && channel == 1 && bands[(std::size_t) b].secondSetPresent;
    const auto& targets = second ? secondTarget : store.target;
    // The sections run in series, so their dB values add up.
    double db = 0.0;
    for (std::int32_t i = 0; i < store.sectionCount[(std::size_t) b]; ++i)
        db += sectionMagnitudeDb (structure, targets[(std::size_t) (first + i)], frequency, sampleRate);
    return db;
}

std::int32_t Engine::Impl::effectiveTypeOf (std::int32_t b) const noexcept
{
    return settings[(std::size_t) b].stored.type;
}

bool Engine::Impl::isDriveBand (std::int32_t b) const noexcept
{
    // Types 12, 13 and 14 are the drive filters; the other types run as sections.
    const std::int32_t type = effectiveTypeOf (b);
    return type >= 12 && type <= 14;
}

std::int32_t Engine::Impl::structureCodeOf (std::int32_t b) const noexcept
{
    // Drive types 12 to 14 map to 768 to 770, so type 13 gives 769. This keeps them apart from the
    // section structures and is what the test for 768 in currentFilterTransparent relies on.
    return isDriveBand (b) ? 768 + effectiveTypeOf (b) - 12 : bands[(std::size_t) b].structureCode;
}

bool Engine::Impl::blendActive (std::int32_t b) const noexcept
{
    const BandParams& s = settings[(std::size_t) b].stored;
    // Blending needs two different types, both from 0 to 7; with equal types there is nothing to
    // blend.
    return s.blendtype != s.type && s.type >= 0 && s.type <= 7 && s.blendtype >= 0 && s.blendtype <= 7;
}

} // namespace eqkit
