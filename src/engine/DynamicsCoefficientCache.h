#pragma once

namespace shaper
{

// The last release and attack coefficients of one stage's dynamics, with the settings they came
// from, so that a steady block costs three comparisons instead of two exponentials. One per stage,
// owned by the processor for its whole life; audio thread only.
struct DynamicsCoefficientCache
{
    float cachedTimeMs = 0.0f;
    float cachedAtkMs = 0.0f;
    // No real rate, so the first call always computes.
    double cachedRate = -1.0;
    double cachedReleaseMul = 0.0;
    double cachedAttackCoef = 0.0;

    /** The release multiplier and attack coefficient for the times at the processing rate:
        exp (-1 / max (1, ms x 0.001 x rate)) each, 0 for a time not above 0. Recomputes only when an
        input differs exactly (a NaN never matches). */
    void coefficients (float timeMs, float atkMs, double rate, double& releaseMul, double& attackCoef) noexcept;

    /** One time constant in samples, at least one sample; 0 for a time not above 0. */
    static double coefficientOf (float ms, double rate) noexcept;
};

} // namespace shaper
