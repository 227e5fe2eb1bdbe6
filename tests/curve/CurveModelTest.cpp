/*
 * Tests the CurveModel as a whole: its default state, uid assignment, resets, comparison and the
 * several ways to copy one. Content is compared with equals, while the revision counters and dirty
 * show whether a change was announced. The real-time copies are the strictest: storage is reserved
 * beforehand, nothing may be allocated during the copy, and a replaced chain leaves through a
 * HandBack so that the caller decides when it is released. Frames hold curves of their own, so
 * copies and preallocation have to reach into them too.
 */
#include "curve/CurveModel.h"
#include "CurveTestNodes.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <set>

using shaper::model::CurveFrame;
using shaper::model::CurveModel;
using shaper::test::nodesAt;

namespace
{
// The value follows from the uid, 5.25 for uid 21, so chains with different uids also differ in
// content. Two calls with the same uids give equal chains in separate objects.
std::shared_ptr<const shaper::chain::Chain> chainOf (std::initializer_list<std::uint32_t> uids)
{
    std::vector<shaper::chain::Op> ops;
    for (auto uid : uids)
    {
        shaper::chain::Op op;
        op.uid = uid;
        op.setAlgoId ("test.op");
        op.values[0] = 0.25f * (float) uid;
        ops.push_back (op);
    }
    return shaper::chain::makeChain (std::move (ops));
}

// Only the first setCount frames are marked as set. They are pushed straight into the vector, so
// framesRevision does not move and the tests can count from the value they read.
void addFrames (CurveModel& curve, int count, int setCount)
{
    for (int i = 0; i < count; ++i)
    {
        CurveFrame frame;
        frame.set = i < setCount;
        frame.curve = std::make_unique<CurveModel>();
        frame.table.assign (CurveFrame::tableSize, 0.0f);
        curve.frames.push_back (std::move (frame));
    }
}
} // namespace

TEST (CurveModel, DefaultCurveIsTheIdentityLineWithDistinctUids)
{
    CurveModel curve;
    ASSERT_EQ (curve.nodes.size(), 3u);
    // The columns are x, y and smooth.
    const float expected[3][3] = { { -1.0f, -1.0f, 0.5f }, { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 0.5f } };
    std::set<std::uint32_t> uids;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (curve.nodes[(size_t) i].x, expected[i][0]);
        EXPECT_EQ (curve.nodes[(size_t) i].y, expected[i][1]);
        EXPECT_EQ (curve.nodes[(size_t) i].smooth, expected[i][2]);
        EXPECT_EQ (curve.nodes[(size_t) i].hardness, 0.5f);
        EXPECT_EQ (curve.nodes[(size_t) i].foldHeight, 1.0f);
        EXPECT_NE (curve.nodes[(size_t) i].uid, 0u);
        uids.insert (curve.nodes[(size_t) i].uid);
    }
    EXPECT_EQ (uids.size(), 3u);
    EXPECT_TRUE (curve.dirty);
    EXPECT_EQ (curve.foldBank, (std::vector<std::uint8_t>{ 1, 2, 3, 4, 0 }));
    // Pointer comparisons: a new curve shares the catalogue chain and program and has none of its
    // own.
    EXPECT_EQ (curve.chain, shaper::chain::catalogueChain());
    EXPECT_EQ (curve.program, shaper::chain::catalogueProgram());
    // The reserve lets the node list grow to 32 without a new allocation, which the real-time copy
    // relies on.
    EXPECT_GE (curve.nodes.capacity(), 32u);
    EXPECT_GE (curve.runCaches.capacity(), 48u);
}

TEST (CurveModel, EnsureNodeUidsKeepsTheFirstHolderAndMintsAboveIt)
{
    CurveModel curve;
    auto list = nodesAt ({ { -1, -1 }, { 0, 0 }, { 1, 1 } });
    // A duplicate and a zero in one list: the first 7 stays, and the other two nodes get new uids
    // above it.
    list[0].uid = 7;
    list[1].uid = 7;
    list[2].uid = 0;
    ASSERT_TRUE (curve.setNodes (std::move (list)));
    EXPECT_EQ (curve.nodes[0].uid, 7u);
    EXPECT_GT (curve.nodes[1].uid, 7u);
    EXPECT_GT (curve.nodes[2].uid, 7u);
    EXPECT_NE (curve.nodes[1].uid, curve.nodes[2].uid);
}

// Uids from outside may be anything; the counter update must end and every uid must fit the
// 27 bits a claim key keeps of it.
TEST (CurveModel, EnsureNodeUidsTerminatesAndStaysInClaimKeyRangeForAnyInput)
{
    // The rows mix values above the limit, duplicates of the limit itself and zeros. With the
    // limit already taken there is nothing above it to hand out, so simply counting up from the
    // largest uid would not do.
    const std::uint32_t cases[][4] = {
        { 0xFFFFFFFFu, 0xFFFFFFFFu, 5u, 0u },
        { CurveModel::maxNodeUid, 0u, 0u, CurveModel::maxNodeUid },
        { CurveModel::maxNodeUid + 1u, 1u, 2u, 0x80000000u },
    };
    for (const auto& uids : cases)
    {
        CurveModel curve;
        auto list = nodesAt ({ { -1, -1 }, { -0.2f, 0 }, { 0.3f, 0.1f }, { 1, 1 } });
        for (size_t i = 0; i < 4; ++i)
            list[i].uid = uids[i];
        ASSERT_TRUE (curve.setNodes (std::move (list)));

        std::set<std::uint32_t> seen;
        for (const auto& node : curve.nodes)
        {
            EXPECT_NE (node.uid, 0u);
            EXPECT_LE (node.uid, CurveModel::maxNodeUid);
            seen.insert (node.uid);
        }
        // Four different uids mean that no duplicate survived the repair.
        EXPECT_EQ (seen.size(), 4u);

        // The counter keeps working after it was pushed to the top of the range.
        ASSERT_GE (curve.insertNode (0.5f, 0.5f), 0);
        seen.clear();
        for (const auto& node : curve.nodes)
        {
            EXPECT_LE (node.uid, CurveModel::maxNodeUid);
            seen.insert (node.uid);
        }
        EXPECT_EQ (seen.size(), 5u);
    }
}

TEST (CurveModel, ResetToDefaultKeepsUidsWherePossible)
{
    CurveModel curve;
    const auto before = curve.nodes;
    curve.resetToDefault();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (curve.nodes[i].uid, before[i].uid);

    // Still three nodes, so each keeps its uid by index while its position returns to -1, 0 or 1.
    ASSERT_TRUE (curve.setNodes (nodesAt ({ { -1, 0.5f }, { 0.2f, 0.1f }, { 1, 0 } })));
    const auto three = curve.nodes;
    curve.resetToDefault();
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (curve.nodes[i].uid, three[i].uid);
        EXPECT_EQ (curve.nodes[i].x, (float) i - 1.0f);
    }

    // With five nodes the index no longer tells which one a default node replaces, so the reset
    // hands out new uids and reuses none of the old.
    ASSERT_TRUE (curve.setNodes (nodesAt ({ { -1, 0 }, { -0.5f, 0 }, { 0, 0 }, { 0.5f, 0 }, { 1, 0 } })));
    const auto five = curve.nodes;
    curve.resetToDefault();
    ASSERT_EQ (curve.nodes.size(), 3u);
    for (const auto& node : curve.nodes)
        for (const auto& old : five)
            EXPECT_NE (node.uid, old.uid);
}

TEST (CurveModel, ResetKeepsOrClearsFrames)
{
    CurveModel curve;
    addFrames (curve, 2, 2);
    const auto revision = curve.framesRevision;
    const auto baseRevision = curve.baseRevision;
    // With true the frames and their revision stay as they were, yet the base revision still
    // moves, as the shape was reset.
    curve.reset (true);
    EXPECT_EQ (curve.frames.size(), 2u);
    EXPECT_EQ (curve.framesRevision, revision);
    EXPECT_EQ (curve.baseRevision, baseRevision + 1);

    curve.reset (false);
    EXPECT_TRUE (curve.frames.empty());
    EXPECT_EQ (curve.framesRevision, revision + 1);
}

TEST (CurveModel, FirstFreeFrameSlot)
{
    struct Case
    {
        int frames, set, expected;
    };
    // A gap is used first (index 2 of 3), then the place after the last frame (3), and with 16
    // frames in use there is none, hence -1.
    const Case cases[] = { { 0, 0, 0 }, { 3, 2, 2 }, { 3, 3, 3 }, { 16, 16, -1 } };
    for (const auto& c : cases)
    {
        CurveModel curve;
        addFrames (curve, c.frames, c.set);
        EXPECT_EQ (curve.firstFreeFrameSlot(), c.expected) << c.frames << " frames, " << c.set << " set";
    }
}

TEST (CurveModel, EqualsComparesContentNotFramesOrGlideMode)
{
    CurveModel a;
    CurveModel b (a);
    EXPECT_TRUE (a.equals (b));

    // Frames and the glide mode are left out of the comparison, so these differences must not
    // show.
    addFrames (b, 2, 1);
    b.segGlide[0].mode = 2;
    EXPECT_TRUE (a.equals (b));

    CurveModel c (a);
    // The uid counts as content: the same shape under another uid is not equal.
    c.nodes[1].uid += 1000;
    EXPECT_FALSE (a.equals (c));

    CurveModel d (a);
    // The nearby float shows that values are compared exactly, without a tolerance.
    d.nodes[1].hardness = 0.5000001f;
    EXPECT_FALSE (a.equals (d));

    CurveModel e (a);
    // An empty base table and one full of zeros are different content.
    e.baseTable.assign (CurveModel::baseTableSize, 0.0f);
    EXPECT_FALSE (a.equals (e));
}

TEST (CurveModel, CopyConstructorCopiesDeeplyAndClearsTheBakeScope)
{
    CurveModel source;
    source.setChain (chainOf ({ 11, 12 }));
    source.baseTable.assign (CurveModel::baseTableSize, 0.5f);
    addFrames (source, 2, 1);
    // The scope belongs to work in progress on the source object. A copy that took it over would
    // look busy on behalf of a thread that knows nothing of it.
    source.bakeScope.scopeActive = true;
    source.bakeScope.scopeOwner = 42;
    source.bakeScope.scopeSerial = 9;

    CurveModel copy (source);
    EXPECT_TRUE (copy.equals (source));
    // The chain is shared by pointer, whereas the curve inside a frame is duplicated, so later
    // edits to it stay apart.
    EXPECT_EQ (copy.chain, source.chain);
    EXPECT_EQ (copy.chainId, source.chainId);
    ASSERT_EQ (copy.frames.size(), 2u);
    EXPECT_NE (copy.frames[0].curve.get(), source.frames[0].curve.get());
    EXPECT_FALSE (copy.bakeScope.scopeActive.load());
    EXPECT_EQ (copy.bakeScope.scopeOwner.load(), shaper::noThread);
    EXPECT_EQ (copy.bakeScope.scopeSerial, 0u);
    // Copying a vector does not carry its spare capacity along, so the constructor has to reserve
    // again.
    EXPECT_GE (copy.nodes.capacity(), 32u);
}

TEST (CurveModel, CopyFromAssignsAndBumpsRevisions)
{
    CurveModel source;
    source.setNodes (nodesAt ({ { -1, -1 }, { -0.3f, 0.4f }, { 0.6f, -0.2f }, { 1, 1 } }));
    source.symW = 0.25f;
    source.qcColl = 0.5f;
    addFrames (source, 1, 1);

    CurveModel target;
    const auto base = target.baseRevision;
    const auto load = target.loadRevision;
    const auto framesRevision = target.framesRevision;
    // Cleared because a new curve starts dirty and would hide whether the copy sets the flag.
    target.dirty = false;
    target.copyFrom (source);
    EXPECT_TRUE (target.equals (source));
    EXPECT_EQ (target.frames.size(), 1u);
    EXPECT_EQ (target.baseRevision, base + 1);
    EXPECT_EQ (target.loadRevision, load + 1);
    EXPECT_EQ (target.framesRevision, framesRevision + 1);
    EXPECT_TRUE (target.dirty);

    // Into itself: nothing is lost, the revisions still move.
    target.copyFrom (target);
    EXPECT_TRUE (target.equals (source));
    EXPECT_EQ (target.loadRevision, load + 2);
}

TEST (CurveModel, RealtimeCopyHandsBackTheReplacedChain)
{
    CurveModel source;
    source.setChain (chainOf ({ 21, 22 }));
    CurveModel target;
    target.setChain (chainOf ({ 21, 22 })); // same content, another object
    const auto ownId = target.chainId;
    const auto oldChain = target.chain;

    CurveModel::HandBack handBack;
    // Copying onto itself replaces no chain, so there is nothing to hand back.
    target.copyFromRealtime (target, handBack);
    EXPECT_TRUE (handBack.empty());

    target.copyFromRealtime (source, handBack);
    // The old chain must come out through the HandBack. Dropping the last reference inside the
    // copy would free memory there.
    EXPECT_EQ (handBack.chain, oldChain);
    EXPECT_EQ (target.chain, source.chain);
    // Both chains have the same content, so the target keeps its own id although it now points to
    // the other object. The last part of the test has different content, and there the id of the
    // source is taken.
    EXPECT_EQ (target.chainId, ownId);
    EXPECT_TRUE (target.equals (source));

    CurveModel other;
    other.setChain (chainOf ({ 31 }));
    CurveModel::HandBack second;
    other.copyFromRealtime (source, second);
    EXPECT_EQ (other.chainId, source.chainId);
}

TEST (CurveModel, RealtimeCopyAndTakeOverAllocateNothing)
{
    CurveModel source;
    std::vector<shaper::model::CurveNode> list;
    // 32 nodes, spread from x = -1 at i = 0 to x = 1 at i = 31, fill the capacity a curve reserves
    // for itself.
    for (int i = 0; i < 32; ++i)
    {
        shaper::model::CurveNode node;
        node.x = -1.0f + 2.0f * (float) i / 31.0f;
        node.y = std::sin ((float) i);
        node.bendS = 0.3f;
        list.push_back (node);
    }
    ASSERT_TRUE (source.setNodes (std::move (list)));
    source.setChain (chainOf ({ 41, 42, 43 }));
    source.baseTable.assign (CurveModel::baseTableSize, 0.25f);
    const std::uint8_t ring[] = { 0, 2, 4 };
    source.setFoldBank (ring, 3);

    CurveModel target;
    CurveModel taker;
    // The storage has to be ready before the guard starts, since these calls are the ones that may
    // allocate.
    target.reserveStorage();
    target.preallocate();
    taker.reserveStorage();
    taker.preallocate();

    CurveModel::HandBack handBack;
    CurveModel::HandBack takeBack;
    {
        // Counts allocations to the end of this block, which holds little but the two calls, as
        // the later checks may allocate themselves.
        shaper::test::ScopedAllocationGuard guard;
        target.copyFromRealtime (source, handBack);
        // Must come after the copy: takeFrom moves the chain and program out and leaves both null
        // in the source.
        taker.takeFrom (source, takeBack);
        EXPECT_EQ (guard.count(), 0u);
    }
    EXPECT_TRUE (target.equals (taker));
    EXPECT_EQ (source.chain, nullptr);
    EXPECT_EQ (source.program, nullptr);
    // The target never had a chain set, so the one it gives back is the catalogue chain it was
    // created with.
    EXPECT_EQ (handBack.chain, shaper::chain::catalogueChain());
    EXPECT_EQ (target.nodes.size(), 32u);
}

TEST (CurveModel, PreallocationFollowsTheProgramsRuns)
{
    CurveModel curve;
    EXPECT_TRUE (curve.needsPreallocation());
    // Without runs there is no cache to size, which gives a known starting point for the second
    // program.
    curve.program = std::make_shared<shaper::chain::Program>(); // a program without runs
    curve.preallocate();
    EXPECT_FALSE (curve.needsPreallocation());

    auto program = std::make_shared<shaper::chain::Program>();
    program->stepCount = 2;
    // Only a table-level step needs a run with a cache of its own. The point-level step after it
    // adds none, so two steps give one run.
    program->steps[0].kind = 12; // a table-level step with a slot
    program->steps[0].valueOp = 0;
    program->steps[1].kind = 3; // a point-level step
    program->steps[1].valueOp = 1;
    curve.program = program;
    EXPECT_EQ (curve.evalRunCount(), 1);
    // A new program alone makes the earlier preallocation insufficient.
    EXPECT_TRUE (curve.needsPreallocation());
    curve.preallocate();
    EXPECT_FALSE (curve.needsPreallocation());
    ASSERT_EQ (curve.runCaches.size(), 1u);
    EXPECT_EQ (curve.runCaches[0].table.size(), 2049u);

    // A frame snapshot that needs it makes the curve need it.
    addFrames (curve, 1, 1);
    // The curve inside the new frame was not preallocated yet, so the check and the call that
    // follows both have to descend into the frames.
    EXPECT_TRUE (curve.needsPreallocation());
    curve.preallocate();
    EXPECT_FALSE (curve.needsPreallocation());
    // 4102 floats is the size of a full base table, so one can be copied in later without growing
    // the vector.
    EXPECT_GE (curve.baseTable.capacity(), 4102u);
}

TEST (CurveModel, MorphingStartBumpsLoadRevisionOnce)
{
    CurveModel curve;
    const auto load = curve.loadRevision;
    curve.setMorphing (true);
    // Morphing is already on, so the second call must not count as another start.
    curve.setMorphing (true);
    EXPECT_EQ (curve.loadRevision, load + 1);
    curve.setNodeSmoothFollow (1, 0.8f);
    // While morphing the mirror stays at its old value; turning morphing off brings it to 0.8 at
    // once, without a glide.
    EXPECT_EQ (curve.mirSmooth[1], 0.0f);
    curve.setMorphing (false);
    EXPECT_EQ (curve.mirSmooth[1], 0.8f);
}

TEST (CurveModel, PartialCopies)
{
    CurveModel source;
    source.setNodes (nodesAt ({ { -1, -1 }, { -0.2f, 0.3f }, { 1, 1 } }));
    source.symW = 0.3f;
    source.baseTable.assign (CurveModel::baseTableSize, 0.75f);
    addFrames (source, 3, 1);

    CurveModel nodesOnly;
    // Takes the nodes together with their glide positions. symW stays at its default of 1 instead
    // of 0.3, and the base table and frames are not touched.
    nodesOnly.copyNodeStateFrom (source);
    EXPECT_EQ (nodesOnly.nodes[1].x, -0.2f);
    EXPECT_EQ (nodesOnly.glidePos[1].y, 0.3f);
    EXPECT_EQ (nodesOnly.symW, 1.0f);
    EXPECT_TRUE (nodesOnly.baseTable.empty());
    EXPECT_TRUE (nodesOnly.frames.empty());

    const auto baseRevision = nodesOnly.baseRevision;
    nodesOnly.copyBaseTable (source);
    EXPECT_EQ (nodesOnly.baseTable.size(), 4102u);
    EXPECT_EQ (nodesOnly.baseRevision, baseRevision + 1);
    // Equal content leaves the revision alone, so nothing that depends on it is rebuilt for no
    // reason.
    nodesOnly.copyBaseTable (source); // same bytes: nothing to do
    EXPECT_EQ (nodesOnly.baseRevision, baseRevision + 1);

    const auto framesRevision = nodesOnly.framesRevision;
    nodesOnly.copyFramesFrom (source);
    ASSERT_EQ (nodesOnly.frames.size(), 3u);
    EXPECT_NE (nodesOnly.frames[0].curve.get(), source.frames[0].curve.get());
    // Copying the frames onto themselves must not empty the list, but it still counts as a change:
    // the two calls raise the revision by 2.
    nodesOnly.copyFramesFrom (nodesOnly);
    EXPECT_EQ (nodesOnly.frames.size(), 3u);
    EXPECT_EQ (nodesOnly.framesRevision, framesRevision + 2);
}
