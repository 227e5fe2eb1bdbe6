#pragma once

namespace shaper::model
{
/** Parameters of one Gaussian smoothing of a sampled curve ("curve.lp", "warp.coil"). */
struct GaussianSmoothParams
{
    float mix = 1.0f;       // 1 = fully smoothed
    float sharpness = 0.0f; // exponent factor of the Gaussian
    float power = 1.0f;     // 1 = plain width limiting near the ends and the centre
    float centre = 2.0f;    // strictly inside (-1, 1) also limits the width; otherwise none
};

/** The 25 tap weights of the last sharpness used. Belongs to one bake scratch and therefore to
    one thread; starts empty so that the first use builds it. */
struct GaussianKernelCache
{
    static constexpr int tapCount = 25;
    static constexpr int halfTaps = 12;

    float lastSharpness = 0.0f;
    float weights[tapCount] = {};
    float weightSum = 0.0f;
    bool built = false;
};

/** The sampled curve smoothed at x by a 25-tap Gaussian whose half-width shrinks near the ends
    (and near a centre). Allocates nothing; re-entrant apart from the cache. */
float gaussianSmoothAt (float x, float width, const GaussianSmoothParams& params, const float* values, int count,
                        GaussianKernelCache& cache) noexcept;

/** Number of values in a sampled curve read by smoothTableAt. */
constexpr int smoothedTableSize = 2049;

/** gaussianSmoothAt over a 2049-value curve; block holds width, mix, sharpness, power, centre. */
float smoothTableAt (const float* values, float x, const float* block, GaussianKernelCache& cache) noexcept;

} // namespace shaper::model
