#pragma once

#include <cstdint>

namespace eqkit
{

// A fade between 0 and 1 over a fixed length: a linear position shaped by a smoothstep, and, when
// it is retargeted midway, a cubic that starts at the present value with the present slope and
// lands on the new target with zero slope, so a reversal never kinks. The band's enable fade and
// the two channel gains of its ring placement are such fades. A plain value; [the engine's thread].
struct EnableFade
{
    float current = 1.0f; // linear position 0..1
    float target = 1.0f;
    float step = 0.0f; // 1 / length
    float length = 1.0f;
    bool cubicRetarget = true;
    bool cubicRunning = false;
    std::int32_t cubicCounter = 0;
    double cubicInverseDuration = 0.0;
    double c0 = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0;

    /** One sample: the next shaped value. */
    float advance() noexcept;

    /** A new target; a running fade continues from its present value and slope. */
    void retarget (float x) noexcept;

    /** Jumps to x with nothing running. */
    void jumpTo (float x) noexcept;

    /** The length in samples (at least 1) with its step. */
    void setLength (std::int32_t samples) noexcept;

    /** The cubic's value at t in 0..1. */
    double cubicAt (double t) const noexcept { return c0 + t * (c1 + t * (c2 + t * c3)); }

    /** Moving: a cubic runs or the position is not at its target. */
    bool running() const noexcept { return cubicRunning || current != target; }
};

/** The smoothstep (3 - 2p) p^2. Pure. */
inline float smoothstep (float p) noexcept
{
    return (3.0f - 2.0f * p) * p * p;
}

} // namespace eqkit
