#pragma once

#include <array>
#include <cstdint>

namespace shaper::algo
{

// The harmonic waveshapers (warp.paint, warp.shapeof, filter.vowel): each builds a small harmonic
// spectrum from its controls and turns it into a polynomial shaper of the evaluated value. Their
// prepare hooks store the shaper's normalisation peak in control slot 5 once per control block, so
// the value kernels need not compute it per point. Pure functions; any thread; no allocation.

constexpr int maxHarmonics = 12;

/** Amplitudes a_1..a_N at indexes 1..N (index 0 unused). */
using HarmonicAmplitudes = std::array<double, maxHarmonics + 1>;

/** Control slot in which the prepare hooks store the normalisation peak. */
constexpr int harmonicPeakSlot = 5;

/** One vowel's three formants: frequencies in Hz, levels in dB, bandwidths in Hz. Constant data
    (`vowelFormants`), read from any thread. */
struct VowelFormants
{
    std::array<float, 3> frequencyHz;
    std::array<float, 3> levelDb;
    std::array<float, 3> widthHz;
};

/** The formant table of filter.vowel, vowels 0 to 4. */
extern const std::array<VowelFormants, 5> vowelFormants;

/** Harmonic spacing (Hz) at which the formants are sampled. */
constexpr double vowelHarmonicSpacingHz = 164.8;

/** Amplitudes of warp.paint; returns N. */
int paintHarmonics (const float* controls, HarmonicAmplitudes& amplitudes) noexcept;

/** Amplitudes of warp.shapeof (a blend of three target spectra); returns N. */
int shapeTargetHarmonics (const float* controls, HarmonicAmplitudes& amplitudes) noexcept;

/** Target spectrum `kind` (0 odd 1/k^2, 1 alternating odd 1/k, 2 all 1/k) at harmonic k. */
double targetSpectrum (int kind, int k) noexcept;

/** Amplitudes of filter.vowel (formant peaks sampled at the harmonics); returns N = 12. */
int vowelHarmonics (const float* controls, HarmonicAmplitudes& amplitudes) noexcept;

/** Divides a_1..a_N by the largest |a_k|; false (amplitudes untouched) when that is <= 1e-12. */
bool normaliseHarmonics (HarmonicAmplitudes& amplitudes, int count) noexcept;

/** H(z) = z + sum over k = 2..N of a_k (T_k(z) - T_k(0) - T_k'(0) z). */
double harmonicPolynomial (const HarmonicAmplitudes& amplitudes, int count, double z) noexcept;

/** Largest |H| over 257 points of cos(i pi / 256), corrected for the sampling. */
double harmonicPeak (const HarmonicAmplitudes& amplitudes, int count) noexcept;

/** The FLAT-off shaper: y + blend (H(clamp(y))/peak - y) after normalising (amplitudes are
    changed); `storedPeak` is used when above 0. */
float harmonicShape (HarmonicAmplitudes& amplitudes, int count, float y, double blend, double storedPeak) noexcept;

/** The FLAT-on shaper: the raw series normalised by its weighted amplitude sum. */
float harmonicShapeFlat (const HarmonicAmplitudes& amplitudes, int count, float y, double blend) noexcept;

/** Shared prepare hook body: writes the normalisation peak (or 0) into slot 5. */
void prepareHarmonicPeak (float* controls, int (*amplitudesOf) (const float*, HarmonicAmplitudes&), bool flat) noexcept;

float warpPaintKernel (float x, float y, const float* controls) noexcept;
void warpPaintPrepare (float* controls) noexcept;

float warpShapeofKernel (float x, float y, const float* controls) noexcept;
void warpShapeofPrepare (float* controls) noexcept;

float filterVowelKernel (float x, float y, const float* controls) noexcept;
void filterVowelPrepare (float* controls) noexcept;

} // namespace shaper::algo
