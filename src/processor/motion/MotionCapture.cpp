/*
 * Replays parameter moves made by hand with a short delay, so that they play as timed curves and
 * not as jumps. The message thread records each move in its own slots and pushes it into a ring
 * per stage; the audio thread drains the rings in consume, once per block, into a second set of
 * slots. Both sides evaluate their own copy of the track, so no slot is shared between them. A
 * clock published by consume ties wall time to stream time, and a negative motion time means
 * nothing can be recorded or read back. A full ring makes both sides drop that stage's motions.
 */
#include "processor/motion/MotionCapture.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace shaper
{

namespace
{
    constexpr double minIntervalChange = 1.0e-4;
    constexpr double maxIntervalChange = 0.1;
    constexpr double minInterval = 0.002;
    constexpr double maxInterval = 0.04;
    constexpr double minDelay = 0.006;
    constexpr double maxDelay = 0.024;

    bool isStageLayer (int stage, int layer) noexcept
    {
        return stage >= 0 && stage < MotionCapture::numStages && (layer == 0 || layer == 1);
    }

    // A track with points still queued isn't finished, however late it is; otherwise the
    // evaluation time must lie more than finishedAfter past its end.
    bool finished (const MotionSlot& slot, double e) noexcept
    {
        return slot.track.queued == 0 && e - slot.track.endTime > MotionCapture::finishedAfter;
    }
} // namespace

// The result is in seconds. A clock set from outside replaces the system's millisecond counter.
double MotionCapture::wallNow() const noexcept
{
    return wallClock ? wallClock() : juce::Time::getMillisecondCounterHiRes() * 0.001;
}

// Returns the first active match or -1. Without matchUid the uid is ignored, so the slot found may
// belong to another uid and the caller has to compare it if that matters.
int MotionCapture::findSlot (const Slots& slots, int layer, int kind, int control, std::uint32_t uid,
                             bool matchUid) noexcept
{
    for (int i = 0; i < slotsPerSide; ++i)
    {
        const auto& s = slots[(size_t) i];
        if (s.active != 0 && s.layer == layer && s.kind == kind && s.control == control && (!matchUid || s.uid == uid))
            return i;
    }
    return -1;
}

// The slot's value is updated even when the result is true, which tells the caller that the motion
// is over and the slot can be freed.
bool MotionCapture::evaluate (MotionSlot& slot, double e, double dueTime) noexcept
{
    slot.value = slot.track.valueAt (e, dueTime);
    return finished (slot, e);
}

//==============================================================================
// Message thread

bool MotionCapture::recordMotion (int stage, int layer, int kind, int control, std::uint32_t uid, float oldValue,
                                  float newValue, float rawOld, float rawTarget) noexcept
{
    // 1.
    const double t = motionClockNow();
    // Kind and control are stored as single bytes in the event and the slot, so anything outside 0
    // to 255 is refused before the casts.
    if (t < 0.0 || !isStageLayer (stage, layer) || kind < 0 || kind > 255 || control < 0 || control > 255)
        return false;
    // NaN stands for a raw value that was not given; the plain value takes its place.
    if (std::isnan (rawTarget))
        rawTarget = newValue;
    if (std::isnan (rawOld))
        rawOld = oldValue;

    // 2. The replay delay follows the rate at which the points arrive.
    if (lastEventTime >= 0.0)
    {
        const double d = t - lastEventTime;
        // Only gaps between 0.1 ms and 100 ms count; a longer one is a pause. With an average of
        // 10 ms, a gap of 50 ms is clamped to 40 ms and moves the average by a quarter of the
        // difference, to 17.5 ms.
        if (d > minIntervalChange && d < maxIntervalChange)
            averageInterval += (std::clamp (d, minInterval, maxInterval) - averageInterval) * 0.25;
        // Points at most 0.1 ms apart keep the earlier time, so the next gap is measured from the
        // start of the burst. A clock that stepped back does reset it.
        if (!(d >= 0.0 && d <= minIntervalChange))
            lastEventTime = t;
    }
    else
        lastEventTime = t;
    const auto delay = (float) std::clamp (averageInterval + delayMargin, minDelay, maxDelay);

    // 3.
    auto& slots = messageSlots[(size_t) stage];
    MotionEvent event;
    event.time = t;
    event.newValue = newValue;
    event.oldValue = oldValue;
    event.rawTarget = rawTarget;
    event.rawOld = rawOld;
    event.delay = delay;
    event.uid = uid;
    event.kind = (std::uint8_t) kind;
    event.control = (std::uint8_t) control;
    event.layer = (std::uint8_t) layer;
    // The push comes before any slot is touched, so the message side never starts a motion from an
    // event that the audio side won't receive. On a full ring the overflow flag tells consume to
    // clear the stage as well.
    if (!rings[(size_t) stage].push (event))
    {
        rings[(size_t) stage].raiseOverflow();
        for (auto& s : slots)
            s.active = 0;
        return false;
    }

    // 5.
    int i = findSlot (slots, layer, kind, control, uid, isUidKind (kind));
    if (i < 0)
    {
        const auto free = std::find_if (slots.begin(), slots.end(), [] (const MotionSlot& s) { return s.active == 0; });
        // Still a success: the event is already in the ring, and only the message side goes
        // without a slot for it.
        if (free == slots.end())
            return true;
        i = (int) (free - slots.begin());
        auto& s = *free;
        s.active = 1;
        s.layer = (std::uint8_t) layer;
        s.kind = (std::uint8_t) kind;
        s.control = (std::uint8_t) control;
        s.uid = uid;
        s.value = oldValue;
        s.rawOld = rawOld;
        // The track starts at the old value, back by the smoothing delay but by no more than
        // maxStartLead, so the delayed evaluation has a start point to move away from.
        s.track.restart (std::max (t - maxStartLead, t - (double) messageSmoothingDelay()), oldValue);
    }
    auto& s = slots[(size_t) i];
    // Kinds that are not matched by uid reuse the slot under a new uid, so the slot takes over the
    // latest one.
    s.uid = uid;
    s.track.push (t, newValue);
    s.rawTarget = rawTarget;
    return true;
}

void MotionCapture::cancelMotion (int stage, int layer, int kind, int control) noexcept
{
    if (!isStageLayer (stage, layer) || kind < 0 || kind > 255 || control < 0 || control > 255)
        return;
    // No uid is compared here, nor when consume handles the cancel event, so every motion on this
    // control ends.
    for (auto& s : messageSlots[(size_t) stage])
        if (s.active != 0 && s.layer == layer && s.kind == kind && s.control == control)
            s.active = 0;

    MotionEvent event;
    event.time = motionClockNow();
    event.kind = (std::uint8_t) kind;
    event.control = (std::uint8_t) control;
    event.layer = (std::uint8_t) layer;
    event.cancel = 1;
    // Losing the cancel event does no harm to its purpose: the overflow makes consume drop all
    // motions of the stage, this one included.
    if (!rings[(size_t) stage].push (event))
        rings[(size_t) stage].raiseOverflow();
}

// Steps every message slot and frees the finished ones. EQ motions are advanced too but don't
// count towards the result.
bool MotionCapture::advanceMotions() noexcept
{
    const double t = motionClockNow();
    const double e0 = t - (double) messageSmoothingDelay();
    bool any = false;
    for (auto& slots : messageSlots)
        for (auto& s : slots)
        {
            if (s.active == 0)
                continue;
            // The delay can grow between two calls; the maximum keeps the evaluation time from
            // falling behind the track's last time.
            const double e = std::max (s.track.lastTime, e0);
            if (t < 0.0 || evaluate (s, e, e))
            {
                s.active = 0;
                continue;
            }
            any = any || !isEqKind (s.kind);
        }
    return any;
}

// Reading also advances the motion and may free its slot. The search ignores the uid on purpose: a
// slot found under another uid is stale for this control, so it is freed and the fallback
// returned.
float MotionCapture::messageValue (int stage, int layer, int kind, int control, std::uint32_t uid,
                                   float fallback) noexcept
{
    if (!isStageLayer (stage, layer))
        return fallback;
    auto& slots = messageSlots[(size_t) stage];
    const int i = findSlot (slots, layer, kind, control, uid, false);
    if (i < 0)
        return fallback;
    auto& s = slots[(size_t) i];
    const double t = motionClockNow();
    const double e = std::max (s.track.lastTime, t - (double) messageSmoothingDelay());
    if (s.uid != uid || t < 0.0 || evaluate (s, e, e))
    {
        s.active = 0;
        return fallback;
    }
    return s.value;
}

// Here the search includes the uid, so motions of other uids on the same control stay untouched.
// NaN means no motion and must be tested with isnan, as it compares unequal to everything.
float MotionCapture::messageUidValue (int stage, int layer, int kind, int control, std::uint32_t uid) noexcept
{
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    if (!isStageLayer (stage, layer))
        return none;
    auto& slots = messageSlots[(size_t) stage];
    const int i = findSlot (slots, layer, kind, control, uid, true);
    if (i < 0)
        return none;
    auto& s = slots[(size_t) i];
    const double t = motionClockNow();
    const double e = std::max (s.track.lastTime, t - (double) messageSmoothingDelay());
    if (t < 0.0 || evaluate (s, e, e))
    {
        s.active = 0;
        return none;
    }
    return s.value;
}

// Counts EQ motions, unlike advanceMotions, and evaluates nothing, so a motion that has run out
// still counts until a reader or advanceMotions frees it.
bool MotionCapture::anyMotionActive() const noexcept
{
    for (const auto& slots : messageSlots)
        for (const auto& s : slots)
            if (s.active != 0)
                return true;
    return false;
}

//==============================================================================
// Audio thread

void MotionCapture::dropAllAudio() noexcept
{
    // Queued events go along with the slots; left in the rings, they would start old moves at the
    // next consume that replays.
    for (int stage = 0; stage < numStages; ++stage)
    {
        for (auto& s : audioSlots[(size_t) stage])
            s.active = 0;
        setAudioCount (stage, 0);
        rings[(size_t) stage].skipAll();
    }
}

// Runs once per block: publish the clock, drain the rings, evaluate, then advance the stream time
// by the block's length, 512 samples at 48 kHz being about 10.67 ms. The result holds one bit per
// stage.
MotionCapture::BlockResult MotionCapture::consume (int numSamples, double sampleRate, bool offline,
                                                   const Revisions& revisions) noexcept
{
    BlockResult result;

    // 1. Offline renders do not replay hand moves.
    if (offline || !(sampleRate > 0.0) || numSamples < 1)
    {
        // The negated comparison also catches a NaN sample rate. This exit leaves the clock and
        // the stream time as they were.
        dropAllAudio();
        return result;
    }

    // 2.
    clock.publish (time, wallNow());

    // 3.
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& ring = rings[(size_t) stage];
        auto& slots = audioSlots[(size_t) stage];
        const auto bit = (std::uint16_t) (1u << stage);
        if (ring.takeOverflow())
        {
            // Events have been lost, so the slots no longer tell the whole move. The stage is
            // cleared and both its bits are raised.
            for (auto& s : slots)
                s.active = 0;
            setAudioCount (stage, 0);
            ring.skipAll();
            result.engineSync |= bit;
            result.eqRefresh |= bit;
            result.pendingSync = true;
            continue;
        }

        ring.consume (
            [&] (const MotionEvent& event)
            {
                if (event.cancel != 0)
                {
                    // The stage's count is left alone here, because the evaluation step below
                    // counts the active slots afresh.
                    for (auto& s : slots)
                        if (s.active != 0 && s.layer == event.layer && s.kind == event.kind &&
                            s.control == event.control)
                            s.active = 0;
                    result.engineSync |= bit;
                    result.pendingSync = true;
                    return;
                }
                bool anyAudioActive = false;
                for (const auto& c : audioCounts)
                    anyAudioActive = anyAudioActive || c.load (std::memory_order_relaxed) > 0;
                // A new delay is taken only while no stage has a counted motion, since changing it
                // during playback would shift the evaluation time of every running track.
                if (!anyAudioActive)
                    audioDelay = (double) event.delay;

                int i = findSlot (slots, event.layer, event.kind, event.control, event.uid, isUidKind (event.kind));
                if (i < 0)
                {
                    const auto free =
                        std::find_if (slots.begin(), slots.end(), [] (const MotionSlot& s) { return s.active == 0; });
                    // With all slots taken this event is skipped; the return leaves only the
                    // handler.
                    if (free == slots.end())
                        return;
                    i = (int) (free - slots.begin());
                    auto& s = *free;
                    s.active = 1;
                    s.layer = event.layer;
                    s.kind = event.kind;
                    s.control = event.control;
                    // Remembers the chain's revision at the start, so that a later change to the
                    // chain ends the motion instead of letting it play over the new state.
                    s.chainRevision = revisions[(size_t) stage][(size_t) (event.layer & 1)];
                    s.value = event.oldValue;
                    s.rawOld = event.rawOld;
                    s.track.restart (std::max (event.time - maxStartLead, time - audioDelay), event.oldValue);
                    setAudioCount (stage, audioActiveCount (stage) + 1);
                }
                auto& s = slots[(size_t) i];
                s.uid = event.uid;
                s.track.push (event.time, event.newValue);
                s.rawTarget = event.rawTarget;
            });
    }

    // 4.
    messageDelay.store ((float) audioDelay, std::memory_order_relaxed);

    // 5.
    const double e0 = time - audioDelay;
    // The message side passes its evaluation time twice; here the second time follows the block
    // time by a fixed look-back, whatever the replay delay is.
    const double due = time - audioLookBack;
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& slots = audioSlots[(size_t) stage];
        bool eq = false, other = false, closed = false;
        int count = 0;
        for (auto& s : slots)
        {
            if (s.active == 0)
                continue;
            const bool onChain = !isEqKind (s.kind);
            // EQ motions are exempt from the revision check. A slot that fails it is closed
            // without being evaluated.
            if ((onChain && s.chainRevision != revisions[(size_t) stage][(size_t) (s.layer & 1)]) ||
                evaluate (s, std::max (s.track.lastTime, e0), due))
            {
                s.active = 0;
                closed = true;
                continue;
            }
            ++count;
            eq = eq || isEqKind (s.kind);
            other = other || !isEqKind (s.kind);
        }
        setAudioCount (stage, count);
        const auto bit = (std::uint16_t) (1u << stage);
        if (eq)
            result.eqRefresh |= bit;
        // A motion that closed in this block raises the sync bit as well, so the engine is synced
        // once more after the last motion has gone.
        if (other || closed)
        {
            result.engineSync |= bit;
            result.pendingSync = true;
        }
    }

    // 6.
    time += numSamples / sampleRate;
    return result;
}

// Only the first slot on this control is considered: if it carries another uid the result is -1.
// findAudioSlotOf can search by uid instead.
int MotionCapture::findMotionSlot (int stage, int layer, int kind, int control, std::uint32_t uid) const noexcept
{
    if (!isStageLayer (stage, layer) || audioActiveCount (stage) == 0)
        return -1;
    const int i = findSlot (audioSlots[(size_t) stage], layer, kind, control, uid, false);
    return i >= 0 && audioSlots[(size_t) stage][(size_t) i].uid == uid ? i : -1;
}

// The order is playing slot, then queued event, then fallback. For a move from 0.2 to 0.5 that is
// still in the ring, the result is 0.2.
float MotionCapture::audioValue (int stage, int layer, int kind, int control, std::uint32_t uid,
                                 float fallback) const noexcept
{
    if (!isStageLayer (stage, layer))
        return fallback;
    const int i = findMotionSlot (stage, layer, kind, control, uid);
    if (i >= 0)
        return audioSlots[(size_t) stage][(size_t) i].value;

    // A motion whose first point is queued has not begun to play: it still stands at its old value.
    float value = fallback;
    rings[(size_t) stage].peek (
        [&] (const MotionEvent& event)
        {
            if (event.cancel == 0 && event.layer == layer && event.kind == kind && event.control == control &&
                event.uid == uid)
            {
                value = event.oldValue;
                return true;
            }
            return false;
        });
    return value;
}

// The uid of 0 is a filler, as the search doesn't compare it.
bool MotionCapture::audioMotionActive (int stage, int layer, int kind, int control) const noexcept
{
    return isStageLayer (stage, layer) && audioActiveCount (stage) > 0 &&
           findSlot (audioSlots[(size_t) stage], layer, kind, control, 0, false) >= 0;
}

void MotionCapture::dropAudioMotion (int stage, int layer, int kind, int control) noexcept
{
    if (!isStageLayer (stage, layer))
        return;
    // Several slots can match when they differ only by uid, so the count goes down once for each.
    for (auto& s : audioSlots[(size_t) stage])
        if (s.active != 0 && s.layer == layer && s.kind == kind && s.control == control)
        {
            s.active = 0;
            setAudioCount (stage, audioActiveCount (stage) - 1);
        }
}

} // namespace shaper

namespace shaper
{

// Unlike findMotionSlot, this lets the caller choose whether the uid takes part in the search.
int MotionCapture::findAudioSlotOf (int stage, int layer, int kind, int control, std::uint32_t uid,
                                    bool matchUid) const noexcept
{
    if (!isStageLayer (stage, layer) || audioActiveCount (stage) == 0)
        return -1;
    return findSlot (audioSlots[(size_t) stage], layer, kind, control, uid, matchUid);
}

void MotionCapture::dropAudioSlot (int stage, int index) noexcept
{
    if (stage < 0 || stage >= numStages || index < 0 || index >= slotsPerSide)
        return;
    auto& s = audioSlots[(size_t) stage][(size_t) index];
    // Without this test, dropping the same slot twice would lower the stage's count twice, and the
    // lookups that stop at a count of 0 would miss motions still playing.
    if (s.active == 0)
        return;
    s.active = 0;
    setAudioCount (stage, audioActiveCount (stage) - 1);
}

// Looks into the ring without taking the event out, and skips cancels. When nothing matches, out
// is left unchanged.
bool MotionCapture::firstQueued (int stage, int layer, int kind, int control, std::uint32_t uid, bool matchUid,
                                 MotionEvent& out) const noexcept
{
    if (!isStageLayer (stage, layer))
        return false;
    bool found = false;
    rings[(size_t) stage].peek (
        [&] (const MotionEvent& event)
        {
            if (event.cancel == 0 && event.layer == layer && event.kind == kind && event.control == control &&
                (!matchUid || event.uid == uid))
            {
                out = event;
                found = true;
                return true;
            }
            return false;
        });
    return found;
}

} // namespace shaper
