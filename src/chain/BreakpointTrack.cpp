/*
 * Turns queued breakpoints into a cubic Hermite curve, one segment at a time. push fills the
 * queue; valueAt moves the read time forward and, once it reaches the segment's end, has popFront
 * build the next segment from the oldest entry. A segment starts at the value where the last one
 * ended and, if the reader has not overrun that end, with its slope. These calls share the queue
 * and the segment without a lock, so they must not overlap.
 */
#include "chain/BreakpointTrack.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{

    // Fritsch-Carlson: slopes of at most three times the secant keep a Hermite segment monotone.
    constexpr double maxSlopeRatio = 3.0;

    inline double laterOf (double earliest, double t) noexcept
    {
        return t > earliest ? t : earliest; // a NaN time takes the earliest allowed one
    }

} // namespace

// Equal start and end times make an empty segment, so valueAt returns firstValue until a
// breakpoint is consumed.
void BreakpointTrack::restart (double creationTime, float firstValue) noexcept
{
    startTime = endTime = lastTime = creationTime;
    startValue = endValue = firstValue;
    startSlope = endSlope = 0.0;
    limitCount = 0;
    queued = 0;
}

void BreakpointTrack::push (double time, float value) noexcept
{
    // With an empty queue and a segment ending at 1.000 s, a push at 1.0005 s is stored at 1.002
    // s.
    const double earliest = (queued > 0 ? queue[queued - 1].time : endTime) + minSpacingSeconds;

    if (queued == queueCapacity)
    {
        std::copy (queue + 1, queue + queueCapacity, queue);
        --queued;
    }

    queue[queued++] = { laterOf (earliest, time), value };
}

float BreakpointTrack::valueAt (double time, double dueTime) noexcept
{
    const double c = laterOf (lastTime, time);

    // Each pop removes one entry, so this runs at most queueCapacity times.
    while (endTime <= c && queued > 0)
        popFront (dueTime);

    // Set only after the loop, because popFront compares the segment's end with the previous read
    // time.
    lastTime = c;

    // Nothing is left in the queue here, so the last value is held.
    if (c >= endTime)
        return endValue;

    const double length = endTime - startTime;
    const double s = length > 0.0 ? (c - startTime) / length : 1.0;
    const double s2 = s * s;
    const double s3 = s2 * s;
    const double value = (2.0 * s3 - 3.0 * s2 + 1.0) * double (startValue) + (s3 - 2.0 * s2 + s) * length * startSlope +
                         (3.0 * s2 - 2.0 * s3) * double (endValue) + (s3 - s2) * length * endSlope;

    // Keeps rounding errors in the cubic from leaving the span of the two end values.
    const double lo = std::min (startValue, endValue);
    const double hi = std::max (startValue, endValue);
    return float (std::min (std::max (value, lo), hi));
}

void BreakpointTrack::popFront (double dueTime) noexcept
{
    if (queued <= 0)
        return;

    // A reader that already passed the end starts the new segment where it stands, flat.
    const bool readerBehind = endTime >= lastTime;
    const double b = readerBehind ? endTime : lastTime;
    const double carriedSlope = readerBehind ? endSlope : 0.0;
    const float fromValue = endValue;

    const Breakpoint next = queue[0];
    std::copy (queue + 1, queue + queued, queue);
    --queued;

    // If the last read was at 1.050 s and the next breakpoint is at 1.010 s, the segment runs from
    // 1.050 to 1.052 s. Later entries then move only as far as the spacing requires.
    const double e = std::max (next.time, b + minSpacingSeconds);
    if (e != next.time)
    {
        double previousTime = e;
        for (int i = 0; i < queued; ++i)
        {
            queue[i].time = std::max (queue[i].time, previousTime + minSpacingSeconds);
            previousTime = queue[i].time;
        }
    }

    const double secant = e > b ? (double (next.value) - double (fromValue)) / (e - b) : 0.0;

    double endCandidate = secant;
    if (queued > 0 && !(queue[0].time > dueTime))
    {
        const double d1 = e - b;
        const double d2 = queue[0].time - e;
        const double nextSecant = d2 > 0.0 ? (double (queue[0].value) - double (next.value)) / d2 : 0.0;

        // A turn or a flat neighbour gets slope 0, so the curve does not overshoot the breakpoint.
        // Otherwise a weighted harmonic mean of both secants is used: equal lengths with secants 1
        // and 3 give 1.5.
        if (secant * nextSecant <= 0.0)
            endCandidate = 0.0;
        else
            endCandidate = 3.0 * (d1 + d2) / ((2.0 * d1 + d2) / nextSecant + (d1 + 2.0 * d2) / secant);
    }

    if (secant != 0.0)
    {
        double a = carriedSlope / secant;
        if (a < 0.0 || a > maxSlopeRatio)
        {
            a = std::min (std::max (a, 0.0), maxSlopeRatio);
            ++limitCount;
        }

        // Both slopes, as multiples of the secant, stay inside a circle of radius 3. A start ratio
        // of 1 allows an end ratio up to about 2.83, and a start ratio of 3 forces the end flat.
        const double bLimited = std::min (std::sqrt (std::max (maxSlopeRatio * maxSlopeRatio - a * a, 0.0)),
                                          std::max (0.0, endCandidate / secant));
        startSlope = a * secant;
        endSlope = bLimited * secant;
    }
    else
    {
        // Between equal values any slope would leave the level, so a carried slope is dropped and
        // counted as limited.
        startSlope = endSlope = 0.0;
        if (carriedSlope != 0.0)
            ++limitCount;
    }

    startTime = b;
    startValue = fromValue;
    endTime = e;
    endValue = next.value;
}

} // namespace shaper
