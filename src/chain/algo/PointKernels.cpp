/*
 * Computes the pointwise curve shapers: two kernels move the position x, the others reshape an
 * evaluated y. The noise kernels draw on valueNoise or fractalNoise, which both read lattice
 * values from latticeHash, and subtract the noise at x = 0 to keep the curve's centre in place. No
 * state is kept, so equal arguments give equal results and the calls need no order.
 */
#include "chain/algo/PointKernels.h"

#include "chain/algo/KernelMath.h"

#include <algorithm>
#include <cmath>

namespace shaper::algo
{

using namespace kernelmath;

namespace
{
    constexpr int maxFolds = 16;
    constexpr int maxChebyOrder = 12;
    constexpr int maxQuantizeSteps = 32;
    constexpr int maxGrainOctave = 10;
    constexpr int noiseOctaves = 5;
    constexpr float minFoldThreshold = 0.05f;
    constexpr float maxSeed = 65535.0f;
    constexpr double pinchSpanEpsilon = 1e-6;

    // NaN becomes 0 and the result stays within 16 bits, which leaves the upper half of the word
    // free for fractalNoise's octave number.
    std::uint32_t seedControl (float value) noexcept
    {
        return (std::uint32_t) clampDouble (roundHalfEven (value), 0.0, maxSeed);
    }
} // namespace

float warpMirrorKernel (float x, const float* controls) noexcept
{
    const float pivot = clampControl (controls[0], -1.0f, 1.0f);

    if (x <= pivot)
        return x;

    float reflected = 2.0f * pivot - x;

    if (reflected < -1.0f)
    {
        // A reflection that passes -1 bounces back off that edge: pivot -0.5 and x = 0.8 give
        // -1.8, then -0.2.
        reflected = -2.0f - reflected;

        if (reflected < -1.0f)
            reflected = -1.0f;
    }

    return std::min (reflected, 1.0f);
}

float warpPinchKernel (float x, const float* controls) noexcept
{
    const double focus = clampControl (controls[0], -1.0f, 1.0f);
    const double strength = std::exp2 (3.0 * clampControl (controls[1], -1.0f, 1.0f));
    const bool below = x < focus;
    const double span = below ? focus + 1.0 : 1.0 - focus;
    const double distance = below ? focus - x : x - focus;

    // With FOCUS on an edge, one side has no width and the division below would be by zero.
    if (span <= pinchSpanEpsilon)
        return x;

    const double g = clampDouble (distance / span, 0.0, 1.0);
    // This rational curve fixes g = 0 and g = 1, so the focus and the edges stay put. With focus 0
    // and strength 8, x = 0.5 moves to 0.5 / 4.5 = 0.111. Strength is at least 1/8, so the divisor
    // cannot reach zero.
    const double moved = span * g / ((1.0 - g) * (strength - 1.0) + 1.0);
    return (float) clampDouble (below ? focus - moved : focus + moved, -1.0, 1.0);
}

float foldSoftsatKernel (float, float y, const float* controls) noexcept
{
    const double amount = controls[0];
    const double drive = clampControl (controls[1], 0.5f, 10.0f);
    // Dividing by tanh(drive) maps y = 1 to 1 at any amount; the lower limit on drive keeps that
    // divisor away from zero.
    return (float) (y + amount * (std::tanh (drive * y) / std::tanh (drive) - y));
}

float quantizeSoftKernel (float, float y, const float* controls) noexcept
{
    constexpr double terraceOctaves = 5.0;
    const double sharpness = std::exp2 (terraceOctaves * clampControl (controls[0], 0.0f, 1.0f));
    const double steps = roundHalfEven (controls[1]);
    const double levels = steps < 2.0 ? 1.0 : (steps <= maxQuantizeSteps ? steps - 1.0 : maxQuantizeSteps - 1.0);
    // The added 0.5 centres each unit cell on a level, so f runs from -1 to 1 around it. With 5
    // steps, y = 0.1 gives a = 2.7, level 2 and f = 0.4. Sharpness 1 returns 0.1 unchanged, while
    // sharpness 32 shrinks the f term to almost nothing and gives 0, the level itself.
    const double a = (clampDouble (y, -1.0, 1.0) + 1.0) / 2.0 * levels + 0.5;
    const double level = std::floor (a);
    const double f = 2.0 * (a - level) - 1.0;
    const double sign = f > 0.0 ? 1.0 : (f < 0.0 ? -1.0 : 0.0);
    return (float) ((level + sign * std::pow (std::abs (f), sharpness) / 2.0) * 2.0 / levels - 1.0);
}

float warpFoldbackKernel (float, float y, const float* controls) noexcept
{
    const double gain = clampControl (controls[0], 0.0f, 1.0f);
    const double threshold = clampControl (controls[1], minFoldThreshold, 1.0f);
    const int folds = (int) clampDouble (roundHalfEven (controls[2]), 1.0, maxFolds);
    double drive = (2.0 * folds + 1.0) * threshold;

    // At full gain, y = 1 lands on (2 folds + 1) thresholds, just what the permitted folds can
    // bring back inside. The power scales this down to 1 at zero gain. A drive below 1 is left
    // alone, because the power would raise it beyond the reach of the folds.
    if (drive >= 1.0)
        drive = std::pow (drive, gain);

    double z = drive * y;

    // Each pass reflects at the limit that was crossed: threshold 0.5 and z = 2.0 give -1.0, then
    // 0.0. An input beyond +-1 can use up the folds and still lie outside, which the final clamp
    // handles.
    for (int i = 0; i < folds; ++i)
    {
        if (z > threshold)
            z = 2.0 * threshold - z;
        else if (z < -threshold)
            z = -2.0 * threshold - z;
        else
            break;
    }

    return (float) clampDouble (z, -threshold, threshold);
}

float warpChebyKernel (float, float y, const float* controls) noexcept
{
    const double amount = controls[0];
    const double order = clampControl (controls[1], 2.0f, (float) maxChebyOrder);
    const int lower = (int) std::floor (order);
    const int upper = std::min (lower + 1, maxChebyOrder);
    double series[maxChebyOrder + 1];
    chebyshevSeries (clampDouble (y, -1.0, 1.0), upper, series);

    // Subtracting T_k(0) keeps y = 0 at 0, and dividing by k tames the higher orders. Order 2
    // reduces to y squared; order 2.5 averages harmonics 2 and 3. At order 12 both indexes are 12,
    // so the series array is not overrun.
    const auto harmonic = [&series] (int k) { return (series[k] - chebyshevAtZero (k)) / (double) k; };
    const double low = harmonic (lower);
    return (float) (y + amount * (low + (harmonic (upper) - low) * (order - lower)));
}

float foldPulseKernel (float x, float y, const float* controls) noexcept
{
    const double depth = controls[0];
    const double width = clampControl (controls[1], 0.05f, 0.95f);
    const double count = controls[2] >= 1.0f ? (double) controls[2] : 1.0;
    const double phase = count * (x + 1.0) / 2.0;
    const double high = width > phase - std::floor (phase) ? 1.0 : -1.0;
    // A wave that is high for a fraction `width` of its cycle averages 2 width - 1. Removing that
    // gives zero mean over whole cycles: width 0.25 yields 1.5 for a quarter and -0.5 for the
    // rest, before scaling by depth / 2.
    return (float) (y + depth / 2.0 * (high - (2.0 * width - 1.0)));
}

float noiseGrainKernel (float x, float y, const float* controls) noexcept
{
    const double amount = clampControl (controls[0], 0.0f, 1.0f);
    const double density = roundHalfEven (controls[1]);
    // At least one octave keeps the cell count even, so x = 0 falls on a lattice point. Limiting
    // before the conversion also bounds the shift below: density 3 gives 8 cells, and 10 or more
    // gives 1024.
    const int octave = density <= 0.0 ? 1 : (int) std::min (density, (double) maxGrainOctave);
    const std::int32_t cells = 1 << octave;
    const std::uint32_t seed = seedControl (controls[2]);
    return (float) (y +
                    amount / 2.0 * ((double) valueNoise (x, cells, seed) - (double) valueNoise (0.0f, cells, seed)));
}

float noiseLatchKernel (float x, float y, const float* controls) noexcept
{
    double level = controls[1];

    // The negated test also sends a NaN level down this path, leaving y untouched.
    if (!(level > 0.0))
        return y;

    level = std::min (level, 1.0);
    const std::uint32_t seed = seedControl (controls[2]);
    const float color = controls[0];
    return (float) (y +
                    level / 2.0 * ((double) fractalNoise (x, color, seed) - (double) fractalNoise (0.0f, color, seed)));
}

float latticeHash (std::int32_t index, std::uint32_t seedWord) noexcept
{
    // Unsigned arithmetic wraps, so the negative indexes fractalNoise passes for x below 0 are
    // well defined.
    std::uint32_t v = ((std::uint32_t) index * 0x9E3779B1u) ^ (seedWord * 0x85EBCA77u + 0xC1CF3FC3u);
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    v *= 0x297A2D39u;
    v ^= v >> 15;
    // The top 24 bits scaled by 2^-23 cover [0, 2) exactly; shifted down to [-1, 1).
    return (float) (v >> 8) * 0x1.0p-23f - 1.0f;
}

float valueNoise (float x, std::int32_t cells, std::uint32_t seed) noexcept
{
    const double p = (clampDouble (x, -1.0, 1.0) + 1.0) / 2.0 * cells;
    // At x = 1 the floor would open a cell past the end; the cap gives t = 1 in the last cell
    // instead, which evaluates to its right lattice value.
    const double cell = std::min (std::floor (p), (double) (cells - 1));
    const double t = p - cell;
    const auto i = (std::int32_t) cell;
    const double h0 = latticeHash (i, seed);
    const double h1 = latticeHash (i + 1, seed);
    return (float) (h0 + (3.0 - 2.0 * t) * t * t * (h1 - h0));
}

float fractalNoise (float x, float color, std::uint32_t seed) noexcept
{
    const double c = clampControl (color, 0.0f, 1.0f);
    const double position = clampDouble (x, -1.0, 1.0);
    double sum = 0.0;
    double energy = 0.0;

    for (int k = 0; k < noiseOctaves; ++k)
    {
        // Octaves fade in one after another as color rises. At color 0.75 the first three have
        // full weight, the fourth has 0.25 and the fifth is skipped. The first is always at full
        // weight, so the energy divisor is at least 1.
        double weight = 4.0 * c * c - k + 1.0;

        if (weight <= 0.0)
            break;

        weight = std::min (weight, 1.0);
        const double frequency = std::ldexp (1.0, k);
        const double amplitude = std::sqrt (frequency) * weight;
        const double p = frequency * 2.0 * position;
        const double cell = std::floor (p);
        const double t = p - cell;
        const auto m = (std::int32_t) cell;
        // The octave number above the seed bits gives every octave its own lattice.
        const std::uint32_t word = seed | ((std::uint32_t) (k + 1) << 16);
        const double hPrev = latticeHash (m - 1, word);
        const double h0 = latticeHash (m, word);
        const double h1 = latticeHash (m + 1, word);
        const double h2 = latticeHash (m + 2, word);
        // The cubic passes through h0 at t = 0 and h1 at t = 1, with slopes taken from the outer
        // neighbours, so adjoining cells meet without a kink.
        const double value =
            h0 + t / 2.0 *
                     ((h1 - hPrev) + t * (2.0 * hPrev - 5.0 * h0 + 4.0 * h1 - h2 + t * (3.0 * (h0 - h1) + h2 - hPrev)));
        sum += amplitude * value;
        energy += amplitude * amplitude;
    }

    return (float) (sum / std::sqrt (energy));
}

} // namespace shaper::algo
