#pragma once

#include "chain/BreakpointTrack.h"
#include "processor/MotionClock.h"
#include "processor/MotionRing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace shaper
{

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
    each side. Message-side members run under the edit lock; audio-side members only on the audio
    thread, where they never allocate, lock or wait. */
class MotionCapture
{
public:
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

    double clockNow() const noexcept { return clock.now (wallNow()); }
    bool clockRunning (bool offline) const noexcept { return !offline && clock.running (wallNow()); }
    MotionClock& getClock() noexcept { return clock; }
    float messageSmoothingDelay() const noexcept { return messageDelay.load (std::memory_order_relaxed); }

    //==============================================================================
    // Message thread

    /** Records one point; false when the clock is unknown or the ring was full. */
    bool record (int stage, int layer, int kind, int control, std::uint32_t uid, float oldValue, float newValue,
                 float rawOld, float rawTarget) noexcept;
    /** Ends a motion on both sides. */
    void cancel (int stage, int layer, int kind, int control) noexcept;
    /** Replays the message-side slots; true while a non-EQ motion is active. */
    bool advance() noexcept;
    /** The message side's in-flight value of a motion, or fallback (finished slots close). */
    float messageValue (int stage, int layer, int kind, int control, std::uint32_t uid, float fallback) noexcept;
    bool anyActive() const noexcept;
    const MotionSlot& messageSlot (int stage, int index) const noexcept
    {
        return messageSlots[(size_t) stage][(size_t) index];
    }
    double averageEventInterval() const noexcept { return averageInterval; }
    /** The message side's in-flight value of one motion matched with its uid (node and segment
        kinds), evaluated at the delayed clock; NaN when none is in flight (finished slots close). */
    float messageUidValue (int stage, int layer, int kind, int control, std::uint32_t uid) noexcept;

    //==============================================================================
    // Audio thread

    /** Once per block of n samples before the stages render. */
    BlockResult consume (int numSamples, double sampleRate, bool offline, const Revisions& revisions) noexcept;
    /** The audio side's value of a motion; else the old value of its first queued point; else fallback. */
    float audioValue (int stage, int layer, int kind, int control, std::uint32_t uid, float fallback) const noexcept;
    int findAudioSlot (int stage, int layer, int kind, int control, std::uint32_t uid) const noexcept;
    bool audioActive (int stage, int layer, int kind, int control) const noexcept;
    void dropAudio (int stage, int layer, int kind, int control) noexcept;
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
    int audioActiveCount (int stage) const noexcept { return audioCounts[(size_t) stage]; }
    double motionTime() const noexcept { return time; }
    double audioSmoothingDelay() const noexcept { return audioDelay; }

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

    MotionClock clock;
    std::array<MotionRing, numStages> rings;
    std::array<Slots, numStages> messageSlots{};
    std::array<Slots, numStages> audioSlots{};
    std::array<int, numStages> audioCounts{};

    double time = 0.0;
    double audioDelay = initialInterval + delayMargin;
    std::atomic<float> messageDelay{ (float) (initialInterval + delayMargin) };
    double lastEventTime = -1.0;
    double averageInterval = initialInterval;
};

} // namespace shaper
