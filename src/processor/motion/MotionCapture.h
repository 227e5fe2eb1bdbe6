#pragma once

#include "chain/BreakpointTrack.h"
#include "curve/CurveModelTypes.h"
#include "processor/MotionClock.h"
#include "processor/MotionRing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace shaper
{

struct MotionPoint;

namespace model
{
    class CurveModel;
}

namespace pool
{
    class SlotPool;
}

/*  What the motion capture asks of the processor that owns it; it reaches nothing else of it.
    Each function says the thread that calls it. */
class MotionServices
{
public:
    virtual ~MotionServices() = default;

    /** [any thread] The calling thread renders a block right now. */
    virtual bool onRenderingThread() const noexcept = 0;
    /** [any thread] The instance renders offline. */
    virtual bool renderingOffline() const noexcept = 0;
    /** [message thread] A point was recorded through recordMotion (the curve-edit views read the last). */
    virtual void motionPointRecorded (const MotionPoint& point) = 0;
    /** [any thread] The uid of a stage layer's live control slot (0 for none). */
    virtual std::uint32_t liveSlotUid (int stage, int layer, int liveSlot) const noexcept = 0;
    /** [message thread] The live control slot of a pad instance, -1 for none. */
    virtual int liveSlotOf (int stage, int layer, std::uint32_t uid) const noexcept = 0;
    /** [message thread] A pad instance's control value (NaN without one). */
    virtual float instanceValue (int stage, int layer, std::uint32_t uid, int control) = 0;
    /** [message thread] The hands held on a stage side's pads. */
    virtual int handOnCount (int stage, int side) const noexcept = 0;
    /** [audio thread] The "node" slot pool, whose lanes tell when a node's motion has settled. */
    virtual const pool::SlotPool& nodePool() const noexcept = 0;
    /** [audio thread] The chain revision of a stage layer's audio-side curve. */
    virtual std::uint32_t audioChainRevision (int stage, int layer) const noexcept = 0;
    /** [audio thread] The rate the block renders at. */
    virtual double blockSampleRate() const noexcept = 0;
    /** [audio thread] Passes on what a block's consumption asks (engine syncs, EQ refresh, sync bit). */
    virtual void motionBlockConsumed (std::uint16_t engineSync, bool eqRefresh, bool pendingSync) noexcept = 0;
};

/*  One motion being replayed on one side: what it moves, the smoothed track through its points,
    its current value and, on the audio side, the chain its curve had when it opened. */
struct MotionSlot
{
    std::uint8_t active = 0;
    std::uint8_t layer = 0;
    std::uint8_t kind = 0;
    std::uint8_t control = 0;
    std::uint32_t uid = 0;
    BreakpointTrack track;
    float value = 0.0f;
    float rawTarget = 0.0f;
    float rawOld = 0.0f;
    std::uint32_t chainRevision = 0;
};

/*  Hand moves recorded on the message thread and replayed on both sides a few milliseconds behind
    real time: the shared motion clock, each stage's event ring, and 8 motion slots per stage on
    each side, with the readers the curve lanes, the live controls and the stage EQs ask.
    Owned by the processor (reached as `motion()`), which hands it its `MotionServices`; tests may
    make one without services and use only the members that do not need them.
    Message-side members run under the edit lock; audio-side members only on the audio thread, where
    they never allocate, lock or wait. The hand-over point is `motionValue` (it reads the side of
    the calling thread); the audio-side readers `nodeMotionValue` and `segmentMotionValue` guard
    against any other thread and give the fallback there. */
class MotionCapture
{
public:
    MotionCapture() noexcept = default;
    explicit MotionCapture (MotionServices& owningServices) noexcept
        : services (&owningServices)
    {
    }

    static constexpr int numStages = 12;
    static constexpr int slotsPerSide = 8;
    static constexpr int maxControlKind = 111;
    static constexpr std::uint8_t segmentKind = 129;
    static constexpr std::uint8_t lowestEqKind = 190;
    static constexpr std::uint8_t highestEqKind = 253;
    static constexpr std::uint8_t nodeKind = 254;
    static constexpr double maxStartLead = 0.008;
    static constexpr double finishedAfter = 0.05;
    static constexpr double initialInterval = 1.0 / 60.0;
    static constexpr double delayMargin = 0.003;
    /** The audio side lets a queued point shape a segment's end slope only once it is this old. */
    static constexpr double audioLookBack = 0.004;

    static bool isEqKind (int kind) noexcept { return kind >= lowestEqKind && kind <= highestEqKind; }
    static bool isUidKind (int kind) noexcept { return kind == nodeKind || kind == segmentKind; }
    static bool isControlKind (int kind) noexcept { return kind >= 0 && kind <= maxControlKind; }
    static std::uint8_t eqKind (int node) noexcept { return (std::uint8_t) (highestEqKind - node); }

    /** What a block's consumption asks of the processor. */
    struct BlockResult
    {
        std::uint16_t engineSync = 0; // stage bits: the stage's engine must synchronise
        std::uint16_t eqRefresh = 0;  // stage bits: the stage's EQ shows motion or restarted
        bool pendingSync = false;     // raise the audio pending-sync bit
    };

    /** The chain revision of each stage layer's audio-side curve. */
    using Revisions = std::array<std::array<std::uint32_t, 2>, numStages>;

    /** Wall time in seconds (monotonic); empty for the framework's high-resolution counter. */
    std::function<double()> wallClock;

    //==============================================================================
    // Any thread

    double motionClockNow() const noexcept { return clock.now (wallNow()); }
    bool clockRunning (bool offline) const noexcept { return !offline && clock.running (wallNow()); }
    MotionClock& getClock() noexcept { return clock; }
    float messageSmoothingDelay() const noexcept { return messageDelay.load (std::memory_order_relaxed); }

    //==============================================================================
    // Message thread

    /** Records one point; false when the clock is unknown or the ring was full. */
    bool recordMotion (int stage, int layer, int kind, int control, std::uint32_t uid, float oldValue, float newValue,
                       float rawOld, float rawTarget) noexcept;
    /** Ends a motion on both sides. */
    void cancelMotion (int stage, int layer, int kind, int control) noexcept;
    /** Replays the message-side slots; true while a non-EQ motion is active. */
    bool advanceMotions() noexcept;
    /** The message side's in-flight value of a motion, or fallback (finished slots close). */
    float messageValue (int stage, int layer, int kind, int control, std::uint32_t uid, float fallback) noexcept;
    bool anyMotionActive() const noexcept;
    const MotionSlot& messageSlot (int stage, int index) const noexcept
    {
        return messageSlots[(size_t) stage][(size_t) index];
    }
    double averageEventInterval() const noexcept { return averageInterval; }
    /** Records one point of a node, segment or pad-control motion (node points in -1..1). */
    void recordMotion (const MotionPoint& point);
    /** A node lane's move (lanes carry 0..1, the motion the curve's -1..1). */
    void recordNodeMotion (int stage, int layer, std::uint32_t uid, int axis, float oldValue, float newValue);
    void recordSegmentMotion (int stage, int layer, std::uint32_t uid, int lane, float oldValue, float newValue);
    /** An EQ node's move on side 0-23 (frequency and Q on a log scale). */
    void recordEqNodeMotion (int side, int node, int field, float oldValue, float newValue);
    /** EQ node motions recorded (for tests). */
    int eqMotionCount() const noexcept { return eqMotions; }
    /** The tick's replay; the slots replay against the motion clock, not the tick's own step. */
    bool advanceMotions (float timeStepSeconds) noexcept;
    /** [hand-over point] A live control's in-flight value on the calling thread's side, else fallback:
        `audioMotionValue` on the rendering thread, `messageMotionValue` elsewhere. */
    float motionValue (int stage, int layer, int liveSlot, int control, float fallback) noexcept;
    /** [message thread] A live control's in-flight value on the message side, else fallback. */
    float messageMotionValue (int stage, int layer, int liveSlot, int control, float fallback) noexcept;
    /** A pad instance's control value as its motion has it now. */
    float instanceControlValue (int stage, int layer, std::uint32_t uid, int control);
    /** A hand is on a pad of the stage side while the audio runs. */
    bool padHeldWhileRunning (int stage, int side) noexcept;
    struct NodePairMotion
    {
        float x = 0.0f, y = 0.0f;
        bool inFlight = false;
    };
    /** A node's replayed x and y (NaN where none is in flight). */
    NodePairMotion nodePairMotion (int stage, int layer, std::uint32_t uid) noexcept;
    /** The nodes of a stage layer that a node motion holds, with the position each glides toward
        instead of its own (at most 8); the count. */
    int heldNodePins (int stage, int layer, const model::CurveModel& curve,
                      std::array<model::GlideTarget, slotsPerSide>& pins) noexcept;
    /** The message side's in-flight value of one motion matched with its uid (node and segment
        kinds), evaluated at the delayed clock; NaN when none is in flight (finished slots close). */
    float messageUidValue (int stage, int layer, int kind, int control, std::uint32_t uid) noexcept;

    //==============================================================================
    // Audio thread

    /** Once per block of n samples before the stages render. */
    BlockResult consume (int numSamples, double sampleRate, bool offline, const Revisions& revisions) noexcept;
    /** The audio side's value of a motion; else the old value of its first queued point; else fallback. */
    float audioValue (int stage, int layer, int kind, int control, std::uint32_t uid, float fallback) const noexcept;
    /** [audio thread] A live control's in-flight value on the audio side (audioValue), else fallback. */
    float audioMotionValue (int stage, int layer, int liveSlot, int control, float fallback) const noexcept;
    int findMotionSlot (int stage, int layer, int kind, int control, std::uint32_t uid) const noexcept;
    bool audioMotionActive (int stage, int layer, int kind, int control) const noexcept;
    void dropAudioMotion (int stage, int layer, int kind, int control) noexcept;
    /** The audio-side slot of a motion, matching the uid too when matchUid; -1 for none. */
    int findAudioSlotOf (int stage, int layer, int kind, int control, std::uint32_t uid, bool matchUid) const noexcept;
    MotionSlot& audioSlotAt (int stage, int index) noexcept { return audioSlots[(size_t) stage][(size_t) index]; }
    void dropAudioSlot (int stage, int index) noexcept;
    /** The first queued point (not a cancel) of a motion; false when none is queued. */
    bool firstQueued (int stage, int layer, int kind, int control, std::uint32_t uid, bool matchUid,
                      MotionEvent& out) const noexcept;
    const MotionSlot& audioSlot (int stage, int index) const noexcept
    {
        return audioSlots[(size_t) stage][(size_t) index];
    }
    /** [any thread] How many motions the audio side replays in a stage. */
    int audioActiveCount (int stage) const noexcept
    {
        return audioCounts[(size_t) stage].load (std::memory_order_relaxed);
    }
    double motionTime() const noexcept { return time; }
    double audioSmoothingDelay() const noexcept { return audioDelay; }

    /** Once per block before the stages render: takes the rings, replays the slots and passes on
        what the block asks through the services. */
    void consumeMotionEvents (int numSamples, bool offline) noexcept;
    /** [audio thread; elsewhere the fallback] A node's replayed position on one axis (0 x, 1 y, in
        -1..1). cancel ends its motion; outTarget (may be null) receives the raw target once the
        motion sits on its last point. */
    float nodeMotionValue (int stage, int layer, std::uint32_t uid, int axis, float fallback, bool cancel,
                           float* outTarget) noexcept;
    /** The node's lanes already hold its motion's targets and no newer point is queued: its slots
        are dropped. */
    bool nodeMotionSettled (int stage, int layer, std::uint32_t uid) noexcept;
    /** [audio thread; elsewhere the fallback] A segment lane's replayed value. */
    float segmentMotionValue (int stage, int layer, int control, std::uint32_t uid, float fallback,
                              bool cancel) noexcept;
    /** The in-flight value of field `field` of EQ node `node` on side 0-23, or value. */
    float motionValueOf (int side, int node, int field, float value) noexcept;
    /** The stage has a motion replaying or queued on the audio side. */
    bool motionInFlight (int stage) noexcept;
    /** The value gain, frequency or Q (field 0-2) of node 0-11 of a stage's main (side 0) or pre
        (side 1) EQ takes for this sub-block: its replayed motion, else value. The EQ push calls it
        with the motion capture as owner. */
    static float eqNodeMotionValue (void* owner, int stage, int side, int node, int field, float value) noexcept;

    MotionRing& ring (int stage) noexcept { return rings[(size_t) stage]; }

private:
    using Slots = std::array<MotionSlot, slotsPerSide>;

    double wallNow() const noexcept;
    static int findSlot (const Slots& slots, int layer, int kind, int control, std::uint32_t uid,
                         bool matchUid) noexcept;
    /** Evaluates a slot at time e, queued points due up to dueTime shaping the slope; true when
        it has finished. */
    static bool evaluate (MotionSlot& slot, double e, double dueTime) noexcept;
    void dropAllAudio() noexcept;

    MotionServices* services = nullptr;
    MotionClock clock;
    std::array<MotionRing, numStages> rings;
    std::array<Slots, numStages> messageSlots{};
    std::array<Slots, numStages> audioSlots{};
    // Written by the audio side only; relaxed atomics because the editor's frame tick and the model's
    // lanes ask `motionInFlight` from the message thread.
    std::array<std::atomic<int>, numStages> audioCounts{};
    void setAudioCount (int stage, int count) noexcept
    {
        audioCounts[(size_t) stage].store (count, std::memory_order_relaxed);
    }

    double time = 0.0;
    double audioDelay = initialInterval + delayMargin;
    std::atomic<float> messageDelay{ (float) (initialInterval + delayMargin) };
    double lastEventTime = -1.0;
    double averageInterval = initialInterval;
    int eqMotions = 0;
};

} // namespace shaper
