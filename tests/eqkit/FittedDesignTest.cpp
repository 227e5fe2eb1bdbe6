/*
 * Checks biquad sections whose numerators are fitted to the magnitude of an analog prototype. One
 * group of tests measures finished sections in dB at the frequencies where the prototype's level
 * is known; another takes the steps one at a time: grid, poles, numerator, conversion to section
 * coefficients, and the fallback to the direct design. The rest demand exact equality: the fit
 * against a plain reference, and sections fitted in rows or with a shared corner record against
 * the same sections designed alone. Those exact tests depend on the order of floating-point
 * operations, so a harmless-looking rearrangement of a sum can fail them.
 */
#include "eqkit/FittedDesign.h"
#include "eqkit/SectionDesign.h"
#include "eqkit/SectionPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace eqkit
{
namespace
{
    constexpr double fs = 48000.0;
    constexpr int svf = 0;
    constexpr double tolerance = 1.0e-4; // dB, for single-precision coefficients
    // The magnitude of a second-order low-pass or high-pass at its corner equals its Q, so Q
    // 0.7071 gives about -3.01 dB.
    const double halfPowerDb = 20.0 * std::log10 (0.7071);

    // Compares by value: -0 equals +0, and a section holding a NaN differs even from itself, so a
    // NaN cannot pass as a match.
    bool sameSection (const SectionCoefficients& a, const SectionCoefficients& b)
    {
        return a.c0 == b.c0 && a.c1 == b.c1 && a.c2 == b.c2 && a.c3 == b.c3 && a.c4 == b.c4 && a.c5 == b.c5;
    }

    double dbAt (const SectionCoefficients& c, double f)
    {
        return sectionMagnitudeDb (svf, c, f, fs);
    }

    // Every fitted case below also checks that the fit ran: the direct design of the same settings
    // is a different section.
    void expectFitted (DesignMode mode, int kind, double f, double q, double gain, const SectionCoefficients& c)
    {
        // Both checks are needed. The first only tells that mode, kind and Q select a fit; a fit
        // that fails at run time still returns the direct section, which the second one catches.
        EXPECT_TRUE (usesFittedDesign (mode, kind, q));
        EXPECT_FALSE (sameSection (c, designDirect (kind, f, q, gain, fs)));
    }

    // The least-squares numerator worked out point by point, the plain way: weights 1 / max
    // (target, floor) with the floor a millionth of the largest target, points whose floored
    // target is not above 0 left out, sums taken in point order.
    BiquadNumerator referenceFit (const FitGrid& grid, bool pinned, int kind, double omega0, double q, double g,
                                  const BiquadPoles& poles)
    {
        // The denominator 1 + p1/z + p2/z^2 at z = 1 (DC) and at z = -1 (Nyquist). With these two
        // values and p2, its squared magnitude becomes a weighted sum of the grid's cosSq, sinSq
        // and sin2Sq.
        const double sum = 1.0 + poles.p1 + poles.p2, diff = 1.0 - poles.p1 + poles.p2;
        // The corner in cycles per sample, the unit of grid.nu, so their quotient is the frequency
        // relative to the corner: 1000 Hz at 48 kHz gives 0.02083, and the grid point 0.495 lies
        // at 23.76 corners.
        const double nu0 = omega0 / (2.0 * M_PI);
        const double dcTarget = prototypeMagnitudeSq (kind, 0.0, q, g);
        // The numerator's squared value at DC is fixed here and not fitted, so the DC level is met
        // exactly and only s1Sq and p remain unknown.
        const double dcTerm = dcTarget * sum * sum;
        std::vector<double> targets;
        double largest = 0.0;
        for (int i = 0; i < grid.count; ++i)
        {
            const auto at = (size_t) i;
            const double denominatorSq =
                sum * sum * grid.cosSq[at] + diff * diff * grid.sinSq[at] - 4.0 * poles.p2 * grid.sin2Sq[at];
            // What the squared numerator has to be at this point: the prototype's squared
            // magnitude times the squared denominator. Fitting this product keeps the problem
            // linear in s1Sq and p.
            targets.push_back (prototypeMagnitudeSq (kind, grid.nu[at] / nu0, q, g) * denominatorSq);
            // The argument order matters: a NaN target compares false and leaves the largest value
            // so far in place.
            largest = std::max (largest, targets.back());
        }
        // Limits the weights where the target nears zero. With a largest target of 2.0 the floor
        // is 2e-6, so no weight exceeds 500000.
        const double floor = 1.0e-6 * largest;
        double s1Sq = 0.0, p = 0.0;
        if (!pinned)
        {
            double kk = 0.0, kl = 0.0, ll = 0.0, jk = 0.0, jl = 0.0;
            for (int i = 0; i < grid.count; ++i)
            {
                const auto at = (size_t) i;
                // Written as a negated "greater than" so that a NaN target is skipped too. If the
                // largest target is 0, the floor is 0 as well and no point is used.
                if (!(std::max (targets[at], floor) > 0.0))
                    continue;
                const double w = 1.0 / std::max (targets[at], floor);
                // One weighted equation per point: s1Sq * k + p * l = j, where j is the target
                // less the part already fixed by DC.
                const double k = w * grid.sinSq[at], l = w * grid.sin2Sq[at];
                const double j = w * (targets[at] - dcTerm * grid.cosSq[at]);
                kk += k * k;
                kl += k * l;
                ll += l * l;
                jk += j * k;
                jl += j * l;
            }
            // The two normal equations solved by Cramer's rule. Without points the determinant is
            // 0 and both quotients are 0 / 0.
            const double det = kk * ll - kl * kl;
            s1Sq = (jk * ll - kl * jl) / det;
            p = (kk * jl - kl * jk) / det;
        }
        else
        {
            // The sinSq value at the corner itself. The matching cosSq is 1 - phi0 and the
            // matching sin2Sq is 4 * phi0 * (1 - phi0), hence the 16 in the next line.
            const double phi0 = std::sin (omega0 / 2.0) * std::sin (omega0 / 2.0);
            const double a0Sq = sum * sum * (1.0 - phi0) + diff * diff * phi0 - 16.0 * poles.p2 * phi0 * (1.0 - phi0);
            // The pinned fit forces the corner level to be exact, so r is what s1Sq * phi0 + p * 4
            // * phi0 * (1 - phi0) must add up to after the DC part is taken off.
            double r = prototypeMagnitudeSq (kind, 1.0, q, g) * a0Sq - (1.0 - phi0) * dcTerm;
            if (kind == lowPassKind && omega0 < 0.05)
            {
                // At low corners the subtraction above cancels nearly all its digits: both sides
                // are of order omega0^4 while the difference is about omega0^6 / 12. The series
                // gives that difference directly. At 48 kHz the switch lies near 382 Hz, so 30 Hz
                // (omega0 0.0039) takes the series and 1000 Hz (0.131) does not.
                const double m = std::pow (omega0, 6.0);
                r = m / 12.0 - m * omega0 / (12.0 * q) + (19.0 / (360.0 * q * q) - 11.0 / 360.0) * m * omega0 * omega0;
            }
            // The corner condition solved for s1Sq gives s1Sq = l - p * mFactor. Putting that into
            // the equation of each point leaves p as the only unknown, with basis as its factor.
            const double l = r / phi0, mFactor = 4.0 * (1.0 - phi0);
            double numerator = 0.0, squares = 0.0;
            for (int i = 0; i < grid.count; ++i)
            {
                const auto at = (size_t) i;
                if (!(std::max (targets[at], floor) > 0.0))
                    continue;
                const double w = 1.0 / std::max (targets[at], floor);
                const double basis = grid.sin2Sq[at] - mFactor * grid.sinSq[at];
                numerator += w * w * (targets[at] - dcTerm * grid.cosSq[at] - l * grid.sinSq[at]) * basis;
                squares += w * w * basis * basis;
            }
            p = numerator / squares;
            // Recovers s1Sq from the corner condition, so whatever p the points gave, the corner
            // level still holds.
            s1Sq = (r - p * 4.0 * phi0 * (1.0 - phi0)) / phi0;
        }
        // numeratorFromSums takes the DC sum as a plain value but the Nyquist sum squared, so the
        // root is taken for the first only. The max guards that root against a target below 0.
        return numeratorFromSums (std::sqrt (std::max (dcTarget, 0.0)) * sum, s1Sq, p);
    }

    TEST (FittedDesign, MatchedBellHitsItsGainAndItsCutIsTheInverse)
    {
        for (const double f : { 100.0, 1000.0, 10000.0, 20000.0 })
        {
            SCOPED_TRACE (f);
            const auto boost = designCoeffs (DesignMode::matched, bellKind, f, 1.0, 12.0, fs);
            expectFitted (DesignMode::matched, bellKind, f, 1.0, 12.0, boost);
            EXPECT_NEAR (dbAt (boost, f), 12.0, tolerance);
            EXPECT_NEAR (dbAt (boost, 0.0), 0.0, tolerance);

            const auto cut = designCoeffs (DesignMode::matched, bellKind, f, 1.0, -12.0, fs);
            expectFitted (DesignMode::matched, bellKind, f, 1.0, -12.0, cut);
            // The cut is compared with the boost and not with a level, so the probes need no known
            // value there. For f = 20000 the probe at 1.5 * f is 30000 Hz, beyond Nyquist, and the
            // two must cancel there too.
            for (const double probe : { 0.0, 30.0, 0.5 * f, f, 1.5 * f, 23000.0 })
                EXPECT_NEAR (dbAt (boost, probe) + dbAt (cut, probe), 0.0, tolerance);
        }
        // Flat at the centre: the magnitude peaks there.
        const auto boost = designCoeffs (DesignMode::matched, bellKind, 1000.0, 1.0, 12.0, fs);
        // An exact 12 dB at the centre could also lie on a slope; being lower 10 Hz to either side
        // shows that it is the top.
        EXPECT_LT (dbAt (boost, 990.0), 12.0);
        EXPECT_LT (dbAt (boost, 1010.0), 12.0);
    }

    TEST (FittedDesign, MatchedHighPassIsHalfPowerAtItsCorner)
    {
        // The last corner is 23760 Hz, just under the 24000 Hz Nyquist limit.
        for (const double f : { 30.0, 1000.0, 10000.0, 20000.0, 0.495 * fs })
        {
            SCOPED_TRACE (f);
            const auto c = designCoeffs (DesignMode::matched, highPassKind, f, 0.7071, 0.0, fs);
            expectFitted (DesignMode::matched, highPassKind, f, 0.7071, 0.0, c);
            EXPECT_NEAR (dbAt (c, f), halfPowerDb, tolerance);
            EXPECT_LT (dbAt (c, 0.0), -100.0);
        }
    }

    TEST (FittedDesign, PinnedLowPassIsHalfPowerAtItsCorner)
    {
        // 30 Hz lies below the warp where the pinned value comes from its series.
        for (const double f : { 30.0, 100.0, 1000.0, 10000.0, 20000.0 })
        {
            SCOPED_TRACE (f);
            const auto c = designCoeffs (DesignMode::fit24, lowPassKind, f, 0.7071, 0.0, fs);
            expectFitted (DesignMode::fit24, lowPassKind, f, 0.7071, 0.0, c);
            EXPECT_NEAR (dbAt (c, 0.0), 0.0, tolerance);
            EXPECT_NEAR (dbAt (c, f), halfPowerDb, tolerance);
            EXPECT_LT (dbAt (c, 23900.0), dbAt (c, f));
            // At 8 times a corner of 10000 Hz the probe would lie far beyond Nyquist. For the
            // lower corners an analog second-order low-pass is near -36 dB there, about 33 dB
            // under its corner, so a drop of 24 dB leaves room.
            if (f <= 2000.0)
            {
                EXPECT_LT (dbAt (c, 8.0 * f), dbAt (c, f) - 24.0);
            }
        }
    }

    TEST (FittedDesign, FittedBandPassPeaksNearUnity)
    {
        // A least-squares fit: close at low and middle frequencies, looser near Nyquist.
        struct Case
        {
            double f, toleranceDb;
        };
        for (const auto& [f, toleranceDb] : { Case{ 200.0, 0.1 }, Case{ 2000.0, 0.1 }, Case{ 12000.0, 1.0 } })
        {
            SCOPED_TRACE (f);
            const auto c = designCoeffs (DesignMode::fit24, bandPassKind, f, 2.0, 0.0, fs);
            expectFitted (DesignMode::fit24, bandPassKind, f, 2.0, 0.0, c);
            // The band-pass fit is not pinned at its corner, so its peak is only as close as the
            // fit gets, unlike the low-pass above.
            EXPECT_NEAR (dbAt (c, f), 0.0, toleranceDb);
            // Three octaves below the centre the analog band-pass with Q 2 is near -24 dB; the
            // limit only proves that the skirt falls.
            EXPECT_LT (dbAt (c, f / 8.0), -12.0);
        }
    }

    TEST (FittedDesign, ShelfFollowsTheAnalogShelf)
    {
        const auto low = designCoeffs (DesignMode::fit12, lowShelfKind, 1000.0, 0.7071, 12.0, fs);
        expectFitted (DesignMode::fit12, lowShelfKind, 1000.0, 0.7071, 12.0, low);
        EXPECT_NEAR (dbAt (low, 0.0), 12.0, tolerance);
        // A shelf reaches half its dB gain at its corner, here 6 of 12 dB.
        EXPECT_NEAR (dbAt (low, 1000.0), 6.0, 1.0e-3);
        EXPECT_NEAR (dbAt (low, 24000.0), 0.0, 1.0e-3);

        // Near Nyquist the analog shelf has not reached 0 dB yet, and the fit follows it.
        const auto high = designCoeffs (DesignMode::fit12, lowShelfKind, 15000.0, 0.7071, 12.0, fs);
        expectFitted (DesignMode::fit12, lowShelfKind, 15000.0, 0.7071, 12.0, high);
        // Nyquist is only 1.6 times this corner, against 24 times for the 1000 Hz shelf, so about
        // 2 dB of the boost remain.
        EXPECT_NEAR (dbAt (high, 24000.0), 2.0, 0.1);

        const auto highShelf = designCoeffs (DesignMode::fit12, highShelfKind, 1000.0, 0.7071, 12.0, fs);
        expectFitted (DesignMode::fit12, highShelfKind, 1000.0, 0.7071, 12.0, highShelf);
        EXPECT_NEAR (dbAt (highShelf, 0.0), 0.0, 0.05);
        EXPECT_NEAR (dbAt (highShelf, 1000.0), 6.0, 0.05);
        EXPECT_NEAR (dbAt (highShelf, 24000.0), 12.0, 0.05);

        const auto cut = designCoeffs (DesignMode::fit12, lowShelfKind, 1000.0, 0.7071, -12.0, fs);
        for (const double probe : { 0.0, 300.0, 1000.0, 5000.0 })
            EXPECT_NEAR (dbAt (low, probe) + dbAt (cut, probe), 0.0, tolerance);
    }

    TEST (FittedDesign, ShelvesOutsideTheQWindowAreDirect)
    {
        // Both values sit close to 0.7071, which is still fitted below. That places the window's
        // lower edge between 0.7 and 0.7071 and its upper edge between 0.7071 and 0.72.
        for (const double q : { 0.72, 0.7 })
        {
            SCOPED_TRACE (q);
            EXPECT_TRUE (sameSection (designCoeffs (DesignMode::fit12, lowShelfKind, 1000.0, q, 12.0, fs),
                                      designDirect (lowShelfKind, 1000.0, q, 12.0, fs)));
        }
        EXPECT_FALSE (sameSection (designCoeffs (DesignMode::fit12, lowShelfKind, 1000.0, 0.7071, 12.0, fs),
                                   designDirect (lowShelfKind, 1000.0, 0.7071, 12.0, fs)));
    }

    // A grid with no points leaves the least-squares fits without equations: their numerator is
    // zero, and the design falls back to the direct section instead of a silent one.
    TEST (FittedDesign, FailedFitFallsBackToTheDirectDesign)
    {
        const FitGrid empty;
        // The second argument is the damping 1 / (2 * Q).
        const BiquadPoles poles = matchedPoles (2.0 * M_PI * 1000.0 / fs, 1.0 / (2.0 * 0.7071));
        for (const bool pinned : { false, true })
        {
            const auto numerator =
                fitNumerator (empty, pinned, lowPassKind, 2.0 * M_PI * 1000.0 / fs, 0.7071, 1.0, poles);
            // Worked out plainly, as in referenceFit, an empty grid divides 0 by 0. The result has
            // to be exact zeros and not NaN.
            EXPECT_EQ (numerator.b0, 0.0);
            EXPECT_EQ (numerator.b1, 0.0);
            EXPECT_EQ (numerator.b2, 0.0);
        }
        struct Case
        {
            DesignMode mode;
            int kind;
            bool pinned;
            double gain;
        };
        for (const auto& c :
             { Case{ DesignMode::fit24, lowPassKind, true, 0.0 }, Case{ DesignMode::fit24, bandPassKind, false, 0.0 },
               Case{ DesignMode::fit12, lowShelfKind, false, 12.0 },
               Case{ DesignMode::fit12, highShelfKind, false, -12.0 } })
        {
            SCOPED_TRACE (c.kind);
            const auto section = designFitted (c.mode, &empty, c.pinned, c.kind, 1000.0, 0.7071, c.gain, fs);
            EXPECT_TRUE (sameSection (section, designDirect (c.kind, 1000.0, 0.7071, c.gain, fs)));
            // Equality with the direct section would not notice if both were silent, so the level
            // is checked as well.
            EXPECT_GT (dbAt (section, 1000.0), -20.0);
            // A null grid must end in the same fallback as an empty one.
            EXPECT_TRUE (
                sameSection (designFitted (c.mode, nullptr, c.pinned, c.kind, 1000.0, 0.7071, c.gain, fs), section));
        }
    }

    TEST (FittedDesign, ConversionRejectsInvalidBiquads)
    {
        SectionCoefficients section;
        const BiquadNumerator unit{ 1.0, 0.0, 0.0 };
        // The second argument holds p1 and p2. Here 1 + p1 + p2 = 1 - 2 + 1 = 0; in the next case
        // 1 - p1 + p2 = 0.
        EXPECT_FALSE (svfFromBiquad (unit, { -2.0, 1.0 }, section)); // a pole at DC: sum 0
        EXPECT_FALSE (svfFromBiquad (unit, { 2.0, 1.0 }, section));  // a pole at Nyquist
        // A p2 of 1.5 puts the pole pair at radius 1.22, outside the unit circle.
        EXPECT_FALSE (svfFromBiquad (unit, { 0.0, 1.5 }, section));  // negative damping
        EXPECT_FALSE (svfFromBiquad ({ std::nan (""), 0.0, 0.0 }, { -1.0, 0.5 }, section));
        // The same section object took part in the rejected calls before. These poles are 0.5 +/-
        // 0.5i, at radius 0.707, and convert.
        ASSERT_TRUE (svfFromBiquad (unit, { -1.0, 0.5 }, section));
        EXPECT_GT (section.c0, 0.0f);
    }

    TEST (FittedDesign, NumeratorFromSumsRebuildsAKnownNumerator)
    {
        const BiquadNumerator n{ 0.6, -0.5, 0.2 };
        // The sums are s0 = 0.3, s1 = 1.3 and p = -0.48. Going back, b1 = (0.3 - 1.3) / 2 = -0.5,
        // b0 + b2 = 0.8 and b0 * b2 = 0.12, which gives 0.6 and 0.2. Squaring s1 drops its sign
        // and the product drops the order of b0 and b2, so the example uses a positive s1 and the
        // larger value as b0.
        const double s0 = n.b0 + n.b1 + n.b2, s1 = n.b0 - n.b1 + n.b2, p = -4.0 * n.b0 * n.b2;
        const auto rebuilt = numeratorFromSums (s0, s1 * s1, p);
        EXPECT_NEAR (rebuilt.b0, n.b0, 1.0e-12);
        EXPECT_NEAR (rebuilt.b1, n.b1, 1.0e-12);
        EXPECT_NEAR (rebuilt.b2, n.b2, 1.0e-12);
        // Taking b2 as p / (-4 * b0) would be 0 / 0 here; it has to come out as 0.
        EXPECT_EQ (numeratorFromSums (0.0, 0.0, 0.0).b2, 0.0);
    }

    TEST (FittedDesign, GridsSpanTheBand)
    {
        for (const auto* grid : { &fitGrid12, &fitGrid24, &fitGrid48 })
        {
            ASSERT_GE (grid->count, 2);
            // The ends are in cycles per sample: at 48 kHz they stand for 2.5 Hz and 23760 Hz. The
            // grid stops short of 0.5, which is Nyquist.
            EXPECT_NEAR (grid->nu[0], 2.5 / 48000.0, 1.0e-15);
            EXPECT_NEAR (grid->nu[(size_t) grid->count - 1], 0.495, 1.0e-12);
            const double nu = grid->nu[3];
            EXPECT_NEAR (grid->sinSq[3], std::pow (std::sin (M_PI * nu), 2.0), 1.0e-15);
            EXPECT_NEAR (grid->cosSq[3] + grid->sinSq[3], 1.0, 1.0e-15);
        }
        EXPECT_EQ (fitGrid12.count, 12);
        EXPECT_EQ (fitGrid24.count, 24);
        EXPECT_EQ (fitGrid48.count, 48);
        // Point counts are clamped to 2 through 48: each end of the band needs a point of its own,
        // and 48 is the largest grid.
        EXPECT_EQ (FitGrid::build (1).count, 2);
        EXPECT_EQ (FitGrid::build (500).count, 48);
    }

    TEST (FittedDesign, PrototypeMagnitudes)
    {
        const double g = std::pow (10.0, 12.0 / 20.0);
        EXPECT_NEAR (prototypeMagnitudeSq (lowShelfKind, 0.0, 0.7071, g), g * g, 1.0e-9);
        // At the corner the squared magnitude is g, so the magnitude is the square root of g: half
        // the gain in dB, 6 of 12.
        EXPECT_NEAR (prototypeMagnitudeSq (lowShelfKind, 1.0, 0.7071, g), g, 1.0e-9);
        EXPECT_NEAR (prototypeMagnitudeSq (highShelfKind, 1.0, 0.7071, g), g, 1.0e-9);
        EXPECT_NEAR (prototypeMagnitudeSq (lowPassKind, 1.0, 0.7071, 1.0), 0.7071 * 0.7071, 1.0e-12);
        EXPECT_NEAR (prototypeMagnitudeSq (bandPassKind, 1.0, 3.0, 1.0), 1.0, 1.0e-12);
        EXPECT_EQ (prototypeMagnitudeSq (lowPassKind, 0.0, 0.7071, 1.0), 1.0);
    }
    // The fit is computed over whole arrays of grid points, two at a time where the machine has
    // vector registers: it must give the plain point-by-point result to the last bit, on even and
    // odd grids, pinned and free, at both ends of the band and at both rates.
    TEST (FittedDesign, FitEqualsThePointByPointLeastSquaresExactly)
    {
        struct Case
        {
            int kind;
            bool pinned;
            int points;
        };
        // The odd counts 13, 7 and 11 leave one point over when points are taken in pairs.
        for (const auto& c :
             { Case{ lowPassKind, true, 48 }, Case{ lowPassKind, true, 13 }, Case{ bandPassKind, false, 24 },
               Case{ bandPassKind, false, 7 }, Case{ lowShelfKind, false, 12 }, Case{ highShelfKind, false, 11 } })
            for (const double rate : { 48000.0, 384000.0 })
                for (const double f : { 25.0, 1000.0, 15000.0, 0.45 * 48000.0 })
                    for (const double q : { 0.3, 0.7071, 6.0 })
                    {
                        SCOPED_TRACE (testing::Message() << "kind " << c.kind << ", " << c.points << " points, " << rate
                                                         << " Hz, f " << f << ", Q " << q);
                        const FitGrid grid = FitGrid::build (c.points);
                        const double omega0 = 2.0 * M_PI * f / rate;
                        // 3.981 is 12 dB as a linear gain. fitNumerator is called directly, so the
                        // shelves are also fitted with Q values for which the full design would
                        // not use a fit.
                        const double g = c.kind == lowShelfKind || c.kind == highShelfKind ? 3.981 : 1.0;
                        // shelfPoles takes the corner as a fraction of Nyquist, 1000 / 24000 =
                        // 0.0417 for example, where matchedPoles takes it in radians per sample.
                        const BiquadPoles poles = c.kind == lowShelfKind || c.kind == highShelfKind
                                                      ? shelfPoles (f / (rate / 2.0), g, c.kind == highShelfKind)
                                                      : matchedPoles (omega0, 1.0 / (2.0 * q));
                        const auto fitted = fitNumerator (grid, c.pinned, c.kind, omega0, q, g, poles);
                        const auto reference = referenceFit (grid, c.pinned, c.kind, omega0, q, g, poles);
                        // Exact comparison on purpose. As a NaN equals nothing, this also requires
                        // both results to be numbers.
                        EXPECT_EQ (fitted.b0, reference.b0);
                        EXPECT_EQ (fitted.b1, reference.b1);
                        EXPECT_EQ (fitted.b2, reference.b2);
                    }
    }
    // Fits of sections at one corner run side by side, a section per vector lane; every lane must
    // give the numerator of its section fitted alone, to the last bit, whatever its neighbours (a
    // lane whose poles are not numbers fails alone), for every row length, both corner branches
    // of the pinned fit, and on a grid the side-by-side loops do not cover (fitted one by one).
    TEST (FittedDesign, NumeratorsFittedSideBySideAreEachFittedAlone)
    {
        struct Case
        {
            int kind;
            bool pinned;
            int points;
        };
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (const auto& c : { Case{ lowPassKind, true, 48 }, Case{ lowPassKind, true, 12 },
                               Case{ bandPassKind, false, 24 }, Case{ bandPassKind, false, 13 } })
            for (const double rate : { 48000.0, 384000.0 })
                for (const double f : { 25.0, 1000.0, 15000.0 })
                    for (int count = 1; count <= fitRowWidth; ++count)
                        for (const bool brokenLane : { false, true })
                        {
                            SCOPED_TRACE (testing::Message()
                                          << "kind " << c.kind << ", " << c.points << " points, " << rate << " Hz, f "
                                          << f << ", " << count << " sections" << (brokenLane ? ", one broken" : ""));
                            const FitGrid grid = FitGrid::build (c.points);
                            const double omega0 = 2.0 * M_PI * f / rate;
                            // About the Q values of an eighth-order Butterworth cascade, four
                            // sections at one corner.
                            const double q[fitRowWidth] = { 0.51, 0.6, 0.9, 2.56 };
                            BiquadPoles poles[fitRowWidth];
                            for (int i = 0; i < fitRowWidth; ++i)
                                poles[i] = matchedPoles (omega0, 1.0 / (2.0 * q[i]));
                            // count / 2 is below count for each row length (0, 1, 1, 2 for 1 to
                            // 4), so the broken lane is one that gets compared.
                            if (brokenLane)
                                poles[count / 2] = { nan, nan };
                            BiquadNumerator side[fitRowWidth];
                            fitNumeratorRow (grid, c.pinned, c.kind, omega0, q, count, 1.0, poles, side);
                            for (int i = 0; i < count; ++i)
                            {
                                const auto alone = fitNumerator (grid, c.pinned, c.kind, omega0, q[i], 1.0, poles[i]);
                                // The bytes are compared because a broken lane may hold NaN, which
                                // == would call unequal even when both fits agree. It also tells
                                // -0 from +0.
                                EXPECT_EQ (std::memcmp (&side[i], &alone, sizeof alone), 0) << "section " << i;
                            }
                        }
    }
    // A band's LowPass and BandPass sections at one corner are fitted side by side, one per vector
    // lane. Each must come out as the section designed alone, bit for bit: over whole planned
    // cascades (both corner branches of the pinned fit, clamped corners, a trailing part section),
    // and over rows broken by a section at another corner or gain, with mix, morph and scale.
    TEST (FittedDesign, SectionsFittedSideBySideAreEachDesignedAlone)
    {
        // Stricter than sameSection about the sign of zero, and it accepts identical NaN bits as
        // equal.
        const auto bitsEqual = [] (const SectionCoefficients& a, const SectionCoefficients& b)
        { return std::memcmp (&a, &b, sizeof a) == 0; };
        int sections = 0;
        for (const int kind : { lowPassKind, bandPassKind })
            for (const double rate : { 48000.0, 384000.0 })
                for (const double f : { 25.0, 1000.0, 15000.0, 0.5 * rate })
                    for (const double slope : { 24.0, 54.0, 96.0 })
                        for (const double q : { 0.3, 0.7071, 6.0 })
                        {
                            SCOPED_TRACE (testing::Message() << "kind " << kind << ", " << rate << " Hz, f " << f
                                                             << ", slope " << slope << ", Q " << q);
                            SectionPlan plan;
                            plan.build (kind, f, q, 0.0, slope, rate, SectionPlan::maxSections);
                            const DesignMode mode = defaultDesignMode (kind);
                            std::vector<SectionCoefficients> side ((size_t) plan.count);
                            // A fresh corner record for each plan, so nothing carries over from
                            // the settings before.
                            FitCorner corner;
                            designSections (plan.sections.data(), plan.count, mode, kind, rate, corner, side.data());
                            for (int i = 0; i < plan.count; ++i)
                            {
                                EXPECT_TRUE (bitsEqual (side[(size_t) i],
                                                        designSection (plan.sections[(size_t) i], mode, kind, rate)))
                                    << "section " << i;
                                ++sections;
                            }
                        }
        // Guards against a pass on nearly empty plans: the loops build 144 of them, so this asks
        // for almost three sections per plan on average.
        EXPECT_GT (sections, 400);

        // Rows of up to four, broken where the corner or the gain changes.
        SectionSpec specs[9];
        const double qs[9] = { 0.5, 0.9, 2.0, 7.0, 0.6, 1.1, 0.8, 3.0, 0.7071 };
        for (int i = 0; i < 9; ++i)
        {
            // Sections 0 to 3 can fill one row and 4 starts the next. Section 5 has another corner
            // and 7 another gain, so 5, 6, 7 and 8 each end up without a matching neighbour.
            specs[i].freq = i == 5 ? 2200.0 : 2000.0;
            specs[i].q = qs[i];
            specs[i].gainDb = i == 7 ? 3.0 : 0.0;
        }
        // Mix and morph are set on two lanes of the first full row, so a value applied to the
        // wrong lane would show in its neighbours. The scale sits on a section that stands alone.
        specs[2].mix = 0.4;
        specs[3].halfOrderMorph = 0.5;
        specs[6].outScale = 0.8;
        for (const int kind : { lowPassKind, bandPassKind })
        {
            const DesignMode mode = defaultDesignMode (kind);
            SectionCoefficients side[9];
            FitCorner corner;
            designSections (specs, 9, mode, kind, 96000.0, corner, side);
            for (int i = 0; i < 9; ++i)
                EXPECT_TRUE (bitsEqual (side[i], designSection (specs[i], mode, kind, 96000.0)))
                    << "kind " << kind << ", section " << i;
        }
    }
    // The designs of a band's sections share one corner record. Through any sequence of corners,
    // grids and modes (the same corner on another grid, a new corner on the same grid) every
    // design must be the one made without the record, to the last bit.
    TEST (FittedDesign, SharedCornerGivesTheDesignsMadeWithoutIt)
    {
        struct Case
        {
            DesignMode mode;
            int kind;
        };
        // The order makes consecutive designs differ in mode or kind while the corner stays the
        // same, so a value kept from the design before would be reused wrongly if the record did
        // not tell them apart.
        constexpr Case cases[] = { { DesignMode::fit24, lowPassKind },   { DesignMode::fit24, bandPassKind },
                                   { DesignMode::fit12, lowShelfKind },  { DesignMode::matched, bellKind },
                                   { DesignMode::fit12, highShelfKind }, { DesignMode::matched, highPassKind } };
        // Declared outside the loops and never reset: each design meets whatever the one before it
        // left behind. The corners 40 and 40.004 Hz are nearly equal, so a record matched only
        // roughly would give the wrong section.
        FitCorner corner;
        int designs = 0;
        for (const double rate : { 48000.0, 384000.0 })
            for (const double f : { 40.0, 40.0 * 1.0001, 2500.0, 17000.0 })
                for (const auto& c : cases)
                    for (const double q : { 0.5, 0.7071, 0.7071067811865476, 1.3, 9.0 })
                    {
                        SCOPED_TRACE (testing::Message()
                                      << "kind " << c.kind << ", " << rate << " Hz, f " << f << ", Q " << q);
                        SectionSpec spec;
                        spec.freq = f;
                        spec.q = q;
                        // Only shelves and bells get a gain here; the pass filters keep 0 dB.
                        spec.gainDb =
                            c.kind == lowShelfKind || c.kind == highShelfKind || c.kind == bellKind ? -7.5 : 0.0;
                        EXPECT_TRUE (sameSection (designSection (spec, c.mode, c.kind, rate, &corner),
                                                  designSection (spec, c.mode, c.kind, rate)));
                        ++designs;
                    }
        // 2 rates * 4 corners * 6 cases * 5 Q values; it has to change along with those lists.
        EXPECT_EQ (designs, 240);
    }
} // namespace
} // namespace eqkit
