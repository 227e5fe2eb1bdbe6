#pragma once

#include "eqkit/EnableFade.h"

#include <cstdint>

namespace eqkit
{

// Where a band sits on the stereo ring: the angle it is at and the angle it glides to, the
// rotation pair of half the current angle, the per-step rotation and step count of a running
// glide, the fades of its two channel gains with the shaped gains the band applies, and the
// reached-zero and pending-restart flags. A plain value per band; [the engine's thread].
struct RingState
{
    float currentAngle = 0.0f; // degrees in [0, 360)
    float targetAngle = 0.0f;
    double rotationCos = 1.0; // of half the current angle
    double rotationSin = 0.0;
    double stepCos = 1.0; // the rotation of one glide step
    double stepSin = 0.0;
    std::int32_t stepsLeft = 0;
    EnableFade firstGain, secondGain;
    float firstShapedGain = 1.0f;
    float secondShapedGain = 1.0f;
    bool firstReachedZero = false;
    bool secondReachedZero = false;
    bool pendingRestart = false;
    float stepAngle = 0.0f; // degrees per step

    /** Still gliding toward its target angle, or a channel gain still fading. */
    bool moving() const noexcept { return stepsLeft > 0 || firstGain.running() || secondGain.running(); }
};

} // namespace eqkit
