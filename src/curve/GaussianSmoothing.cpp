/*
 * Smooths a sampled curve at one x by averaging 25 linear lookups spread over a window around it.
 * The window is narrowed so that it does not cross an end of [-1, 1] or an inside centre, and a
 * window of almost no width falls back to the plain lookup. The weights depend on the sharpness
 * alone, so the caller's cache carries them from one x to the next.
 */
#include "curve/GaussianSmoothing.h"

#include "curve/ShapingPrimitives.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{
namespace
{
    constexpr float minHalfWidth = 1.0e-6f;

    bool centreInside (float c)
    {
        return c > -1.0f && c < 1.0f;
    }

    // Sets built last along with the sum and the sharpness, which gaussianSmoothAt relies on to
    // reuse the weights.
    void rebuildKernel (GaussianKernelCache& cache, float sharpness)
    {
        float sum = 0.0f;
        for (int i = -GaussianKernelCache::halfTaps; i <= GaussianKernelCache::halfTaps; ++i)
        {
            const float u = static_cast<float> (i) / static_cast<float> (GaussianKernelCache::halfTaps);
            const float g = std::exp (-(u * u) * sharpness);
            cache.weights[i + GaussianKernelCache::halfTaps] = g;
            sum += g;
        }
        cache.weightSum = sum;
        cache.lastSharpness = sharpness;
        cache.built = true;
    }
} // namespace

float gaussianSmoothAt (float x, float width, const GaussianSmoothParams& params, const float* values, int count,
                        GaussianKernelCache& cache) noexcept
{
    const bool hasCentre = centreInside (params.centre);
    float reach = std::min (x + 1.0f, 1.0f - x);
    if (hasCentre)
        reach = std::min (reach, std::abs (x - params.centre));

    float halfWidth = 0.0f;
    if (params.power != 1.0f)
    {
        // With width 0.2 and reach 0.1 the share is 0.5; power 2 then gives a half-width of 0.25 *
        // 0.2 = 0.05, where power 1 would give 0.1. A width of 0 or less skips the division.
        const float share = width > 0.0f ? std::min (reach / width, 1.0f) : 0.0f;
        halfWidth = std::min (reach, std::pow (share, params.power) * width);
    }
    else
    {
        halfWidth = std::min ({ width, x + 1.0f, 1.0f - x });
        if (hasCentre)
            halfWidth = std::min (halfWidth, std::abs (x - params.centre));
    }

    // Also catches a non-number width: the plain lookup is then the answer.
    if (!(halfWidth > minHalfWidth))
        return sampleTableLinear (values, count, x);

    if (!cache.built || cache.lastSharpness != params.sharpness)
        rebuildKernel (cache, params.sharpness);

    float sum = 0.0f;
    for (int i = -GaussianKernelCache::halfTaps; i <= GaussianKernelCache::halfTaps; ++i)
    {
        const float offset = static_cast<float> (i) / static_cast<float> (GaussianKernelCache::halfTaps);
        // The half-width does not exceed the distance to either end, so the clamp only absorbs
        // rounding.
        const float tap = std::min (std::max (x + offset * halfWidth, -1.0f), 1.0f);
        sum += cache.weights[i + GaussianKernelCache::halfTaps] * sampleTableLinear (values, count, tap);
    }
    // Dividing by the sum of the weights leaves a constant curve at its own height.
    const float smoothed = sum / cache.weightSum;

    if (params.mix == 1.0f)
        return smoothed;
    const float plain = sampleTableLinear (values, count, x);
    return plain + (smoothed - plain) * params.mix;
}

float smoothTableAt (const float* values, float x, const float* block, GaussianKernelCache& cache) noexcept
{
    // The block order is width first, then the four parameters in the order the struct declares
    // them.
    const GaussianSmoothParams params{ block[1], block[2], block[3], block[4] };
    return gaussianSmoothAt (x, block[0], params, values, smoothedTableSize, cache);
}

} // namespace shaper::model
