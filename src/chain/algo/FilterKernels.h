#pragma once

#include <cstdint>

namespace shaper::algo
{

class KernelScratch;

// The filter table kernels: filter.hp keeps only the fast wiggles of the curve's deviation from
// the diagonal, filter.morpho dilates or erodes the run. Same contract as the tame table kernels:
// runs of 3..4097 samples in place, scratch buffers only, no allocation, any baking thread.

void filterHighpassKernel (float* values, std::int32_t count, const float* controls, KernelScratch& scratch) noexcept;

void filterMorphoKernel (float* values, std::int32_t count, const float* controls, KernelScratch& scratch) noexcept;

/** Box blur of half-width r (fractional edges) with the run reflected about its end samples,
    computed as a running sum. `in` and `out` must not overlap. */
void boxBlurMirrored (const double* in, double* out, int count, double halfWidth) noexcept;

} // namespace shaper::algo
