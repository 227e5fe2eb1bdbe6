#pragma once

// Small geometry of rounded node corners and tilted slopes, shared by the node-curve evaluation
// and the end rounding. Pure functions, safe on any thread.
namespace shaper::model
{
/** The four control points of one rounded corner (a cubic Bezier in x and y). */
struct CornerBezier
{
    float p0x = 0.0f, p0y = 0.0f;
    float p1x = 0.0f, p1y = 0.0f;
    float p2x = 0.0f, p2y = 0.0f;
    float p3x = 0.0f, p3y = 0.0f;
};

/** Share of its segments a node's corner may take, from the effective smooth and tilt: a tilted
    node always rounds a little. */
float roundAmount (float smooth, float tilt) noexcept;

/** min(smooth, 0.75) / 0.75. */
float smoothAmount (float smooth) noexcept;

/** Bezier handle length of a corner as a fraction of its width, from the node's hardness:
    0.35 at 0, 2/3 at 0.5, 1 at 1. */
float hardnessHandle (float hardness) noexcept;

/** Tilt angle in radians of a 0..1 tilt knob: 0 at 0.5, +-30 degrees at the ends. */
float tiltAngle (float tilt) noexcept;

/** The steepest angle (radians, 85 degrees) a tilt may turn a slope to, short of the vertical. */
constexpr float maxTurnedAngle = 1.48352986f;

/** A slope turned by the tilt angle. A turn toward the vertical stops at +-maxTurnedAngle, or at
    the slope's own angle when that is steeper, so no slope is turned through the vertical; turns
    away from the vertical are not limited. */
float rotateSlope (float slope, float tilt) noexcept;

/** Amplitude of the bump t^2 (1 - t)^2 (2 t - 1) that turns a corner's middle slope by the tilt
    while keeping its ends and tangents. */
float cornerTiltTerm (const CornerBezier& corner, float tilt) noexcept;

/** A rounded corner's height at curve parameter t with its tilt bump added (amplitude from
    cornerTiltTerm), kept inside [-1, 1]. Shared by the node curve and the tuck reference. */
float tiltedCornerHeight (float height, float tiltAmplitude, float t) noexcept;

/** Shared cubic Bezier solve: the curve parameter whose x is the given x, by at most six Newton
    steps from the linear guess, then the height there. */
float bezierHeightAtX (const CornerBezier& corner, float x, float* parameterOut = nullptr) noexcept;

} // namespace shaper::model
