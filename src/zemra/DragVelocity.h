#pragma once

#include "zemra/SpeedResponse.h"

namespace zemra
{

/** The process-wide speed curve of every drag in the editor: created on first use and never written
    afterwards. [any thread] */
const SpeedResponse& dragVelocityCurve();

// The pointer speed of one gesture, smoothed, turned into the scale of the drag's movement. Each
// dragging widget owns one, resets it on press and asks it for a scale on every drag event.
// A plain value used on the message thread.
struct DragVelocity
{
    float speed = 0.0f;  // smoothed pointer speed, pixels per second
    double lastMs = 0.0; // time of the previous sample
    bool started = false;

    /** Starts a gesture: its first movements count as fast. */
    void reset (const SpeedResponse& curve) noexcept;

    /** The scale of a movement of (dx, dy) pixels at the time nowMs. */
    float scaleFor (const SpeedResponse& curve, float dx, float dy, double nowMs) noexcept;
};

} // namespace zemra
