#pragma once

#include "chain/algo/AlgoDesc.h"

#include <cstdint>

namespace shaper::algo
{

// The tame kernels that smooth or flatten a whole curve: the table kernels tame.squeeze,
// tame.round, tame.iron and tame.taylor, and the node-state kernels tame.pull and tame.gravity.
// Table kernels rewrite a run of samples at x = 2i/(count - 1) - 1 in place, using only the
// scratch they are handed, and leave the run untouched when it is null or its length is outside
// the kernel's range. They run inside bakes on whichever thread bakes (the audio thread included)
// and never allocate; several threads may run them at once on separate scratches.

/** Squeezes the curve's detail toward a low-order Chebyshev fit around a reference (3..4097). */
void tameSqueezeKernel (float* values, std::int32_t count, const float* controls, KernelScratch& scratch) noexcept;

/** Draws a node toward the diagonal by PULL. */
void tamePullKernel (NodeState& state, const float* controls) noexcept;

/** Raises an interior node's smoothing toward 1 by GRAVITY. */
void tameGravityKernel (NodeState& state, const float* controls) noexcept;

/** Double moving average of width RADIUS, blended by AMOUNT, middle kept in place (5..4097). */
void tameRoundKernel (float* values, std::int32_t count, const float* controls, KernelScratch& scratch) noexcept;

/** Makes the curve the identity within REACH of the middle, joined softly by EDGE (3..4097). */
void tameIronKernel (float* values, std::int32_t count, const float* controls, KernelScratch& scratch) noexcept;

/** Blends toward the identity and a least-squares sine/cosine fit (3..4097). */
void tameTaylorKernel (float* values, std::int32_t count, const float* controls, KernelScratch& scratch) noexcept;

/** Builds the squeeze reference through (first, middle, last) into out[0..n-1]; returns true for
    the bent form (two lines joined by a cubic), false for the straight line. */
bool squeezeReference (double first, double middle, double last, int count, double* out) noexcept;

/** Tapered Chebyshev fit of degree `degree` (1..7, fractional tapers) of a residual, pinned to zero
    at both ends and the middle. Caches its cell weights in the scratch per run length. */
void chebyshevFit (const double* residual, int count, double degree, double* out, KernelScratch& scratch) noexcept;

/** When the input run is non-decreasing, blends the output toward the reference just enough that
    no step of it decreases. */
void keepMonotone (const float* input, double* output, const double* reference, int count, bool uniform) noexcept;

/** Trapezoid prefix integral: out[0] = 0, out[k] = out[k-1] + (run[k-1] + run[k]) / 2. */
void prefixIntegral (const double* run, double* out, int count) noexcept;

} // namespace shaper::algo
