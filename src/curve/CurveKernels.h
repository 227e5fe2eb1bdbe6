#pragma once

#include <array>
#include <vector>

namespace shaper::model
{

// Table-level kernels of two chain algorithms that act on the whole sampled curve: a windowed-sinc
// low-pass along the input axis ("curve.lp") and a rotation about the origin ("curve.rotate"), with
// the lookups that read their results. They run wherever a curve is evaluated, the audio thread's
// re-bake included, and allocate nothing once their work buffers are reserved.

constexpr int runTableSize = 2049;          // sample k belongs to x = k / 1024 - 1
constexpr int sincTaps = 65;                // taps -32..32
constexpr int sincTableSize = sincTaps + 1; // the taps and their sum

using SincTable = std::array<float, sincTableSize>;

/** Work buffers of the low-pass, reserved once for inputs of up to maxInput samples. */
struct LowPassWork
{
    static constexpr int maxInput = 4097;
    static constexpr int maxExtended = 8325; // maxInput plus the widest reflected margins

    void reserve();

    std::vector<float> extended;
    std::vector<double> integral;
    std::vector<double> accumulator;
    std::vector<double> output;
};

/** Blackman-windowed sinc taps for cutoff c, with their sum in the last entry. */
void fillSincWindow (float* destination, float c) noexcept;

/** The shared table for c = 4, built once per process. */
const SincTable& sharedSincWindow() noexcept;

/** Cutoff in cycles over the input range [-1, 1]: 512 at amount 0 down to 3 at amount 1. */
float lowPassSpan (float amount) noexcept;

/** Half-width of the low-pass kernel in samples for an n-sample table. */
double lowPassHalfWidth (int n, float amount) noexcept;

/** Low-passes n samples (n <= LowPassWork::maxInput) into destination (n doubles). */
void lowPassFilter (const float* samples, int n, float amount, LowPassWork& work, double* destination) noexcept;

/** The curve low-pass: control 0 is the amount; the result goes to destination (or back into
    samples when destination is null) and the two end samples keep their input values. */
void lowPassCurve (float* samples, int n, const float* controls, LowPassWork& work,
                   float* destination = nullptr) noexcept;

/** Magnitude response of the low-pass at frequency f, for display. */
float lowPassResponse (float amount, float frequency) noexcept;

/** A Gaussian approximation of the same response, for display. */
float lowPassGaussianResponse (float amount, float frequency) noexcept;

/** Rotates the 2049 samples of ys about the origin by control r (at most 98% of the angle at which
    the curve would turn back), writing rotated x to xs and rotated y to ys. Returns whether the
    rotated x values never decrease. */
bool rotateCurve (float* xs, float* ys, float control) noexcept;

/** Where the last rotated lookup found its bracket, so that an upward walk finds the next one in a
    few steps. */
struct RotationHint
{
    const float* xs = nullptr;
    int index = 0;
};

/** y of the rotated curve at x, clamped to [-1, 1]; useHint only for monotonic x arrays. */
float rotatedLookup (const float* xs, const float* ys, int n, bool useHint, float x, RotationHint& hint) noexcept;

/** Linear lookup in a 2049-point run table. */
float lookupRunTable (const float* table, float x) noexcept;

} // namespace shaper::model
