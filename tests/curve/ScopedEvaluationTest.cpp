/*
 * Checks that a node curve evaluated inside a BakeScope yields the same floats, bit for bit, as
 * direct evaluation, and that scopes and their scratch memory keep their ownership rules. Seeded
 * random curves are turned into tables twice, through evaluateNodes and through
 * evaluateNodesScoped, and the tables are compared. A scope marks the curve as held by one thread
 * and stamps it with a serial, which the fold-corner cache in the scratch carries too. The curve
 * and the scratch therefore have to outlive the scope, and a second scope on the same curve owns
 * nothing until the first has closed.
 */
#include "curve/ScopedEvaluation.h"
#include "curve/BakeScope.h"
#include "curve/BakeScratch.h"
#include "curve/CurveModel.h"
#include "curve/FoldedCorners.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/TableFill.h"
#include "support/AllocationGuard.h"
#include "support/AssertionTrap.h"

#include "CurveTestNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace shaper::model
{
namespace
{
    constexpr int tablePoints = CurveModel::baseTableSize;

    using test::makeNode;

    /** Random curves with folds, windows, split-shape runs, squeeze, tilt and recipe blends. */
    class RandomCurves
    {
    public:
        // The seed fixes the whole sequence of draws. The methods share one generator, so adding
        // or removing a single draw changes every curve made after it, and with it the path counts
        // that some tests require.
        explicit RandomCurves (unsigned seed)
            : rng (seed)
        {
        }

        float unit() { return dist (rng); }
        float uniform (float lo, float hi) { return lo + (hi - lo) * unit(); }
        bool chance (float p) { return unit() < p; }

        std::vector<CurveNode> nodes()
        {
            // Gives 2 to 16 nodes: a draw of 0.99 becomes 14.85, is cut to 14 and makes 16.
            const int n = 2 + static_cast<int> (unit() * 15.0f);
            std::vector<float> xs ((size_t) n);
            xs.front() = -1.0f;
            xs.back() = 1.0f;
            // Inner positions stay within 0.99 of the centre, so the sort below cannot move the
            // two ends away from -1 and 1. With two nodes the loop does not run.
            for (int k = 1; k < n - 1; ++k)
                xs[(size_t) k] = uniform (-0.99f, 0.99f);
            std::sort (xs.begin(), xs.end());

            std::vector<CurveNode> list;
            for (int k = 0; k < n; ++k)
            {
                auto node = makeNode (xs[(size_t) k], uniform (-1.0f, 1.0f), chance (0.6f) ? unit() : 0.0f);
                // The cast cuts the fraction off, so the rarer branch draws types 0 to 7, and type
                // 0 can come from either branch.
                node.type = static_cast<std::uint8_t> (chance (0.7f) ? 0 : unit() * 8.0f);
                node.tension = chance (0.5f) ? uniform (-1.0f, 1.0f) : 0.0f;
                node.hardness = unit();
                node.tilt = chance (0.25f) ? unit() : 0.5f;
                node.skew = chance (0.25f) ? unit() : 0.5f;
                node.squeeze = chance (0.15f) ? unit() : 0.5f;
                node.bendS = chance (0.25f) ? uniform (-1.0f, 1.0f) : 0.0f;
                node.bendEL = chance (0.25f) ? uniform (-1.0f, 1.0f) : 0.0f;
                if (chance (0.6f))
                {
                    // Mostly whole counts from 1 to 7. The rest are fractional and may lie below
                    // 1, so folds that are still fading in are covered as well.
                    node.foldCount = chance (0.7f) ? std::floor (uniform (1.0f, 8.0f)) : uniform (0.0f, 6.0f);
                    node.foldShape = uniform (0.0f, 4.99f);
                    node.foldSpan = chance (0.3f) ? uniform (-3.0f, 3.0f) : 0.0f;
                    node.foldHeight = chance (0.7f) ? 1.0f : uniform (-1.0f, 1.0f);
                    node.foldTaper = chance (0.7f) ? 0.0f : uniform (-1.0f, 1.0f);
                    node.foldNodeTaper = unit();
                }
                if (chance (0.2f))
                {
                    node.shapeW0 = uniform (0.0f, 0.6f);
                    // The end is drawn from just above the start, so a window is never empty or
                    // backwards: a start of 0.6 leaves 0.61 to 1 for the end.
                    node.shapeW1 = uniform (node.shapeW0 + 0.01f, 1.0f);
                }
                node.shapeRev = chance (0.1f) ? 1 : 0;
                node.bypass = chance (0.05f) ? 1 : 0;
                list.push_back (node);
            }
            if (chance (0.5f))
                splitOneSegment (list);
            return list;
        }

        /** Splits one folded segment in two, so that its halves form a split-shape run. */
        void splitOneSegment (std::vector<CurveNode>& list)
        {
            // A split adds a node, so a list that is already full is left as it is. The list must
            // hold at least two nodes, as the code below reads both ends of a segment.
            if (list.size() >= (size_t) CurveModel::maxNodes)
                return;
            // Picks a segment by its left node. With 5 nodes the factor is 4, so a draw of 0.99
            // gives 3 and the right end is node 4, the last one.
            const int s = static_cast<int> (unit() * static_cast<float> (list.size() - 1));
            auto& left = list[(size_t) s];
            const float x0 = left.x;
            const float x1 = list[(size_t) s + 1].x;
            // Narrow segments stay whole, and the negated test also turns away a NaN width. The
            // draw for the index has been spent by then, so the random sequence moves on even when
            // nothing is split.
            if (!(x1 - x0 > 0.05f))
                return;
            // The segment first gets the full window, unreversed, so that the two halves can share
            // it as 0..f and f..1 and together still show one shape.
            left.shapeW0 = 0.0f;
            left.shapeW1 = 1.0f;
            left.shapeRev = 0;
            left.foldCount = std::floor (uniform (1.0f, 6.0f));
            left.foldHeight = 1.0f;
            // The new node lies on the straight line between the ends. From (-0.2, 0) to (0.2,
            // 0.5) with f = 0.4 it lands at (-0.04, 0.2), and the windows become 0..0.4 and
            // 0.4..1.
            const float f = uniform (0.3f, 0.7f);
            // The copy has to be taken before left.shapeW1 is cut to f. Taken later, the right
            // half would end at f as well and its window would have no width.
            CurveNode right = left;
            right.x = x0 + f * (x1 - x0);
            right.y = left.y + f * (list[(size_t) s + 1].y - left.y);
            right.smooth = 0.0f;
            right.tilt = 0.5f;
            right.skew = 0.5f;
            right.squeeze = 0.5f;
            right.bypass = 0;
            // Cleared so that the copy does not bring the left node's uid into the list a second
            // time.
            right.uid = 0;
            left.shapeW1 = f;
            right.shapeW0 = f;
            // Inserting may move the storage and leave `left` dangling, so this has to remain the
            // last step.
            list.insert (list.begin() + s + 1, right);
        }

        // Writes the glide state straight into the curve, one entry per segment, so it has to run
        // after setNodes has given the curve its nodes. About one segment in ten gets a blend, and
        // segBlendActive is raised only if at least one does.
        void addBlends (CurveModel& curve)
        {
            for (int s = 0; s + 1 < static_cast<int> (curve.nodes.size()); ++s)
                if (chance (0.1f))
                {
                    auto& glide = curve.segGlide[(size_t) s];
                    glide.blend = unit();
                    glide.prevType = static_cast<std::uint8_t> (unit() * 8.0f);
                    glide.prevTension = uniform (-1.0f, 1.0f);
                    // Yields counts from 1 to 15, never 0. The old window below is always ordered
                    // too, its start being at most 0.5 and its end at least 0.6.
                    glide.prevCount = static_cast<std::uint8_t> (1 + unit() * 15.0f);
                    glide.prevShapeW0 = chance (0.5f) ? uniform (0.0f, 0.5f) : 0.0f;
                    glide.prevShapeW1 = chance (0.5f) ? uniform (0.6f, 1.0f) : 1.0f;
                    glide.prevShapeRev = chance (0.2f) ? 1 : 0;
                    curve.segBlendActive = true;
                }
        }

    private:
        std::mt19937 rng;
        std::uniform_real_distribution<float> dist{ 0.0f, 1.0f };
    };

    std::vector<float> unscopedTable (CurveModel& curve)
    {
        std::vector<float> table ((size_t) tablePoints);
        fillTableEvaluated (table.data(), 0, [&curve] (float x) { return evaluateNodes (curve, x); });
        return table;
    }

    // The scope closes on return, so each call opens a fresh one. The curve must not be in a scope
    // already, or the new one would be inert and the first check would fail.
    std::vector<float> scopedTable (CurveModel& curve, BakeScratch& scratch)
    {
        std::vector<float> table ((size_t) tablePoints);
        BakeScope scope (curve, &scratch);
        EXPECT_TRUE (scope.owns());
        EXPECT_TRUE (curve.inBakeScope());
        fillTableEvaluated (table.data(), 0, [&curve] (float x) { return evaluateNodesScoped (curve, x, true); });
        return table;
    }

    // Compares bytes rather than values, so 0.0 and -0.0 count as different while two NaNs with
    // the same bits count as equal. `b` must be at least as long as `a`, and firstDifference is
    // written only when a difference is found.
    bool sameBits (const std::vector<float>& a, const std::vector<float>& b, int& firstDifference)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            {
                firstDifference = static_cast<int> (i);
                return false;
            }
        return true;
    }

    TEST (ScopedEvaluationTest, ScopedAndUnscopedTablesAreBitIdentical)
    {
        // CURVE_SEED replaces the seed 9 to try other curves; text that is not a number reads as
        // 0.
        const char* seedText = std::getenv ("CURVE_SEED");
        RandomCurves random (seedText != nullptr ? static_cast<unsigned> (std::atoi (seedText)) : 9u);
        auto scratch = std::make_unique<BakeScratch>();
        int fullPathCurves = 0;
        int fastPathCurves = 0;
        int runCurves = 0;

        for (int trial = 0; trial < 160; ++trial)
        {
            CurveModel curve;
            ASSERT_TRUE (curve.setNodes (random.nodes()));
            random.addBlends (curve);

            const auto direct = unscopedTable (curve);
            {
                // The path flag is read while a scope is open. The braces close this probe before
                // scopedTable needs to own a scope on the same curve.
                BakeScope probe (*&curve, scratch.get());
                fullPathCurves += curve.bakeScope.scopeNeedsFullPath ? 1 : 0;
                fastPathCurves += curve.bakeScope.scopeNeedsFullPath ? 0 : 1;
                // Full-path curves without squeeze are counted apart, so that squeeze cannot be
                // what sent them down that path.
                runCurves += (curve.bakeScope.scopeNeedsFullPath && curve.squeezeMask == 0) ? 1 : 0;
            }
            const auto scoped = scopedTable (curve, *scratch);
            int at = -1;
            // The message is evaluated only on failure, when `at` holds a real index and no longer
            // -1.
            ASSERT_TRUE (sameBits (direct, scoped, at))
                << "trial " << trial << " entry " << at << ": " << direct[(size_t) at] << " vs " << scoped[(size_t) at];
            // A second scope reuses the fold-corner cache under a new serial and must agree too.
            const auto again = scopedTable (curve, *scratch);
            ASSERT_TRUE (sameBits (direct, again, at)) << "trial " << trial << " entry " << at;
        }
        // Both scoped paths were exercised, the full one also by split-shape runs alone.
        EXPECT_GT (fastPathCurves, 20);
        EXPECT_GT (fullPathCurves, 20);
        EXPECT_GT (runCurves, 5);
    }

    TEST (ScopedEvaluationTest, ScopedEvaluationAllocatesNothing)
    {
        RandomCurves random (77u);
        auto scratch = std::make_unique<BakeScratch>();
        CurveModel curve;
        ASSERT_TRUE (curve.setNodes (random.nodes()));
        // The table, the scratch and the refreshed control heights are all ready before the guard
        // starts, so the count covers just opening the scope and filling the table.
        std::vector<float> table ((size_t) tablePoints);
        refreshControlHeights (curve);

        test::ScopedAllocationGuard guard;
        BakeScope scope (curve, scratch.get());
        fillTableEvaluated (table.data(), 0, [&curve] (float x) { return evaluateNodesScoped (curve, x, true); });
        EXPECT_EQ (guard.count(), 0u);
    }

    TEST (ScopedEvaluationTest, NestedScopeIsInertAndLeavesTheOuterScopeInPlace)
    {
        CurveModel curve;
        auto scratch = std::make_unique<BakeScratch>();
        BakeScope outer (curve, scratch.get());
        ASSERT_TRUE (outer.owns());
        const auto* ops = curve.bakeScope.scopeOps;
        const auto serial = curve.bakeScope.scopeSerial;
        EXPECT_NE (serial, 0u);
        {
            // The inner scope asks for a different scratch, so a takeover would show up as a
            // changed scopeScratch.
            BakeScope inner (curve, nullptr);
            EXPECT_FALSE (inner.owns());
            EXPECT_EQ (curve.bakeScope.scopeOps, ops);
            EXPECT_EQ (curve.bakeScope.scopeScratch, scratch.get());
        }
        EXPECT_TRUE (curve.inBakeScope());
        EXPECT_EQ (curve.bakeScope.scopeOps, ops);
        EXPECT_EQ (curve.bakeScope.scopeSerial, serial);
    }

    TEST (ScopedEvaluationTest, LeavingTheScopeClearsItAndSerialsGrow)
    {
        CurveModel curve;
        std::uint64_t first = 0;
        {
            BakeScope scope (curve, nullptr);
            first = curve.bakeScope.scopeSerial;
        }
        EXPECT_FALSE (curve.inBakeScope());
        EXPECT_EQ (curve.bakeScope.scopeOps, nullptr);
        EXPECT_EQ (curve.bakeScope.scopeSerial, 0u);
        EXPECT_EQ (curve.bakeScope.scopeOwner.load(), noThread);
        // Leaving resets the curve's serial to 0, yet the next scope must get a higher number than
        // the first. A repeated serial would let fold corners cached for an earlier scope pass as
        // current.
        BakeScope again (curve, nullptr);
        EXPECT_GT (curve.bakeScope.scopeSerial, first);
    }

    TEST (ScopedEvaluationTest, AnotherThreadCannotTakeOverAHeldScope)
    {
        RandomCurves random (5u);
        CurveModel curve;
        ASSERT_TRUE (curve.setNodes (random.nodes()));
        const auto direct = unscopedTable (curve);
        auto scratch = std::make_unique<BakeScratch>();
        BakeScope held (curve, scratch.get());
        const auto owner = curve.bakeScope.scopeOwner.load();

        // Both flags start as true, so the checks below cannot pass unless the thread has really
        // written them.
        bool otherOwned = true;
        bool otherInScope = true;
        std::vector<float> other;
        std::thread (
            [&]
            {
                BakeScope attempt (curve, nullptr);
                otherOwned = attempt.owns();
                otherInScope = curve.inBakeScope();
                other.resize ((size_t) tablePoints);
                // This thread has no scope on the curve, so the scoped evaluator has to give the
                // direct result without relying on the holder's cached state. The immediate join
                // keeps the two threads from evaluating at the same time.
                fillTableEvaluated (other.data(), 0,
                                    [&curve] (float x) { return evaluateNodesScoped (curve, x, true); });
            })
            .join();

        EXPECT_FALSE (otherOwned);
        EXPECT_FALSE (otherInScope);
        EXPECT_EQ (curve.bakeScope.scopeOwner.load(), owner);
        EXPECT_TRUE (curve.inBakeScope());
        int at = -1;
        EXPECT_TRUE (sameBits (direct, other, at)) << at;
    }

    TEST (ScopedEvaluationTest, CornerRecordsReproduceTheDirectCorner)
    {
        CurveModel curve;
        auto nodes = std::vector<CurveNode>{ makeNode (-1.0f, -1.0f), makeNode (-0.2f, 0.6f, 0.8f),
                                             makeNode (0.5f, -0.3f, 0.5f), makeNode (1.0f, 1.0f) };
        nodes[1].tilt = 0.8f;
        nodes[2].hardness = 0.1f;
        ASSERT_TRUE (curve.setNodes (std::move (nodes)));
        BakeScope scope (curve, nullptr);
        for (int k : { 1, 2 })
        {
            const CornerRecord record = buildCornerRecord (curve, k);
            EXPECT_GT (record.width, 0.0f);
            // 65 samples including both ends of the corner, where a rounding difference between
            // the record and the direct formula would show.
            for (int i = 0; i <= 64; ++i)
            {
                const float x = record.x0 + (record.x1 - record.x0) * static_cast<float> (i) / 64.0f;
                EXPECT_EQ (cornerRecordValue (record, x), cornerValue (curve, k, x)) << k << " " << x;
                EXPECT_EQ (cornerValueScoped (curve, k, x, true), cornerValue (curve, k, x));
            }
            // The scoped call must have left its record behind: bit k of the mask stands for node
            // k, so node 2 sets the value 4.
            EXPECT_NE (curve.bakeScope.cornerMask & (1u << k), 0u);
        }
    }

    TEST (ScopedEvaluationTest, CachedFoldCornerMatchesTheDirectOne)
    {
        // A plain folded segment next to rounded nodes, pushed toward the rails so that the soft
        // limit acts as well.
        auto nodes = std::vector<CurveNode>{ makeNode (-1.0f, -0.95f), makeNode (-0.3f, 0.9f, 1.0f),
                                             makeNode (0.4f, -0.9f, 1.0f), makeNode (1.0f, 0.95f) };
        nodes[1].foldCount = 3.0f;
        nodes[1].foldShape = 1.0f;
        CurveModel curve;
        ASSERT_TRUE (curve.setNodes (std::move (nodes)));
        auto scratch = std::make_unique<BakeScratch>();
        BakeScope scope (curve, scratch.get());
        for (int i = 0; i <= 400; ++i)
        {
            // Runs over the folded segment from node 1 at -0.3 to node 2 at 0.4, and each position
            // is tried with the corners of both nodes.
            const float x = -0.3f + 0.7f * static_cast<float> (i) / 400.0f;
            for (int k : { 1, 2 })
            {
                const float y = cornerValue (curve, k, x);
                EXPECT_EQ (foldCornerCached (curve, y, k, 1, x), foldCorner (curve, y, k, 1, x)) << x;
            }
        }
        // Equality alone would also hold if each call had gone to the direct function. Bit 1, for
        // segment 1, and the matching serial show that the cache was filled within this scope.
        EXPECT_NE (scratch->foldCorners.fast & 2u, 0u);
        EXPECT_EQ (scratch->foldCorners.scopeSerial, curve.bakeScope.scopeSerial);
    }

    TEST (ScopedEvaluationTest, RealtimeThreadWithoutScratchIsRefused)
    {
        CurveModel curve;
        // A non-null marker that is never dereferenced; it shows that forThread really returned
        // null. `allocations` starts at 1 for the same reason.
        BakeScratch* refused = reinterpret_cast<BakeScratch*> (1);
        BakeScratch* attached = nullptr;
        std::size_t allocations = 1;
        auto processorScratch = std::make_unique<BakeScratch>();
        test::ExpectedAssertions expected; // the refusal also asserts: the caller forgot the scratch
        std::thread (
            [&]
            {
                BakeScratch::setThreadRealtime (true);
                {
                    // Where assertions run, the report of the failed one allocates its text.
                    std::optional<test::ScopedAllocationGuard> refusalGuard;
                    if (!test::assertionsRun)
                        refusalGuard.emplace();
                    refused = BakeScratch::forThread (curve, true);
                }
                {
                    test::ScopedAllocationGuard guard;
                    // The scratch was allocated beforehand on the other thread, so attaching it
                    // costs no allocation here. The pointer does not own it and is cleared again
                    // after use.
                    curve.attachedScratch = processorScratch.get();
                    attached = BakeScratch::forThread (curve, true);
                    curve.attachedScratch = nullptr;
                    allocations = guard.count();
                }
                BakeScratch::setThreadRealtime (false);
            })
            .join();
        EXPECT_EQ (refused, nullptr);
        EXPECT_EQ (expected.count(), test::assertionsRun ? 1 : 0);
        EXPECT_EQ (attached, processorScratch.get());
        EXPECT_EQ (allocations, 0u);
    }

    TEST (ScopedEvaluationTest, OrdinaryThreadGetsOneScratchOfItsOwn)
    {
        CurveModel curve;
        BakeScratch* first = BakeScratch::forThread (curve, false);
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (BakeScratch::forThread (curve, true), first);
        BakeScratch* other = nullptr;
        // Only the address is compared afterwards, as the thread that asked for this scratch has
        // already ended.
        std::thread ([&] { other = BakeScratch::forThread (curve, false); }).join();
        EXPECT_NE (other, nullptr);
        EXPECT_NE (other, first);
    }
    TEST (ScopedEvaluationTest, InterleavedScopesOnOneThreadShareItsScratchSafely)
    {
        RandomCurves random (31u);
        int checked = 0;
        for (int trial = 0; trial < 40; ++trial)
        {
            CurveModel a;
            CurveModel b;
            auto nodesA = random.nodes();
            // One more split makes split-shape runs likelier in curve a, which the count of
            // full-path curves at the end depends on.
            random.splitOneSegment (nodesA);
            ASSERT_TRUE (a.setNodes (std::move (nodesA)));
            ASSERT_TRUE (b.setNodes (random.nodes()));
            // The reference tables are made before a scope is open, so they owe nothing to the
            // shared scratch.
            const auto directA = unscopedTable (a);
            const auto directB = unscopedTable (b);

            // Both scopes use this thread's own scratch and stay open together.
            BakeScope scopeA (a, nullptr);
            std::vector<float> scopedA ((size_t) tablePoints);
            fillTableEvaluated (scopedA.data(), 0, [&a] (float x) { return evaluateNodesScoped (a, x, true); });
            BakeScope scopeB (b, nullptr);
            std::vector<float> scopedB ((size_t) tablePoints);
            fillTableEvaluated (scopedB.data(), 0, [&b] (float x) { return evaluateNodesScoped (b, x, true); });
            std::vector<float> againA ((size_t) tablePoints);
            // Curve a is filled again after b has used the same scratch. Anything b left there and
            // a took for its own would make this table differ from directA.
            fillTableEvaluated (againA.data(), 0, [&a] (float x) { return evaluateNodesScoped (a, x, true); });

            int at = -1;
            ASSERT_TRUE (sameBits (directA, scopedA, at)) << trial << " " << at;
            ASSERT_TRUE (sameBits (directB, scopedB, at)) << trial << " " << at;
            ASSERT_TRUE (sameBits (directA, againA, at)) << trial << " " << at;
            checked += a.bakeScope.scopeNeedsFullPath ? 1 : 0;
        }
        EXPECT_GT (checked, 5);
    }
} // namespace
} // namespace shaper::model
