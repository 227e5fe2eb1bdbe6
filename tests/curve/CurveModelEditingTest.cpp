/*
 * Drives a CurveModel through its editing calls and checks the nodes, glides, windows and return
 * values they leave behind. Several tests are tables whose rows each run on a fresh curve, so rows
 * cannot affect one another; others start from the default three nodes or from fourNodeCurve. The
 * swap and divergence counters live outside the curve, so tests compare differences and not
 * totals. The cross-snap switch comes from the environment, and its check therefore runs in a
 * child process that reports through its exit code.
 */
#include "CurveTestNodes.h"
#include "curve/CrossingCounters.h"
#include "curve/CurveModel.h"
#include "curve/NodeShaping.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cstdlib>
#include <limits>
#include <random>

using shaper::model::CurveModel;
using shaper::model::CurveNode;
using shaper::test::nodesAt;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

CurveModel fourNodeCurve()
{
    CurveModel curve;
    // EXPECT is used because ASSERT returns without a value, which a function that returns a curve
    // cannot do.
    EXPECT_TRUE (curve.setNodes (nodesAt ({ { -1, -1 }, { -0.5f, -0.2f }, { 0.5f, 0.3f }, { 1, 1 } })));
    return curve;
}
} // namespace

TEST (CurveModelEditing, SettersClampAndSnap)
{
    struct Case
    {
        const char* name;
        // Plain function pointers work because the lambdas capture nothing. Each has to return
        // float, hence the casts of bypass and count.
        float (*apply) (CurveModel&);
        float expected;
    };
    const Case cases[] = {
        { "hardness 0.505",
          [] (CurveModel& c)
          {
              c.setNodeHardness (1, 0.505f);
              return c.nodes[1].hardness;
          },
          0.5f },
        { "hardness 0.52",
          [] (CurveModel& c)
          {
              c.setNodeHardness (1, 0.52f);
              return c.nodes[1].hardness;
          },
          0.52f },
        { "hardness 3",
          [] (CurveModel& c)
          {
              c.setNodeHardness (1, 3.0f);
              return c.nodes[1].hardness;
          },
          1.0f },
        { "skew 0.495",
          [] (CurveModel& c)
          {
              c.setNodeSkew (1, 0.495f);
              return c.nodes[1].skew;
          },
          0.5f },
        { "smooth 0.019",
          [] (CurveModel& c)
          {
              // 0.019 drops to 0 and 0.02 is kept, so the limit itself no longer snaps.
              c.setNodeSmooth (1, 0.019f);
              return c.nodes[1].smooth;
          },
          0.0f },
        { "smooth 0.02",
          [] (CurveModel& c)
          {
              c.setNodeSmooth (1, 0.02f);
              return c.nodes[1].smooth;
          },
          0.02f },
        { "bypass 7",
          [] (CurveModel& c)
          {
              c.setNodeBypass (1, 7);
              return (float) c.nodes[1].bypass;
          },
          2.0f },
        { "bypass mirror",
          [] (CurveModel& c)
          {
              c.setNodeBypass (1, 2);
              return c.mirBypass[1];
          },
          1.0f },
        { "fold count 20",
          [] (CurveModel& c)
          {
              c.setSegmentFoldShape (0, 1.0f, 20.0f, false);
              return c.nodes[0].foldCount;
          },
          16.0f },
        { "fold shape -0.5",
          [] (CurveModel& c)
          {
              // Shapes wrap around the fold ring instead of clamping. The default ring has length
              // 5: -0.5 + 5 = 4.5, and 7.25 - 5 = 2.25 in the next row.
              c.setSegmentFoldShape (0, -0.5f, 1.0f, false);
              return c.nodes[0].foldShape;
          },
          4.5f },
        { "fold shape 7.25",
          [] (CurveModel& c)
          {
              c.setSegmentFoldShape (0, 7.25f, 1.0f, false);
              return c.nodes[0].foldShape;
          },
          2.25f },
        { "fold shape, ring of 1",
          [] (CurveModel& c)
          {
              const std::uint8_t one[] = { 3 };
              // The bank has to be set first, as the setter wraps with the ring in place at that
              // time. With one entry, 3.75 keeps only its fraction 0.75.
              c.setFoldBank (one, 1);
              c.setSegmentFoldShape (0, 3.75f, 1.0f, false);
              return c.nodes[0].foldShape;
          },
          0.75f },
        { "fold span 9",
          [] (CurveModel& c)
          {
              c.setSegmentFoldSpan (0, 9.0f, false);
              return c.nodes[0].foldSpan;
          },
          5.0f },
        { "bendEL -0.015",
          [] (CurveModel& c)
          {
              // -0.015 snaps to 0. The next row checks the returned 0.015, which equals the gap
              // between the asked and the stored bendEL; bendS is stored as given and adds
              // nothing.
              c.setSegmentBend (0, 0.5f, -0.015f, false);
              return c.nodes[0].bendEL;
          },
          0.0f },
        { "bendEL -0.015 result", [] (CurveModel& c) { return c.setSegmentBend (0, 0.5f, -0.015f, false); }, 0.015f },
        { "tension 0.029",
          [] (CurveModel& c)
          {
              c.setSegmentTension (0, 0.029f);
              return c.nodes[0].tension;
          },
          0.0f },
        { "type count 0",
          [] (CurveModel& c)
          {
              c.setSegmentType (0, 3, 0.5f, 0);
              return (float) c.nodes[0].count;
          },
          1.0f },
        { "type count 40",
          [] (CurveModel& c)
          {
              c.setSegmentType (0, 3, 0.5f, 40);
              return (float) c.nodes[0].count;
          },
          16.0f },
        { "node taper 1.5",
          [] (CurveModel& c)
          {
              c.setSegmentNodeTaper (0, 1.5f, false);
              return c.nodes[0].foldNodeTaper;
          },
          1.0f },
    };
    for (const auto& c : cases)
    {
        CurveModel curve;
        EXPECT_FLOAT_EQ (c.apply (curve), c.expected) << c.name;
    }
}

TEST (CurveModelEditing, SettersHonourTheNodesTheyAccept)
{
    CurveModel curve;
    EXPECT_TRUE (curve.setNodeTilt (0, 0.8f));
    EXPECT_EQ (curve.nodes[0].tilt, 0.8f);
    EXPECT_FALSE (curve.setNodeHardness (0, 0.9f));
    EXPECT_FALSE (curve.setNodeHardness (2, 0.9f));
    EXPECT_EQ (curve.nodes[0].hardness, 0.5f);
    EXPECT_EQ (curve.nodes[2].hardness, 0.5f);
    EXPECT_FALSE (curve.setNodeSmooth (5, 0.9f));

    // Writing the rest value bumps the rest revision; the plain form leaves the rest alone.
    const auto rest = curve.restRevision;
    curve.setSegmentBend (0, 0.5f, 0.0f, false);
    EXPECT_EQ (curve.restRevision, rest);
    // The glide is still at 0 although the node now holds 0.5; the rest form below puts the glide
    // on 0.5 at once.
    EXPECT_EQ (curve.segGlide[0].bendS, 0.0f);
    curve.setSegmentBendRest (0, 0.5f, 0.0f);
    EXPECT_EQ (curve.restRevision, rest + 1);
    EXPECT_EQ (curve.segGlide[0].bendS, 0.5f);

    // Cleared so that the flag can only come from the next call. Segment 7 does not exist, yet
    // that call returns the asked 0.3 and marks the curve dirty.
    curve.dirty = false;
    EXPECT_EQ (curve.setSegmentBend (7, 0.3f, 0.0f, true), 0.3f);
    EXPECT_TRUE (curve.dirty);
}

// A curve never holds NaN or infinity: setters refuse non-finite input and say so.
TEST (CurveModelEditing, NonFiniteInputIsRefused)
{
    struct Case
    {
        const char* name;
        // Refusal has three signs, which the rows turn into true: false from the bool setters, -1
        // as an index from moveNode and insertNode, and a negative result from setSegmentBend.
        bool (*refused) (CurveModel&);
    };
    const Case cases[] = {
        { "smooth NaN", [] (CurveModel& c) { return !c.setNodeSmooth (1, notANumber); } },
        { "tilt infinity", [] (CurveModel& c) { return !c.setNodeTilt (0, infinity); } },
        { "squeeze follow -infinity", [] (CurveModel& c) { return !c.setNodeSqueezeFollow (1, -infinity); } },
        { "position NaN", [] (CurveModel& c) { return !c.setNodePosition (1, notANumber, 0.0f); } },
        { "move infinity", [] (CurveModel& c) { return c.moveNode (1, 0.2f, infinity) == -1; } },
        { "insert NaN", [] (CurveModel& c) { return c.insertNode (notANumber, 0.0f) == -1; } },
        { "bend NaN", [] (CurveModel& c) { return c.setSegmentBend (0, notANumber, 0.0f, true) < 0.0f; } },
        { "fold shape infinity", [] (CurveModel& c) { return !c.setSegmentFoldShape (0, infinity, 1.0f, true); } },
        { "fold span NaN", [] (CurveModel& c) { return !c.commitSegmentFoldSpan (0, notANumber); } },
        { "height NaN", [] (CurveModel& c) { return !c.setSegmentFoldHeightTaper (0, notANumber, 0.0f, true); } },
        { "node taper NaN", [] (CurveModel& c) { return !c.setSegmentNodeTaperRest (0, notANumber); } },
        { "tension NaN", [] (CurveModel& c) { return !c.setSegmentTension (0, notANumber); } },
        { "type tension infinity", [] (CurveModel& c) { return !c.setSegmentType (0, 1, infinity, 4); } },
        { "replace NaN node",
          [] (CurveModel& c)
          {
              CurveNode node = c.nodes[1];
              node.bendS = notANumber;
              // The index starts at -1, so reading 1 afterwards shows that replaceNode fills it in
              // even when it refuses the node.
              int index = -1;
              return !c.replaceNode (1, node, index) && index == 1;
          } },
        { "replace clamped infinity",
          [] (CurveModel& c)
          {
              CurveNode node = c.nodes[1];
              node.y = infinity;
              return !c.replaceNodeClamped (1, node);
          } },
        { "set nodes with NaN",
          [] (CurveModel& c)
          {
              auto list = nodesAt ({ { -1, -1 }, { 0, notANumber }, { 1, 1 } });
              return !c.setNodes (std::move (list));
          } },
    };
    for (const auto& c : cases)
    {
        CurveModel curve;
        // Comparing with a copy catches half-done edits: for a move to 0.2 and infinity, the valid
        // 0.2 must not be stored either.
        const CurveModel before (curve);
        EXPECT_TRUE (c.refused (curve)) << c.name;
        EXPECT_TRUE (shaper::test::curveIsFinite (curve)) << c.name;
        EXPECT_TRUE (curve.equals (before)) << c.name;
    }
}

TEST (CurveModelEditing, RandomEditsNeverLeaveNonFiniteValues)
{
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> value (-3.0f, 3.0f);
    // 1e30 is finite and so gets past a check for finite input; it tests the clamping and later
    // arithmetic.
    const float specials[] = { notANumber, infinity, -infinity, 1.0e30f, -0.0f };
    auto pick = [&]
    {
        if (random() % 5 == 0)
            return specials[random() % 5];
        return value (random);
    };

    CurveModel curve;
    for (int step = 0; step < 5000; ++step)
    {
        const int count = (int) curve.nodes.size();
        // The range includes count itself, one past the last node, so out-of-range indexes are
        // tried too.
        const int i = (int) (random() % (unsigned) (count + 1));
        switch (random() % 9)
        {
        case 0:
            curve.moveNode (i, pick(), pick());
            break;
        case 1:
            curve.insertNode (pick(), pick());
            break;
        case 2:
            curve.removeNode (i);
            break;
        case 3:
            curve.setNodeSmooth (i, pick());
            break;
        case 4:
            curve.setSegmentBend (i, pick(), pick(), true);
            break;
        case 5:
            curve.setSegmentFoldShape (i, pick(), pick(), true);
            break;
        case 6:
            curve.setNodePosition (i, pick(), pick());
            break;
        case 7:
            curve.setSegmentFoldSpan (i, pick(), true);
            break;
        default:
            curve.advanceGlide (0.3f, nullptr, 0, 0.1f);
            break;
        }
        ASSERT_TRUE (shaper::test::curveIsFinite (curve)) << "step " << step;
        ASSERT_GE (curve.nodes.size(), 2u);
        ASSERT_LE (curve.nodes.size(), 32u);
        // Only inner nodes are compared: with five nodes, the pairs 1-2 and 2-3. Adding 1 to k
        // avoids subtracting from an unsigned size.
        for (size_t k = 2; k + 1 < curve.nodes.size(); ++k)
            ASSERT_LE (curve.nodes[k - 1].x, curve.nodes[k].x) << "step " << step;
    }
}

TEST (CurveModelEditing, MovingPastANeighbourSwapsAndCounts)
{
    auto& swaps = shaper::model::swapCounter();
    auto& diverge = shaper::model::divergeCounter();

    {
        auto curve = fourNodeCurve();
        const auto uid = curve.nodes[1].uid;
        const auto swapsBefore = swaps.load();
        const auto divergeBefore = diverge.load();
        // 0.8 lies past the neighbour at 0.5, so the node moves from index 1 to 2 and takes its
        // uid and glide position with it.
        EXPECT_EQ (curve.moveNode (1, 0.8f, 0.1f), 2);
        EXPECT_EQ (swaps.load() - swapsBefore, 1u);
        EXPECT_EQ (diverge.load() - divergeBefore, 1u);
        EXPECT_EQ (curve.nodes[2].uid, uid);
        EXPECT_EQ (curve.nodes[2].x, 0.8f);
        EXPECT_EQ (curve.nodes[1].x, 0.5f);
        EXPECT_EQ (curve.glidePos[2].x, 0.8f);
    }
    {
        auto curve = fourNodeCurve();
        const auto swapsBefore = swaps.load();
        EXPECT_EQ (curve.moveNode (1, 0.5f, 0.0f), 1);
        EXPECT_EQ (swaps.load(), swapsBefore);
        EXPECT_EQ (curve.nodes[1].x, 0.5f);
    }
    {
        CurveModel curve;
        const auto swapsBefore = swaps.load();
        EXPECT_EQ (curve.moveNode (1, 0.5f, 0.2f), 1);
        EXPECT_EQ (curve.nodes[1].x, 0.5f);
        EXPECT_EQ (swaps.load(), swapsBefore);
        // The last node keeps x = 1 and takes only the new y. Its asked x of 0.3 lies left of node
        // 1 at 0.5, but it keeps its index.
        EXPECT_EQ (curve.moveNode (2, 0.3f, 0.4f), 2);
        EXPECT_EQ (curve.nodes[2].x, 1.0f);
        EXPECT_EQ (curve.nodes[2].y, 0.4f);
    }
}

TEST (CurveModelEditing, ShapeStayingNodesLeaveTheirRecipesInPlace)
{
    for (bool bothStay : { true, false })
    {
        auto curve = fourNodeCurve();
        curve.setSegmentBend (1, 0.6f, 0.0f, true);
        curve.setSegmentBend (2, -0.4f, 0.0f, true);
        curve.setNodeShapeStay (1, true);
        // Both crossing nodes need the flag for the bends to stay by position. With it on node 1
        // alone, each bend travels with its node, so 0.6 and -0.4 change places.
        curve.setNodeShapeStay (2, bothStay);
        curve.moveNode (1, 0.8f, 0.0f);
        if (bothStay)
        {
            EXPECT_EQ (curve.nodes[1].bendS, 0.6f);
            EXPECT_EQ (curve.nodes[2].bendS, -0.4f);
        }
        else
        {
            EXPECT_EQ (curve.nodes[1].bendS, -0.4f);
            EXPECT_EQ (curve.nodes[2].bendS, 0.6f);
        }
    }
}

TEST (CurveModelEditing, InsertSplitsTheWindowAndRemoveRestoresIt)
{
    for (std::uint8_t reversed : { 0, 1 })
    {
        CurveModel curve;
        curve.setSegmentBend (0, 0.5f, 0.0f, true);
        curve.nodes[0].shapeRev = reversed;
        // -0.75 lies a quarter of the way from -1 to 0. Unreversed, the left part keeps the window
        // 0 to 0.25 and the new node takes 0.25 to 1. Reversed, the window runs the other way, so
        // the left part gets 0.75 to 1 and the new node 0 to 0.75.
        const int index = curve.insertNode (-0.75f, -0.5f);
        ASSERT_EQ (index, 1);
        const auto& left = curve.nodes[0];
        const auto& added = curve.nodes[1];
        EXPECT_EQ (added.bendS, 0.5f);
        EXPECT_EQ (added.shapeRev, reversed);
        if (reversed == 0)
        {
            EXPECT_FLOAT_EQ (left.shapeW1, 0.25f);
            EXPECT_FLOAT_EQ (added.shapeW0, 0.25f);
            EXPECT_FLOAT_EQ (added.shapeW1, 1.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ (left.shapeW0, 0.75f);
            EXPECT_FLOAT_EQ (added.shapeW0, 0.0f);
            EXPECT_FLOAT_EQ (added.shapeW1, 0.75f);
        }
        curve.removeNode (1);
        EXPECT_EQ (curve.nodes.size(), 3u);
        EXPECT_EQ (curve.nodes[0].shapeW0, 0.0f);
        EXPECT_EQ (curve.nodes[0].shapeW1, 1.0f);
    }
}

TEST (CurveModelEditing, InsertAndRemoveLimits)
{
    CurveModel curve;
    EXPECT_EQ (curve.insertNode (0.0f, 0.3f), 2); // after the node already at 0
    curve.removeNode (0);
    curve.removeNode ((int) curve.nodes.size() - 1);
    EXPECT_EQ (curve.nodes.size(), 4u);

    // x runs from -0.7 at four nodes to 0.65 at 31, inside the curve's ends. ASSERT ends the test
    // on a refused insert, which would otherwise repeat forever.
    while (curve.nodes.size() < 32)
        ASSERT_GE (curve.insertNode (-0.9f + 0.05f * (float) curve.nodes.size(), 0.0f), 0);
    const auto capacity = curve.nodes.capacity();
    // A full curve must refuse before it touches the vector, since growing it would change the
    // capacity.
    EXPECT_EQ (curve.insertNode (0.1f, 0.1f), -1);
    EXPECT_EQ (curve.nodes.capacity(), capacity);

    EXPECT_FALSE (curve.setNodes (nodesAt ({ { 0, 0 } })));
    EXPECT_EQ (curve.nodes.size(), 32u);
}

TEST (CurveModelEditing, MirrorRightHalfSeedsOnce)
{
    CurveModel curve;
    const auto leftUid = curve.nodes[0].uid;
    // The right half is reflected through the origin, so the node at (1, 1) gives (-1, -1). The
    // left end keeps its uid, and a second call is refused once symSeed is set.
    EXPECT_TRUE (curve.mirrorRightHalf());
    ASSERT_EQ (curve.nodes.size(), 3u);
    EXPECT_EQ (curve.nodes[0].x, -1.0f);
    EXPECT_EQ (curve.nodes[0].y, -1.0f);
    EXPECT_EQ (curve.nodes[1].x, 0.0f);
    EXPECT_EQ (curve.nodes[2].x, 1.0f);
    EXPECT_EQ (curve.nodes[0].uid, leftUid);
    EXPECT_TRUE (curve.symSeed);
    EXPECT_FALSE (curve.mirrorRightHalf());

    CurveModel bent;
    bent.setNodes (nodesAt ({ { -1, 0 }, { 0, 0 }, { 0.5f, 0.7f }, { 1, 1 } }));
    bent.setSegmentBend (1, 0.4f, 0.0f, true);
    EXPECT_TRUE (bent.mirrorRightHalf());
    ASSERT_EQ (bent.nodes.size(), 5u);
    EXPECT_EQ (bent.nodes[1].x, -0.5f);
    EXPECT_EQ (bent.nodes[1].y, -0.7f);
    // The mirror of the segment 0.5..1 (plain) starts at -1; that of 0..0.5 (bent) at -0.5, reversed.
    EXPECT_EQ (bent.nodes[1].bendS, 0.4f);
    EXPECT_EQ (bent.nodes[1].shapeRev, 1);
    EXPECT_EQ (bent.nodes[0].shapeRev, 0);
}

TEST (CurveModelEditing, FoldBankKeepsValidIds)
{
    struct Case
    {
        std::vector<std::uint8_t> given, expected;
    };
    // Ids above 4 are dropped, while repeats and order are kept. A list with no valid id falls
    // back to 1, 2, 3, 4, 0, and a list of ten is cut to eight.
    const Case cases[] = {
        { { 7, 2, 2, 9 }, { 2, 2 } },
        { {}, { 1, 2, 3, 4, 0 } },
        { { 5, 6 }, { 1, 2, 3, 4, 0 } },
        { { 0, 1, 2, 3, 4, 0, 1, 2, 3, 4 }, { 0, 1, 2, 3, 4, 0, 1, 2 } },
    };
    for (const auto& c : cases)
    {
        CurveModel curve;
        curve.setFoldBank (c.given.data(), (int) c.given.size());
        EXPECT_EQ (curve.foldBank, c.expected);
    }
}

TEST (CurveModelEditing, NodeLinksAndShaping)
{
    CurveModel curve;
    curve.setNodeLink (1, 4);
    curve.setNodeLink (2, 9);
    EXPECT_EQ (curve.maxNodeLink(), 9);
    EXPECT_EQ (curve.nodeWithLink (4), 1);
    // 0 stands for no link, so searching for it finds no node even though node 0 has none.
    EXPECT_EQ (curve.nodeWithLink (0), -1);
    curve.clearNodeLinks();
    EXPECT_EQ (curve.maxNodeLink(), 0);

    EXPECT_EQ (shaper::model::knobToSigned (0.5f), 0.0f);
    EXPECT_FLOAT_EQ (shaper::model::knobToSigned (1.0f), 0.9f);
    // -0.2 is below the knob's range and ends at -0.9, the opposite of the 0.9 reached at 1.
    EXPECT_FLOAT_EQ (shaper::model::knobToSigned (-0.2f), -0.9f);
    EXPECT_EQ (shaper::model::squeezeExponent (0.5f), 1.0f);
    EXPECT_FLOAT_EQ (shaper::model::squeezeExponent (1.0f), 2.0f);
    EXPECT_FLOAT_EQ (shaper::model::powerBlend (0.5f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ (shaper::model::powerBlend (2.0f, 3.0f), 1.0f);
}

TEST (CurveModelEditing, RestoreNodeOrderAndGlideResort)
{
    CurveModel curve;
    auto list = nodesAt ({ { -1, -1 }, { 0.4f, 0 }, { -0.3f, 0.2f }, { 0.1f, 0.5f }, { 1, 1 } });
    ASSERT_TRUE (curve.setNodes (std::move (list)));
    curve.restoreNodeOrder();
    EXPECT_EQ (curve.nodes[1].x, -0.3f);
    EXPECT_EQ (curve.nodes[2].x, 0.1f);
    EXPECT_EQ (curve.nodes[3].x, 0.4f);

    curve.setMorphing (true); // the mirrors then travel with their glide positions
    curve.glidePos[1].x = 0.6f;
    curve.mirSmooth[1] = 0.7f;
    // 0.6 has to pass the glide positions of two neighbours, one exchange each, so the result is 2
    // and the entry ends at index 3.
    EXPECT_EQ (curve.resortGlidePositions (false), 2);
    EXPECT_EQ (curve.glidePos[3].x, 0.6f);
    EXPECT_EQ (curve.mirSmooth[3], 0.7f);
}

TEST (CurveModelEditing, PositionSetterKeepsOrderWithoutRoomToMove)
{
    CurveModel curve;
    // Three nodes share x = -1, so node 1 has no room: with the gap margin on both sides its lower
    // bound would lie above its upper one. The setter must still leave x at -1 and take the new y.
    ASSERT_TRUE (curve.setNodes (nodesAt ({ { -1, 0 }, { -1, 0 }, { -1, 0 }, { 1, 0 } })));
    EXPECT_TRUE (curve.setNodePosition (1, -3.0f, 0.5f));
    EXPECT_EQ (curve.nodes[1].x, -1.0f);
    EXPECT_EQ (curve.nodes[1].y, 0.5f);

    auto spaced = fourNodeCurve();
    EXPECT_TRUE (spaced.setNodePosition (1, 0.9f, 0.0f));
    // Unlike moveNode, this setter does not pass the neighbour; 0.9 stops one margin short of 0.5.
    EXPECT_FLOAT_EQ (spaced.nodes[1].x, 0.5f - shaper::model::nodeGapMargin);
}

TEST (CurveModelEditing, ReplaceNodeKeepsTheUidAndCountsOnlyShapingChanges)
{
    auto curve = fourNodeCurve();
    const auto uid = curve.nodes[1].uid;
    CurveNode node = curve.nodes[1];
    // The foreign uid must be ignored, or lookups such as nodeIndexOfUid would lose the node.
    node.uid = 999;
    node.bendS = 0.7f; // recipe fields are copied but are no change of the node
    int index = -1;
    EXPECT_FALSE (curve.replaceNode (1, node, index));
    EXPECT_EQ (index, 1);
    EXPECT_EQ (curve.nodes[1].bendS, 0.7f);
    EXPECT_EQ (curve.nodes[1].uid, uid);

    node.x = 0.9f;
    EXPECT_TRUE (curve.replaceNode (1, node, index));
    EXPECT_EQ (index, 2);
    EXPECT_EQ (curve.nodes[2].uid, uid);

    // The clamped form keeps the index, so -0.9 stops one margin right of the neighbour at 0.5.
    node.x = -0.9f;
    EXPECT_TRUE (curve.replaceNodeClamped (2, node));
    EXPECT_FLOAT_EQ (curve.nodes[2].x, 0.5f + shaper::model::nodeGapMargin);
}

TEST (CurveModelEditing, CopyNodeFromAnotherCurveByUid)
{
    auto a = fourNodeCurve();
    // The copy keeps the uids, which is what lets copyNodeFrom find the same node in both curves.
    CurveModel b (a);
    const auto uid = a.nodes[1].uid;
    b.nodes[1].x = 0.7f;
    b.glidePos[1].x = 0.7f;
    b.nodes[1].tilt = 0.9f;
    b.segGlide[1].bendS = 0.4f;

    a.copyNodeFrom (b, uid);
    const int at = a.nodeIndexOfUid (uid);
    EXPECT_EQ (at, 2); // re-ordered past the node at 0.5
    EXPECT_EQ (a.nodes[(size_t) at].x, 0.7f);
    EXPECT_EQ (a.nodes[(size_t) at].tilt, 0.9f);
    EXPECT_EQ (a.segGlide[(size_t) at].bendS, 0.4f);

    a.copyNodeFrom (b, 0);
    a.copyNodeFrom (b, 0x0FFFFFFEu);
    EXPECT_EQ (a.nodeIndexOfUid (uid), 2);
}

namespace
{
// Child process started with ZEMRA_CROSS_SNAP=1: a crossing during a morph exchanges whole records
// and snaps nothing.
[[noreturn]] void crossWithSnapSwitch()
{
    CurveModel curve;
    curve.setNodes (nodesAt ({ { -1, -1 }, { -0.5f, 0 }, { 0.5f, 0 }, { 1, 1 } }));
    curve.setSegmentType (1, 3, 0.4f, 4);
    curve.setMorphing (true);
    const int index = curve.moveNode (1, 0.8f, 0.0f);
    // A failed expectation in the child would not reach the parent test, so the checks end up in
    // one bool and leave as the exit code. Type 3 at index 2 shows that the record moved with its
    // node; a blend of 0 shows that no crossfade began.
    const bool ok = shaper::model::crossSnapEnabled() && index == 2 && curve.segGlide[1].blend == 0.0f &&
                    curve.nodes[2].type == 3 && !curve.segBlendActive;
    // Out without the static destructors: the framework main started is still up, and the holders
    // of its singletons would find them alive.
    std::fflush (nullptr);
    std::_Exit (ok ? 0 : 1);
}
} // namespace

TEST (CurveModelEditing, CrossSnapSwitchExchangesRecordsWithoutCrossfade)
{
    // The threadsafe style runs the test binary anew for the child, so the child reads the switch
    // afresh even if this process has already looked at it.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    ::setenv ("ZEMRA_CROSS_SNAP", "1", 1);
    // The variable has to be set before this line for the child to inherit it, and is removed
    // afterwards so later tests do not see it.
    EXPECT_EXIT (crossWithSnapSwitch(), testing::ExitedWithCode (0), "");
    ::unsetenv ("ZEMRA_CROSS_SNAP");
}
