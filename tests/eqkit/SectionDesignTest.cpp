/*
 * Checks the functions that turn a filter kind, frequency, Q and gain into six single-precision
 * coefficients. The tests read c0 to c2 as the recursion, fixed by the prewarped frequency g and
 * the damping k, and c3 to c5 as the output weights of the input, band-pass and low-pass signals.
 * designDirect is the base case, designCoeffs selects a design by mode, and designSection adds
 * mix, output scale and half-order morph on top. Expected values come from closed-form analog
 * responses, from hand-computed coefficients, or from a second design that must match exactly.
 */
#include "eqkit/SectionDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eqkit
{
namespace
{
    constexpr double fs = 48000.0;
    constexpr int svf = 0;
    constexpr double tolerance = 1.0e-4; // dB, for single-precision coefficients
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    constexpr DesignMode allModes[] = { DesignMode::direct, DesignMode::matched, DesignMode::fit12, DesignMode::fit24 };

    // Exact float comparison is intended, since both sides should come from the same arithmetic. A
    // NaN in a coefficient makes the result false, so a design that lets NaN through fails the
    // test.
    bool sameSection (const SectionCoefficients& a, const SectionCoefficients& b)
    {
        return a.c0 == b.c0 && a.c1 == b.c1 && a.c2 == b.c2 && a.c3 == b.c3 && a.c4 == b.c4 && a.c5 == b.c5;
    }

    double dbAt (const SectionCoefficients& c, double f)
    {
        return sectionMagnitudeDb (svf, c, f, fs);
    }

    // Prewarped at the set frequency, the direct design meets the analog response there exactly.
    TEST (DirectDesign, MeetsTheAnalogValueAtTheSetFrequency)
    {
        // A second-order low-pass or high-pass has a magnitude equal to Q at its set frequency, so
        // Q 0.7071 gives -3.01 dB there.
        const double halfPower = 20.0 * std::log10 (0.7071);
        struct Case
        {
            const char* name;
            int kind;
            double q, gain, atF, atDc, atNyquist;
        };
        // Serves as a marker and is compared exactly. The low-pass at Nyquist and the high-pass at
        // DC need it because their response is zero there, which has no finite dB value.
        constexpr double any = 1.0e9; // not checked
        for (const auto& c : { Case{ "Bell", bellKind, 1.0, 12.0, 12.0, 0.0, any },
                               Case{ "BellCut", bellKind, 1.0, -12.0, -12.0, 0.0, any },
                               Case{ "LowShelf", lowShelfKind, 0.7071, 12.0, 6.0, 12.0, any },
                               Case{ "HighShelf", highShelfKind, 0.7071, 12.0, 6.0, any, 12.0 },
                               Case{ "LowPass", lowPassKind, 0.7071, 0.0, halfPower, 0.0, any },
                               Case{ "HighPass", highPassKind, 0.7071, 0.0, halfPower, any, 0.0 },
                               Case{ "BandPass", bandPassKind, 3.0, 0.0, 0.0, any, any } })
        {
            for (const double f : { 100.0, 1000.0, 10000.0, 20000.0 })
            {
                SCOPED_TRACE (std::string (c.name) + " at " + std::to_string (f));
                const auto section = designDirect (c.kind, f, c.q, c.gain, fs);
                EXPECT_NEAR (dbAt (section, f), c.atF, tolerance);
                if (c.atDc != any)
                {
                    EXPECT_NEAR (dbAt (section, 0.0), c.atDc, tolerance);
                }
                if (c.atNyquist != any)
                {
                    EXPECT_NEAR (dbAt (section, 24000.0), c.atNyquist, tolerance);
                }
            }
        }
    }

    TEST (DirectDesign, AllpassIsFlatAndNotchCutsItsCentre)
    {
        for (const double f : { 100.0, 1000.0, 10000.0, 20000.0 })
        {
            SCOPED_TRACE (f);
            const auto allpass = designDirect (allpassKind, f, 0.7071, 0.0, fs);
            // For f = 20 kHz the probe at 2f is 40 kHz, beyond Nyquist, where a digital response
            // repeats that of 8 kHz and must still be flat.
            for (const double probe : { 0.0, 20.0, 0.5 * f, f, 2.0 * f, 23000.0 })
                EXPECT_NEAR (dbAt (allpass, probe), 0.0, tolerance);
            // The notch's zero is limited by coefficient rounding, so the test asks for a deep cut
            // instead of an exact zero.
            EXPECT_LT (dbAt (designDirect (notchKind, f, 1.0, 0.0, fs), f), -100.0);
        }
    }

    TEST (DirectDesign, ZeroGainIsTheExactIdentity)
    {
        for (const int kind : { bellKind, lowShelfKind, highShelfKind })
            for (const auto mode : allModes)
            {
                SCOPED_TRACE (std::to_string (kind) + " mode " + std::to_string ((int) mode));
                const auto c = designCoeffs (mode, kind, 1000.0, 0.7071, 0.0, fs);
                // Weights of exactly 1, 0 and 0 pass the input through bit for bit, whatever the
                // filter states hold. Tiny rounding errors in c4 or c5 would break that, so there
                // is no tolerance.
                EXPECT_EQ (c.c3, 1.0f);
                EXPECT_EQ (c.c4, 0.0f);
                EXPECT_EQ (c.c5, 0.0f);
                // A NaN gain has to act as 0 dB in each mode, with the recursion coefficients
                // matching too.
                EXPECT_TRUE (sameSection (designCoeffs (mode, kind, 1000.0, 0.7071, nan, fs), c));
            }
    }

    TEST (DirectDesign, InputsAreClamped)
    {
        struct Case
        {
            const char* name;
            double freq, q, gain, rate;
            // The columns ending in As are the in-range inputs that must give the same
            // coefficients as the raw ones.
            double freqAs, qAs, gainAs, rateAs;
        };
        // The upper frequency limit is 0.495 fs, which is 23760 Hz at 48 kHz. NaN falls to the
        // lower limit for frequency and Q, 10 Hz and 0.025, while an unusable sample rate is
        // replaced by 48 kHz.
        for (const auto& c : { Case{ "30kHz", 30000.0, 1.0, 6.0, fs, 23760.0, 1.0, 6.0, fs },
                               Case{ "5Hz", 5.0, 1.0, 6.0, fs, 10.0, 1.0, 6.0, fs },
                               Case{ "NaNHz", nan, 1.0, 6.0, fs, 10.0, 1.0, 6.0, fs },
                               Case{ "Q0", 1000.0, 0.0, 6.0, fs, 1000.0, 0.025, 6.0, fs },
                               Case{ "Q100", 1000.0, 100.0, 6.0, fs, 1000.0, 40.0, 6.0, fs },
                               Case{ "QNaN", 1000.0, nan, 6.0, fs, 1000.0, 0.025, 6.0, fs },
                               Case{ "fs0", 1000.0, 1.0, 6.0, 0.0, 1000.0, 1.0, 6.0, fs },
                               Case{ "fsNaN", 1000.0, 1.0, 6.0, nan, 1000.0, 1.0, 6.0, fs },
                               Case{ "fsHalf", 1000.0, 1.0, 6.0, 0.5, 1000.0, 1.0, 6.0, fs },
                               Case{ "fsInfinite", 1000.0, 1.0, 6.0, inf, 1000.0, 1.0, 6.0, fs } })
        {
            SCOPED_TRACE (c.name);
            for (const int kind : { bellKind, lowPassKind, highShelfKind })
                EXPECT_TRUE (sameSection (designDirect (kind, c.freq, c.q, c.gain, c.rate),
                                          designDirect (kind, c.freqAs, c.qAs, c.gainAs, c.rateAs)));
        }
        const auto bellNanGain = designDirect (bellKind, 1000.0, 1.0, nan, fs);
        // The band-pass weight is k (A^2 - 1), which vanishes at A = 1, so a zero here means the
        // NaN gain was taken as 0 dB.
        EXPECT_EQ (bellNanGain.c4, 0.0f);
    }

    // The bell's band-pass weight uses its own damping k = 1 / (A Q).
    TEST (DirectDesign, BellWeightsUseTheRowDamping)
    {
        // For 12 dB, A = 1.995 and k = 0.501, so c4 = 0.501 * 2.981 = 1.494. At the centre the
        // band-pass signal has gain 1 / k, which makes the total 1 + (A^2 - 1) = A^2 = 3.98, or 12
        // dB.
        const double a = std::pow (10.0, 12.0 / 40.0), q = 1.0;
        const double g = std::tan (M_PI * 1000.0 / fs), k = 1.0 / (a * q);
        const auto bell = designDirect (bellKind, 1000.0, q, 12.0, fs);
        EXPECT_FLOAT_EQ (bell.c0, (float) (1.0 / (1.0 + g * (g + k))));
        EXPECT_FLOAT_EQ (bell.c3, 1.0f);
        EXPECT_FLOAT_EQ (bell.c4, (float) (k * (a * a - 1.0)));
        EXPECT_EQ (bell.c5, 0.0f);
    }

    TEST (DirectDesign, UnnamedKindsGetIdentityWeightsWithTheirWarp)
    {
        // With no gain term the damping is plain 1 / Q = 0.5. At 2 kHz g = 0.1317, so c0 = 0.923:
        // the recursion is a real one even though the weights pass the input unchanged.
        const double g = std::tan (M_PI * 2000.0 / fs), k = 1.0 / 2.0;
        for (const int kind : { tiltShelfKind, 9, diodeKind, vowelBellKind, 63 })
        {
            const auto c = designCoeffs (DesignMode::direct, kind, 2000.0, 2.0, 6.0, fs);
            EXPECT_FLOAT_EQ (c.c0, (float) (1.0 / (1.0 + g * (g + k))));
            EXPECT_TRUE (c.isIdentity());
        }
    }

    TEST (SectionDesign, NotchAndAllpassAreDirectInEveryMode)
    {
        for (const int kind : { notchKind, allpassKind })
            for (const auto mode : allModes)
            {
                // Both checks are needed: the query must deny a fitted path, and the coefficients
                // must equal the direct ones even when a fit mode is requested.
                EXPECT_FALSE (usesFittedDesign (mode, kind, 0.7071));
                EXPECT_TRUE (sameSection (designCoeffs (mode, kind, 3000.0, 2.0, 0.0, fs),
                                          designDirect (kind, 3000.0, 2.0, 0.0, fs)));
            }
    }

    TEST (SectionDesign, ModesAndFittedPaths)
    {
        struct Case
        {
            int kind;
            DesignMode mode;
        };
        for (const auto& c : { Case{ bellKind, DesignMode::matched }, Case{ highPassKind, DesignMode::matched },
                               Case{ lowShelfKind, DesignMode::fit12 }, Case{ highShelfKind, DesignMode::fit12 },
                               Case{ lowPassKind, DesignMode::fit24 }, Case{ bandPassKind, DesignMode::fit24 },
                               Case{ notchKind, DesignMode::direct }, Case{ allpassKind, DesignMode::direct },
                               Case{ tiltShelfKind, DesignMode::direct }, Case{ 40, DesignMode::direct } })
            EXPECT_EQ (defaultDesignMode (c.kind), c.mode);

        EXPECT_TRUE (usesFittedDesign (DesignMode::fit12, lowShelfKind, 0.7071));
        // The fitted shelf applies just around Q = 1 / sqrt(2). An offset of 0.0007 is accepted,
        // while 0.72 and 0.7, which are 0.013 and 0.007 away, are refused.
        EXPECT_TRUE (usesFittedDesign (DesignMode::fit12, highShelfKind, 0.7071067811865476 + 0.0007));
        EXPECT_FALSE (usesFittedDesign (DesignMode::fit12, lowShelfKind, 0.72));
        EXPECT_FALSE (usesFittedDesign (DesignMode::fit12, lowShelfKind, 0.7));
        EXPECT_FALSE (usesFittedDesign (DesignMode::fit24, bellKind, 1.0));
        EXPECT_FALSE (usesFittedDesign (DesignMode::matched, lowPassKind, 1.0));
        EXPECT_FALSE (usesFittedDesign (DesignMode::direct, bellKind, 1.0));
    }

    TEST (SectionDesign, MixBlendsTowardsTheDryInput)
    {
        const double a = std::pow (10.0, 6.0 / 40.0), q = 2.0, k = 1.0 / (a * q);
        SectionSpec spec;
        spec.freq = 1000.0;
        spec.q = q;
        spec.gainDb = 6.0;
        spec.mix = 0.25;
        const auto c = designSection (spec, DesignMode::direct, bellKind, fs);
        // The dry share of 0.75 goes to the input weight alone: c3 = 0.25 + 0.75 = 1, while c4
        // drops to a quarter, from 0.352 to 0.088.
        EXPECT_FLOAT_EQ (c.c3, 0.25f * 1.0f + 0.75f);
        EXPECT_FLOAT_EQ (c.c4, (float) (0.25 * k * (a * a - 1.0)));
        EXPECT_EQ (c.c5, 0.0f);
        const auto full = designDirect (bellKind, 1000.0, q, 6.0, fs);
        // Mixing happens at the output, so the recursion must stay that of the full design.
        EXPECT_EQ (c.c0, full.c0);
        EXPECT_EQ (c.c2, full.c2);

        // Zero, negative and NaN mixes all mean fully dry, which must be the exact identity.
        for (const double mix : { 0.0, -1.0, nan })
        {
            spec.mix = mix;
            EXPECT_TRUE (designSection (spec, DesignMode::direct, bellKind, fs).isIdentity());
        }
    }

    TEST (SectionDesign, OutputScaleMultipliesTheWeights)
    {
        SectionSpec spec;
        spec.freq = 1000.0;
        spec.q = 1.0;
        spec.gainDb = 9.0;
        const auto plain = designSection (spec, DesignMode::matched, bellKind, fs);
        spec.outScale = 0.5;
        const auto half = designSection (spec, DesignMode::matched, bellKind, fs);
        // Scaling the three weights scales the output, here by -6.02 dB, and leaves the recursion
        // and its states untouched.
        EXPECT_FLOAT_EQ (half.c3, 0.5f * plain.c3);
        EXPECT_FLOAT_EQ (half.c4, 0.5f * plain.c4);
        EXPECT_FLOAT_EQ (half.c5, 0.5f * plain.c5);
        EXPECT_EQ (half.c0, plain.c0);
        // A scale that is not finite is ignored, as if it were 1, so it cannot reach the audio
        // through the weights.
        for (const double scale : { inf, -inf, nan })
        {
            spec.outScale = scale;
            EXPECT_TRUE (sameSection (designSection (spec, DesignMode::matched, bellKind, fs), plain));
        }
    }

    // A full half-order morph of a direct LowPass at Q 0.5 is (1 + s) / (1 + s)^2, one pole: -3.01 dB at f,
    // and a HighPass at Q 0.5 becomes s / (1 + s).
    TEST (SectionDesign, HalfOrderMorphGivesAFirstOrderRollOff)
    {
        const double firstOrderDb = 20.0 * std::log10 (std::sqrt (0.5));
        constexpr double f = 500.0;
        SectionSpec spec;
        spec.freq = f;
        spec.q = 0.5;
        // At Q 0.5 the damping k is 2 and the denominator is (1 + s)^2. The morph adds the factor
        // (1 + s) to the numerator, which cancels one of the two poles.
        spec.halfOrderMorph = 1.0;
        for (const int kind : { lowPassKind, highPassKind })
        {
            SCOPED_TRACE (kind);
            const auto c = designSection (spec, DesignMode::direct, kind, fs);
            EXPECT_NEAR (dbAt (c, f), firstOrderDb, tolerance);
            // Prewarped at f, the digital section is the analog first order at the warped ratio W.
            for (const double probe : { f / 8.0, f / 2.0, 2.0 * f, 8.0 * f, 20000.0 })
            {
                // For f = 500 and a probe at 1000 Hz, w = 0.06554 / 0.03274 = 2.002, slightly more
                // than 2 because of the warping. The low-pass is then 1 / sqrt(1 + 4.009) = 0.447,
                // or -7.0 dB.
                const double w = std::tan (M_PI * probe / fs) / std::tan (M_PI * f / fs);
                const double analog = kind == lowPassKind ? 1.0 / std::sqrt (1.0 + w * w) : w / std::sqrt (1.0 + w * w);
                // Deep in the stop band the single-precision weights cancel: allow a relative 1e-4.
                const double analogDb = 20.0 * std::log10 (analog);
                EXPECT_NEAR (dbAt (c, probe), analogDb, tolerance * (1.0 + std::abs (analogDb)));
            }
        }
        // Half a morph: between the full section and the first-order one.
        spec.halfOrderMorph = 0.5;
        const auto partial = designSection (spec, DesignMode::direct, lowPassKind, fs);
        spec.halfOrderMorph = 0.0;
        const auto none = designSection (spec, DesignMode::direct, lowPassKind, fs);
        // Far above the cutoff the unmorphed section falls at 12 dB per octave. A partial morph
        // adds a band-pass share that falls at 6 dB per octave, so it must be louder at 8 kHz.
        EXPECT_GT (dbAt (partial, 16.0 * f), dbAt (none, 16.0 * f));

        // Other kinds take the general rule: m1 moves by h ((2 - k) m0 - m1 + m2).
        SectionSpec shelf;
        shelf.freq = 1000.0;
        shelf.q = 1.0;
        shelf.gainDb = 6.0;
        shelf.halfOrderMorph = 0.5;
        const auto plain = designDirect (lowShelfKind, 1000.0, 1.0, 6.0, fs);
        // With c5 at zero the m2 term of the rule would go unchecked.
        ASSERT_NE (plain.c5, 0.0f);
        // g and k are recovered from the coefficients: c1 = g c0 and c2 = g c1, so c2 / c1 = g,
        // and 1 / c0 = 1 + g^2 + g k is solved for k.
        const double g = (double) plain.c2 / plain.c1;
        const double k = (1.0 / plain.c0 - 1.0 - g * g) / g;
        const auto morphed = designSection (shelf, DesignMode::direct, lowShelfKind, fs);
        // Half a morph moves c4 half of the way to its target and leaves the other two weights
        // alone. The tolerance covers g and k having been derived from single-precision values.
        EXPECT_NEAR (morphed.c4, plain.c4 + 0.5 * ((2.0 - k) * plain.c3 - plain.c4 + plain.c5), 1.0e-6);
        EXPECT_EQ (morphed.c3, plain.c3);
        EXPECT_EQ (morphed.c5, plain.c5);
    }
} // namespace
} // namespace eqkit
