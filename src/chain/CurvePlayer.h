#pragma once

#include "chain/BreakpointList.h"
#include "chain/CurveTable.h"
#include "chain/CurveTableKernels.h"
#include "chain/FrameSet.h"
#include "engine/ThreadIdentity.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace shaper
{

/*  The audio-side source of one stage layer's curve: a current table or 16-frame set, a previous
    source it crossfades from, or a live evaluator during a glide; new tables arrive through four
    lock-free staging slots. The processor owns 24 (two per stage) and never moves them; built on the
    message thread, used on the audio thread, and publications from any other thread are refused. */
class CurvePlayer
{
public:
    /*  Callbacks the processor installs while a curve glide is evaluated per sample. They run on the
        audio thread and receive userData first. */
    struct LiveEvaluator
    {
        float (*value) (void* userData, float x) = nullptr;
        void (*advance) (void* userData, float x) = nullptr;
        void (*bakeInto) (void* userData, float* points) = nullptr;      // optional: all 4102 points at once
        void (*afterBake) (void* userData, CurveTable& table) = nullptr; // optional post-pass on a snapshot
        void* userData = nullptr;
    };

    static constexpr int stagingSlotCount = 4;
    static constexpr int bakeTableCount = 2;
    static constexpr int noSlot = -1;
    static constexpr int maxWeights = 4;

    /** When the six frame sets (about 1.6 MB) and the composite table they are blended into are
        allocated: at construction, or by the first allocateFrameSets for an owner that knows which
        players will ever play frames. */
    enum class FrameSets
    {
        upFront,
        onDemand
    };

    /** [message thread] Allocates every table the player will ever use, and its frame sets unless
        they are left for allocateFrameSets. */
    explicit CurvePlayer (FrameSets frameSets = FrameSets::upFront);
    ~CurvePlayer();

    CurvePlayer (const CurvePlayer&) = delete;
    CurvePlayer& operator= (const CurvePlayer&) = delete;

    /** [message thread] Points the player at the processor's record of the audio thread. While the
        record is absent or holds no thread, publications from any thread are accepted. */
    void setAudioThreadId (const std::atomic<ThreadIdentity>* audioThreadRecord) noexcept;

    /** [message thread] Allocates the staging and work frame sets and the composite if they do not exist yet; while
        no block runs or under the owner's edit lock. The audio side sees them once ensureTables does. */
    void allocateFrameSets();

    /** [any thread] True when all staging and work frame sets and the composite exist. This only
        checks and never allocates: without them no frames may be published. */
    bool ensureTables() const noexcept;

    //==============================================================================================
    // Publishing. Expected on the recorded audio thread; refused (null, counted) from any other.

    /** [audio thread] Claims a free staging slot and returns its table, or null when every slot is
        excluded, the slot found is busy, or the caller is not the recorded audio thread. */
    CurveTable* acquireStagingTable() noexcept;

    /** [audio thread] The slot of the last successful claim. */
    int getLastClaimedSlot() const noexcept { return lastClaimed; }

    /** [audio thread] The frame set and breakpoint list of a claimed slot, for the publisher to fill;
        the frame set only while ensureTables is true. */
    FrameSet& getStagingFrames (int slot) noexcept;
    BreakpointList& getStagingBreakpoints (int slot) noexcept;

    /** [audio thread] Hands a claimed and filled slot over: the next take-over installs it and
        crossfades over fadeSeconds (0 or less: the default fade). False (nothing published) when the
        slot is not claimed or the caller is not the recorded audio thread. */
    bool publish (int slot, bool hasFrames, float fadeSeconds) noexcept;

    //==============================================================================================
    // Source transitions, once per block.

    /** [audio thread] Installs the newest publication and starts the crossfade to it. */
    void takeOver() noexcept;

    /** [audio thread] Take-over for a layer not used in this block: every fade ends at once. */
    void takeOverReset() noexcept;

    /** [audio thread] Turns a running crossfade into a fixed previous source (a bake table or work
        frame set), so that a new crossfade starts exactly where the interrupted one stood. */
    void freezeFade (bool hasFrames) noexcept;

    /** [audio thread] Starts per-sample evaluation through a live evaluator with a 5 ms crossfade.
        resumesSameGlide: the processor restarts the glide whose snapshot is fading out. */
    void installLiveEvaluator (const LiveEvaluator* evaluator, bool resumesSameGlide) noexcept;

    /** [audio thread] Ends the live evaluation: snapshots it and crossfades to the current source. */
    void bakeLiveCurve (float seconds) noexcept;

    //==============================================================================================
    // Live-bake requests [audio thread]. A request is a live evaluator handed over ahead of time:
    // the player holds it unstarted until its next evaluated sample installs it (a 5 ms crossfade
    // in). Until then it can be replaced or cancelled without leaving a trace.

    enum class RequestOutcome
    {
        held,         // nothing was held: the request waits for the next evaluated sample
        replaced,     // an unstarted request was replaced, not queued behind
        finishedFirst // the running live evaluation was baked and faded out first
    };

    /** Hands a request over. An unstarted one is replaced; a running live evaluation is ended with
        bakeLiveCurve (finishSeconds) first. Null changes nothing (held). */
    RequestOutcome requestLiveBake (const LiveEvaluator* evaluator, float finishSeconds) noexcept;

    /** Drops an unstarted request: nothing is installed and no table changes. True when one was held. */
    bool cancelUnstartedRequest() noexcept;

    bool hasUnstartedRequest() const noexcept { return requested != nullptr; }
    const LiveEvaluator* getUnstartedRequest() const noexcept { return requested; }
    int getReplacedRequestCount() const noexcept { return replacedRequests; }
    int getCancelledRequestCount() const noexcept { return cancelledRequests; }

    /** [audio thread] The oversampled rate changed: fade lengths follow it and every fade ends. */
    void setSampleRate (double rate) noexcept;

    /** [audio thread] The interpolation mode of every lookup, 0 to 3. */
    void setInterpolationMode (int mode) noexcept;

    /** [audio thread] Moves the frame position (0..3 on each axis) to x, y over glideSamples samples
        (0: at once). A repeated target changes nothing. */
    void setFramePosition (float x, float y, int glideSamples) noexcept;

    //==============================================================================================
    // Per-sample evaluation.

    /** [audio thread] The curve at x; moves the frame glide and the crossfade on by one sample. */
    float step (float x) noexcept;

    /** [audio thread] The curve at x with the state of the last step; changes nothing. */
    float evaluate (float x) const noexcept;

    /** [audio thread] step (advance) or evaluate, continued beyond -1..1 with slope 1 by amount. */
    SHAPER_ALWAYS_INLINE float evaluateWithOverSlope (bool legacySign, float x, bool advance, float amount) noexcept
    {
        const float result = advance ? stepInline (x) : evaluateInline (x);

        if (amount == 0.0f || (x >= -1.0f && x <= 1.0f))
            return result;

        const float end = x > 1.0f ? 1.0f : -1.0f;
        const float endValue = evaluateInline (end);
        const float over = x - end;

        // Leave the end point with slope 1 away from zero towards the end value's side; the legacy
        // rule always continues upwards.
        const bool opposite = (end > 0.0f && endValue < 0.0f) || (end < 0.0f && endValue > 0.0f);
        const float continuation = (!legacySign && opposite) ? endValue - over : endValue + over;

        return result + (continuation - result) * amount;
    }

    /** [audio thread] The two calls a stereo stage makes on one frame, in place: the left input
        steps (advance), the right one is read after it, both continued by amount. A direct player
        without over-slope reads its table once for both, in the mode chosen once; same samples as
        the two calls. */
    SHAPER_ALWAYS_INLINE void evaluatePairWithOverSlope (bool legacySign, float& left, float& right,
                                                         float amount) noexcept
    {
        if (direct && requested == nullptr && amount == 0.0f)
        {
            fadeRatio = 1.0f;
            tableKernels::plainLookupPair (*current, left, right, interp);
            return;
        }
        const float first = evaluateWithOverSlope (legacySign, left, true, amount);
        right = evaluateWithOverSlope (legacySign, right, false, amount);
        left = first;
    }

    /** The table a run of frames may read by itself, and how: plainly, or edge-aware. */
    struct DirectRead
    {
        const CurveTable* table = nullptr;
        bool edgeAware = false;
    };

    /** [audio thread] The one table that evaluatePairWithOverSlope (amount) reads, nothing fading,
        gliding or requested, with the lookup it takes (CurveTable::read's choice for that table),
        or no table when the pair call would take any other path; a run of frames may read it once
        per sample instead of the pair call (the same samples, as long as nothing is published or
        requested meanwhile). */
    SHAPER_ALWAYS_INLINE DirectRead directPairRead (float amount) noexcept
    {
        if ((!direct && !directEdges) || requested != nullptr || amount != 0.0f)
            return {};
        fadeRatio = 1.0f;
        return { current, directEdges };
    }

    /** A crossfade as a run of frames may read it: the table it fades to and the one it fades
        from (a read without a table is the identity's), the fade's position and its length. */
    struct CrossfadeRead
    {
        DirectRead to, from;
        int position = 0;
        int length = 0;
    };

    /** [audio thread] When the pair call would crossfade from a previous table to the current one
        and do nothing else (no frames, frame glide, live evaluation, warp fade or request, no
        over-slope), the two tables and the fade; a length of 0 otherwise. Frame k of a run then
        reads from + (to - from) x r at r = (position + k) / length for both channels, as long as
        position + k < length; advanceFade moves the fade on after the run. */
    SHAPER_ALWAYS_INLINE CrossfadeRead crossfadePairRead (float amount) const noexcept
    {
        if (requested != nullptr || amount != 0.0f || previous == nullptr || previousFrames != nullptr ||
            frames != nullptr || live != nullptr || fadingLive != nullptr || warpFade || gridActive ||
            fadePos >= fadeLength)
            return {};
        const DirectRead to =
            currentKind == kindIdentity ? DirectRead{} : DirectRead{ current, currentKind == kindEdgeAware };
        const DirectRead from = previous->identity ? DirectRead{} : DirectRead{ previous, previous->flagWord() >= 2 };
        return { to, from, fadePos, fadeLength };
    }

    /** [audio thread] What `steps` pair calls do to the fade that crossfadePairRead described, when
        it has at least that many steps left: its position moves on, and the ratio is the last
        frame's. */
    SHAPER_ALWAYS_INLINE void advanceFade (int steps) noexcept
    {
        fadePos += steps;
        fadeRatio = float (fadePos - 1) / float (fadeLength);
    }

    /** [audio thread] step and evaluate with the common case, one plain table and nothing fading,
        read inline; every other source takes the out-of-line path. Same samples either way. */
    SHAPER_ALWAYS_INLINE float stepInline (float x) noexcept
    {
        if (direct && requested == nullptr)
        {
            fadeRatio = 1.0f;
            return tableKernels::plainLookup (*current, x, interp);
        }
        return step (x);
    }

    SHAPER_ALWAYS_INLINE float evaluateInline (float x) const noexcept
    {
        if (direct)
            return tableKernels::plainLookup (*current, x, interp);
        return evaluate (x);
    }

    /** [audio thread] No crossfade, no frame set, identity current table, no live evaluator. */
    bool isStaticIdentity() const noexcept;

    //==============================================================================================
    // State readers [audio thread] and diagnostics [any thread].

    bool hasPendingHandOver() const noexcept { return pending.load (std::memory_order_acquire) >= 0; }
    int getPendingSlot() const noexcept { return pending.load (std::memory_order_acquire); }
    int getLastPublishedSlot() const noexcept { return lastPublished.load (std::memory_order_acquire); }
    bool isSlotHeld (int slot) const noexcept;
    bool isSlotBusy (int slot) const noexcept;
    int getContentionCount() const noexcept { return contentionCount.load (std::memory_order_relaxed); }
    int getUnexpectedThreadCount() const noexcept { return unexpectedThreadCount.load (std::memory_order_relaxed); }
    /** [any thread] Publications replaced by a newer one before any take-over installed them. */
    int getSupersededCount() const noexcept { return supersededCount.load (std::memory_order_relaxed); }

    int getCurrentSlot() const noexcept { return currentIndex; }
    int getPreviousSlot() const noexcept { return previousIndex; }
    const CurveTable* getCurrentTable() const noexcept { return current; }
    const CurveTable* getPreviousTable() const noexcept { return previous; }
    const FrameSet* getPreviousFrames() const noexcept { return previousFrames; }
    const BreakpointList* getPreviousBreakpoints() const noexcept { return previousList(); }
    int getCurrentKind() const noexcept { return currentKind; }
    bool isDirect() const noexcept { return direct; }
    /** As isDirect, for a current table with edge records. */
    bool isDirectEdgeAware() const noexcept { return directEdges; }
    bool isGridActive() const noexcept { return gridActive; }
    bool isWarpFading() const noexcept { return warpFade; }
    bool isLive() const noexcept { return live != nullptr; }
    bool isFadingLive() const noexcept { return fadingLive != nullptr; }
    bool isCompositeReady() const noexcept { return compositeReady; }
    float getIdentityWeight() const noexcept { return identityWeight; }

    int getFadePosition() const noexcept { return fadePos; }
    int getFadeLength() const noexcept { return fadeLength; }
    float getFadeRatio() const noexcept { return fadeRatio; }
    int getDefaultFadeSamples() const noexcept { return defaultFadeSamples; }
    int getMinGlideSamples() const noexcept { return minGlide; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getInterpolationMode() const noexcept { return interp; }

    float getGridX() const noexcept { return gridX; }
    float getGridY() const noexcept { return gridY; }
    int getGlideRemaining() const noexcept { return glideRemaining; }
    int getWeightCount() const noexcept { return weightCount; }
    int getWeightFrame (int k) const noexcept { return weightFrames[k]; }
    float getWeight (int k) const noexcept { return weights[k]; }

private:
    // What the current table is, for its reads.
    enum CurrentKind : std::uint8_t
    {
        kindIdentity = 0,
        kindPlain = 1,
        kindEdgeAware = 2
    };

    bool refuseForeignThread() noexcept;
    int takePending() noexcept;
    bool crossfadeRunning() const noexcept;
    void releaseSlot (int slot) noexcept;
    void releasePreviousSlot() noexcept;
    void installSlot (int slot, bool hasFrames) noexcept;
    void startFade (float seconds) noexcept;
    int samplesFor (double seconds) const noexcept;
    const BreakpointList* previousList() const noexcept;
    const BreakpointList* bakeListOf (const CurveTable* table) const noexcept;

    void classifyCurrent() noexcept;
    void updateGrid() noexcept;
    void updateDirectFlag() noexcept;
    void updateWarpFade() noexcept;
    void updateGridWeights() noexcept;
    void rebuildComposite() noexcept;
    void finishCrossfade() noexcept;

    float tableValue (float x) const noexcept;
    float currentValue (float x) const noexcept;
    float frameBlend (const FrameSet& frameSet, float x) const noexcept;
    float warpFadeValue (float x, float r) const noexcept;
    float crossfadeValue (float x, float r) const noexcept;
    float staticValue (float x) const noexcept;
    float stepLive (float x) noexcept;
    void startRequest() noexcept;
    float liveFadeValue (float x, float r) const noexcept;
    void writeSnapshotGuards (CurveTable& table) noexcept;

    CurveTable staging[stagingSlotCount];
    CurveTable bakeTables[bakeTableCount];
    std::unique_ptr<FrameSet> stagingFrames[stagingSlotCount];
    std::unique_ptr<FrameSet> workFrames[bakeTableCount];
    // Raised once every frame set above exists; they are never replaced after that.
    std::atomic<bool> frameSetsReady{ false };
    // The frames flag and requested fade travel with their slot rather than in one shared field:
    // a publisher may publish again while the taker is still reading what it just took.
    std::atomic<bool> pendingHasFrames[stagingSlotCount];
    std::atomic<bool> held[stagingSlotCount];
    std::atomic<std::int32_t> pending{ noSlot };
    std::atomic<std::int32_t> lastPublished{ noSlot };
    std::atomic<float> pendingFadeSeconds[stagingSlotCount];
    std::atomic<std::int32_t> supersededCount{ 0 };
    std::int32_t lastClaimed = noSlot;
    std::atomic<bool> busy[stagingSlotCount];
    std::atomic<std::int32_t> contentionCount{ 0 };
    const std::atomic<ThreadIdentity>* audioThreadId = nullptr;
    std::atomic<std::int32_t> unexpectedThreadCount{ 0 };

    const CurveTable* current = nullptr;
    std::uint8_t currentKind = 0;
    bool direct = false;
    // The state of `direct` but for a current table with edge records, read edge-aware.
    bool directEdges = false;
    bool framesHaveEdges = false;
    const CurveTable* previous = nullptr;
    const FrameSet* frames = nullptr;
    const FrameSet* previousFrames = nullptr;
    const LiveEvaluator* live = nullptr;
    const LiveEvaluator* fadingLive = nullptr;
    const CurveTable* liveSnapshot = nullptr;
    std::int32_t currentIndex = 0;
    std::int32_t previousIndex = noSlot;
    std::int32_t spareBake = 0;
    std::int32_t fadePos = 1;
    std::int32_t fadeLength = 1;
    float fadeRatio = 1.0f;
    std::int32_t interp = CurveTable::linear;
    bool gridActive = false;
    bool gridPositioned = false;
    float gridX = 0.0f, gridY = 0.0f;
    float targetX = 0.0f, targetY = 0.0f;
    float stepX = 0.0f, stepY = 0.0f;
    std::int32_t glideRemaining = 0;
    std::int32_t minGlide = 240; // 5 ms at 48 kHz until the first rate is known
    std::int32_t weightCount = 1;
    std::int32_t weightFrames[maxWeights]{};
    std::unique_ptr<CurveTable> composite;
    bool compositeReady = false;
    bool compositeDirty = true;
    bool compositeEnabled = true;
    float identityWeight = 0.0f;
    float weights[maxWeights]{ 1.0f, 0.0f, 0.0f, 0.0f };
    bool warpFade = false;
    const BreakpointList* warpFrom = nullptr;
    const BreakpointList* warpTo = nullptr;
    BreakpointList stagingBreakpoints[stagingSlotCount];
    BreakpointList bakeBreakpoints[bakeTableCount];
    double sampleRate = 44100.0;
    float defaultFadeSeconds = 0.01f;
    std::int32_t defaultFadeSamples = 441;

    // The unstarted live-bake request, installed by the next evaluated sample.
    const LiveEvaluator* requested = nullptr;
    std::int32_t replacedRequests = 0;
    std::int32_t cancelledRequests = 0;

    static_assert (std::atomic<bool>::is_always_lock_free);
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);
    static_assert (std::atomic<float>::is_always_lock_free);
};

} // namespace shaper
