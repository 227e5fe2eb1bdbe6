#pragma once

#include <cstdint>

namespace shaper::algo
{

class KernelScratch;

// tame.slew: Gaussian smoothing of the curve's deviation from the chord between its ends, done
// as a scaling of the residual's sine modes. Runs whose length minus one is a power of two (the
// 2049-sample bake runs among them) go through the shared FFT; other lengths use the direct double
// sum. Same contract as the other table kernels: 3..4097 samples, scratch only, no allocation.

void tameSlewKernel (float* values, std::int32_t count, const float* controls, KernelScratch& scratch) noexcept;

/** Smooths `input` into `output` (count samples, ends kept, interior clamped to -1..1); returns
    false, writing nothing, when SLEW gives no smoothing. `useFft` false forces the direct sum. */
bool gaussianSineSmooth (const float* input, double* output, int count, const float* controls, KernelScratch& scratch,
                         bool useFft = true) noexcept;

/** The sine series of the residual by the direct O(n^2) sum: scratch.slewDirectResult[1..n-2]
    receives the smoothed residual of scratch.slewResidual with mode weights scratch.slewWeights. */
void sineSmoothDirect (int count, KernelScratch& scratch) noexcept;

/** Moves the middle of a smoothed run `output` back to the input's middle value without breaking
    its shape or its range (odd runs). */
void restoreMiddle (const float* input, double* output, int count) noexcept;

} // namespace shaper::algo
