/*
 * Covers the CurveModel members that deal with the base table, the crossfade source and the
 * neutral check. A deliberately stale CurveTable goes in through setBaseTable or rebaseShape, and
 * the stored floats are compared with what copyTableFloats makes of the same table. Revision
 * counters are read before a call and compared after it, since they tell which parts count as
 * changed. The recipe test starts a blend, reads its source through previousRecipe and then snaps
 * the glide to see it fall back.
 */
#include "chain/Chain.h"
#include "chain/CurveTable.h"
#include "chain/algo/AlgoCatalogue.h"
#include "curve/CurveModel.h"
#include "curve/SegmentValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using shaper::CurveTable;
using shaper::model::CurveFrame;
using shaper::model::CurveModel;
using shaper::model::SegmentRecipe;

namespace
{
// Starts from the defaults of the algorithm and overrides one control, so control must be a valid
// index into values. The uid is fixed at 41, which means a chain can hold only one op from here
// without a duplicate.
shaper::chain::Op opOf (const char* id, int control, float value)
{
    shaper::chain::Op op;
    op.setAlgoId (id);
    op.uid = 41;
    shaper::algo::defaultControlValues (id, op.values);
    op.values[control] = value;
    return op;
}

/** A table of a sine bend whose fine section is stale (not marked valid). */
std::unique_ptr<CurveTable> staleSineTable()
{
    auto table = std::make_unique<CurveTable>();
    for (int i = 0; i < CurveTable::coarsePointCount; ++i)
        table->coarse[i] = std::sin (1.3f * (float (i) / 1024.0f - 1.0f));
    // A sine stays within -1 and 1, so a 7 that turns up later can only be a leftover from this
    // stale section.
    for (float& v : table->fine)
        v = 7.0f;
    table->fineValid = CurveTable::flagNothingValid;
    return table;
}

// Compares with exact equality, and with EXPECT so that one run reports every field that differs.
void expectSameRecipe (const SegmentRecipe& a, const SegmentRecipe& b)
{
    EXPECT_EQ (a.tension, b.tension);
    EXPECT_EQ (a.shapeW0, b.shapeW0);
    EXPECT_EQ (a.shapeW1, b.shapeW1);
    EXPECT_EQ (a.type, b.type);
    EXPECT_EQ (a.count, b.count);
    EXPECT_EQ (a.shapeRev, b.shapeRev);
    EXPECT_TRUE (a.continuousEquals (b));
}
} // namespace

TEST (CurveModelMembers, SetBaseTableCompletesAStaleFineSection)
{
    const auto table = staleSineTable();
    std::vector<float> expected;
    shaper::model::copyTableFloats (expected, *table);
    // Index coarsePointCount is the first fine sample. If it were still 7, the comparison below
    // would pass with stale data on both sides.
    ASSERT_NE (expected[CurveTable::coarsePointCount], 7.0f);

    CurveModel curve;
    const auto revision = curve.baseRevision;
    curve.dirty = false;
    curve.setBaseTable (*table);
    // The form with four iterators also fails when the lengths differ.
    EXPECT_TRUE (std::equal (expected.begin(), expected.end(), curve.baseTable.begin(), curve.baseTable.end()));
    EXPECT_EQ (curve.baseRevision, revision + 1);
    EXPECT_TRUE (curve.dirty);
}

TEST (CurveModelMembers, RebaseShapeKeepsChainAndFramesAndResetsTheShape)
{
    const auto table = staleSineTable();
    std::vector<float> expected;
    shaper::model::copyTableFloats (expected, *table);

    CurveModel curve;
    curve.setChain (shaper::chain::makeChain ({ opOf ("warp.gamma", 0, 0.3f) }));
    // The slot must hold 0.3 first, or its return to the default at the end would prove nothing.
    ASSERT_EQ (curve.opSlots[0].values[0], 0.3f);
    // A fourth node makes the reset of the shape visible in the node count.
    ASSERT_GE (curve.insertNode (0.4f, -0.2f), 0);
    CurveFrame frame;
    frame.set = true;
    frame.table.assign (CurveFrame::tableSize, 0.5f);
    curve.frames.push_back (std::move (frame));
    const auto chain = curve.chain;
    const auto base = curve.baseRevision;
    const auto load = curve.loadRevision;
    const auto framesRevision = curve.framesRevision;

    curve.rebaseShape (*table);
    EXPECT_TRUE (std::equal (expected.begin(), expected.end(), curve.baseTable.begin(), curve.baseTable.end()));
    EXPECT_EQ (curve.baseRevision, base + 1);
    EXPECT_EQ (curve.loadRevision, load + 1);
    EXPECT_EQ (curve.framesRevision, framesRevision);
    // Compares pointers: the very same chain object has to stay installed, not an equal one.
    EXPECT_EQ (curve.chain, chain);
    ASSERT_EQ (curve.frames.size(), 1u);
    EXPECT_TRUE (curve.frames[0].set);

    const CurveModel fresh;
    ASSERT_EQ (curve.nodes.size(), fresh.nodes.size());
    for (size_t i = 0; i < fresh.nodes.size(); ++i)
    {
        EXPECT_EQ (curve.nodes[i].x, fresh.nodes[i].x);
        EXPECT_EQ (curve.nodes[i].y, fresh.nodes[i].y);
    }
    float defaults[8]{};
    ASSERT_TRUE (shaper::algo::defaultControlValues ("warp.gamma", defaults));
    // Only the live slot value returns to the default. The op in the kept chain was built with
    // 0.3, so the slot cannot have been refilled from it.
    EXPECT_EQ (curve.opSlots[0].values[0], defaults[0]);
}

TEST (CurveModelMembers, PreviousRecipeIsTheCrossfadeSource)
{
    CurveModel curve;
    curve.setSegmentType (0, 2, 0.5f, 4);
    shaper::model::CurveNode previous = curve.nodes[0];
    // Type, tension and count all differ from the node, so the recipes are unequal and a blend
    // really starts.
    previous.type = 5;
    previous.tension = 0.7f;
    previous.count = 6;
    curve.beginRecipeBlend (0, previous);
    ASSERT_GT (curve.segGlide[0].blend, 0.0f);

    const SegmentRecipe recipe = curve.previousRecipe (0);
    // The member and the free function must agree while the blend is running.
    expectSameRecipe (recipe, previousRecipeVariant (curve, 0, effectiveRecipe (curve, 0)));
    EXPECT_EQ (recipe.type, 5);
    EXPECT_EQ (recipe.count, 6);

    // Snapping ends the blend, and the source falls back to tension 0, type 0 and count 4 instead
    // of keeping 0.7, 5 and 6.
    curve.snapSegmentGlide (0);
    const SegmentRecipe settled = curve.previousRecipe (0);
    EXPECT_EQ (settled.tension, 0.0f);
    EXPECT_EQ (settled.type, 0);
    EXPECT_EQ (settled.count, 4);
}

TEST (CurveModelMembers, IsNeutral)
{
    EXPECT_TRUE (CurveModel().isNeutral());

    CurveModel based;
    based.setBaseTable (*staleSineTable());
    EXPECT_FALSE (based.isNeutral());

    CurveModel sub;
    // Neutral depends on the value of the op, not on an empty chain: the same op is neutral at 0
    // and not at 0.4.
    sub.setChain (shaper::chain::makeChain ({ opOf ("warp.sub", 0, 0.0f) }));
    EXPECT_TRUE (sub.isNeutral());
    sub.setChain (shaper::chain::makeChain ({ opOf ("warp.sub", 0, 0.4f) }));
    EXPECT_FALSE (sub.isNeutral());
}
