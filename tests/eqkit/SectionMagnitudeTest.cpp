/*
 * Checks the closed-form section magnitude, linear and in decibels, against a reference that runs
 * the same six coefficients through a time-domain filter. simulatedMagnitude feeds a rotating
 * complex phasor through one of three update rules, chosen by the structure number, and compares
 * output with input once the start-up transient is gone. The remaining tests pin values known in
 * advance: unity for identity sections, a floor for silent or NaN ones, and the sample rate used
 * when the given one is unusable.
 */
#include "eqkit/SectionCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace eqkit
{
namespace
{
    constexpr double fs = 48000.0;
    const float nanf = std::numeric_limits<float>::quiet_NaN();

    // A section run sample by sample through the kernel update, measured by its steady-state
    // response to a complex phasor: the reference for the closed-form magnitude.
    double simulatedMagnitude (int structure, const SectionCoefficients& c, double f)
    {
        using Complex = std::complex<double>;
        Complex s1 = 0.0, s2 = 0.0, y = 0.0;
        const Complex step = std::polar (1.0, 2.0 * M_PI * f / fs);
        Complex x = 1.0;
        // The states start at zero, so the run must outlast the transient. For the Tdf2 section
        // tested below the pole radius is sqrt (0.7), about 0.84, which is negligible long before
        // 20000 samples.
        for (int n = 0; n < 20000; ++n)
        {
            if (structure == 1)
            {
                y = (double) c.c3 * x + s1;
                // Reads s2 from the previous sample, so it has to come before s2 is overwritten on
                // the next line.
                const Complex next1 = (double) c.c4 * x - (double) c.c0 * y + s2;
                s2 = (double) c.c5 * x - (double) c.c1 * y;
                s1 = next1;
            }
            else if (structure == 2)
            {
                const Complex v = (x - s1) * (double) c.c0;
                const Complex lp = v + s1;
                // Equals s1 + 2v, the trapezoidal integrator step. The pole sits at 1 - 2 c0, so
                // c0 = 0.3 gives 0.4.
                s1 = lp + v;
                y = lp * (double) c.c4 + x * (double) c.c3;
            }
            else
            {
                const Complex d = x - s2;
                const Complex bp = (double) c.c0 * s1 + (double) c.c1 * d;
                const Complex lp = s2 + (double) c.c1 * s1 + (double) c.c2 * d;
                // Both states change only after bp and lp are formed, since each of those reads
                // the old s1 and s2.
                s1 = 2.0 * bp - s1;
                s2 = 2.0 * lp - s2;
                y = (double) c.c3 * x + (double) c.c4 * bp + (double) c.c5 * lp;
            }
            x *= step;
        }
        // x has already moved on by one step, so multiplying by step pairs y with the input that
        // produced it.
        return std::abs (y / x * step);
    }

    // The initial slot value 1, 0, 0, 1, 0, 0 is the identity of Svf and OnePole; the designs' Tdf2
    // identity has no feedback (a1 = 0).
    TEST (SectionMagnitude, IdentityReadsZeroDbEverywhere)
    {
        const SectionCoefficients initial;
        const SectionCoefficients tdf2Identity{ 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
        for (const double f : { 0.0, 20.0, 1000.0, 23999.0 })
        {
            SCOPED_TRACE (f);
            // Structure 1 needs its own identity: with c0 = 1 its denominator would be 1 + z^-1,
            // which reads about -6 dB at DC.
            for (const int structure : { 0, 2, 7 })
                EXPECT_NEAR (sectionMagnitudeDb (structure, initial, f, fs), 0.0, 1.0e-12);
            EXPECT_NEAR (sectionMagnitudeDb (1, tdf2Identity, f, fs), 0.0, 1.0e-12);
        }
    }

    TEST (SectionMagnitude, MatchesTheKernelUpdate)
    {
        // g 0.5, k 1: a1 = 1 / (1 + g (g + k)), a2 = g a1, a3 = g a2.
        const SectionCoefficients svf{ 0.5714286f, 0.2857143f, 0.1428571f, 0.3f, -0.7f, 1.2f };
        const SectionCoefficients tdf2{ -1.6f, 0.7f, 0.0f, 0.4f, 0.1f, -0.2f };
        const SectionCoefficients onePole{ 0.3f, 0.0f, 0.0f, 0.5f, 0.8f, 0.0f };
        for (const double f : { 50.0, 1000.0, 9000.0, 20000.0 })
        {
            SCOPED_TRACE (f);
            EXPECT_NEAR (sectionMagnitude (0, svf, f, fs), simulatedMagnitude (0, svf, f), 1.0e-6);
            EXPECT_NEAR (sectionMagnitude (1, tdf2, f, fs), simulatedMagnitude (1, tdf2, f), 1.0e-6);
            EXPECT_NEAR (sectionMagnitude (2, onePole, f, fs), simulatedMagnitude (2, onePole, f), 1.0e-6);
        }
    }

    TEST (SectionMagnitude, DegenerateAndSilentSections)
    {
        // 1 + a1 z^-1 + a2 z^-2 vanishes at DC: the magnitude reads 1.
        const SectionCoefficients pole{ -2.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f };
        EXPECT_EQ (sectionMagnitude (1, pole, 0.0, fs), 1.0);
        const SectionCoefficients silent{ 0.5f, 0.2f, 0.1f, 0.0f, 0.0f, 0.0f };
        EXPECT_EQ (sectionMagnitudeDb (0, silent, 1000.0, fs), -600.0);
        const SectionCoefficients notANumber{ 0.5f, 0.2f, 0.1f, nanf, 0.0f, 0.0f };
        EXPECT_EQ (sectionMagnitudeDb (0, notANumber, 1000.0, fs), -600.0);
        // With no feedback the magnitude is c3 itself, and 20 log10 (1e-38) = -760 dB lies below
        // the floor of -600.
        const SectionCoefficients tiny{ 0.0f, 0.0f, 0.0f, 1.0e-38f, 0.0f, 0.0f };
        EXPECT_EQ (sectionMagnitudeDb (1, tiny, 1000.0, fs), -600.0);
    }

    TEST (SectionMagnitude, RatesBelowOneReadAsFortyEightKilohertz)
    {
        const SectionCoefficients tdf2{ -1.6f, 0.7f, 0.0f, 0.4f, 0.1f, -0.2f };
        // NaN fails every ordered comparison, so the fallback has to catch it as well as the rates
        // below 1.
        for (const double rate : { 0.0, 0.5, -1.0, std::nan ("") })
            EXPECT_EQ (sectionMagnitude (1, tdf2, 3000.0, rate), sectionMagnitude (1, tdf2, 3000.0, fs));
    }
} // namespace
} // namespace eqkit
