/*
 * Turns planned section settings into state-variable coefficients. Inputs are clamped first, then
 * either the closed formulas or a fit give the coefficients, and a last step applies the
 * half-order morph, the wet share and the output scale to the three output weights. The path is
 * chosen from mode, kind and Q; a batch call gathers neighbouring low-pass or band-pass sections
 * at one corner into a row fit. That batch must make the same choices as the single design, so a
 * change to the clamps, grids or pinning belongs in both.
 */
#include "eqkit/SectionDesign.h"
#include "eqkit/SampleRate.h"

#include "eqkit/FittedDesign.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eqkit
{

namespace
{
    constexpr double minFreqHz = 10.0;
    constexpr double nyquistFactor = 0.495;
    constexpr double minQ = 0.025, maxQ = 40.0;
    constexpr double butterworthQ = 0.7071067811865476;
    // Shelves are fitted only within a thousandth of Q 1/sqrt 2: their prototypes ignore Q.
    constexpr double shelfFitWindow = 0.0007071067811865476;

    struct Clamped
    {
        double freq, q, gain, fs;
    };

    // The upper frequency limit is applied last and so wins at very low rates. At 48000 it is
    // 23760 Hz, which keeps the tangent in the direct design finite and positive. NaN is tested
    // first because min and max would not replace it dependably.
    Clamped clampInputs (double frequencyHz, double q, double gainDb, double sampleRate) noexcept
    {
        const double fs = designSampleRate (sampleRate);
        const double freq =
            std::isnan (frequencyHz) ? minFreqHz : std::min (nyquistFactor * fs, std::max (frequencyHz, minFreqHz));
        const double gain = std::isnan (gainDb) ? 0.0 : gainDb;
        const double clampedQ = std::isnan (q) ? minQ : std::min (maxQ, std::max (q, minQ));
        return { freq, clampedQ, gain, fs };
    }

    bool hasGain (std::int32_t kind) noexcept
    {
        return kind == bellKind || kind == lowShelfKind || kind == highShelfKind;
    }

    SectionCoefficients directClamped (std::int32_t kind, const Clamped& in) noexcept
    {
        // The gain is split into its square root, so a2 is the full linear gain: 12 dB gives a =
        // 1.995 and a2 = 3.981.
        const double a = hasGain (kind) ? std::pow (10.0, in.gain / 40.0) : 1.0;
        const double g = std::tan (M_PI * in.freq / in.fs);
        const double k = 1.0 / in.q;
        const double a2 = a * a;

        // Each row's weights use that row's own damping, so the bell reaches A^2 at its centre.
        double rowG = g, rowK = k, m0 = 1.0, m1 = 0.0, m2 = 0.0;
        switch (kind)
        {
        // The band-pass output peaks at 1 / rowK, so the centre gain is 1 + (a2 - 1) = a2. At 12
        // dB and Q 1, rowK is 0.501 and m1 is 1.494, and 1 + 1.494 / 0.501 gives 3.98.
        case bellKind:
            rowK = 1.0 / (a * in.q);
            m1 = rowK * (a2 - 1.0);
            break;
        // The low-pass weight lifts 0 Hz to a2 while high frequencies stay at 1. Moving the corner
        // by the square root of a puts half the dB gain at the requested frequency.
        case lowShelfKind:
            rowG = g / std::sqrt (a);
            m1 = rowK * (a - 1.0);
            m2 = a2 - 1.0;
            break;
        // The mirror of the low shelf: the input weight sets a2 at the top, and m2 brings 0 Hz
        // back to 1.
        case highShelfKind:
            rowG = g * std::sqrt (a);
            m0 = a2;
            m1 = rowK * a * (1.0 - a);
            m2 = 1.0 - a2;
            break;
        case lowPassKind:
            m0 = 0.0;
            m2 = 1.0;
            break;
        // Input minus the damped band-pass minus the low-pass leaves the high-pass.
        case highPassKind:
            m1 = -rowK;
            m2 = -1.0;
            break;
        case notchKind:
            m1 = -rowK;
            break;
        case bandPassKind:
            m0 = 0.0;
            m1 = rowK;
            break;
        case allpassKind:
            m1 = -2.0 * rowK;
            break;
        default:
            break;
        }
        // The solved trapezoidal update. The ratio a3 / a2Coeff equals rowG, and a1 then yields
        // rowK; finishSection relies on these relations to recover both, so the first three values
        // cannot be rescaled.
        const double a1 = 1.0 / (1.0 + rowG * (rowG + rowK));
        const double a2Coeff = rowG * a1;
        const double a3 = rowG * a2Coeff;
        return { (float) a1, (float) a2Coeff, (float) a3, (float) m0, (float) m1, (float) m2 };
    }

    // Moves the output weights of a LowPass or HighPass section towards a first-order roll-off above
    // the corner; false when the section's warp does not allow it and the general rule applies.
    bool morphCut (std::int32_t kind, const SectionSpec& spec, double sampleRate, double g, double k, double h,
                   double (&m)[3]) noexcept
    {
        const double fs = designSampleRate (sampleRate);
        const double f = std::min (nyquistFactor * fs, std::max (spec.freq, minFreqHz));
        // The requested frequency measured in units of the section's own corner: 1 for the direct
        // design, other values where a fit or a shift has moved the corner. The early returns come
        // before any write to m.
        const double v = std::tan (M_PI * f / fs) / g;
        if (!(v > 0.0) || !std::isfinite (v))
            return false;

        double w = 0.0, b = 0.0;
        if (kind == lowPassKind)
        {
            // This w makes the fully morphed section read 1 / sqrt 2 at the requested frequency
            // when the damping is 2. For v = 2, r is 0.375, w is 0.612 and b is 0.388. Below v = 1
            // no real w exists.
            const double r = (v * v - 1.0) / (2.0 * v * v);
            if (r < 0.0)
                return false;
            w = std::sqrt (r);
            b = 1.0 - w;
        }
        else
        {
            // The same level condition for the high-pass; b = -w keeps the gain at 0 Hz zero.
            w = std::sqrt ((v * v + 1.0) / (2.0 * v * v));
            b = -w;
        }
        // These weights give the numerator (s + 1)(w s + w + b). With damping 2 the denominator is
        // (s + 1)^2, so one factor cancels and a first-order response remains.
        const double targets[3] = { w, (2.0 - k) * w + b, b };
        for (int i = 0; i < 3; ++i)
            m[i] = h >= 1.0 ? targets[i] : m[i] + h * (targets[i] - m[i]);
        return true;
    }
} // namespace

SectionCoefficients designDirect (std::int32_t kind, double frequencyHz, double q, double gainDb,
                                  double sampleRate) noexcept
{
    return directClamped (kind, clampInputs (frequencyHz, q, gainDb, sampleRate));
}

// Only the shelves look at Q. Callers pass the clamped Q, so that the single and the batch design
// decide alike.
bool usesFittedDesign (DesignMode mode, std::int32_t kind, double q) noexcept
{
    switch (mode)
    {
    case DesignMode::matched:
        return kind == bellKind || kind == highPassKind;
    case DesignMode::fit24:
        return kind == lowPassKind || kind == bandPassKind;
    case DesignMode::fit12:
        return (kind == lowShelfKind || kind == highShelfKind) && std::abs (q - butterworthQ) <= shelfFitWindow;
    default:
        return false;
    }
}

SectionCoefficients designCoeffs (DesignMode mode, std::int32_t kind, double frequencyHz, double q, double gainDb,
                                  double sampleRate, FitCorner* corner) noexcept
{
    const auto in = clampInputs (frequencyHz, q, gainDb, sampleRate);
    // At 0 dB the closed formulas give weights of exactly 1, 0, 0, so the section passes its input
    // unchanged. A NaN gain has been clamped to 0 and ends here too.
    if (hasGain (kind) && in.gain == 0.0)
        return directClamped (kind, in);
    if (!usesFittedDesign (mode, kind, in.q))
        return directClamped (kind, in);

    // Bell and high-pass keep the null grid. The low-pass and band-pass choices have to match
    // those in designSections.
    const FitGrid* grid = nullptr;
    bool pinned = false;
    if (kind == lowPassKind)
    {
        grid = &fitGrid48;
        pinned = true;
    }
    else if (kind == bandPassKind)
        grid = &fitGrid24;
    else if (kind == lowShelfKind || kind == highShelfKind)
        grid = &fitGrid12;
    return designFitted (mode, grid, pinned, kind, in.freq, in.q, in.gain, in.fs, corner);
}

// Each mode returned here is one that usesFittedDesign accepts for the kind, the shelves subject
// to their Q window; the remaining kinds use the closed formulas.
DesignMode defaultDesignMode (std::int32_t kind) noexcept
{
    switch (kind)
    {
    case bellKind:
    case highPassKind:
        return DesignMode::matched;
    case lowShelfKind:
    case highShelfKind:
        return DesignMode::fit12;
    case lowPassKind:
    case bandPassKind:
        return DesignMode::fit24;
    default:
        return DesignMode::direct;
    }
}

namespace
{
    // A section's designed coefficients with its mix, half-order morph and output scale applied.
    SectionCoefficients finishSection (const SectionSpec& spec, std::int32_t kind, double sampleRate,
                                       SectionCoefficients c) noexcept
    {
        if (!(spec.mix >= 1.0) || spec.halfOrderMorph > 0.0)
        {
            // A mix of 0, below 0 or NaN passes the signal dry. The first three values stay, so
            // the integrators keep their poles.
            if (!(spec.mix > 0.0))
                c = { c.c0, c.c1, c.c2, 1.0f, 0.0f, 0.0f };
            else
            {
                double m[3] = { c.c3, c.c4, c.c5 };
                const double h = spec.halfOrderMorph;
                const double a1 = c.c0, a2 = c.c1;
                const double g = a2 > 0.0 ? (double) c.c2 / a2 : 0.0;
                if (h > 0.0 && a1 > 0.0 && a2 > 0.0 && g > 0.0)
                {
                    // Undoes the direct formulas: a1 = a2 = a3 = 1/3 gives g = 1 and k = 3 - 1 - 1
                    // = 1. The guard above keeps both divisions away from zero.
                    const double k = (1.0 / a1 - 1.0 - g * g) / g;
                    const bool cut = kind == lowPassKind || kind == highPassKind;
                    // The general rule moves the band-pass weight alone. At h = 1 the numerator is
                    // (s + 1)(m0 s + m0 + m2), which shares a factor with the denominator when k
                    // is 2.
                    if (!cut || !morphCut (kind, spec, sampleRate, g, k, h, m))
                        m[1] += h * ((2.0 - k) * m[0] - m[1] + m[2]);
                }

                // The dry share joins the input weight: a low-pass 0, 0, 1 at mix 0.25 becomes
                // 0.75, 0, 0.25.
                const double mix = spec.mix;
                c = {
                    c.c0, c.c1, c.c2, (float) (m[0] * mix + (1.0 - mix)), (float) (m[1] * mix), (float) (m[2] * mix)
                };
            }
        }
        // Comes after the mix, so the dry share is scaled as well, even in a section that is fully
        // dry.
        if (spec.outScale != 1.0 && std::isfinite (spec.outScale))
        {
            const auto scale = spec.outScale;
            c.c3 = (float) (c.c3 * scale);
            c.c4 = (float) (c.c4 * scale);
            c.c5 = (float) (c.c5 * scale);
        }
        return c;
    }

    // Whether designCoeffs takes the LowPass or BandPass fit for these clamped inputs, whose
    // neighbours at the same corner designFittedRow can fit beside it.
    bool rowFitted (DesignMode mode, std::int32_t kind, const Clamped& in) noexcept
    {
        return (kind == lowPassKind || kind == bandPassKind) && usesFittedDesign (mode, kind, in.q);
    }
} // namespace

SectionCoefficients designSection (const SectionSpec& spec, DesignMode mode, std::int32_t kind, double sampleRate,
                                   FitCorner* corner) noexcept
{
    return finishSection (spec, kind, sampleRate,
                          designCoeffs (mode, kind, spec.freq, spec.q, spec.gainDb, sampleRate, corner));
}

void designSections (const SectionSpec* specs, std::int32_t count, DesignMode mode, std::int32_t kind,
                     double sampleRate, FitCorner& corner, SectionCoefficients* out) noexcept
{
    for (std::int32_t i = 0; i < count;)
    {
        // Runs are compared on clamped values. At a rate of 48000, requests for 30000 and 40000 Hz
        // both become 23760 and can share a row, and no NaN is left to upset the comparison.
        const Clamped in = clampInputs (specs[i].freq, specs[i].q, specs[i].gainDb, sampleRate);
        std::int32_t run = 1;
        std::array<double, fitRowWidth> q{ in.q };
        if (rowFitted (mode, kind, in))
            for (; i + run < count && run < fitRowWidth; ++run)
            {
                const SectionSpec& next = specs[i + run];
                const Clamped nextIn = clampInputs (next.freq, next.q, next.gainDb, sampleRate);
                if (nextIn.freq != in.freq || nextIn.gain != in.gain)
                    break;
                q[(size_t) run] = nextIn.q;
            }
        // A lone section, or one outside the row fits, takes the single design with the shared
        // corner.
        if (run == 1)
        {
            out[i] = designSection (specs[i], mode, kind, sampleRate, &corner);
            ++i;
            continue;
        }

        std::array<SectionCoefficients, fitRowWidth> fitted;
        const FitGrid& grid = kind == lowPassKind ? fitGrid48 : fitGrid24;
        designFittedRow (mode, grid, kind == lowPassKind, kind, in.freq, q.data(), run, in.gain, in.fs, corner,
                         fitted.data());
        // The row shares kind, corner and gain, but mix, morph and scale come from each section's
        // own spec. The morph needs the unclamped spec frequency, which it clamps itself.
        for (std::int32_t k = 0; k < run; ++k)
            out[i + k] = finishSection (specs[i + k], kind, sampleRate, fitted[(size_t) k]);
        i += run;
    }
}

} // namespace eqkit
