/*
 * Checks the conversion between node coordinates and displayed coordinates in both directions, and
 * the insertion of nodes at displayed positions. The tests start from a default CurveModel and add
 * what they need through the helpers: a bent base table, point warps, or a chain of transform ops.
 * Most then send a point through nodeToDisplay and bring it back with displayToNode, expecting the
 * start point within a tolerance. The baked-level switch is tested in a child process: the parent
 * test starts this same executable with a filter for one test, and compares the line which that
 * test prints.
 */
#include "curve/DisplayMapping.h"
#include "chain/Chain.h"
#include "chain/CurveTable.h"
#include "chain/algo/AlgoCatalogue.h"
#include "curve/ChainLowering.h"
#include "curve/NodeCurveEvaluation.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace shaper::model
{
namespace
{
    // Set only in the environment of the child process. Without it the reporting test skips
    // itself, so an ordinary run of the whole executable prints no report line.
    constexpr const char* childMarker = "SHAPER_BAKED_LEVEL_CHILD";
    // Holds both ends, the centre and four points between. The bend moves exactly those four once
    // clamped: at 0.8 it gives about 1.003, which clamps to 1 and still differs from 0.8.
    const float xs[] = { -1.0f, -0.7f, -0.25f, 0.0f, 0.3f, 0.8f, 1.0f };

    // Builds an op whose first controls take the listed values, in order. Controls past the end of
    // the list keep the defaults of the algo, so a test names only what it changes.
    chain::Op opOf (const char* id, std::initializer_list<float> values)
    {
        chain::Op op;
        op.setAlgoId (id);
        // The defaults have to go in before the loop below, or they would overwrite the listed
        // values.
        algo::defaultControlValues (id, op.values);
        int i = 0;
        for (float v : values)
            op.values[i++] = v;
        return op;
    }

    /** A base table bending the line up by a sine. */
    void giveBaseTable (CurveModel& curve)
    {
        auto table = std::make_unique<CurveTable>();
        const auto bend = [] (float x) { return x + 0.3f * std::sin (3.0f * x); };
        // Coarse index i stands for x = i / 1024 - 1, so 0 is the left end, 1024 is x = 0 and 2048
        // is x = 1.
        for (int i = 0; i < CurveTable::coarsePointCount; ++i)
            table->coarse[i] = bend (float (i) / 1024.0f - 1.0f);
        // The fine points surround x = 0: index 1026 is x = 0 itself, and the step of 1 / 131072
        // is 128 times finer than the coarse step.
        for (int i = 0; i < CurveTable::finePointCount; ++i)
            table->fine[i] = bend (float (i - 1026) / 131072.0f);
        table->fineValid = CurveTable::flagFineValid;
        curve.setBaseTable (*table);
    }

    // Point warps for the tests: one that lifts only points left of x = -0.9 (the identity at the
    // three test points), one that lifts every point.
    void liftFarLeft (algo::NodeState& state, const float*)
    {
        if (state.x < -0.9f)
            state.y += 0.1f;
    }
    void liftEverywhere (algo::NodeState& state, const float*)
    {
        state.y += 0.1f;
    }
    // Spoils x only and leaves y as it was, which is enough to make the result unusable and force
    // displayToNode onto its fallback.
    void poison (algo::NodeState& state, const float*)
    {
        state.x = std::numeric_limits<float>::quiet_NaN();
    }

    // Writes to the next free slot and raises the count in the same expression, so repeated calls
    // would stack warps in call order.
    void installWarp (CurveModel& curve, algo::NodeStateKernel kernel)
    {
        curve.pointWarps[(size_t) curve.pointWarpCount++].nodeStateKernel = kernel;
    }

    TEST (DisplayMapping, WithoutMappingBothDirectionsAreTheIdentity)
    {
        CurveModel curve;
        EXPECT_FALSE (hasDisplayMapping (curve));
        // The forward direction passes values outside the range through unchanged: 1.5 stays 1.5.
        const auto forward = nodeToDisplay (curve, 1.5f, -0.3f, 0.0f);
        EXPECT_EQ (forward.x, 1.5f);
        EXPECT_EQ (forward.y, -0.3f);
        // The way back clamps even when there is nothing to undo: 1.5 becomes 1 and -2 becomes -1,
        // so a node position stays inside the square.
        const auto back = displayToNode (curve, 1.5f, -2.0f, 0.0f);
        EXPECT_EQ (back.x, 1.0f);
        EXPECT_EQ (back.y, -1.0f);
        const auto inside = displayToNode (curve, 0.25f, -0.5f, 0.0f);
        EXPECT_EQ (inside.x, 0.25f);
        EXPECT_EQ (inside.y, -0.5f);
    }

    TEST (DisplayMapping, BaseTableLevelRoundTrips)
    {
        CurveModel curve;
        giveBaseTable (curve);
        EXPECT_TRUE (hasDisplayMapping (curve));
        for (float x : xs)
        {
            SCOPED_TRACE (x);
            const auto shown = nodeToDisplay (curve, x, x, 0.0f);
            EXPECT_EQ (shown.x, x);
            // A point on the line y = x lands on the base curve itself, limited to -1..1.
            EXPECT_EQ (shown.y, std::clamp (curve.baseAt (x), -1.0f, 1.0f));
            const auto back = displayToNode (curve, shown.x, shown.y, 0.0f);
            EXPECT_EQ (back.x, x);
            // Adding the level and taking it out again costs a little float rounding, so y is
            // compared with a tolerance while x must match exactly.
            EXPECT_NEAR (back.y, x, 2e-7f);
        }
        // Off the line the level is added as an offset.
        const auto shifted = nodeToDisplay (curve, 0.3f, 0.1f, 0.0f);
        // At x = 0.3 the base is about 0.535, a level of 0.235 above the line, so y = 0.1 is shown
        // at about 0.335.
        EXPECT_FLOAT_EQ (shifted.y, 0.1f - 0.3f + curve.baseAt (0.3f));
    }

    // Reports, in a child process with the baked-level switch on, whether a base table changes
    // either mapping.
    TEST (DisplayMappingChild, ReportsTheBaseLevel)
    {
        if (std::getenv (childMarker) == nullptr)
            GTEST_SKIP() << "runs only as a child of DisplayMapping";
        CurveModel curve;
        giveBaseTable (curve);
        int changed = 0;
        for (float x : xs)
        {
            const auto shown = nodeToDisplay (curve, x, 0.5f * x, 0.0f);
            const auto back = displayToNode (curve, x, 0.5f * x, 0.0f);
            // Each x adds at most 1, however many of the four comparisons differ. Using y = 0.5 x
            // keeps the points off the line, so the level has to appear as an offset.
            changed += shown.x != x || shown.y != 0.5f * x || back.x != x || back.y != 0.5f * x;
        }
        // The parent finds this line by its first word and compares the rest as text, so both
        // sides must change together.
        std::printf ("BASELEVEL mapping=%d changed=%d\n", hasDisplayMapping (curve) ? 1 : 0, changed);
    }

    juce::String runBakedLevelChild (const char* value)
    {
        // Drops any inherited value of the switch first, so only the value given here reaches the
        // child.
        juce::String command = "env -u ZEMRA_BAKED_LEVEL_COMPOSE ";
        command << childMarker << "=1 ZEMRA_BAKED_LEVEL_COMPOSE='" << value << "' '" << test::thisExecutable()
                << "' --gtest_filter=DisplayMappingChild.ReportsTheBaseLevel 2>&1";
        return test::runChildReport (command, "BASELEVEL ");
    }

    TEST (DisplayMapping, BakedLevelSwitchLeavesTheBaseTableOut)
    {
        // The child has installed a base table, yet with the switch on it counts neither as a
        // mapping nor as a change to any point.
        EXPECT_EQ (runBakedLevelChild ("1"), "mapping=0 changed=0");
        // Without the switch every test x moves except -1, 0 and 1, where the clamped base is the line.
        EXPECT_EQ (runBakedLevelChild ("0"), "mapping=1 changed=4");
    }

    TEST (DisplayMapping, InsertingThroughWarps)
    {
        struct Case
        {
            algo::NodeStateKernel warp;
            bool moves;
            float X, Y, insertedY;
        };
        // The far-left lift is the identity at the test points: the full inverse takes the lift
        // out. The lift everywhere moves them: only the base level (none here) is removed.
        const Case cases[] = { { liftFarLeft, false, -0.95f, 0.2f, 0.1f }, { liftEverywhere, true, 0.4f, 0.3f, 0.3f } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.moves);
            CurveModel curve;
            installWarp (curve, c.warp);
            EXPECT_EQ (pointWarpsMove (curve), c.moves);
            EXPECT_TRUE (hasDisplayMapping (curve));
            const int index = insertNodeAtDisplay (curve, c.X, c.Y);
            // Stops here when the insertion fails, because the index is used to address the node
            // array next.
            ASSERT_GE (index, 0);
            EXPECT_EQ (curve.nodes[(size_t) index].x, c.X);
            EXPECT_NEAR (curve.nodes[(size_t) index].y, c.insertedY, 1e-6f);
        }
    }

    // Combines two transform ops, a warp that lifts every point and a base table, so the way back
    // has to undo all of them together. The tolerance is wider than for the base table alone.
    TEST (DisplayMapping, SolveInvertsATransformedWarp)
    {
        CurveModel curve;
        curve.setChain (
            chain::makeChain ({ opOf ("xform.stretch", { 0.3f, -0.2f }), opOf ("xform.skew", { 0.2f, 0.1f, 0.0f }) }));
        installWarp (curve, liftEverywhere);
        giveBaseTable (curve);
        for (float x : { -0.6f, -0.1f, 0.45f })
        {
            SCOPED_TRACE (x);
            // Keeps the points off the line y = x, so that a result which merely fell back to the
            // line would not pass.
            const float y = 0.3f * x - 0.2f;
            const auto shown = nodeToDisplay (curve, x, y, 0.5f);
            const auto back = displayToNode (curve, shown.x, shown.y, 0.5f);
            EXPECT_NEAR (back.x, x, 1e-4f);
            EXPECT_NEAR (back.y, y, 1e-4f);
        }
    }

    TEST (DisplayMapping, NonFiniteInputsNeverEscape)
    {
        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        CurveModel curve;
        curve.setChain (chain::makeChain ({ opOf ("xform.stretch", { 0.3f, -0.2f }) }));
        installWarp (curve, liftEverywhere);
        // Covers a NaN in either coordinate, in both, and a pair of opposite infinities; each must
        // come back as finite numbers.
        const float inputs[][2] = { { nan, 0.2f }, { 0.3f, nan }, { inf, -inf }, { nan, nan } };
        for (const auto& in : inputs)
        {
            const auto back = displayToNode (curve, in[0], in[1], 0.0f);
            EXPECT_TRUE (std::isfinite (back.x) && std::isfinite (back.y)) << in[0] << " " << in[1];
        }
        // A warp that gives NaN leaves the clamped inputs.
        CurveModel poisoned;
        installWarp (poisoned, poison);
        // The NaN x becomes 0 and the 3.0 is clamped to 1, and these are returned in place of the
        // NaN the warp produces.
        const auto fallback = displayToNode (poisoned, nan, 3.0f, 0.0f);
        EXPECT_EQ (fallback.x, 0.0f);
        EXPECT_EQ (fallback.y, 1.0f);
    }

    TEST (DisplayMapping, InsertingAtADisplayX)
    {
        CurveModel curve;
        curve.setChain (chain::makeChain ({ opOf ("xform.stretch", { 0.5f, 0.0f }) }));
        ASSERT_TRUE (hasTransform (curve));
        // The stretch moves the left end of the curve, so its displayed x is measured here instead
        // of being taken as -1.
        const auto shownStart = nodeToDisplay (curve, -1.0f, evaluateNodes (curve, -1.0f), 0.0f).x;

        // Left of the displayed start the node x is -1, where no node can be inserted.
        EXPECT_EQ (nodeXAtDisplayX (curve, shownStart - 0.1f), -1.0f);
        EXPECT_EQ (insertNodeAtDisplayX (curve, shownStart - 0.1f), -1);
        // The default curve has three nodes, and a refused insertion must leave that count alone.
        EXPECT_EQ (curve.nodes.size(), 3u);

        const int index = insertNodeAtDisplayX (curve, 0.4f);
        ASSERT_GE (index, 0);
        const auto shown = nodeDisplayPosition (curve, index);
        // The new node is stored at whatever node x is displayed at 0.4, so the check reads its
        // displayed position, not its stored one.
        EXPECT_NEAR (shown.x, 0.4f, 1e-5f);
        // An index past the last node gives x = 0 instead of reading outside the node array.
        EXPECT_EQ (nodeDisplayPosition (curve, 99).x, 0.0f);
    }

    TEST (DisplayMapping, NodeVariantsUseTheNodesSmoothAndPosition)
    {
        CurveModel curve;
        installWarp (curve, liftFarLeft);
        const auto shown = nodeDisplayPosition (curve, 0);
        EXPECT_EQ (shown.x, -1.0f);
        // The first node sits at y = -1 and left of -0.9, so the warp shows it at -1 + 0.1 = -0.9.
        // The way back for the same node must give -1 again.
        EXPECT_FLOAT_EQ (shown.y, -0.9f);
        const auto back = displayToNodeFor (curve, shown.x, shown.y, 0);
        EXPECT_NEAR (back.y, -1.0f, 1e-6f);
    }
} // namespace
} // namespace shaper::model
