/*
 * Shapes a sample with a weighted sum of Chebyshev polynomials, whose weights come from one of
 * three spectrum recipes. Each kernel passes its recipe to a common shaper, which either divides
 * an origin-anchored polynomial by its peak or takes the flat variant with a closed-form bound.
 * The matching prepare function should run after the controls change: it stores the peak in a
 * control slot, from which the kernel reads it for each sample.
 */
#include "chain/algo/HarmonicShapers.h"

#include "chain/algo/KernelMath.h"

#include <algorithm>
#include <cmath>

namespace shaper::algo
{

using namespace kernelmath;

// Neighbouring rows are blended by the vowel control, so row order matters, and frequencies must
// stay positive because their logarithms are taken.
const std::array<VowelFormants, 5> vowelFormants{ {
    { { 730.0f, 1090.0f, 2440.0f }, { 0.0f, -7.0f, -9.0f }, { 80.0f, 90.0f, 120.0f } },
    { { 530.0f, 1840.0f, 2480.0f }, { 0.0f, -12.0f, -22.0f }, { 60.0f, 90.0f, 150.0f } },
    { { 270.0f, 2290.0f, 3010.0f }, { 0.0f, -23.0f, -28.0f }, { 60.0f, 100.0f, 170.0f } },
    { { 570.0f, 840.0f, 2410.0f }, { 0.0f, -7.0f, -18.0f }, { 70.0f, 80.0f, 130.0f } },
    { { 300.0f, 870.0f, 2240.0f }, { 0.0f, -19.0f, -27.0f }, { 60.0f, 90.0f, 170.0f } },
} };

namespace
{
    constexpr double silentSpectrum = 1e-12;
    constexpr int peakSamples = 256;
    constexpr float flatThreshold = 0.5f;

    /** ORDER rounded, at most 12, 2 when below 2. */
    int harmonicOrder (float control) noexcept
    {
        const double order = roundHalfEven (control);
        return order < 2.0 ? 2 : (int) std::min (order, (double) maxHarmonics);
    }

    double largestAmplitude (const HarmonicAmplitudes& amplitudes, int count) noexcept
    {
        double largest = 0.0;

        for (int k = 1; k <= count; ++k)
            largest = std::max (largest, std::abs (amplitudes[(std::size_t) k]));

        return largest;
    }

    float shapeWith (int (*amplitudesOf) (const float*, HarmonicAmplitudes&), const float* controls, float y,
                     float blendControl, float flatControl) noexcept
    {
        // The spectrum is rebuilt for every sample; only the peak, which costs far more, is taken
        // from the controls.
        HarmonicAmplitudes amplitudes{};
        const int count = amplitudesOf (controls, amplitudes);
        const double blend = clampControl (blendControl, 0.0f, 1.0f);

        if (flatControl > flatThreshold)
            return harmonicShapeFlat (amplitudes, count, y, blend);

        return harmonicShape (amplitudes, count, y, blend, controls[harmonicPeakSlot]);
    }
} // namespace

int paintHarmonics (const float* controls, HarmonicAmplitudes& amplitudes) noexcept
{
    amplitudes.fill (0.0);
    const int count = harmonicOrder (controls[3]);
    const double reach = clampControl (controls[0], 0.0f, 1.0f);
    const double balance = clampControl (controls[1], -1.0f, 1.0f);
    amplitudes[1] = 1.0;

    for (int k = 2; k <= count; ++k)
    {
        // Balance weakens one parity and leaves the other at full level. With reach 0.5 and
        // balance 0.5, harmonic 2 gets 0.5 and harmonic 3 gets 0.25 * 0.5 = 0.125.
        const double tilt = (k & 1) != 0 ? std::min (1.0 - balance, 1.0) : std::min (1.0 + balance, 1.0);
        amplitudes[(std::size_t) k] = std::pow (reach, k - 1) * tilt;
    }

    return count;
}

double targetSpectrum (int kind, int k) noexcept
{
    const bool odd = (k & 1) != 0;

    switch (kind)
    {
    case 0:
        return odd ? 1.0 / ((double) k * k) : 0.0;
    case 1:
        if (!odd)
            return 0.0;
        // The sign alternates along the odd harmonics: 1, -1/3, 1/5, -1/7.
        return (((k - 1) / 2) & 1) == 0 ? 1.0 / k : -1.0 / k;
    default:
        return 1.0 / k;
    }
}

int shapeTargetHarmonics (const float* controls, HarmonicAmplitudes& amplitudes) noexcept
{
    amplitudes.fill (0.0);
    const int count = harmonicOrder (controls[2]);
    const double target = clampControl (controls[0], 0.0f, 2.0f);
    // Capped at 1 so that lower + 1 stays a valid kind: target 2 gives lower 1 and fraction 1,
    // which is purely kind 2. Target 1.5 mixes kinds 1 and 2 equally.
    const int lower = (int) std::min (std::floor (target), 1.0);
    const double fraction = target - lower;
    double lowerSum = 0.0;
    double upperSum = 0.0;

    for (int j = 1; j <= count; ++j)
    {
        // Dividing by these sums gives both spectra the same total weight before mixing. They
        // cannot be 0, because harmonic 1 contributes 1 to each.
        lowerSum += std::abs (targetSpectrum (lower, j));
        upperSum += std::abs (targetSpectrum (lower + 1, j));
    }

    for (int k = 1; k <= count; ++k)
        amplitudes[(std::size_t) k] = (1.0 - fraction) * targetSpectrum (lower, k) / lowerSum +
                                      fraction * targetSpectrum (lower + 1, k) / upperSum;

    return count;
}

int vowelHarmonics (const float* controls, HarmonicAmplitudes& amplitudes) noexcept
{
    amplitudes.fill (0.0);
    const double vowel = clampControl (controls[0], 0.0f, 4.0f);
    // Capped at 3 so that the next row exists; vowel 4 becomes row 3 with c = 1, which is row 4
    // alone.
    const int first = (int) std::min (std::floor (vowel), 3.0);
    const double c = vowel - first;
    const double shift = clampControl (controls[2], 0.5f, 2.0f);
    const auto& from = vowelFormants[(std::size_t) first];
    const auto& to = vowelFormants[(std::size_t) first + 1];

    for (std::size_t j = 0; j < 3; ++j)
    {
        // Frequencies blend on a logarithmic scale: halfway between 730 and 530 Hz lies about 622
        // Hz, not 630.
        const double frequency =
            std::exp ((1.0 - c) * std::log ((double) from.frequencyHz[j]) + c * std::log ((double) to.frequencyHz[j])) *
            shift;
        const double halfWidth = ((1.0 - c) * from.widthHz[j] + c * to.widthHz[j]) / 2.0;
        const double gain = std::pow (10.0, ((1.0 - c) * from.levelDb[j] + c * to.levelDb[j]) / 20.0);

        for (int k = 1; k <= maxHarmonics; ++k)
        {
            const double offset = vowelHarmonicSpacingHz * k - frequency;
            // A resonance curve that reaches `gain` at the formant and half of it one half-width
            // away. The three formants add up.
            amplitudes[(std::size_t) k] += gain * halfWidth * halfWidth / (offset * offset + halfWidth * halfWidth);
        }
    }

    return maxHarmonics;
}

// Scales the largest magnitude to 1 in place. A silent spectrum is left as it is and reported as
// false, which avoids dividing by almost nothing.
bool normaliseHarmonics (HarmonicAmplitudes& amplitudes, int count) noexcept
{
    const double largest = largestAmplitude (amplitudes, count);

    if (largest <= silentSpectrum)
        return false;

    for (int k = 1; k <= count; ++k)
        amplitudes[(std::size_t) k] /= largest;

    return true;
}

double harmonicPolynomial (const HarmonicAmplitudes& amplitudes, int count, double z) noexcept
{
    double series[maxHarmonics + 1];
    chebyshevSeries (z, count, series);
    // The fundamental enters as z itself, so amplitudes[1] is not read here. Each higher term
    // loses its value and slope at 0, so the sum passes through 0 with slope 1: harmonic 2 adds
    // 2z^2 and harmonic 3 adds 4z^3.
    double sum = z;

    for (int k = 2; k <= count; ++k)
        sum += amplitudes[(std::size_t) k] * (series[k] - chebyshevAtZero (k) - chebyshevSlopeAtZero (k) * z);

    return sum;
}

double harmonicPeak (const HarmonicAmplitudes& amplitudes, int count) noexcept
{
    double peak = 0.0;

    for (int i = 0; i <= peakSamples; ++i)
        peak = std::max (peak, std::abs (harmonicPolynomial (amplitudes, count, std::cos (i * pi / peakSamples))));

    // Sampling at 257 points can miss the true peak by up to the curvature of the fastest harmonic
    // between two samples; this factor restores it.
    const double step = pi / (2.0 * peakSamples);
    // For 12 harmonics the divisor is about 0.9973, which raises the peak by some 0.27 percent.
    return peak / (1.0 - (double) count * count * step * step / 2.0);
}

float harmonicShape (HarmonicAmplitudes& amplitudes, int count, float y, double blend, double storedPeak) noexcept
{
    if (!normaliseHarmonics (amplitudes, count))
        return y;

    // A stored peak is valid only for this same normalised spectrum. Without one, the peak is
    // searched again for each sample, at 257 polynomial evaluations.
    const double peak = storedPeak > 0.0 ? storedPeak : harmonicPeak (amplitudes, count);

    // Written as a negation so that a NaN peak also returns the input.
    if (!(peak > silentSpectrum))
        return y;

    const double shaped = harmonicPolynomial (amplitudes, count, clampDouble (y, -1.0, 1.0)) / peak;
    return (float) (y + blend * (shaped - y));
}

float harmonicShapeFlat (const HarmonicAmplitudes& amplitudes, int count, float y, double blend) noexcept
{
    double series[maxHarmonics + 1];
    chebyshevSeries (clampDouble (y, -1.0, 1.0), count, series);
    double sum = 0.0;
    double sumAtZero = 0.0;
    double weight = 0.0;

    for (int k = 1; k <= count; ++k)
    {
        const double a = amplitudes[(std::size_t) k];
        sum += a * series[k];
        sumAtZero += a * chebyshevAtZero (k);
        // An odd term is 0 at the origin and moves by at most 1; an even one can move by 2. With
        // amplitudes 1 and 0.5 the weight is 2, and y = 1 gives (1.5 + 0.5) / 2 = 1, so the shaped
        // value stays within -1..1.
        weight += std::abs (a) * ((k & 1) != 0 ? 1.0 : 2.0);
    }

    if (weight <= silentSpectrum)
        return y;

    return (float) (y + blend * ((sum - sumAtZero) / weight - y));
}

void prepareHarmonicPeak (float* controls, int (*amplitudesOf) (const float*, HarmonicAmplitudes&), bool flat) noexcept
{
    HarmonicAmplitudes amplitudes{};
    const int count = amplitudesOf (controls, amplitudes);

    if (flat || !normaliseHarmonics (amplitudes, count))
    {
        // Zero tells harmonicShape that no peak is stored; the flat variant does not read the
        // slot.
        controls[harmonicPeakSlot] = 0.0f;
        return;
    }

    controls[harmonicPeakSlot] = (float) harmonicPeak (amplitudes, count);
}

float warpPaintKernel (float, float y, const float* controls) noexcept
{
    // The blend and flat controls sit at different indexes in each algorithm, and the prepare
    // function must test the same flat control as its kernel.
    return shapeWith (paintHarmonics, controls, y, controls[2], controls[4]);
}

void warpPaintPrepare (float* controls) noexcept
{
    prepareHarmonicPeak (controls, paintHarmonics, controls[4] > flatThreshold);
}

float warpShapeofKernel (float, float y, const float* controls) noexcept
{
    return shapeWith (shapeTargetHarmonics, controls, y, controls[1], controls[3]);
}

void warpShapeofPrepare (float* controls) noexcept
{
    prepareHarmonicPeak (controls, shapeTargetHarmonics, controls[3] > flatThreshold);
}

float filterVowelKernel (float, float y, const float* controls) noexcept
{
    return shapeWith (vowelHarmonics, controls, y, controls[1], controls[3]);
}

void filterVowelPrepare (float* controls) noexcept
{
    prepareHarmonicPeak (controls, vowelHarmonics, controls[3] > flatThreshold);
}

} // namespace shaper::algo
