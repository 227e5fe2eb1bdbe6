/*
 * Drives the search that finds a node list for each count from 2 to seedCount, in single steps
 * with advance and straight through with finish, and checks that both give the same lists. A count
 * passes through seeding, refining the best seed, refining the insertion seed if another was
 * chosen, finalising and polishing, and its working state sits in scratch under the count. Several
 * tests step to a chosen point, overwrite fields there and take one more step, so that a single
 * decision shows. advance returns true once no work is left, and also for a stroke it was not
 * built from.
 */
#include "curve/StrokeFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace shaper::model
{
namespace
{
    // The wave fills the whole sample range; first and last choose which part of it counts as
    // drawn.
    std::unique_ptr<StrokeInput> wavyStroke (int first, int last)
    {
        auto stroke = std::make_unique<StrokeInput>();
        for (int i = 0; i < StrokeFit::samplePoints; ++i)
        {
            const float x = StrokeFit::sampleX (i);
            stroke->values[i] = 0.7f * std::sin (4.0f * x) + 0.2f * std::sin (11.0f * x);
        }
        stroke->first = first;
        stroke->last = last;
        return stroke;
    }

    /** A polyline through corners that lie on both sample grids. */
    std::unique_ptr<StrokeInput> polylineStroke()
    {
        const float corners[4][2] = { { 0, -0.8f }, { 608, 0.6f }, { 1408, -0.4f }, { 2048, 0.9f } };
        auto stroke = std::make_unique<StrokeInput>();
        // Both pieces that meet at a corner write its sample. The later one writes it with t = 0,
        // which leaves exactly the corner's value, free of the rounding that t = 1 can bring.
        for (int c = 0; c < 3; ++c)
            for (int i = (int) corners[c][0]; i <= (int) corners[c + 1][0]; ++i)
            {
                const float t = (float (i) - corners[c][0]) / (corners[c + 1][0] - corners[c][0]);
                stroke->values[i] = corners[c][1] + t * (corners[c + 1][1] - corners[c][1]);
            }
        stroke->first = 0;
        stroke->last = 2048;
        return stroke;
    }

    // One letter per seed in the order they were made, so "AB" means that two seed steps have
    // produced something.
    std::string tagsOf (const StrokeFitScratch& s)
    {
        return std::string (s.tags.begin(), s.tags.end());
    }

    /** Runs one-step calls until the predicate holds; false when the search ended first. */
    template <typename Predicate>
    bool stepUntil (StrokeFit& fit, const StrokeInput& stroke, Predicate&& holds)
    {
        // The condition is tested before each step, so a state already reached costs no step. It
        // is tested once more after the last step, which may be the one that brought it about.
        while (!holds())
            if (fit.advance (stroke, 0.0))
                return holds();
        return true;
    }

    void expectSameNodes (const std::vector<CurveNode>& a, const std::vector<CurveNode>& b)
    {
        // Guards the loop, which indexes b by the size of a. The values are then compared exactly,
        // since both lists should come from the same arithmetic.
        ASSERT_EQ (a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k)
        {
            EXPECT_EQ (a[k].x, b[k].x) << k;
            EXPECT_EQ (a[k].y, b[k].y) << k;
            EXPECT_EQ (a[k].tension, b[k].tension) << k;
            EXPECT_EQ (a[k].smooth, b[k].smooth) << k;
        }
    }

    TEST (StrokeFitSearch, BudgetZeroRunsOneStepPerCall)
    {
        // Count 2 step by step: three seeds (no insertion seed for 2 nodes), a sweep that is done
        // as soon as it is loaded, finalising, a polish with nothing to visit, then count 3.
        const auto stroke = wavyStroke (100, 900);
        StrokeFit fit (*stroke);
        // Count 3 must exist, because the last checks look at its scratch.
        ASSERT_GE (fit.seedCount, 3);
        // Looks the entry up on every call, because scratch is still empty here and is filled by
        // the first advance.
        const auto& s = [&] (int c) -> const StrokeFitScratch& { return fit.scratch[(size_t) c]; };

        EXPECT_FALSE (fit.advance (*stroke, 0.0));
        // Entries are indexed by the node count itself, hence one more than the largest count.
        ASSERT_EQ ((int) fit.scratch.size(), fit.seedCount + 1);
        EXPECT_EQ (tagsOf (s (2)), "A");
        EXPECT_FALSE (fit.advance (*stroke, 0.0));
        EXPECT_EQ (tagsOf (s (2)), "AB");
        EXPECT_FALSE (fit.advance (*stroke, 0.0));
        EXPECT_EQ (tagsOf (s (2)), "ABD");
        EXPECT_EQ (s (2).phase, StrokeFitScratch::seeding);
        // The fourth seed step makes nothing for 2 nodes; having taken it, the step picks the best.
        EXPECT_FALSE (fit.advance (*stroke, 0.0));
        EXPECT_EQ (tagsOf (s (2)), "ABD");
        EXPECT_EQ (s (2).phase, StrokeFitScratch::refiningBest);
        EXPECT_TRUE (s (2).sweepA.loaded && s (2).sweepA.done);
        EXPECT_FALSE (fit.advance (*stroke, 0.0));
        EXPECT_EQ (s (2).phase, StrokeFitScratch::finalising);
        // The result is not published on entering the phase; the next step writes it.
        EXPECT_TRUE (fit.nodes[2].empty());
        EXPECT_FALSE (fit.advance (*stroke, 0.0));
        EXPECT_EQ (fit.nodes[2], (std::vector<std::int32_t>{ 100, 900 }));
        // Finalising also releases the seeds and the sweep, which the polish no longer needs.
        EXPECT_TRUE (s (2).seeds.empty() && !s (2).sweepA.loaded);
        EXPECT_FALSE (fit.advance (*stroke, 0.0));
        EXPECT_TRUE (s (2).polish.loaded && s (2).polish.done);
        // A finished polish is not yet a finished count: one more step has to choose between the
        // polished and the finalised lists and set done.
        EXPECT_EQ (fit.done[2], 0);
        EXPECT_FALSE (fit.advance (*stroke, 0.0));
        EXPECT_EQ (fit.done[2], 1);
        EXPECT_FALSE (s (2).polish.loaded);
        EXPECT_EQ (fit.finalTensions[2], fit.tensions[2]);
        EXPECT_EQ (fit.finalSmooths[2], (std::vector<float>{ 0.0f, 0.0f }));
        // Counts run in order, so the ninth call is the first to work on count 3.
        EXPECT_TRUE (s (3).seeds.empty());
        EXPECT_FALSE (fit.advance (*stroke, 0.0));
        EXPECT_EQ (tagsOf (s (3)), "A");
    }

    TEST (StrokeFitSearch, InjectedClockBoundsTheSteps)
    {
        // The clock moves 1 ms per reading, so a budget of B ms runs max(B, 1) steps.
        struct Case
        {
            double budgetMs;
            int seeds;
        };
        const auto stroke = wavyStroke (100, 900);
        // With 2 ms the start reads 1, the first step ends at 2 (1 ms gone) and the second at 3 (2
        // ms gone), so two steps run. Zero and negative budgets still run one step; otherwise a
        // caller looping on advance would make no progress.
        for (const Case c : { Case{ 0.0, 1 }, Case{ 1.0, 1 }, Case{ 2.0, 2 }, Case{ 3.0, 3 }, Case{ -5.0, 1 } })
        {
            SCOPED_TRACE (c.budgetMs);
            StrokeFit fit (*stroke);
            double now = 0.0;
            // The fit keeps this function, which refers to the local variable, so advance may be
            // called only while that variable exists.
            fit.setBudgetClock ([&now] { return now += 1.0; });
            EXPECT_FALSE (fit.advance (*stroke, c.budgetMs));
            // Seeds serve as the step counter: each of the first three steps makes one. A fourth
            // would make none for 2 nodes, so larger budgets could not be told apart this way.
            EXPECT_EQ ((int) fit.scratch[2].seeds.size(), c.seeds);
        }
    }

    TEST (StrokeFitSearch, FinishFinalisesLowerCountsWithoutPolishingThem)
    {
        const auto stroke = wavyStroke (100, 900);
        StrokeFit fit (*stroke);
        const auto five = fit.finish (*stroke, 5);
        ASSERT_EQ (five.size(), 5u);
        // finish works through the lower counts on its way. They end up with nodes but with done
        // at 0 and no final smooths; only the requested count is polished.
        for (int c = 2; c <= 5; ++c)
        {
            SCOPED_TRACE (c);
            EXPECT_EQ ((int) fit.nodes[(size_t) c].size(), c);
            EXPECT_EQ (fit.done[(size_t) c] != 0, c == 5);
            EXPECT_EQ (fit.finalSmooths[(size_t) c].empty(), c < 5);
        }
        EXPECT_TRUE (fit.nodes[6].empty());
        EXPECT_EQ (five.front().x, StrokeFit::sampleX (100));
        EXPECT_EQ (five.back().x, StrokeFit::sampleX (900));

        // Counts out of range work on the nearest one; a later advance polishes the lower counts.
        EXPECT_EQ (fit.finish (*stroke, 0).size(), 2u);
        EXPECT_EQ (fit.done[2], 1);
        EXPECT_EQ ((int) fit.finish (*stroke, 99).size(), fit.seedCount);
        double now = 0.0;
        fit.setBudgetClock ([&now] { return now; }); // time stands still: one call finishes
        // The budget has to be above 0 here, since a budget of 0 ends after one step whatever the
        // clock says.
        EXPECT_TRUE (fit.advance (*stroke, 1.0));
        for (int c = 2; c <= fit.seedCount; ++c)
            EXPECT_EQ (fit.done[(size_t) c], 1) << c;
    }

    TEST (StrokeFitSearch, AnotherStrokeOrNoSeedsDoNothing)
    {
        const auto stroke = wavyStroke (100, 900);
        StrokeFit fit (*stroke);
        auto other = std::make_unique<StrokeInput> (*stroke);
        // Sample 500 lies inside 100..900, so this is a different stroke. advance then reports
        // true, so a caller's loop ends, and no scratch is set up.
        other->values[500] += 0.1f;
        EXPECT_TRUE (fit.advance (*other, 100.0));
        EXPECT_TRUE (fit.finish (*other, 4).empty());
        EXPECT_TRUE (fit.scratch.empty() && fit.done.empty());

        StrokeFit unfitted;
        EXPECT_TRUE (unfitted.advance (*stroke, 0.0));
        EXPECT_TRUE (unfitted.finish (*stroke, 4).empty());
        // A span of 3 samples is below the shortest that can be fitted, so there are no seeds to
        // search from.
        const auto tiny = wavyStroke (10, 13);
        StrokeFit tooShort (*tiny);
        EXPECT_TRUE (tooShort.advance (*tiny, 0.0));
        EXPECT_TRUE (tooShort.finish (*tiny, 2).empty());
    }

    TEST (StrokeFitSearch, NonFiniteStrokeValuesSearchToFiniteLists)
    {
        auto stroke = wavyStroke (500, 620);
        // All three bad samples lie inside 500..620, so the fit has to deal with each of them.
        stroke->values[530] = std::numeric_limits<float>::quiet_NaN();
        stroke->values[531] = std::numeric_limits<float>::infinity();
        stroke->values[560] = -std::numeric_limits<float>::infinity();
        StrokeFit fit (*stroke);
        ASSERT_GE (fit.seedCount, 4);
        // The steady clock with a budget no call reaches: one call runs the whole search.
        EXPECT_TRUE (fit.advance (*stroke, std::numeric_limits<double>::infinity()));
        for (int c = 2; c <= fit.seedCount; ++c)
            for (const auto& node : fit.finish (*stroke, c))
            {
                EXPECT_TRUE (std::isfinite (node.y) && std::abs (node.y) <= 1.0f) << c;
                EXPECT_TRUE (std::isfinite (node.tension) && std::isfinite (node.smooth)) << c;
            }
        // One NaN let into the sum of squared errors would make this value NaN too.
        EXPECT_TRUE (std::isfinite (fit.rms[(size_t) fit.seedCount]));
    }

    TEST (StrokeFitSearch, EqualSeedsAreKeptAndTheFirstCheapestChosen)
    {
        const auto stroke = polylineStroke();
        StrokeFit fit (*stroke);
        // The size is tested first because scratch is empty before the first step.
        ASSERT_TRUE (stepUntil (
            fit, *stroke, [&] { return fit.scratch.size() > 4 && fit.scratch[4].phase != StrokeFitScratch::seeding; }));
        const auto& s = fit.scratch[4];
        ASSERT_EQ (tagsOf (s).substr (0, 3), "ABD");
        ASSERT_EQ (s.seeds.size(), s.costs.size());
        const std::vector<std::int32_t> corners{ 0, 608, 1408, 2048 };
        for (size_t k = 0; k < 3; ++k)
        {
            // Each of the three seeds finds the corners, so their costs are equal to the last bit
            // and the choice is a pure tie, which goes to the lowest index.
            EXPECT_EQ (s.seeds[k].indices, corners);
            EXPECT_EQ (s.costs[k], s.costs[0]);
        }
        EXPECT_EQ (s.bestSeed, 0);
        for (float cost : s.costs)
            EXPECT_GE (cost, s.costs[0]);
        // Still the seed itself: the search has only just left seeding, and no refined track has
        // been compared with it.
        EXPECT_EQ (s.best, s.seeds[0]);
        EXPECT_EQ (s.bestCost, s.costs[0]);
    }

    TEST (StrokeFitSearch, RefinedTrackReplacesTheBestOnEqualCostOnlyInTheFirstRefinement)
    {
        enum Relation
        {
            below = -1,
            equal = 0,
            above = 1
        };
        struct Case
        {
            // 1 tests the refinement of the best seed in sweepA, 2 that of the insertion seed in
            // sweepB.
            int phase;
            Relation bestCost; // the best cost relative to the refined track's
            bool replaced;
        };
        const auto stroke = wavyStroke (100, 900);
        const int c = 5;
        // The first refinement takes over at a cost equal to or below the best, the second only at
        // a lower one. So an equal cost replaces the best in phase 1 and leaves it in phase 2.
        for (const Case t :
             { Case{ 1, below, false }, Case{ 1, equal, true }, Case{ 2, equal, false }, Case{ 2, above, true } })
        {
            SCOPED_TRACE (testing::Message() << "phase " << t.phase << ", relation " << t.bestCost);
            StrokeFit fit (*stroke);
            const StrokeSamples samples (*stroke);
            // Stops when the sweep is done but its result has not been compared yet; the advance
            // further down makes that comparison.
            ASSERT_TRUE (
                stepUntil (fit, *stroke, [&] { return fit.scratch.size() > c && fit.scratch[c].sweepA.done; }));
            auto& s = fit.scratch[c];
            ASSERT_EQ (s.tags.back(), StrokeFitScratch::insertionTag);
            if (t.phase == 2)
            {
                // Make the insertion seed the one not chosen, so that the second refinement runs.
                s.bestSeed = 0;
                fit.advance (*stroke, 0.0);
                ASSERT_EQ (s.phase, StrokeFitScratch::refiningInsertion);
                ASSERT_TRUE (stepUntil (fit, *stroke, [&] { return s.sweepB.done; }));
            }
            const StrokeFitSweep& sweep = t.phase == 1 ? s.sweepA : s.sweepB;
            // Copied before the step, so that the check does not depend on what the step does to
            // the sweep.
            const StrokeFitTrack refined = sweep.track;
            const float cost = fit.measure (samples, refined).cost;
            // Moves the best cost by a single float step, the smallest difference there is, so a
            // comparison with any tolerance would give itself away.
            s.bestCost = t.bestCost == equal ? cost : std::nextafter (cost, t.bestCost == below ? 0.0f : 1.0e9f);
            // Starts at sample 1 and has three nodes, which the search for 5 nodes on 100..900
            // cannot produce, so s.best shows clearly whether it was replaced.
            const StrokeFitTrack marker{ { 1, 2, 3 }, { 0.5f, 0.5f, 0.0f }, { 0.0f, 0.0f, 0.0f } };
            s.best = marker;
            const int seedBefore = s.bestSeed;
            fit.advance (*stroke, 0.0);
            EXPECT_EQ (s.best == refined, t.replaced);
            EXPECT_EQ (s.best == marker, !t.replaced);
            // If the best is kept, its cost must stay as set above, which matches the refined cost
            // only in the equal case.
            EXPECT_EQ (s.bestCost == cost, t.replaced || t.bestCost == equal);
            if (t.phase == 2)
                EXPECT_EQ (s.bestSeed, t.replaced ? (int) s.seeds.size() - 1 : seedBefore);
            else
                EXPECT_EQ (s.bestSeed, seedBefore);
        }
    }

    /** Steps a fresh fit of the stroke until some count's polish has finished with a change. */
    int stepToAChangingPolish (StrokeFit& fit, const StrokeInput& stroke)
    {
        for (;;)
        {
            // Count 2 is left out because it has no inner node to polish. Before the first step
            // scratch is empty and the loop does nothing.
            for (int c = 3; c < (int) fit.scratch.size(); ++c)
            {
                const auto& polish = fit.scratch[(size_t) c].polish;
                // Holds only between the end of a polish and the step that settles it, since that
                // step resets the sweep. Looking before every advance is what catches it.
                if (polish.loaded && polish.done)
                {
                    // A finalised track has zero smooths, so any other smooth, or a changed
                    // tension, is the work of the polish.
                    if (polish.track.tensions != fit.tensions[(size_t) c] ||
                        std::any_of (polish.track.smooths.begin(), polish.track.smooths.end(),
                                     [] (float v) { return v != 0.0f; }))
                        return c;
                }
            }
            if (fit.advance (stroke, 0.0))
                return -1;
        }
    }

    TEST (StrokeFitSearch, APolishThatLetsAnErrorGrowByMoreThanTenPercentIsDropped)
    {
        struct Case
        {
            float rmsShrink, maxShrink; // the finalised errors are set to the polished ones / shrink
            bool dropped;
        };
        const auto stroke = wavyStroke (100, 900);
        const StrokeSamples samples (*stroke);
        // Dividing by 1.05 makes the polished errors 5 percent larger than the finalised ones, and
        // the polish is kept; 1.2 makes them 20 percent larger. Either error alone is enough to
        // drop it.
        for (const Case t : { Case{ 1.0f, 1.0f, false }, Case{ 1.05f, 1.05f, false }, Case{ 1.2f, 1.0f, true },
                              Case{ 1.0f, 1.2f, true } })
        {
            SCOPED_TRACE (testing::Message() << t.rmsShrink << " " << t.maxShrink);
            StrokeFit fit (*stroke);
            const int c = stepToAChangingPolish (fit, *stroke);
            // The polish must have changed something, or keeping and dropping it would give the
            // same lists. This also catches the -1 of a search that ended.
            ASSERT_GT (c, 2);
            const StrokeFitTrack polished = fit.scratch[(size_t) c].polish.track;
            const TrackErrors errors = fit.measure (samples, polished);
            fit.rms[(size_t) c] = errors.rms / t.rmsShrink;
            fit.maxErr[(size_t) c] = errors.maxErr / t.maxShrink;
            // A single step settles the polish. The count is done either way; only the final lists
            // differ.
            fit.advance (*stroke, 0.0);
            ASSERT_EQ (fit.done[(size_t) c], 1);
            if (t.dropped)
            {
                EXPECT_EQ (fit.finalTensions[(size_t) c], fit.tensions[(size_t) c]);
                EXPECT_EQ (fit.finalSmooths[(size_t) c], std::vector<float> ((size_t) c, 0.0f));
            }
            else
            {
                EXPECT_EQ (fit.finalTensions[(size_t) c], polished.tensions);
                EXPECT_EQ (fit.finalSmooths[(size_t) c], polished.smooths);
            }
        }
    }

    TEST (StrokeFitSearch, BudgetZeroAdvanceGivesEveryCountTheListsOfAFreshFinish)
    {
        // Every count of a short stroke; a few counts of strokes from the first and to the last sample.
        struct Case
        {
            int first, last;
            std::vector<int> counts; // empty: every count
        };
        // The count 31 can be asked for because these strokes touch an end of the sample range;
        // one that touches neither end stops at 30.
        for (const Case& t : { Case{ 500, 700, {} }, Case{ 0, 400, { 2, 9, 31 } }, Case{ 1700, 2048, { 3, 31 } } })
        {
            SCOPED_TRACE (t.last);
            const auto stroke = wavyStroke (t.first, t.last);
            // Kept without any search state, so each copy below starts from the same point without
            // building the fit again.
            const StrokeFit fresh (*stroke);
            StrokeFit stepped = fresh;
            int calls = 0;
            while (!stepped.advance (*stroke, 0.0))
                ASSERT_LT (++calls, 1000000);
            std::vector<int> counts = t.counts;
            if (counts.empty())
                for (int c = 2; c <= fresh.seedCount; ++c)
                    counts.push_back (c);
            for (const int c : counts)
            {
                SCOPED_TRACE (c);
                StrokeFit once = fresh;
                const auto expected = once.finish (*stroke, c);
                ASSERT_EQ ((int) expected.size(), c);
                // The stepped fit has finished every count, so this reads its stored list, while
                // the other side searched only as far as count c.
                expectSameNodes (stepped.finish (*stroke, c), expected);
                // finish returns the polished nodes. These two lines compare the finalised lists
                // as well, which a dropped or harmless polish difference could hide.
                EXPECT_EQ (stepped.nodes[(size_t) c], once.nodes[(size_t) c]);
                EXPECT_EQ (stepped.tensions[(size_t) c], once.tensions[(size_t) c]);
            }
        }
    }
} // namespace
} // namespace shaper::model
