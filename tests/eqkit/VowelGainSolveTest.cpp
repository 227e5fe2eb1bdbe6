/*
 * Checks solveVowelGains, which picks the three formant gains so that the summed response of all
 * sections reaches each formant's target, although every section also affects its neighbours.
 * Formants that are not merged are checked one by one against the level of the sections around
 * them; a merged pair is moved together by solveFormantPair until their joint peak reaches its
 * aim. The helpers here rebuild those levels from vowelSectionLevelDb, independently of the
 * solver's own search. The root finder illinoisRoot is tested by itself on simple functions, and a
 * random sweep takes designs through to coefficients.
 */
#include "eqkit/VowelGainSolve.h"
#include "eqkit/PeakGrid.h"
#include "eqkit/SectionDesign.h"
#include "eqkit/TypeLimits.h"
#include "eqkit/VowelCache.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace eqkit
{
namespace
{
    // A hand-made design: three formant bells at the given frequencies with Q 10 and target gains,
    // valleys and shelves left flat unless a test sets them, nothing merged.
    VowelDesign handDesign (double f1, double f2, double f3, double g1 = 12.0, double g2 = 9.0, double g3 = 6.0)
    {
        // Whatever is not set below keeps its default, which includes the merge strengths and the
        // valley and shelf gains.
        VowelDesign d;
        const double f[3] = { f1, f2, f3 };
        const double g[3] = { g1, g2, g3 };
        for (size_t k = 0; k < 3; ++k)
        {
            d.freq[2 * k] = d.formantFreq[k] = f[k];
            d.q[2 * k] = 10.0;
            // The width follows from the Q of 10, so the two descriptions of each formant agree.
            d.formantWidth[k] = f[k] / 10.0;
            d.gainDb[2 * k] = g[k];
        }
        d.freq[1] = std::sqrt (f1 * f2);
        d.freq[3] = std::sqrt (f2 * f3);
        d.q[1] = d.q[3] = 1.0;
        // The shelves are placed from f1 and f3 without sorting, so callers pass the frequencies
        // in rising order.
        d.freq[5] = f1 / std::sqrt (2.0);
        d.freq[6] = f3 * std::sqrt (2.0);
        d.q[5] = d.q[6] = 0.7071067811865476;
        d.floor = 0.5;
        return d;
    }

    // The level of formant i's bell surroundings: every other section at the solve's gains.
    double levelAt (const VowelDesign& d, double amount, const VowelSolve& s, int i)
    {
        // Formant i's own bell is left out of the sum. At its centre a bell contributes its full
        // gain, so the right gain for formant i is its target minus this level.
        const double f = d.formantFreq[(size_t) i];
        double level = 0.0;
        // Valleys and shelves are scaled by the amount here, but the formant gains below are not,
        // since the solve has already taken the amount into account.
        for (const int section : { 1, 3, 5, 6 })
            level += vowelSectionLevelDb (d, section, amount * d.gainDb[(size_t) section], f);
        for (int j = 0; j < 3; ++j)
            if (j != i)
                level += vowelSectionLevelDb (d, 2 * j, s.gainDb[(size_t) j], f);
        return level;
    }

    // The whole response's peak over the pair's span, densely sampled.
    double jointPeakDb (const VowelDesign& d, double amount, const VowelSolve& s, double fromHz, double toHz)
    {
        double best = -1.0e9;
        for (int n = 0; n <= 4000; ++n)
        {
            // Steps are equal in log frequency. From 700 to 1700 Hz each one is about 0.02
            // percent, fine enough to catch the top of a Q 10 bell.
            const double f = fromHz * std::pow (toHz / fromHz, n / 4000.0);
            double db = 0.0;
            for (int i = 0; i < 7; ++i)
            {
                // Index 6 is even too but is the high shelf, hence the upper bound of 4.
                const bool formant = i % 2 == 0 && i <= 4;
                db +=
                    vowelSectionLevelDb (d, i, formant ? s.gainDb[(size_t) (i / 2)] : amount * d.gainDb[(size_t) i], f);
            }
            best = std::max (best, db);
        }
        return best;
    }

    TEST (VowelGainSolve, FarApartFormantsRelaxToTheirTargets)
    {
        auto d = handDesign (300.0, 1200.0, 3600.0);
        // The cuts pull the level at each formant down, so the solve has to raise each bell above
        // its target. If the surroundings add up to -2 dB, a 12 dB target needs a 14 dB bell.
        d.gainDb[1] = d.gainDb[3] = -12.0;
        d.gainDb[5] = d.gainDb[6] = -10.0;
        for (const double amount : { 1.0, 0.5 })
        {
            const auto s = solveVowelGains (d, amount);
            for (int i = 0; i < 3; ++i)
            {
                const double target = amount * d.gainDb[(size_t) (2 * i)];
                // The three gains depend on each other, so this checks that they agree as a set:
                // each must fit the level produced by the final values of the others, within 0.002
                // dB.
                EXPECT_NEAR (s.gainDb[(size_t) i], target - levelAt (d, amount, s, i), 0.002) << i;
                EXPECT_GT (s.gainDb[(size_t) i], target) << i; // the cuts around it are made up
            }
        }
    }

    TEST (VowelGainSolve, CapsLimitFormantsWithCloseNeighbours)
    {
        // A ratio of 1.3 / 2^(1/4) or less leaves 6 dB of headroom above the target.
        auto d = handDesign (1000.0, 1080.0, 4000.0, 6.0, 6.0, 6.0);
        // Deep shelves make the solve want more gain than the cap allows. The close pair has ratio
        // 1.08, under 1.3 / 2^(1/4) = 1.093, so its cap is 6 + 6 = 12 dB. The third formant is far
        // from both and may go higher.
        d.gainDb[5] = d.gainDb[6] = -30.0;
        const auto s = solveVowelGains (d, 1.0);
        EXPECT_NEAR (s.gainDb[0], 12.0, 1.0e-12);
        EXPECT_LE (s.gainDb[1], 12.0);
        EXPECT_GT (s.gainDb[2], 12.0);
    }

    TEST (VowelGainSolve, AFullyMergedPairMovesTogetherToTheLargerTarget)
    {
        auto d = handDesign (1000.0, 1200.0, 3600.0, 12.0, 6.0, 6.0);
        d.merge[0] = 1.0;
        const auto s = solveVowelGains (d, 1.0);
        // At full merge no difference between the two gains is kept, although their targets are 12
        // and 6 dB. The pair aims at the larger one, measured as the peak of the whole response
        // and not at either centre.
        EXPECT_NEAR (s.gainDb[0], s.gainDb[1], 1.0e-9);
        EXPECT_NEAR (jointPeakDb (d, 1.0, s, 700.0, 1700.0), 12.0, 0.05);
        // The third formant must still meet its own target with the pair at its final gains, so it
        // cannot be left at a value worked out before the pair moved.
        EXPECT_NEAR (s.gainDb[2], 6.0 - levelAt (d, 1.0, s, 2), 0.002);
    }

    TEST (VowelGainSolve, AHalfMergeKeepsHalfTheDifferenceAndAimsHalfway)
    {
        auto d = handDesign (1000.0, 1200.0, 3600.0, 12.0, 3.0, 6.0);
        // Solved while the merge strength is still 0, so this is the state from which the pair
        // search starts. Setting the merge first would give gains that had already been pulled
        // together.
        const auto relaxed = solveVowelGains (d, 1.0);
        d.merge[0] = 0.5;
        std::array<double, 3> working = relaxed.gainDb;
        VowelSolve solve = relaxed;
        // The pair's gains are read from and written back to working, and the same two are stored
        // in solve. The return value is the common offset added to both after they were pulled
        // towards their mean.
        const double offset = solveFormantPair (d, 1.0, 0, 0.5, working, false, 0.0, solve);
        EXPECT_NEAR (working[0] - working[1], 0.5 * (relaxed.gainDb[0] - relaxed.gainDb[1]), 1.0e-9);
        EXPECT_EQ (solve.gainDb[0], working[0]);
        EXPECT_EQ (solve.gainDb[1], working[1]);
        EXPECT_EQ (solve.gainDb[2], relaxed.gainDb[2]);

        // The pair's own search, read back: its peak moved halfway from where it was to 12 dB.
        const double mean = 0.5 * (relaxed.gainDb[0] + relaxed.gainDb[1]);
        // At strength 0.5 each gain moves half the way to the mean, which halves the difference
        // between them: gains of 14 and 6 dB would become 12 and 8.
        const double ma = mean + 0.5 * (relaxed.gainDb[0] - mean);
        const double mb = mean + 0.5 * (relaxed.gainDb[1] - mean);
        VowelSolve pulled = relaxed;
        pulled.gainDb[0] = ma;
        pulled.gainDb[1] = mb;
        const double before = jointPeakDb (d, 1.0, pulled, 700.0, 1700.0);
        const double after = jointPeakDb (d, 1.0, solve, 700.0, 1700.0);
        // The aim lies between the present peak and the larger target in proportion to the merge
        // strength. A peak at 16 dB with a 12 dB target would be aimed at 14 dB.
        EXPECT_NEAR (after, before + 0.5 * (12.0 - before), 0.05);
        EXPECT_NEAR (working[0], ma + offset, 1.0e-9);
    }

    TEST (VowelGainSolve, APairThatStaysAboveItsAimEndsAtTheLowerLimit)
    {
        // A broad +24 dB bump over the pair that no pair gain can cut to the 0.5 dB target.
        auto d = handDesign (1000.0, 1200.0, 3600.0, 0.5, 0.5, 6.0);
        // The bump is centred between the formants at about 1095 Hz, and its low Q spreads it over
        // both.
        d.gainDb[1] = 24.0;
        d.q[1] = 0.5;
        d.merge[0] = 1.0;
        const auto s = solveVowelGains (d, 1.0);
        // Both gains must equal the limit exactly, so the search ends on the bound itself rather
        // than close to it.
        EXPECT_EQ (s.gainDb[0], -30.0);
        EXPECT_EQ (s.gainDb[1], -30.0);
    }

    TEST (VowelGainSolve, BothPairsMergedStayInRange)
    {
        auto d = handDesign (1000.0, 1150.0, 1300.0, 18.0, 10.0, 15.0);
        // The middle formant belongs to both pairs, so moving the second pair disturbs what the
        // first one settled. The test therefore asks for finite gains in range and not for exact
        // targets.
        d.merge = { 1.0, 0.7 };
        const auto s = solveVowelGains (d, 0.9);
        for (const double g : s.gainDb)
        {
            EXPECT_TRUE (std::isfinite (g));
            EXPECT_GE (g, -30.0);
            EXPECT_LE (g, 30.0);
        }
    }

    // Random bands inside the engine's limits for a VowelBell band: the solve stays inside its range
    // and every planned section designs to finite coefficients.
    TEST (VowelGainSolve, RandomDesignsStayFiniteAndInRange)
    {
        // The fixed seed makes a failing case repeatable. Adding, removing or reordering draws
        // below changes all the cases that follow.
        std::mt19937 random (1234);
        std::uniform_real_distribution<double> unit (0.0, 1.0);
        const auto limits = typeLimits (vowelBellKind);
        const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 384000.0 };
        for (int n = 0; n < 300; ++n)
        {
            const double fs = rates[n % 5];
            // Interpolating by powers spreads the draws evenly per octave: 0 gives the minimum,
            // 0.5 the geometric mean of the limits and 1 the maximum.
            const double hz = limits.freqMin * std::pow ((double) limits.freqMax / limits.freqMin, unit (random));
            const double q = limits.qMin * std::pow ((double) limits.qMax / limits.qMin, unit (random));
            const double aux1 = unit (random), aux2 = unit (random), floor = unit (random), balance = unit (random);
            // Every seventh design runs at exactly full amount, which a random draw would hardly
            // ever hit.
            const double amount = n % 7 == 0 ? 1.0 : unit (random);
            const auto d = buildVowelDesign (aux1, aux2, hz, q, floor, balance, fs, VowelOptions{});
            const auto s = solveVowelGains (d, amount);
            SCOPED_TRACE (::testing::Message()
                          << "aux " << aux1 << " " << aux2 << " " << hz << " Hz Q " << q << " floor " << floor
                          << " balance " << balance << " amount " << amount << " at " << fs);
            for (const double g : s.gainDb)
            {
                // A NaN gain fails here too, because any ordered comparison with NaN is false.
                ASSERT_GE (g, -30.0);
                ASSERT_LE (g, 30.0);
            }
            SectionPlan plan;
            designVowelPlan (plan, nullptr, aux1, aux2, hz, q, floor, balance, fs, amount, 6.0, 0, {});
            for (int i = 0; i < plan.count; ++i)
            {
                const auto& spec = plan.sections[(size_t) i];
                ASSERT_TRUE (std::isfinite (spec.freq) && std::isfinite (spec.q) && std::isfinite (spec.gainDb)) << i;
                // The filter kind follows from the section's index. Indices 5 and 6 occur when the
                // floor is above zero.
                const std::int32_t kind = i == 5 ? lowShelfKind : (i == 6 ? highShelfKind : bellKind);
                const auto c = designSection (spec, defaultDesignMode (kind), kind, fs);
                for (const float v : { c.c0, c.c1, c.c2, c.c3, c.c4, c.c5 })
                    ASSERT_TRUE (std::isfinite (v)) << i;
            }
        }
    }

    // The peak of a pair moves nearly in step with its offset, where each secant step lands close.
    TEST (IllinoisRoot, ConvergesWithinSevenEvaluations)
    {
        struct Case
        {
            double (*error) (double);
            double root;
        };
        // The first function is a straight line and the second is slightly curved, and both cross
        // zero at 2.
        const Case cases[] = {
            { [] (double x) { return x - 2.0; }, 2.0 },
            { [] (double x) { return 0.8 * (x - 2.0) + 0.02 * (x - 2.0) * (x - 2.0); }, 2.0 },
        };
        for (const auto& c : cases)
        {
            int evaluations = 0;
            const auto counted = [&] (double x)
            {
                ++evaluations;
                return c.error (x);
            };
            // The bracket holds two points whose errors have opposite signs, followed by a start
            // inside it and the best point known so far. These end errors come straight from
            // c.error, so they do not count towards the seven.
            const double x =
                illinoisRoot (counted, { 5.0, c.error (5.0), -1.0, c.error (-1.0) }, 0.5, 5.0, c.error (5.0));
            EXPECT_LE (evaluations, 7);
            EXPECT_LE (std::abs (c.error (x)), 0.001);
            EXPECT_NEAR (x, c.root, 0.01);
        }
    }

    TEST (IllinoisRoot, KeepsTheBestPointWhenItDoesNotConverge)
    {
        // A step never comes within the tolerance: seven evaluations, and the best point met.
        std::vector<std::pair<double, double>> seen;
        const auto step = [&] (double x)
        {
            // The error jumps from about -1.01 to 0.5 at x = 1, so its size stays at 0.5 or more.
            // The small slopes give different points different errors, which lets the best one be
            // told apart.
            const double e = x < 1.0 ? -1.0 - 0.01 * x * x : 0.5 + 0.01 * (x - 1.0);
            seen.emplace_back (x, e);
            return e;
        };
        // The start of 100 lies outside the bracket from -3 to 4, so the first point tried is
        // (-1.59 + 4.36) / 1.62, about 1.71.
        const double x = illinoisRoot (step, { 4.0, 0.53, -3.0, -1.09 }, 100.0, 4.0, 0.53);
        ASSERT_EQ (seen.size(), 7u);
        // A start outside the bracket is replaced by the false-position point.
        EXPECT_DOUBLE_EQ (seen[0].first, (0.53 * -3.0 - 4.0 * -1.09) / (0.53 + 1.09));
        // Replays the search's bookkeeping: begin with the best point that was passed in, and
        // replace it only when a later error is strictly smaller in size. The first point, at
        // 1.71, has error 0.507 and already beats 0.53, so the answer cannot remain 4.
        double best = 4.0, bestError = 0.53;
        for (const auto& [at, e] : seen)
            if (std::abs (e) < std::abs (bestError))
                best = at, bestError = e;
        EXPECT_EQ (x, best);
        EXPECT_NE (x, 4.0);
    }

    TEST (VowelGainSolve, SolvesWithoutAllocating)
    {
        // The two designs cover both routes: one with both pairs merging, which runs the pair
        // search, and one with no merging. They are built before the guard starts, so only the
        // solves are counted.
        auto merged = handDesign (1000.0, 1150.0, 1300.0, 18.0, 10.0, 15.0);
        merged.merge = { 1.0, 0.5 };
        const auto apart = handDesign (300.0, 1200.0, 3600.0);
        // Writing the results to a volatile keeps the compiler from dropping the two solves as
        // unused.
        volatile double sink = 0.0;
        shaper::test::ScopedAllocationGuard guard;
        sink = sink + solveVowelGains (merged, 1.0).gainDb[0];
        sink = sink + solveVowelGains (apart, 0.5).gainDb[1];
        EXPECT_EQ (guard.count(), 0u);
    }
} // namespace
} // namespace eqkit
