#pragma once

#include <cstdint>

namespace shaper::algo
{

// The point kernels of the fold, warp and noise algorithms: two position kernels that remap x
// before the curve is evaluated and the value kernels that reshape an evaluated y. Pure functions
// of their arguments (controls in the descriptor's control order); they clamp what they read and
// run on any thread, allocation-free. The harmonic shapers live in HarmonicShapers.h.

/** Positions right of PIVOT are reflected back across it. */
float warpMirrorKernel (float x, const float* controls) noexcept;

/** Draws positions toward (PINCH > 0) or away from (PINCH < 0) FOCUS. */
float warpPinchKernel (float x, const float* controls) noexcept;

/** Blend toward a normalised tanh saturation. */
float foldSoftsatKernel (float x, float y, const float* controls) noexcept;

/** Soft terraces: every one of STEPS steps flattened around its level by TERRACE. */
float quantizeSoftKernel (float x, float y, const float* controls) noexcept;

/** Folds the driven value back inside +-THRESH up to FOLDS times. */
float warpFoldbackKernel (float x, float y, const float* controls) noexcept;

/** Adds a Chebyshev harmonic of (fractional) ORDER, offset so that 0 stays at 0. */
float warpChebyKernel (float x, float y, const float* controls) noexcept;

/** Adds a zero-mean pulse wave of duty WIDTH with COUNT cycles across the input range. */
float foldPulseKernel (float x, float y, const float* controls) noexcept;

/** Adds seeded value noise, offset so that the value at x = 0 is kept. */
float noiseGrainKernel (float x, float y, const float* controls) noexcept;

/** Adds seeded octave noise, offset so that the value at x = 0 is kept. */
float noiseLatchKernel (float x, float y, const float* controls) noexcept;

/** Integer lattice hash of (index, seed word) to a value in [-1, 1). */
float latticeHash (std::int32_t index, std::uint32_t seedWord) noexcept;

/** Smoothstep value noise over `cells` cells spanning x in -1..1. */
float valueNoise (float x, std::int32_t cells, std::uint32_t seed) noexcept;

/** Catmull-Rom octave noise, one to five octaves by `color`, normalised by its energy. */
float fractalNoise (float x, float color, std::uint32_t seed) noexcept;

} // namespace shaper::algo
