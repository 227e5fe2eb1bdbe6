/*
 * Computes the steady-state gain of one filter section at a frequency, straight from its stored
 * coefficients and without running any samples. The frequency becomes a point z on the unit
 * circle, the structure code picks the matching transfer function, and the dB form wraps the
 * linear one with a floor. These formulas must stay in step with the per-sample update of each
 * structure, or displayed and heard responses drift apart.
 */
#include "eqkit/SectionCoefficients.h"
#include "eqkit/SampleRate.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace eqkit
{

namespace
{
    using Complex = std::complex<double>;

    constexpr double degenerateMagnitude = 1.0e-300;
    constexpr double silenceDb = -600.0;

    double tdf2Magnitude (const SectionCoefficients& s, Complex zInv)
    {
        const Complex num = (double) s.c3 + zInv * ((double) s.c4 + zInv * (double) s.c5);
        const Complex den = 1.0 + zInv * ((double) s.c0 + zInv * (double) s.c1);
        return std::abs (den) < degenerateMagnitude ? 1.0 : std::abs (num) / std::abs (den);
    }

    // The input weight covers the whole denominator and the low-pass weight adds g (1 + 1/z). The
    // name pole holds the negated pole: g = 0.25 gives -0.5, a pole at z = 0.5. At 0 Hz the result
    // is the sum of both weights.
    double onePoleMagnitude (const SectionCoefficients& s, Complex zInv)
    {
        const double g = s.c0;
        const double pole = 2.0 * g - 1.0;
        const Complex num = ((double) s.c3 + g * s.c4) + zInv * (pole * s.c3 + g * s.c4);
        const Complex den = 1.0 + pole * zInv;
        return std::abs (den) < degenerateMagnitude ? 1.0 : std::abs (num) / std::abs (den);
    }

    // The steady state of the two integrators for a unit phasor input, solved from the update
    // equations by Cramer's rule; the output mixes input, band-pass and low-pass as the kernel does.
    double svfMagnitude (const SectionCoefficients& s, Complex z)
    {
        const double a1 = s.c0, a2 = s.c1, a3 = s.c2;
        const Complex m11 = z + 1.0 - 2.0 * a1;
        const double m12 = 2.0 * a2;
        const double m21 = -2.0 * a2;
        const Complex m22 = z - 1.0 + 2.0 * a3;
        const Complex det = m11 * m22 - m12 * m21;
        // The default coefficients at 0 Hz land here: z = 1 and a1 = 1 make both diagonal terms 0,
        // and the pass-through section reads 1.
        if (std::abs (det) < degenerateMagnitude)
            return 1.0;

        const double r1 = 2.0 * a2, r2 = 2.0 * a3;
        const Complex state1 = (r1 * m22 - m12 * r2) / det;
        const Complex state2 = (m11 * r2 - m21 * r1) / det;
        const Complex d = 1.0 - state2;
        const Complex bandPass = a1 * state1 + a2 * d;
        const Complex lowPass = state2 + a2 * state1 + a3 * d;
        return std::abs ((double) s.c3 + (double) s.c4 * bandPass + (double) s.c5 * lowPass);
    }
} // namespace

double sectionMagnitude (std::int32_t structure, const SectionCoefficients& section, double frequencyHz,
                         double sampleRate) noexcept
{
    const double fs = designSampleRate (sampleRate);
    const double w = 2.0 * M_PI * frequencyHz / fs;
    // The angle is a fraction of a full turn per sample: 12000 Hz at a rate of 48000 gives a
    // quarter turn.
    const Complex z = std::polar (1.0, w);

    switch (structure)
    {
    case (std::int32_t) Structure::tdf2:
        return tdf2Magnitude (section, 1.0 / z);
    case (std::int32_t) Structure::onePole:
        return onePoleMagnitude (section, 1.0 / z);
    default:
        return svfMagnitude (section, z);
    }
}

double sectionMagnitudeDb (std::int32_t structure, const SectionCoefficients& section, double frequencyHz,
                           double sampleRate) noexcept
{
    const double magnitude = sectionMagnitude (structure, section, frequencyHz, sampleRate);
    // Written as a negated comparison so that a NaN magnitude also reads as silence.
    if (!(magnitude > 0.0))
        return silenceDb;
    return std::max (silenceDb, 20.0 * std::log10 (magnitude));
}

} // namespace eqkit
