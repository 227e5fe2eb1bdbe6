/*
 * Tests how a filter request (kind, frequency, Q, gain, slope) is split into a cascade of
 * sections. planSections turns the slope into an order, 12 dB per octave for each full section,
 * and sets the Q, gain, frequency and mix of the sections; planResponseDb then reads the response
 * of the result. The cases cover the rules of each family of kinds, the limits on inputs and
 * section count, and padding to a minimum count. The last tests demand bit-exact agreement between
 * shortcuts, namely tabulated values and a kept cutoff weight, and the plain computation.
 */
#include "eqkit/SectionPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace eqkit
{
namespace
{
    constexpr double fs = 48000.0;
    // 1 / sqrt (2), the Q of a second-order Butterworth section. Section Qs are scaled relative to
    // it, so asking for this Q leaves the Butterworth values as they are.
    constexpr double q0 = 0.7071067811865476;
    constexpr double halfPowerDb = -3.0102999566398121;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    TEST (SectionPlan, LowPassSlopes)
    {
        // 12 dB per octave is exactly one section, so the requested Q goes through unscaled.
        const auto twelve = planSections (lowPassKind, 1000.0, 0.9, 0.0, 12.0, fs);
        EXPECT_EQ (twelve.count, 1);
        EXPECT_EQ (twelve.sections[0].q, 0.9);
        EXPECT_TRUE (twelve.lastSectionFull);

        // Order 1.5: Butterworth Qs 1 (scaled by Q / 0.7071) and 0.5; the second, fully morphed to
        // one pole, completes an exact third order.
        const auto eighteen = planSections (lowPassKind, 1000.0, 0.9, 0.0, 18.0, fs);
        ASSERT_EQ (eighteen.count, 2);
        EXPECT_NEAR (eighteen.sections[0].q, 0.9 / q0, 1.0e-12);
        EXPECT_NEAR (eighteen.sections[1].q, 0.5, 1.0e-12);
        EXPECT_EQ (eighteen.sections[1].mix, 1.0);
        EXPECT_EQ (eighteen.sections[1].halfOrderMorph, 1.0);
        EXPECT_TRUE (eighteen.lastSectionFull);
        EXPECT_EQ (eighteen.sections[0].freq, 1000.0);
        EXPECT_EQ (eighteen.sections[1].freq, 1000.0);
        EXPECT_EQ (eighteen.measuredSlope, 18.0);

        // A slope of 0 still yields one section, marked as skipped, so the count stays at least 1
        // and the response is flat.
        const auto zero = planSections (lowPassKind, 1000.0, 0.9, 0.0, 0.0, fs);
        EXPECT_EQ (zero.count, 1);
        EXPECT_TRUE (zero.sections[0].skip);
        EXPECT_EQ (zero.sections[0].mix, 0.0);
        EXPECT_EQ (zero.measuredSlope, 0.0);
        EXPECT_EQ (planResponseDb (zero, lowPassKind, 5000.0), 0.0);
    }

    // Order 1.25: the last section is half mixed and morphed; the plan is retuned to half power at f.
    TEST (SectionPlan, FractionalCutIsRetunedToHalfPower)
    {
        for (const int kind : { lowPassKind, highPassKind })
        {
            SCOPED_TRACE (kind);
            const auto plan = planSections (kind, 1000.0, 0.7071, 0.0, 15.0, fs);
            ASSERT_EQ (plan.count, 2);
            // The last section covers half an order, 6 dB per octave. The slope of 15 leaves 3
            // over after the first section, and 3 / 6 = 0.5.
            EXPECT_EQ (plan.sections[1].mix, 0.5);
            EXPECT_EQ (plan.sections[1].halfOrderMorph, 1.0);
            EXPECT_FALSE (plan.lastSectionFull);
            EXPECT_GT (plan.cutoffWeight, 0.99);
            EXPECT_NE (plan.sections[0].freq, 1000.0);
            // Retuning moves the sections together, so they keep a common frequency that is no
            // longer the requested 1000 Hz.
            EXPECT_EQ (plan.sections[0].freq, plan.sections[1].freq);
            EXPECT_NEAR (planResponseDb (plan, kind, 1000.0), -3.0103, 1.0e-3);

            // The control case: with the frequencies put back, the response at 1000 Hz misses half
            // power by more than 0.1 dB, so the check above depends on the retuning.
            auto unturned = plan;
            for (auto& s : unturned.sections)
                s.freq = 1000.0;
            EXPECT_GT (std::abs (planResponseDb (unturned, kind, 1000.0) - halfPowerDb), 0.1);
        }
    }

    TEST (SectionPlan, BellSpreadsItsGainOverTheOrder)
    {
        // 30 dB per octave is order 2.5, so a full section gets 10 / 2.5 = 4 dB and the half one 2
        // dB: 4 + 4 + 2 = 10.
        const auto plan = planSections (bellKind, 1000.0, 1.0, 10.0, 30.0, fs);
        ASSERT_EQ (plan.count, 3);
        EXPECT_NEAR (plan.sections[0].gainDb, 10.0 / 2.5, 1.0e-12);
        EXPECT_NEAR (plan.sections[1].gainDb, 10.0 / 2.5, 1.0e-12);
        EXPECT_NEAR (plan.sections[2].gainDb, 10.0 / 2.5 * 0.5, 1.0e-12);
        for (int i = 0; i < 3; ++i)
        {
            // Five poles give sines of 18, 54 and 90 degrees and Qs of about 1.618, 0.618 and 0.5.
            // Dividing by q0 turns them into about 2.288, 0.874 and 0.707 for a requested Q of 1.
            const double butterworth = 1.0 / (2.0 * std::sin ((2.0 * (i + 1) - 1.0) * M_PI / 10.0));
            EXPECT_NEAR (plan.sections[(size_t) i].q, std::clamp (butterworth / q0, 0.025, 40.0), 1.0e-12);
        }
        EXPECT_EQ (plan.measuredSlope, 30.0);
        EXPECT_FALSE (plan.lastSectionFull);
        // A bell of 0 dB does nothing, so its sections are skipped while the count still follows
        // the slope.
        const auto flat = planSections (bellKind, 1000.0, 1.0, 0.0, 24.0, fs);
        EXPECT_TRUE (flat.sections[0].skip);
        EXPECT_TRUE (flat.sections[1].skip);
    }

    TEST (SectionPlan, GentleShelfSharesItsGainAndSpreadsInFrequency)
    {
        // Below 12 dB per octave the shelf is stretched over three sections holding 0.3, 0.4 and
        // 0.3 of the gain, which sum to the full 12 dB.
        const auto plan = planSections (lowShelfKind, 1000.0, 0.7071, 12.0, 6.0, fs);
        ASSERT_EQ (plan.count, 3);
        EXPECT_NEAR (plan.sections[0].gainDb, 3.6, 1.0e-12);
        EXPECT_NEAR (plan.sections[1].gainDb, 4.8, 1.0e-12);
        EXPECT_NEAR (plan.sections[2].gainDb, 3.6, 1.0e-12);
        EXPECT_NEAR (plan.sections[0].freq / 1000.0, 0.64, 0.02);
        EXPECT_NEAR (plan.sections[1].freq, 1000.0, 1.0e-9);
        EXPECT_NEAR (plan.sections[2].freq / 1000.0, 1.57, 0.03);
        // The outer sections lie symmetrically on a logarithmic axis, so their product is the
        // square of the centre frequency, 1000 x 1000.
        EXPECT_NEAR (plan.sections[0].freq * plan.sections[2].freq, 1.0e6, 1.0e-3);
        EXPECT_GT (plan.measuredSlope, 0.0);
        EXPECT_LT (plan.measuredSlope, 12.0);

        // Without gain there is nothing to spread, so the three sections collapse to a single
        // skipped one.
        const auto flat = planSections (highShelfKind, 1000.0, 0.7071, 0.0, 6.0, fs);
        EXPECT_EQ (flat.count, 1);
        EXPECT_TRUE (flat.sections[0].skip);
        EXPECT_EQ (flat.measuredSlope, 0.0);
    }

    TEST (SectionPlan, SteepShelfDistributesGain)
    {
        const auto plan = planSections (highShelfKind, 2000.0, 0.7071, 9.0, 24.0, fs);
        ASSERT_EQ (plan.count, 2);
        EXPECT_NEAR (plan.sections[0].gainDb + plan.sections[1].gainDb, 9.0, 1.0e-12);
        EXPECT_EQ (plan.sections[0].freq, 2000.0);
        // The second of two Butterworth sections: 1 / (2 sin 67.5 degrees) is about 0.541, then
        // scaled by the requested Q over q0.
        EXPECT_NEAR (plan.sections[1].q, 1.0 / (2.0 * std::sin (3.0 * M_PI / 8.0)) / q0 * 0.7071, 1.0e-12);
        EXPECT_TRUE (plan.lastSectionFull);
    }

    TEST (SectionPlan, AllpassAndTheSingleSectionTypes)
    {
        const auto allpass = planSections (allpassKind, 1000.0, 0.7071, 0.0, 30.0, fs);
        EXPECT_EQ (allpass.count, 3);
        // Three whole sections count 12.04 each, which makes 36.12 and not the nominal 30.
        EXPECT_NEAR (allpass.measuredSlope, 36.12, 0.005);

        // The tilt ignores the slope: one section takes the full 5 dB.
        const auto tilt = planSections (tiltShelfKind, 1000.0, 0.7071, 5.0, 30.0, fs);
        EXPECT_EQ (tilt.count, 1);
        EXPECT_EQ (tilt.sections[0].gainDb, 5.0);
        EXPECT_EQ (tilt.measuredSlope, 0.0);

        const auto vowel = planSections (vowelBellKind, 1000.0, 0.7071, 5.0, 30.0, fs);
        EXPECT_EQ (vowel.count, 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_TRUE (vowel.sections[(size_t) i].skip);

        for (const int drive : { diodeKind, sallenKeyKind, transistorKind })
        {
            auto plan = planSections (drive, 1000.0, 0.7071, 5.0, 48.0, fs);
            EXPECT_EQ (plan.count, 1);
            // These kinds stay at one section even when build is asked for at least six, so the
            // minimum count does not pad them.
            plan.build (drive, 1000.0, 0.7071, 5.0, 48.0, fs, 6);
            EXPECT_EQ (plan.count, 1);
        }
    }

    TEST (SectionPlan, SlopeAndCountLimits)
    {
        // 200 is limited to 96 dB per octave, and 96 / 12 gives 8 sections.
        const auto steep = planSections (lowPassKind, 1000.0, 0.7071, 0.0, 200.0, fs);
        EXPECT_EQ (steep.count, 8);
        EXPECT_EQ (steep.nominalSlope, 96.0);
        for (const int kind : { bellKind, lowShelfKind, lowPassKind, allpassKind, notchKind, 30 })
            for (const double slope : { -5.0, 0.0, 1.0, 12.0, 96.0, 1.0e6, nan })
                EXPECT_LE (planSections (kind, 1000.0, 0.7071, 30.0, slope, fs).count, 10);

        // The lower limit depends on the kind: 1.5 for the low shelf, 0 for the low pass and 12
        // for the bell. NaN lands on the lower limit, and 200 comes down to 96.
        struct Case
        {
            int kind;
            double slope, clamped;
        };
        for (const auto& c :
             { Case{ lowShelfKind, 1.0, 1.5 }, Case{ lowShelfKind, nan, 1.5 }, Case{ lowPassKind, -3.0, 0.0 },
               Case{ bandPassKind, 6.0, 6.0 }, Case{ bellKind, 6.0, 12.0 }, Case{ notchKind, 200.0, 96.0 } })
            EXPECT_EQ (clampSlope (c.kind, c.slope), c.clamped);

        EXPECT_EQ (clampSectionCount (2.0), 2);
        // The count rounds up, but an excess as small as 1e-13 is taken as rounding noise and adds
        // no section. The result stays within 1 to 10, and NaN gives 1.
        EXPECT_EQ (clampSectionCount (2.0 + 1.0e-13), 2);
        EXPECT_EQ (clampSectionCount (2.01), 3);
        EXPECT_EQ (clampSectionCount (-4.0), 1);
        EXPECT_EQ (clampSectionCount (40.0), 10);
        EXPECT_EQ (clampSectionCount (nan), 1);

        EXPECT_EQ (butterworthQ (1, 2.0), q0);
        // The order counts poles here: 1 / (2 sin 30 degrees) = 1 for the first section of three
        // poles, and 1 / (2 sin 90 degrees) = 0.5 for the second.
        EXPECT_NEAR (butterworthQ (1, 3.0), 1.0, 1.0e-12);
        EXPECT_NEAR (butterworthQ (2, 3.0), 0.5, 1.0e-12);
        EXPECT_EQ (butterworthQ (1, 0.0), 40.0); // order at least 0.5: sin (pi) vanishes
        EXPECT_EQ (butterworthQ (0, 3.0), butterworthQ (1, 3.0));
    }

    TEST (SectionPlan, MinimumCountAddsSkippedCopies)
    {
        SectionPlan plan;
        plan.build (lowPassKind, 1000.0, 0.7071, 0.0, 24.0, fs, 6);
        ASSERT_EQ (plan.count, 6);
        // The slope of 24 needs sections 0 and 1. The four added ones repeat the frequency and Q
        // of section 1 but carry no mix.
        for (int i = 2; i < 6; ++i)
        {
            const auto& s = plan.sections[(size_t) i];
            EXPECT_TRUE (s.skip);
            EXPECT_EQ (s.mix, 0.0);
            EXPECT_EQ (s.freq, plan.sections[1].freq);
            EXPECT_EQ (s.q, plan.sections[1].q);
        }
        // The same plan object is built again, so nothing from the low pass may survive. The
        // minimum of 40 is held to 10.
        plan.build (bellKind, 1000.0, 0.7071, 3.0, 12.0, fs, 40);
        EXPECT_EQ (plan.count, 10);
        // The added copies are inert: the plan responds as the unpadded one.
        const auto unpadded = planSections (bellKind, 1000.0, 0.7071, 3.0, 12.0, fs);
        EXPECT_EQ (planResponseDb (plan, bellKind, 700.0), planResponseDb (unpadded, bellKind, 700.0));
    }

    TEST (SectionPlan, InputsAreClamped)
    {
        // A rate of 0 counts as 48000, and the frequency is capped at 0.495 of the rate: 0.495 x
        // 48000 = 23760. NaN inputs below fall to the lower limits, 10 Hz and Q 0.025.
        const auto plan = planSections (notchKind, 30000.0, 0.0, 0.0, 12.0, 0.0);
        EXPECT_EQ (plan.sections[0].freq, 23760.0);
        EXPECT_EQ (plan.sections[0].q, 0.025);
        const auto low = planSections (notchKind, nan, nan, 0.0, 12.0, fs);
        EXPECT_EQ (low.sections[0].freq, 10.0);
        EXPECT_EQ (low.sections[0].q, 0.025);
    }

    TEST (SectionPlan, ResponseHelpers)
    {
        SectionSpec shelf;
        shelf.freq = 1000.0;
        shelf.q = q0;
        const double g = std::pow (10.0, 12.0 / 20.0);
        // Far below the cutoff a low shelf reads its full gain g, about 3.98, and at the cutoff
        // sqrt (g), which is half of the 12 dB. The high shelf mirrors this far above the cutoff.
        EXPECT_NEAR (shelfSectionMagnitude (shelf, lowShelfKind, g, 1.0e-3), g, 1.0e-6);
        EXPECT_NEAR (shelfSectionMagnitude (shelf, lowShelfKind, g, 1000.0), std::sqrt (g), 1.0e-9);
        EXPECT_NEAR (shelfSectionMagnitude (shelf, highShelfKind, g, 1.0e7), g, 1.0e-6);
        EXPECT_EQ (shelfSectionMagnitude (shelf, lowShelfKind, 0.0, 1000.0), 1.0);

        EXPECT_NEAR (prototypeCutoffDb (lowPassKind, 2, 1000.0, q0), halfPowerDb, 1.0e-9);
        EXPECT_NEAR (prototypeCutoffDb (lowPassKind, 3, 1000.0, q0), halfPowerDb, 1.0e-9);
        // Order 0 means no filter, hence 0 dB. Order 40 returns the half-power constant itself,
        // which is why the comparison is exact.
        EXPECT_EQ (prototypeCutoffDb (lowPassKind, 0, 1000.0, q0), 0.0);
        EXPECT_EQ (prototypeCutoffDb (lowPassKind, 40, 1000.0, q0), halfPowerDb);

        const auto plan = planSections (lowPassKind, 1000.0, q0, 0.0, 24.0, fs);
        // A shift of 1 moves the plan up an octave, so reading it at 2000 Hz matches the unshifted
        // plan at 1000 Hz.
        EXPECT_NEAR (planResponseDbShifted (plan, lowPassKind, 2000.0, 1.0), planResponseDb (plan, lowPassKind, 1000.0),
                     1.0e-9);
        EXPECT_EQ (planResponseDb (plan, lowPassKind, 0.0), 0.0);
        EXPECT_EQ (planResponseDb (plan, lowPassKind, -1.0), 0.0);
    }
    // The Q of each section of a whole-order cascade and the prototype responses that the planner
    // reads every time a band replans come partly from tables; they must equal the plain
    // evaluation to the last bit: the formula for the Q, and planResponseDb of the prototype plan
    // built section by section for the response, at any frequency and Q.
    TEST (SectionPlan, TabulatedValuesEqualThePlainEvaluationExactly)
    {
        for (int n = 1; n <= 21; ++n)
            for (int i = 1; i <= 10; ++i)
            {
                // i also runs past the sections an order has. For i = 2 and n = 1 the sine is -1,
                // the Q works out as -0.5, and the clamp lifts it to 0.025.
                const double b = std::sin ((2.0 * i - 1.0) * M_PI / (2.0 * n));
                const double expected = i == 1 && n == 2          ? q0
                                        : std::abs (b) <= 1.0e-12 ? 40.0
                                                                  : std::clamp (1.0 / (2.0 * b), 0.025, 40.0);
                EXPECT_EQ (butterworthQ (i, (double) n), expected) << "section " << i << " of order " << n;
            }

        for (const int kind : { 3, 4, 5, 6 })
            for (int n = 1; n <= 20; ++n)
                for (const double f : { 10.0, 997.0, 18000.0, 190000.0 })
                    for (const double q : { 0.1, q0, 3.3 })
                    {
                        SectionPlan plan;
                        // One section for each pair of poles, rounded up: n = 5 gives 3, the last
                        // of them morphed to a single pole below.
                        plan.count = (n + 1) / 2;
                        for (int i = 0; i < plan.count; ++i)
                        {
                            const double butterworth = butterworthQ (i + 1, n);
                            // Only the first section carries the requested Q. For a Butterworth
                            // value of q0 it is taken directly, because q * q0 / q0 may not round
                            // back to q and the comparison is to the last bit.
                            const double first = butterworth == q0 ? q : std::clamp (q * butterworth / q0, 0.025, 40.0);
                            plan.sections[(size_t) i] = { f, i == 0 ? first : butterworth, 0.0, 1.0, 0.0, 1.0, false };
                        }
                        if (n % 2 == 1)
                            plan.sections[(size_t) (plan.count - 1)].halfOrderMorph = 1.0;
                        EXPECT_EQ (prototypeCutoffDb (kind, n, f, q), planResponseDb (plan, kind, f))
                            << "kind " << kind << ", order " << n << ", " << f << " Hz, Q " << q;
                    }
    }

    // The ASSERT leaves just this helper, before sections are compared under differing counts.
    // Comparisons are exact, and where names the failing case.
    void expectSamePlan (const SectionPlan& a, const SectionPlan& b, const std::string& where)
    {
        ASSERT_EQ (a.count, b.count) << where;
        EXPECT_EQ (a.cutoffWeight, b.cutoffWeight) << where;
        EXPECT_EQ (a.measuredSlope, b.measuredSlope) << where;
        EXPECT_EQ (a.lastSectionFull, b.lastSectionFull) << where;
        for (int i = 0; i < a.count; ++i)
        {
            const auto& x = a.sections[(size_t) i];
            const auto& y = b.sections[(size_t) i];
            EXPECT_EQ (x.freq, y.freq) << where << ", section " << i;
            EXPECT_EQ (x.q, y.q) << where << ", section " << i;
            EXPECT_EQ (x.mix, y.mix) << where << ", section " << i;
            EXPECT_EQ (x.halfOrderMorph, y.halfOrderMorph) << where << ", section " << i;
            EXPECT_EQ (x.skip, y.skip) << where << ", section " << i;
        }
    }

    // A band replanning through a frequency glide keeps its cut's cutoff weight; each plan must be
    // the one worked out afresh, whether the kept weight fits or was left by another kind, order or
    // Q (a kept entry whose key differs in one place, carrying a weight no plan has).
    TEST (SectionPlan, KeptCutoffWeightGivesTheFreshPlanThroughAGlide)
    {
        for (const int kind : { 3, 4, 5, 6 })
            for (const double slope : { 9.0, 18.0, 30.0, 47.5 })
                for (const double q : { 0.1, q0, 3.3 })
                {
                    // Counts whole poles of 6 dB per octave: 47.5 gives 7.9 and so 7. It must
                    // equal the planner's own key, or the stale entries below would differ from it
                    // in more than the one intended place.
                    const int order = (int) std::floor (2.0 * clampSlope (kind, slope) / 12.0);
                    const CutoffWeightMemo stale[] = { {},
                                                       { kind == 3 ? 4 : 3, order, q, 0.375 },
                                                       { kind, order + 1, q, 0.375 },
                                                       { kind, order, q * 1.5, 0.375 } };
                    for (const auto& start : stale)
                    {
                        // A fresh copy for each starting entry, then carried through the whole
                        // glide so that later frequencies meet what earlier ones left. The key has
                        // no frequency in it, so a kept weight has to serve them all.
                        CutoffWeightMemo memo = start;
                        for (const double f : { 40.0, 41.5, 300.0, 7000.0, 23000.0, 190000.0 })
                        {
                            const auto kept = planSections (kind, f, q, 0.0, slope, fs, &memo);
                            expectSamePlan (kept, planSections (kind, f, q, 0.0, slope, fs),
                                            "kind " + std::to_string (kind) + ", slope " + std::to_string (slope) +
                                                ", Q " + std::to_string (q) + ", " + std::to_string (f) + " Hz");
                        }
                    }
                }
    }
} // namespace
} // namespace eqkit
