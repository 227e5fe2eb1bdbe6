/*
 * Checks how the glided values of a CurveModel trail its nodes and catch up with them. Most tests
 * first open a gap, often by turning morphing on and then setting a node or segment value, so that
 * glidePos, the mirrors or segGlide keep the old one. They then close it stepwise with
 * advanceGlide or glideMirrors, or at once with syncMirrors or snapGlide. advanceGlide returns
 * true while it changed something and false once the curve is at rest. Recipe crossfades live in
 * segGlide too, with segBlendActive set while one runs.
 */
#include "CurveTestNodes.h"
#include "curve/CurveModel.h"

#include <gtest/gtest.h>

using shaper::model::CurveModel;
using shaper::model::GlideTarget;

TEST (CurveModelGlide, PositionsStepByTheRate)
{
    struct Case
    {
        float rate, expected;
    };
    // A step covers the rate times the remaining distance: from 0 towards 0.5, rate 0.5 gives 0.25
    // and rate 1 arrives in one call.
    const Case cases[] = { { 0.5f, 0.25f }, { 1.0f, 0.5f }, { 0.25f, 0.125f } };
    for (const auto& c : cases)
    {
        CurveModel curve;
        curve.setMorphing (true);
        curve.setNodePosition (1, 0.5f, 0.0f); // the glide position stays behind while morphing
        ASSERT_EQ (curve.glidePos[1].x, 0.0f);
        EXPECT_TRUE (curve.advanceGlide (c.rate, nullptr, 0, 1.0f));
        EXPECT_FLOAT_EQ (curve.glidePos[1].x, c.expected) << "rate " << c.rate;
    }

    CurveModel curve;
    curve.setMorphing (true);
    // A plain step at rate 0.1 would only reach 5.0e-8, so the exact match below proves the snap.
    curve.setNodePosition (1, 5.0e-7f, 0.0f);
    EXPECT_TRUE (curve.advanceGlide (0.1f, nullptr, 0, 1.0f));
    EXPECT_EQ (curve.glidePos[1].x, 5.0e-7f); // within the tolerance: snapped exactly
}

TEST (CurveModelGlide, MirrorsUseTheirRates)
{
    struct Case
    {
        float rate, slow, expected;
    };
    // Both start at 0.2 with 0.5 to go. Rate 0.5 gives 0.2 + 0.25 = 0.45; rate 2 has to stop at
    // 0.7 instead of overshooting to 1.2.
    const Case smoothCases[] = { { 0.5f, 1.0f, 0.45f }, { 2.0f, 1.0f, 0.7f } };
    for (const auto& c : smoothCases)
    {
        CurveModel curve;
        curve.setNodeSmooth (1, 0.2f);
        curve.setMorphing (true);
        curve.setNodeSmoothFollow (1, 0.7f);
        ASSERT_EQ (curve.mirSmooth[1], 0.2f);
        curve.glideMirrors (c.rate, c.slow);
        EXPECT_FLOAT_EQ (curve.mirSmooth[1], c.expected);
    }

    // Skew always takes the smaller rate, even in the normal mode.
    CurveModel curve;
    curve.setMorphing (true);
    curve.setNodeSkewFollow (1, 1.0f);
    ASSERT_EQ (curve.segGlide[1].mode, 0);
    // The smaller rate, 0.5, covers half the way from 0.5 to 1.0, hence 0.75. Rate 1.0 would have
    // arrived.
    curve.glideMirrors (1.0f, 0.5f);
    EXPECT_FLOAT_EQ (curve.mirSkew[1], 0.75f);
}

TEST (CurveModelGlide, FoldShapeTakesTheShortWayRoundTheRing)
{
    CurveModel curve;
    curve.setSegmentFoldShapeRest (0, 0.2f, 1.0f);
    // The ring has length 5, so going down through 0 is 0.4 long and going up is 4.6. The glide
    // has to take the first and wrap.
    curve.setSegmentFoldShape (0, 4.8f, 1.0f, false);
    ASSERT_EQ (curve.nodes[0].foldShape, 4.8f);
    ASSERT_EQ (curve.segGlide[0].foldShape, 0.2f);

    bool wrapped = false;
    int steps = 0;
    // The exact comparison can end the loop because the last step snaps. The cap of 200 keeps a
    // glide that stalls from hanging the test.
    while (curve.segGlide[0].foldShape != 4.8f && steps < 200)
    {
        const float before = curve.segGlide[0].foldShape;
        ASSERT_TRUE (curve.advanceGlide (0.5f, nullptr, 0, 1.0f));
        const float now = curve.segGlide[0].foldShape;
        ASSERT_GE (now, 0.0f);
        ASSERT_LT (now, 5.0f);
        // Never the long way through the middle of the ring.
        ASSERT_TRUE (now <= 0.2f || now >= 4.8f) << now;
        // On the short way the value falls, so a rise between two steps can only be the jump from
        // near 0 to just under 5.
        wrapped = wrapped || now > before;
        ++steps;
    }
    EXPECT_TRUE (wrapped);
    EXPECT_EQ (curve.segGlide[0].foldShape, 4.8f);

    // At rest a further call must leave dirty alone, or an idle curve would look changed.
    curve.dirty = false;
    EXPECT_FALSE (curve.advanceGlide (0.5f, nullptr, 0, 1.0f));
    EXPECT_FALSE (curve.dirty);
    EXPECT_TRUE (curve.segmentGlidesSettled());
}

TEST (CurveModelGlide, SettledCurveReportsNothingAndOverridesAreMatchedByUid)
{
    CurveModel curve;
    // A new curve starts dirty, so the flag is cleared to see whether the call sets it.
    curve.dirty = false;
    EXPECT_FALSE (curve.advanceGlide (0.5f, nullptr, 0, 0.5f));
    EXPECT_FALSE (curve.dirty);

    // No node has this uid, so the override is ignored and the curve still counts as settled.
    const GlideTarget unknown{ 0x0FFFFFF0u, 0.5f, 0.5f };
    EXPECT_FALSE (curve.advanceGlide (0.5f, &unknown, 1, 0.5f));

    // An override replaces the target of the glide only: glidePos goes there while the node itself
    // stays at 0.
    const GlideTarget target{ curve.nodes[1].uid, 0.4f, -0.2f };
    EXPECT_TRUE (curve.advanceGlide (1.0f, &target, 1, 1.0f));
    EXPECT_FLOAT_EQ (curve.glidePos[1].x, 0.4f);
    EXPECT_FLOAT_EQ (curve.glidePos[1].y, -0.2f);
    EXPECT_EQ (curve.nodes[1].x, 0.0f);
}

TEST (CurveModelGlide, CrossfadeReversesWhenNodesCrossBack)
{
    CurveModel curve;
    curve.setSegmentType (0, 2, 0.5f, 4);
    auto& glide = curve.segGlide[0];
    glide.storePrevious (curve.nodes[0]); // crossfading from what the node now holds
    glide.blend = 0.3f;

    // The current recipe is the one already being faded from, so this is a fade turned round. The
    // new blend is 1 - 0.3 = 0.7, which keeps the mix where it was, and type 5 becomes the source.
    shaper::model::CurveNode previous = curve.nodes[0];
    previous.type = 5;
    curve.beginRecipeBlend (0, previous);
    EXPECT_FLOAT_EQ (glide.blend, 0.7f);
    EXPECT_EQ (glide.prevType, 5);
    EXPECT_TRUE (curve.segBlendActive);
    EXPECT_EQ (glide.mode, 1);

    // A fresh crossfade from an identical recipe has nothing to do.
    CurveModel plain;
    plain.beginRecipeBlend (1, plain.nodes[1]);
    EXPECT_EQ (plain.segGlide[1].blend, 0.0f);
}

TEST (CurveModelGlide, CrossingDuringAMorphCrossfadesSwappedRecipes)
{
    CurveModel curve;
    ASSERT_TRUE (curve.setNodes (shaper::test::nodesAt ({ { -1, -1 }, { -0.5f, 0 }, { 0.5f, 0 }, { 1, 1 } })));
    curve.setSegmentType (1, 3, 0.4f, 4);
    curve.setMorphing (true);
    // Passing the node at 0.5 moves the node from index 1 to 2, and its type 3 goes with it.
    // Segment 1 now has another recipe, so it starts fully on the old one: blend 1, prevType 3.
    EXPECT_EQ (curve.moveNode (1, 0.8f, 0.0f), 2);
    EXPECT_TRUE (curve.segBlendActive);
    EXPECT_EQ (curve.segGlide[1].blend, 1.0f);
    EXPECT_EQ (curve.segGlide[1].prevType, 3);
    EXPECT_FALSE (curve.segmentGlidesSettled());

    // The work is done in the condition: it steps until advanceGlide reports rest, at most 100
    // times.
    for (int i = 0; i < 100 && curve.advanceGlide (0.5f, nullptr, 0, 0.5f); ++i)
    {
    }
    EXPECT_TRUE (curve.segmentGlidesSettled());
    EXPECT_FALSE (curve.segBlendActive);
    EXPECT_EQ (curve.segGlide[1].mode, 0);
}

TEST (CurveModelGlide, SyncMirrorsSnapsEverything)
{
    CurveModel curve;
    curve.setMorphing (true);
    curve.setNodeHardnessFollow (1, 0.9f);
    curve.setSegmentBendFollow (0, 0.5f, 0.0f);
    // Set by hand so that the loop below sees a mode that really had to be cleared.
    curve.segGlide[0].mode = 2;
    const auto rest = curve.restRevision;
    curve.syncMirrors();
    EXPECT_EQ (curve.mirHardness[1], 0.9f);
    EXPECT_EQ (curve.segGlide[0].bendS, 0.5f);
    EXPECT_TRUE (curve.segmentGlidesSettled());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (curve.segGlide[(size_t) i].mode, 0);
    EXPECT_GT (curve.restRevision, rest);
}

TEST (CurveModelGlide, AdoptStateTakesMatchingNodesAndSlots)
{
    CurveModel a;
    // The copy keeps the uids, which is what lets a node of one curve be matched to its
    // counterpart in the other.
    CurveModel b (a);
    b.nodes[1].x = 0.3f;
    b.nodes[1].smooth = 0.6f;
    b.glidePos[1] = { 0.2f, 0.1f };

    const std::uint32_t uids[] = { a.nodes[1].uid };
    shaper::model::AdoptSelection selection;
    selection.uidsA = uids;
    selection.countA = 1;
    selection.copyValues = true;
    a.adoptStateFrom (b, selection);
    EXPECT_EQ (a.nodes[1].x, 0.3f);
    EXPECT_EQ (a.nodes[1].smooth, 0.6f);
    EXPECT_EQ (a.glidePos[1].x, 0.2f);
    EXPECT_TRUE (a.dirty);
}

TEST (CurveModelGlide, SnapGlideByUid)
{
    CurveModel curve;
    curve.setMorphing (true);
    curve.setNodePosition (1, 0.4f, 0.2f);
    curve.setSegmentBendFollow (1, 0.6f, 0.0f);
    const auto rest = curve.restRevision;

    // Uid 0 belongs to no node and must be skipped without stopping the search for the next one.
    const std::uint32_t uids[] = { 0, curve.nodes[1].uid };
    // With true only the segment glide snaps. The position stays behind and restRevision does not
    // move; the second call, with false, brings the position along.
    curve.snapGlide (uids, 2, true);
    EXPECT_EQ (curve.segGlide[1].bendS, 0.6f);
    EXPECT_EQ (curve.glidePos[1].x, 0.0f);
    EXPECT_EQ (curve.restRevision, rest);

    curve.snapGlide (uids, 2, false);
    EXPECT_EQ (curve.glidePos[1].x, 0.4f);
    EXPECT_EQ (curve.glidePos[1].y, 0.2f);
}
