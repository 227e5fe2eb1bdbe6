/*
 * Moves a band from its old settings to new ones while its filter may still be running, and raises
 * a revision counter when the resulting target filter differs. An update saves the running and
 * target state first, then stores the settings and retargets the band, and only afterwards
 * compares with or restores what was saved. A band switched off while audible gets its running
 * coefficients back, so it can fade out with its old sound. Recomputing all bands makes the same
 * before-and-after comparison around a hard reset. The state sits in arrays indexed by band, with
 * a band's sections in consecutive slots from its first slot.
 */
#include "eqkit/BandTraits.h"
#include "eqkit/CoefficientRamp.h"
#include "eqkit/EngineImpl.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{

namespace
{
    // Types 12, 13 and 14 become modes 0, 1 and 2; any other type gives -1, which callers treat as
    // no drive.
    std::int32_t driveModeOf (std::int32_t type) noexcept
    {
        return type >= 12 && type <= 14 ? type - 12 : -1;
    }

    bool isDriveType (std::int32_t type) noexcept
    {
        return type >= 12 && type <= 14;
    }

    // Types 2 and 5 qualify, while 2 with 2 (equal) or 2 with 12 (out of range) do not.
    bool blendRunsBetween (std::int32_t type, std::int32_t blendType) noexcept
    {
        return type != blendType && type >= 0 && type <= 7 && blendType >= 0 && blendType <= 7;
    }

    constexpr double degreesToRadians = 3.14159265358979323846 / 180.0;
} // namespace

void Engine::Impl::setBandParams (std::int32_t b, const BandParams& p) noexcept
{
    if (b < 0 || b >= store.bandCount())
        return;
    auto& band = bands[(std::size_t) b];
    BandSettings& bandSettings = settings[(std::size_t) b];

    // With the counter still at 0, a repeated call keeps the earlier spacing instead of storing
    // zero.
    if (band.samplesSinceUpdate > 0)
    {
        band.updateSpacing = band.samplesSinceUpdate;
        band.samplesSinceUpdate = 0;
    }

    // This has to be a copy, because storeBandSettings overwrites the stored settings while the
    // old values are still needed further down.
    const BandParams old = bandSettings.stored;
    const std::int32_t oldType = old.type;
    const std::uint8_t oldStructureByte = band.structureCode;
    std::int32_t oldDriveMode = driveModeOf (oldType);
    const std::int32_t oldRunning = band.runningStructureCode;
    const bool oldHold = band.fadeOutHold;
    const bool wasOn = old.on;
    const bool nowOn = p.on;

    bool oldAudible = band.audible;
    // For a band going off in the middle of an update, the audible flag is tested afresh; the
    // outcome decides whether a fade-out hold begins below.
    if (wasOn && !nowOn && !band.audible)
    {
        oldAudible = false;
        if (band.updating)
        {
            bool transparentNow = true;
            audibleTest (b, oldAudible, transparentNow);
        }
    }

    // A held band still runs its old filter, whatever type was stored since, so the drive mode is
    // read from the running record.
    if (oldHold)
    {
        const DriveFilterRecord& held = store.currentDrive[(std::size_t) b];
        oldDriveMode = band.holdKind == 4 && held.r[1] != 0.0f ? (std::int32_t) held.r[0] : -1;
    }

    // Must precede retargeting: this is the state that restoreBandSnapshot puts back below, both
    // for a band going off now and for one already held.
    if (!nowOn && ((wasOn && oldAudible) || oldHold))
        captureBandSnapshot (b, currentSnapshot);
    if (wasOn && nowOn)
        captureBandTargets (b, targetSnapshot,
                            isDriveType (oldType) || isDriveType (p.type) || isDriveType (p.blendtype));

    storeBandSettings (bandSettings, p);
    const BandParams& now = bandSettings.stored;

    startRingGlide (b);
    updateStereoMode (b);

    if (wasOn && !nowOn)
        band.parkedSmoothers = band.smoothers;

    // On resume the comparison is with heldType, not the stored type. If a band went off as type 3
    // and was edited to 5 while held, turning it on as 5 is still a change.
    const bool changedWhileOn = wasOn && nowOn && now.type != oldType;
    const bool changedOnResume = !wasOn && nowOn && oldHold && band.heldType != now.type;

    // Filled by the first call in a frame only, so later calls in that frame compare with the
    // settings from before the first.
    if (band.cacheFrame != frameNumber)
    {
        band.cacheFrame = frameNumber;
        band.cachedType = oldType;
        band.cachedBlendType = old.blendtype;
        band.cachedBlendRunning = blendRunsBetween (oldType, old.blendtype) &&
                                  (old.blend > 0.0f || band.smoothers[BandSmoothers::blend].current != 0.0);
    }
    // True when the new type is an end of a blend that links it to the old one. Type 2 blending
    // towards 5 may become 5, or type 2 may become 5 with blendtype 2 and blend 0.3; neither needs
    // a tail or restart.
    const bool alongBlend =
        (band.cachedBlendRunning && band.cachedBlendType == now.type) ||
        (blendRunsBetween (now.type, now.blendtype) && now.blend > 0.0f && band.cachedType == now.blendtype);

    bool restart = false;
    bool tailSpawned = false;
    std::int32_t fadesBefore = 0;
    if ((changedWhileOn || changedOnResume) && !alongBlend)
    {
        fadesBefore = band.switchOverFades;
        if (currentFilterTransparent (b))
            restart = true;
        else
        {
            spawnTail (b, store.sectionCount[(std::size_t) b]);
            tailSpawned = true;
        }
    }

    // Set only around retargetBand, and only for a band that carries on from its running filter
    // rather than from a tail, a restart or silence.
    inUpdate = nowOn && !tailSpawned && !restart && (wasOn || oldHold);
    retargetBand (b, oldRunning, !wasOn && nowOn && !settingsEqual (old, now), !wasOn && nowOn);
    inUpdate = false;

    if (tailSpawned && fadesBefore != 0)
        hardResetBand (b, false);

    // Evaluated before restoreBandSnapshot can put the old section count back.
    const bool changedA = targetChanged (b, wasOn, targetSnapshot);

    // Going off while audible starts the hold and records its type; further calls while off only
    // put the running state back, leaving heldType as it was.
    if (nowOn)
    {
        band.fadeOutHold = false;
        band.holdKind = 0;
    }
    else if (wasOn && oldAudible)
    {
        band.fadeOutHold = true;
        band.heldType = oldType;
        band.holdKind = isDriveType (oldType) ? 4 : 1;
        restoreBandSnapshot (b, currentSnapshot);
    }
    else if (band.fadeOutHold)
    {
        restoreBandSnapshot (b, currentSnapshot);
    }

    updateChannelGains (b, false, true);

    const std::int32_t newDriveMode = driveModeOf (now.type);
    // Drive states are laid out as one run of channels per band. They are cleared when the mode
    // changes, say from 1 to 2, but not during a hold, when the old filter still uses them.
    if (newDriveMode != oldDriveMode && !band.fadeOutHold)
    {
        for (std::int32_t c = 0; c < store.channelCount(); ++c)
            store.driveStates[(std::size_t) (b * store.channelCount() + c)] = DriveFilterState{};
        cancelTransitions (b);
        if (newDriveMode != -1 &&
            !driveRecordsEqual (store.currentDrive[(std::size_t) b], store.targetDrive[(std::size_t) b]))
            hardResetBand (b, false);
    }

    bool restarted = false;
    if (restart && !targetFilterFlat (b))
    {
        restartBand (b);
        restarted = true;
        if (fadesBefore != 0)
            hardResetBand (b, false);
    }

    updateEnableFade (b, wasOn, oldAudible, band.structureCode != oldStructureByte, structureCodeOf (b) != oldRunning,
                      tailSpawned || restarted);

    rebuildActiveBands();

    // Relaxed order makes the increment atomic but does not publish the filter data to other
    // threads.
    if (changedA || secondTargetChanged (b, wasOn, targetSnapshot))
        revisionCounter.fetch_add (1, std::memory_order_relaxed);
}

// Sets up a glide to the new angle lasting slowTime times sampleRate steps, limited to 1 to
// 1000000. An unchanged target returns early, so a glide under way is not restarted.
void Engine::Impl::startRingGlide (std::int32_t b) noexcept
{
    auto& ring = bands[(std::size_t) b].ring;
    const double product = std::round (slowTime * sampleRate);
    const std::int32_t length = (std::int32_t) std::clamp (product, 1.0, 1000000.0);
    const float a = wrapDegrees (settings[(std::size_t) b].stored.ringphi);
    if (a == ring.targetAngle)
        return;
    ring.targetAngle = a;
    if (a != ring.currentAngle)
    {
        // Takes the shorter way round: a difference of -340 becomes 20, and exactly -180 becomes
        // 180.
        float d = a - wrapDegrees (ring.currentAngle);
        if (d > 180.0f)
            d -= 360.0f;
        if (d <= -180.0f)
            d += 360.0f;
        // The rotation uses half the angle: 90 degrees over 100 steps gives 0.45 degrees per step
        // here, but 0.9 in stepAngle.
        const double stepRadians = 0.5 * (double) d * degreesToRadians / (double) length;
        ring.stepCos = std::cos (stepRadians);
        ring.stepSin = std::sin (stepRadians);
        ring.stepsLeft = length;
        ring.stepAngle = d / (float) length;
    }
    else
    {
        ring.stepCos = 1.0;
        ring.stepSin = 0.0;
        ring.stepsLeft = 0;
    }
}

void Engine::Impl::recomputeAllBands() noexcept
{
    bool changed = false;
    for (std::int32_t b = 0; b < store.bandCount(); ++b)
    {
        // Targets are saved before hardResetBand so that old and new can be compared.
        BandSnapshot& staging = stagingSnapshots[(std::size_t) b];
        captureBandTargets (b, staging, true);
        const bool onBefore = settings[(std::size_t) b].stored.on;
        hardResetBand (b, true);
        const BandParams& s = settings[(std::size_t) b].stored;
        if (s.on != onBefore)
        {
            changed = true;
            continue;
        }
        if (!s.on)
            continue;
        const std::int32_t count = store.sectionCount[(std::size_t) b];
        if (count != staging.sectionCount)
        {
            changed = true;
            continue;
        }
        const std::int32_t first = store.firstSlot[(std::size_t) b];
        // Differing coefficients do not count as a change if both filters are flat, meaning every
        // section is an identity and r[1] is zero on both sides.
        bool bothFlat = staging.drive.r[1] == 0.0f && store.targetDrive[(std::size_t) b].r[1] == 0.0f;
        bool differ = false;
        for (std::int32_t i = 0; i < count; ++i)
        {
            const auto& now = store.target[(std::size_t) (first + i)];
            const auto& before = staging.sections[(std::size_t) i];
            bothFlat = bothFlat && now.isIdentity() && before.isIdentity();
            differ = differ || !sameCoefficients (now, before);
        }
        if ((differ && !bothFlat) || !driveRecordsEqual (store.targetDrive[(std::size_t) b], staging.drive))
            changed = true;
    }
    reinitAllBands();
    // The call stands before the || so that it runs for each band even once changed is true.
    for (std::int32_t b = 0; b < store.bandCount(); ++b)
        changed = secondTargetChanged (b, true, stagingSnapshots[(std::size_t) b]) || changed;
    if (changed)
        revisionCounter.fetch_add (1, std::memory_order_relaxed);
}

void Engine::Impl::captureBandSnapshot (std::int32_t b, BandSnapshot& snapshot) const noexcept
{
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    const std::int32_t count = store.sectionCount[(std::size_t) b];
    snapshot.sectionCount = count;
    for (std::int32_t i = 0; i < count; ++i)
        snapshot.sections[(std::size_t) i] = store.current[(std::size_t) (first + i)];
    snapshot.drive = store.currentDrive[(std::size_t) b];
    snapshot.driveRecordPresent = true;
    snapshot.secondSetPresent = bands[(std::size_t) b].secondSetPresent;
    if (snapshot.secondSetPresent)
        for (std::int32_t i = 0; i < count; ++i)
            snapshot.secondSet[(std::size_t) i] = secondCurrent[(std::size_t) (first + i)];
    snapshot.runningStructureCode = bands[(std::size_t) b].runningStructureCode;
    snapshot.structureCode = bands[(std::size_t) b].structureCode;
}

// Reads the stored settings for the two audibility flags, so it must run before new ones are
// stored. Without withDrive the drive record keeps its previous contents, and driveRecordPresent
// says so.
void Engine::Impl::captureBandTargets (std::int32_t b, BandSnapshot& snapshot, bool withDrive) const noexcept
{
    const BandParams& s = settings[(std::size_t) b].stored;
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    const std::int32_t count = store.sectionCount[(std::size_t) b];
    snapshot.sectionCount = count;
    for (std::int32_t i = 0; i < count; ++i)
        snapshot.sections[(std::size_t) i] = store.target[(std::size_t) (first + i)];
    snapshot.driveRecordPresent = withDrive;
    if (withDrive)
        snapshot.drive = store.targetDrive[(std::size_t) b];
    snapshot.firstAudible = channelAudible (s.type, s.weight * s.linka);
    snapshot.secondAudible = channelAudible (s.type, s.weight * s.linkb);
    snapshot.secondSetPresent = bands[(std::size_t) b].secondSetPresent;
    if (snapshot.secondSetPresent)
        for (std::int32_t i = 0; i < count; ++i)
            snapshot.secondSet[(std::size_t) i] = secondTarget[(std::size_t) (first + i)];
}

void Engine::Impl::restoreBandSnapshot (std::int32_t b, const BandSnapshot& snapshot) noexcept
{
    auto& band = bands[(std::size_t) b];
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    // The clamp keeps the writes within the band's slots; a count of 0 restores one section.
    const std::int32_t count = std::clamp (snapshot.sectionCount, 1, slotsPerBand);
    store.sectionCount[(std::size_t) b] = (std::uint8_t) count;
    for (std::int32_t i = 0; i < count; ++i)
        store.current[(std::size_t) (first + i)] = snapshot.sections[(std::size_t) i];
    // The second set is only ever switched on here; a snapshot without one leaves the band's flag
    // alone.
    if (snapshot.secondSetPresent)
    {
        for (std::int32_t i = 0; i < count; ++i)
            secondCurrent[(std::size_t) (first + i)] = snapshot.secondSet[(std::size_t) i];
        band.secondSetPresent = true;
    }
    store.currentDrive[(std::size_t) b] = snapshot.drive;
    band.runningStructureCode = snapshot.runningStructureCode;
    band.structureCode = snapshot.structureCode;
    band.audible = true;
}

} // namespace eqkit
