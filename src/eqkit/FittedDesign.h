#pragma once

#include "eqkit/SectionDesign.h"

#include <array>
#include <cstdint>

namespace eqkit
{

// A logarithmic grid of normalised frequencies from 2.5 Hz at 48 kHz up to 0.495 of the sample
// rate, with the three basis values of a biquad's squared magnitude at each point. The three grids
// the fitted designs use are namespace constants built before main; read-only afterwards.
struct FitGrid
{
    static constexpr int capacity = 48;

    std::int32_t count = 0;
    std::array<double, capacity> cosSq{};  // cos^2 (pi nu)
    std::array<double, capacity> sinSq{};  // sin^2 (pi nu)
    std::array<double, capacity> sin2Sq{}; // sin^2 (2 pi nu)
    std::array<double, capacity> nu{};

    /** A grid of n points, n clamped to 2..48. */
    static FitGrid build (int n) noexcept;
};

extern const FitGrid fitGrid12;
extern const FitGrid fitGrid24;
extern const FitGrid fitGrid48;

// A biquad denominator 1 + p1 z^-1 + p2 z^-2 and numerator b0 + b1 z^-1 + b2 z^-2.
struct BiquadPoles
{
    double p1, p2;
};

struct BiquadNumerator
{
    double b0, b1, b2;
};

// The fitted designs: matched (or closed-form shelf) poles with a numerator that makes the digital
// magnitude follow the analog prototype. They take inputs already clamped by designCoeffs and never
// fail: whatever cannot give a valid, non-silent section falls back to designDirect.
// [any thread, the audio thread included; allocate nothing]

/** What the fits of several sections at one corner have in common: sin^2 (omega0 / 2), omega0^6
    and the grid's frequency ratios nu / nu0. A caller that designs a band's sections in a row (they
    share one corner) hands the same record to each design; a design refills it whenever its grid
    or its omega0 differs from the ones held, so every value is the one the design would compute
    itself. Plain storage of the caller's; [the caller's thread]. */
struct FitCorner
{
    const FitGrid* grid = nullptr;
    double omega0 = -1.0; // no omega0 is negative: nothing held yet
    double phi0 = 0.0;
    double omegaSixth = 0.0;
    bool sixthHeld = false;
    std::array<double, FitGrid::capacity> ratio; // filled whenever grid or omega0 changes
};

/** The fitted section of the mode; grid is the fit's frequency grid (unused by Matched). corner,
    when given, shares the corner's values with the caller's other designs. */
SectionCoefficients designFitted (DesignMode mode, const FitGrid* grid, bool pinned, std::int32_t kind,
                                  double frequencyHz, double q, double gainDb, double sampleRate,
                                  FitCorner* corner = nullptr) noexcept;

/** The most sections designFittedRow designs side by side. */
constexpr int fitRowWidth = 4;

/** designFitted (mode, &grid, pinned, kind, frequencyHz, q[i], gainDb, sampleRate, &corner) into
    out[i] for each of the count (at most fitRowWidth) sections, which differ only in Q. LowPass and
    BandPass rows on a grid of a multiple of four points are fitted side by side, a section per
    vector lane, each to the bits of its own design; anything else is designed one by one. */
void designFittedRow (DesignMode mode, const FitGrid& grid, bool pinned, std::int32_t kind, double frequencyHz,
                      const double* q, int count, double gainDb, double sampleRate, FitCorner& corner,
                      SectionCoefficients* out) noexcept;

/** fitNumerator (grid, pinned, kind, omega0, q[i], linearGain, poles[i]) into out[i] for each of the
    count (at most fitRowWidth) sections; LowPass and BandPass rows on a grid of a multiple of four
    points are fitted side by side, as designFittedRow fits them. */
void fitNumeratorRow (const FitGrid& grid, bool pinned, std::int32_t kind, double omega0, const double* q, int count,
                      double linearGain, const BiquadPoles* poles, BiquadNumerator* out) noexcept;

/** The poles of z = e^(sT) for an analog pair at omega0 with damping zeta. */
BiquadPoles matchedPoles (double omega0, double zeta) noexcept;

/** The poles of a closed-form Q 1/sqrt 2 shelf at normalised frequency n (1 = Nyquist). */
BiquadPoles shelfPoles (double n, double linearGain, bool high) noexcept;

/** The analog squared magnitude of a LowShelf, HighShelf, LowPass or BandPass at ratio w = f/f0. */
double prototypeMagnitudeSq (std::int32_t kind, double w, double q, double linearGain) noexcept;

/** The minimum-phase numerator with the sums S0 = b0 + b1 + b2, S1^2 and P = -4 b0 b2. */
BiquadNumerator numeratorFromSums (double s0, double s1Sq, double p) noexcept;

/** The least-squares numerator over the grid ((0, 0, 0) when the fit fails). */
BiquadNumerator fitNumerator (const FitGrid& grid, bool pinned, std::int32_t kind, double omega0, double q,
                              double linearGain, const BiquadPoles& poles) noexcept;

/** The state-variable form of a stable biquad; false when its poles, damping or weights are invalid. */
bool svfFromBiquad (const BiquadNumerator& numerator, const BiquadPoles& poles, SectionCoefficients& section) noexcept;

} // namespace eqkit
