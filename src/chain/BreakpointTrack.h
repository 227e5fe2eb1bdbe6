#pragma once

#include <cstdint>

namespace shaper
{

/*  Smooths a value that arrives as timestamped breakpoints (recorded parameter changes) into a
    monotone cubic over time, read a few milliseconds behind the newest breakpoint. A plain record
    owned by the processor's slide slots and fed and read on the audio thread; it never allocates
    or locks. Times are in seconds. */
struct BreakpointTrack
{
    static constexpr int queueCapacity = 16;
    static constexpr double minSpacingSeconds = 0.002;

    struct Breakpoint
    {
        double time;
        float value;
    };

    BreakpointTrack() noexcept = default;
    BreakpointTrack (double creationTime, float firstValue) noexcept { restart (creationTime, firstValue); }

    /** Starts the track afresh: flat at firstValue from creationTime, nothing queued. */
    void restart (double creationTime, float firstValue) noexcept;

    /** Appends a breakpoint, at least 2 ms after the previous one; a full queue drops its oldest. */
    void push (double time, float value) noexcept;

    /** The smoothed value at time (never earlier than the last read), consuming passed breakpoints.
        dueTime: queued breakpoints up to it may already shape the slope at the segment's end. */
    float valueAt (double time, double dueTime) noexcept;

    /** Starts the next segment from the oldest queued breakpoint. */
    void popFront (double dueTime) noexcept;

    double startTime = 0.0, endTime = 0.0;
    float startValue = 0.0f, endValue = 0.0f;
    double startSlope = 0.0; // value per second at startTime
    double endSlope = 0.0;
    std::int32_t limitCount = 0; // slopes that had to be limited (diagnostic)
    Breakpoint queue[queueCapacity]{};
    std::int32_t queued = 0;
    double lastTime = 0.0; // reading never goes back in time
};

} // namespace shaper
