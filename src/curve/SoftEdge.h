#pragma once

#include <cstdint>

namespace shaper
{
/** One ramp of a soft edge: all zero means no ramp. A plain value, copied into every
    SoftEdge; used on whichever thread evaluates or bakes a curve. */
struct SoftRamp
{
    float amount = 0.0f;     // 0..1
    float width = 0.0f;      // share of |x| the ramp covers, equal to the amount
    float weight = 0.0f;     // strength at the ramp's full end
    std::int32_t length = 0; // extent in steps of 1/1024 of |x|

    bool isActive() const noexcept { return amount > 0.0f; }
};

/** The soft-edge operation of a curve: pulls the curve toward the line between its two
    (re-centred) end levels around x = 0 and near |x| = 1. Built per evaluation or bake by the
    curve model from the operation's two controls; an all-zero record has no effect. A plain
    value, safe to use on any thread. */
struct SoftEdge
{
    SoftRamp centreRamp;
    SoftRamp endRamp;
    bool linear = false;         // linear ramp profile instead of smoothstep
    float combinedWeight = 0.0f; // share of the levels' mean removed by recentre
    float highLevel = 0.0f;      // curve value at x = +1 after re-centring
    float lowLevel = 0.0f;       // curve value at x = -1 after re-centring

    bool isActive() const noexcept { return centreRamp.isActive() || endRamp.isActive(); }

    /** Edge weight at |x| (0..1), capped at 1. */
    double weightAt (double magnitude) const noexcept;

    /** The levels for the values at x = +1 and x = -1: both lowered by their mean times the
        combined weight (passed through when the edge is inactive). */
    void recentre (float valueAtPlusOne, float valueAtMinusOne, float& levelAtPlusOne,
                   float& levelAtMinusOne) const noexcept;

    /** The value at x pulled toward the line through the two levels by the weight at |x|. */
    float apply (float x, float value) const noexcept;
};

/** A ramp for an amount; zero for an amount that is not above 0 (NaN included). */
SoftRamp makeSoftRamp (float amount) noexcept;

/** A soft edge from the "ZERO" (centre) and "ENDS" (end) control values. The end value is the |x|
    at which the end ramp begins; 1 or more (or NaN) means no end ramp. The levels start at +1
    and -1; callers re-centre them when the edge is active. */
SoftEdge makeSoftEdge (float centreValue, float endValue) noexcept;

/** The share an amount contributes to the combined weight ("ZEMRA_SOFT_DC"). */
float softEdgeDc (float amount) noexcept;

/** Ramp profile of u: linear or smoothstep, of u clamped to 0..1. */
double softEdgeShape (double u, bool linear) noexcept;

/** "ZEMRA_BAKED_LEVEL_COMPOSE": whether the stored base table's level is left out of the
    display mapping. Read once on first use. [any thread] */
bool bakedLevelComposeEnabled() noexcept;

} // namespace shaper
