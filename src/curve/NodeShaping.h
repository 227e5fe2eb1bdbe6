#pragma once

#include <cstdint>

namespace shaper::model
{

// Free shaping rules of curve nodes and segments: the knob mappings that node evaluation uses, the
// clamp and snap rules of the setters and the fold-ring wrap. Pure functions, any thread.

constexpr float nodeGapMargin = 1.0f / 512.0f; // 2^-9, kept between an interior node and its neighbours
constexpr float knobSnapDistance = 0.01f;      // 0..1 knobs this close to 0.5 snap onto it
constexpr float smoothSnapBelow = 0.02f;       // smaller smooth becomes 0
constexpr float bendSnapBelow = 0.02f;         // smaller bend magnitudes become 0
constexpr float tensionSnapBelow = 0.03f;      // smaller tension magnitudes become 0
constexpr float maxFoldCount = 16.0f;
constexpr int maxSegmentCount = 16;
constexpr int foldShapeIdCount = 5; // 0 saw, 1 sine, 2 triangle, 3 square, 4 step

/** 0 when k is exactly 0.5, -0.9 below 0, else (min(k, 1) - 0.5) * 1.8. */
float knobToSigned (float k) noexcept;
/** 1 when k is exactly 0.5, else 2^((clamp(k, 0, 1) - 0.5) * 2). */
float squeezeExponent (float k) noexcept;
/** v^p blended into v by the smootherstep of v, with v = clamp(u, 0, 1). */
float powerBlend (float u, float p) noexcept;
/** Clamped to -1..1, magnitudes below 0.03 become 0. */
float clampTension (float tension) noexcept;
/** Wraps a fold shape position into 0 up to (not including) the ring size (at least 1). */
float wrapFoldShape (float value, int ringSize) noexcept;
/** Clamped to 0..1; within 0.01 of 0.5 (strictly) becomes exactly 0.5. */
float snapKnob (float value) noexcept;
/** Clamped to -1..1, magnitudes below 0.02 become 0. */
float snapBend (float value) noexcept;

/** The fold-shape ring a new curve starts with: sine, triangle, square, step, saw. */
constexpr std::uint8_t defaultFoldBank[] = { 1, 2, 3, 4, 0 };
constexpr int defaultFoldBankSize = 5;

} // namespace shaper::model
