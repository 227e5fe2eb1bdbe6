#pragma once

#include "eqkit/ActiveLists.h"
#include "eqkit/BandSettings.h"
#include "eqkit/BandSmoothers.h"
#include "eqkit/BandSnapshot.h"
#include "eqkit/EnableFade.h"
#include "eqkit/Engine.h"
#include "eqkit/RampClock.h"
#include "eqkit/RingState.h"
#include "eqkit/SectionPlan.h"
#include "eqkit/SectionStore.h"
#include "eqkit/TailSlot.h"
#include "eqkit/VowelCache.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace eqkit
{

// The multiplicative ramp of a single state-variable bell or shelf over one control interval:
// the gain terms A, A^2, 1/A, sqrt A, 1/sqrt A with their per-sample factors, the prewarped
// frequency g and 1/Q with their per-sample increments, and the running 1 / (1 + g (g + k)).
struct ExponentialRamp
{
    std::array<double, 5> gainTerms{};
    std::array<double, 5> gainFactors{};
    double g = 0.0, gStep = 0.0;
    double inverseQ = 0.0, inverseQStep = 0.0;
    double v = 1.0;
};

// The control and placement state of one band beside its settings and its filter storage.
struct BandControl
{
    BandSmoothers smoothers;
    BandSmoothers parkedSmoothers; // taken when the band is switched off, read back on resume
    RampClock rampClock;
    std::array<double, BandSmoothers::count> targetsAtFrameStart{};
    std::uint16_t typeKey = 0, previousTypeKey = 0;
    ParamSmoother savedBlend;
    bool blendSaved = false;

    bool updating = false;
    std::int32_t controlCountdown = 1;
    std::int32_t stepsLeft = 0;
    bool exponentialMode = false;
    ExponentialRamp exponential;
    DriveFilterRecord finalDrive, driveIncrement;

    std::uint8_t structureCode = 0; // 0 Svf, 1 Tdf2, 2 OnePole
    std::int32_t runningStructureCode = 0;
    bool lowFrequencyFallback = false;
    bool blendUsed = false;

    bool fadeOutHold = false;
    std::uint8_t holdKind = 0; // 0 none, 1 section filter, 4 drive filter
    std::int32_t heldType = 0;

    std::int32_t samplesSinceUpdate = 0;
    std::int32_t updateSpacing = 0;
    std::uint64_t cacheFrame = ~std::uint64_t{ 0 };
    std::int32_t cachedType = 0, cachedBlendType = 0;
    bool cachedBlendRunning = false;

    EnableFade enableFade;
    bool enableFadeRunning = false;
    float wetGain = 1.0f, dryGain = 0.0f, enableValue = 1.0f;
    std::uint8_t switchOverFades = 0; // running tails plus the direct tail
    float newestShare = 1.0f;
    DirectTail direct;
    std::int32_t samplesSinceSwitch = 0;
    std::array<StereoTransition, 2> transitions{};
    bool transitionRunning = false; // either transition is active

    CutoffWeightMemo cutoffMemo; // the band's last cut plan's cutoff weight, for a frequency glide

    // The design cache of notch, band-pass and faded cut bands: sections before any weight.
    std::array<SectionCoefficients, 10> cachedSections{};
    std::int32_t cachedFirst = 0, cachedCount = 0;
    bool cacheValid = false;

    bool audible = false;
    bool transparent = true;
    float slopeDb = 0.0f;

    std::uint8_t channelSelector = 255;
    bool midSide = false;
    bool stereoPath = false;
    bool ringPath = false;
    std::uint8_t stereoMode = 1;
    RingState ring;
    bool secondSetPresent = false;
    std::uint8_t secondSetMode = 0;
};

// The engine behind the Engine handle. Every array is sized by the constructor; nothing else
// allocates. Members are public for the engine's own tests, which drive and inspect it directly.
// [the engine's owner thread]; `revisionCounter` is also read from other threads.
struct Engine::Impl
{
    static constexpr std::int32_t slotsPerBand = SectionStore::slotsPerBand;
    static constexpr std::int32_t longAgo = RampClock::longAgo;

    explicit Impl (const EngineConfig& config);

    // Lifecycle (the handle's operations).
    void prepare (double rate, std::int32_t block, std::int32_t channels) noexcept;
    void setSampleRate (double rate) noexcept;
    void reset() noexcept;
    void commitBands() noexcept;
    void setBandParams (std::int32_t band, const BandParams& params) noexcept;
    void processFrame (float* frame, std::int32_t channels) noexcept;

    // Queries.
    bool isNeutral() const noexcept;
    bool bandActive (std::int32_t band) const noexcept;
    bool bandStateSilent (std::int32_t band) const noexcept;
    bool bandNeedsProcessing (std::int32_t band) const noexcept;
    bool currentFilterTransparent (std::int32_t band) const noexcept;
    bool targetChanged (std::int32_t band, bool oldOn, const BandSnapshot& snapshot) const noexcept;
    bool secondTargetChanged (std::int32_t band, bool on, const BandSnapshot& snapshot) const noexcept;
    bool targetFilterFlat (std::int32_t band) const noexcept;
    float bandSlopeDb (std::int32_t band) const noexcept;
    double bandChannelResponseDb (std::int32_t band, std::int32_t channel, double frequency,
                                  bool useSecondSet = true) const noexcept;

    // The band's type and structure as the filter runs them.
    std::int32_t effectiveTypeOf (std::int32_t band) const noexcept;
    bool isDriveBand (std::int32_t band) const noexcept;
    std::int32_t structureCodeOf (std::int32_t band) const noexcept;
    bool blendActive (std::int32_t band) const noexcept;

    // Frame processing.
    void channelPath (std::int32_t band, const std::uint16_t* slots, std::int32_t slotCount, float* frame,
                      std::int32_t channels) noexcept;
    void stereoPath (std::int32_t band, const std::uint16_t* slots, std::int32_t slotCount, float* frame,
                     std::int32_t channels) noexcept;
    float ringOut (std::int32_t band, const std::uint16_t* slots, std::int32_t slotCount, std::int32_t channel,
                   bool secondSet = false) noexcept;
    // The stereo path's steps over one frame of a band (EngineImplStereo.cpp): into the band's
    // coordinates, its filter, the stereo transitions, the dry mix with the switch-over tails, and
    // the retiring of a ring channel that faded to zero.
    struct StereoFrame;
    StereoFrame enterStereoFrame (std::int32_t band, const float* frame, std::int32_t channels) noexcept;
    void runStereoFilter (std::int32_t band, const std::uint16_t* slots, std::int32_t slotCount,
                          StereoFrame& frame) noexcept;
    void mixStereoTransitions (std::int32_t band, StereoFrame& frame) noexcept;
    void mixStereoDryAndTails (std::int32_t band, StereoFrame& frame) noexcept;
    void retireSilentChannels (std::int32_t band) noexcept;
    void retireHold (std::int32_t band) noexcept;
    void resetAfterBadInput() noexcept;
    void rebuildActiveBands() noexcept;

    // State.
    void clearState() noexcept;
    void clearHolds() noexcept;
    void clearSlotState (std::int32_t slot) noexcept;
    void clearBandState (std::int32_t band) noexcept;
    void resetFades() noexcept;

    // Settings path.
    void recomputeAllBands() noexcept;
    void captureBandSnapshot (std::int32_t band, BandSnapshot& snapshot) const noexcept;
    void captureBandTargets (std::int32_t band, BandSnapshot& snapshot, bool withDrive) const noexcept;
    void restoreBandSnapshot (std::int32_t band, const BandSnapshot& snapshot) noexcept;
    void startRingGlide (std::int32_t band) noexcept;

    // Retarget and control rate.
    void retargetBand (std::int32_t band, std::int32_t oldRunningCode, bool settingsChangedOnResume,
                       bool justEnabled) noexcept;
    /** With keepRunningFilter a one-section design sets only the targets of the band's other slots
        and leaves their current coefficients and states to the filter that is running, which may
        still have to be handed to a switch-over tail; releaseSpareSlots finishes the design. */
    void computeBandTargets (std::int32_t band, bool keepRunningFilter = false) noexcept;
    /** computeBandTargets' steps: the smoothers' targets with the blend's saved state (true while
        the band blends two types), the structure the settings ask for (0 Svf, 1 Tdf2, 2 OnePole)
        and the state-variable design with the section count it needs. */
    bool retargetBandSmoothers (std::int32_t band, const EffectiveBandParams& design) noexcept;
    std::uint8_t plannedStructure (std::int32_t band, const EffectiveBandParams& design) noexcept;
    void designSvfTargets (std::int32_t band, const EffectiveBandParams& design, bool blending,
                           bool secondWanted) noexcept;
    void releaseSpareSlots (std::int32_t band) noexcept;
    void hardResetBand (std::int32_t band, bool full) noexcept;
    void hardResetAllBands() noexcept;
    void stepBand (std::int32_t band) noexcept;
    void controlUpdate (std::int32_t band) noexcept;
    void trimSections (std::int32_t band) noexcept;
    void audibleTest (std::int32_t band, bool& audible, bool& transparent) const noexcept;
    void updateAudibleFlags (std::int32_t band) noexcept;
    void updateSmoothingRates() noexcept;
    void takeTargetsSnapshot (std::int32_t band) noexcept;
    bool targetsDifferFromSnapshot (std::int32_t band) const noexcept;
    bool currentDiffersFromTarget (std::int32_t band) const noexcept;
    double designSvfSections (std::int32_t band, bool fromSmoothers, std::int32_t count, SectionCoefficients* out,
                              double weight = 1.0, bool secondSet = false) noexcept;
    void startExponentialRamp (std::int32_t band, double gainBefore, double freqBefore, double qBefore) noexcept;
    VowelCache* vowelRecord (std::int32_t band, std::int32_t k) noexcept;

    // Calls into the fades, tails, ring placement, channel weights and second set, in their plain
    // case: no fade, no tail, no ring motion, a weight of 1 and no second set.
    void spawnTail (std::int32_t band, std::int32_t sectionCount) noexcept;
    void restartBand (std::int32_t band) noexcept;
    void updateEnableFade (std::int32_t band, bool oldOn, bool oldAudible, bool structureChanged,
                           bool runningCodeChanged, bool switched) noexcept;
    void updateStereoMode (std::int32_t band) noexcept;
    void updateChannelGains (std::int32_t band, bool snap, bool manageSecondSet) noexcept;
    void cancelTransitions (std::int32_t band) noexcept;
    void reinitAllBands() noexcept;

    // Enable fades, switch-over tails and stereo transitions.
    void stepEnableFade (std::int32_t band) noexcept;
    float fadePath (std::int32_t band, const std::uint16_t* slots, std::int32_t slotCount, std::int32_t channel,
                    float input) noexcept;
    float advanceSwitchOverFades (std::int32_t band) noexcept;
    void foldOwnIntoDirect (std::int32_t band) noexcept;
    void retireWeakestTail (std::int32_t band, std::int32_t spacing) noexcept;
    std::int32_t weakestTail (std::int32_t band) const noexcept;
    void addToDirect (std::int32_t band, float amount) noexcept;
    float tailOutput (std::int32_t band, std::int32_t channel, float input) noexcept;
    void tailPairOutput (std::int32_t band, float first, float second, float& firstOut, float& secondOut) noexcept;
    float tailChannelOutput (std::int32_t tail, std::int32_t channel, float input) noexcept;
    bool anyTailRotated (std::int32_t band) const noexcept;
    void advanceRing (std::int32_t band) noexcept;
    bool ringMoving (std::int32_t band) const noexcept;
    void advanceTransitions (std::int32_t band) noexcept;
    void transformForStereoMode (std::int32_t band, std::int32_t oldCode, std::int32_t newCode, double cosine,
                                 double sine) noexcept;
    void refreshTransitionFlag (std::int32_t band) noexcept;

    // Channel weights and the second coefficient set.
    void designBandForWeight (std::int32_t band, bool fromSettings, double weight, SectionCoefficients* out,
                              std::int32_t count) noexcept;
    bool needsSecondSet (std::int32_t band) const noexcept;
    void designDirectForWeight (std::int32_t band, bool fromSettings, double weight, SectionCoefficients* out) noexcept;
    bool beginBothRamps (std::int32_t band, const SectionCoefficients* next, const SectionCoefficients* secondNext,
                         std::int32_t count) noexcept;
    bool smoothersIdleForCache (std::int32_t band) const noexcept;
    SectionBank secondCurrentBank() noexcept
    {
        return { secondCurrent.data(), store.states.data(), store.channelCount() };
    }

    // 1. Filter storage.
    SectionStore store;
    // 2. Configuration and rate.
    EngineConfig config;
    bool cutFadeOn;
    double sampleRate = 48000.0;
    std::int32_t activeChannels;
    std::int32_t blockSize = 0;
    // 3. Band settings (stored settings with the effective type, and the primary type).
    std::vector<BandSettings> settings;
    // 4. Control state.
    std::vector<BandControl> bands;
    std::vector<SectionCoefficients> finalSet, incrementSet; // per slot
    std::uint64_t frameNumber = 0;
    std::int32_t controlInterval = 16;
    double fastTime = 0.015, slowTime = 0.03;
    double fastRampLimit = 0.015, slowRampLimit = 0.03;
    std::vector<VowelCache> vowelCaches; // four per band
    double fastCoefficient = 1.0, slowCoefficient = 1.0;
    std::int32_t fastRampCap = 1, slowRampCap = 1;
    // 5. Active lists.
    ActiveLists lists;
    // 8. Switch-over tails: four slots per band (tail t = 4 band + k) with ten sections each in both
    // sets, their section states (section x M + channel), drive records and drive states.
    std::int32_t switchOverLength = 576;
    std::vector<TailSlot> tails;
    std::vector<SectionCoefficients> tailFirstSet, tailSecondSet;
    std::vector<SectionState> tailStates;
    std::vector<DriveFilterRecord> tailDrive;
    std::vector<DriveFilterState> tailDriveStates;
    // 9. Transitions: per band two, each with a drive record and a drive state per channel pair.
    std::vector<DriveFilterRecord> transitionDrive; // 2 per band
    std::vector<DriveFilterState> transitionStates; // 4 per band: transition x 2 + channel
    bool cubicRestartOnRunningChange = true, stackSwitchOverFades = true, transformOnModeChange = true;
    bool rotateTailMatrices = true, driveTransitions = true, clearDriveAtTransition = false;
    bool waitForFadesBeforeRetiring = true, liveGainOnRingOut = true;
    std::uint64_t tailFadeUpdates = 0, transitionsOpened = 0, matrixUpdates = 0, transitionsRefused = 0,
                  transitionsCancelled = 0;
    // 12. Second coefficient set, per slot.
    std::vector<SectionCoefficients> secondCurrent, secondTarget, secondIncrement, secondFinal;
    // Counts every section design of a band (statistics for the design cache).
    std::uint64_t designCount = 0;
    // 13. Design options and the in-update flag of a band change.
    bool inUpdate = false;
    // 14. Engine scalars.
    bool skipInaudibleBands = true;
    std::atomic<std::int32_t> nonFiniteResets{ 0 };
    std::atomic<std::int32_t> revisionCounter{ 1 };
    // 16. Snapshots.
    BandSnapshot currentSnapshot, targetSnapshot;
    std::vector<BandSnapshot> stagingSnapshots;

    static_assert (std::atomic<std::int32_t>::is_always_lock_free);
};

} // namespace eqkit
