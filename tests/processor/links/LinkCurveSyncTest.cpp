/*
 * Edits the curve of stage c2r1 and checks what arrives at its linked partner c1r1. A test sets
 * the partner's part flags and links the two stages, then changes the source and commits; the
 * commit is what passes the edit on. Further tests cover the cases where nothing may pass, a saved
 * frame on either side and a partner that had drifted before loading, and the last one checks that
 * pads which are already equal cause no new gestures.
 */
#include "processor/links/LinkTestFixture.h"

#include "chain/CurveTable.h"

namespace shaper::test
{

class LinkCurveSync : public LinkFixture
{
protected:
    // The live first layer of a stage. Writing through it is no commit, which is why editSource
    // commits at the end.
    model::CurveModel& curve (int stage) { return processor->stageArea().stage (stage).layers[0]; }

    /** The source gets an extra node and a bend on its first segment, then commits. */
    void editSource()
    {
        // A negative index means that no node was inserted. The assertion leaves just this helper,
        // and the calling test carries on.
        ASSERT_GE (curve (c2r1).insertNode (0.31f, 0.52f), 0);
        curve (c2r1).nodes[0].bendS = 0.2f;
        processor->model().commitCurveEdit (c2r1, 0, -1.0f);
    }

    // A set bit leaves that part out for the partner, and 0 links the whole curve. The flags are
    // written before the link is made, so they already apply when it forms.
    void linkCurve (std::uint8_t partnerFlags)
    {
        processor->links().state().partFlags[curveGroup][c1r1] = partnerFlags;
        link (curveGroup, { c2r1, c1r1 });
    }
};

TEST_F (LinkCurveSync, PartnerWithAllCurvePartsOutReceivesNothing)
{
    linkCurve (nodesPart | segmentsPart | warpsPart);
    // Copied after linking, so the comparison covers the edit alone and not anything the linking
    // did.
    const model::CurveModel before (curve (c1r1));
    editSource();
    EXPECT_TRUE (curve (c1r1).equals (before));
}

TEST_F (LinkCurveSync, FullLinkCopiesTheCurve)
{
    linkCurve (0);
    editSource();
    ASSERT_EQ (curve (c1r1).nodes.size(), curve (c2r1).nodes.size());
    for (size_t i = 0; i < curve (c1r1).nodes.size(); ++i)
        EXPECT_FLOAT_EQ (curve (c1r1).nodes[i].x, curve (c2r1).nodes[i].x);
    EXPECT_FLOAT_EQ (curve (c1r1).nodes[0].bendS, 0.2f);
}

TEST_F (LinkCurveSync, SegmentsOutKeepsOwnBendsOnExistingNodes)
{
    // Differs from the 0.2 that editSource sets, so the check below can tell a kept bend from a
    // copied one.
    curve (c1r1).nodes[0].bendS = 0.7f;
    const auto ownCount = curve (c1r1).nodes.size();
    linkCurve (segmentsPart);
    editSource();
    const auto& source = curve (c2r1);
    const auto& partner = curve (c1r1);
    ASSERT_EQ (partner.nodes.size(), source.nodes.size());
    for (size_t i = 0; i < partner.nodes.size(); ++i)
        EXPECT_NEAR (partner.nodes[i].x, source.nodes[i].x, 1.0e-6f) << i;
    EXPECT_FLOAT_EQ (partner.nodes[0].bendS, 0.7f);
    // A node beyond the partner's old count comes with the source's shape.
    if (source.nodes.size() > ownCount)
    {
        EXPECT_FLOAT_EQ (partner.nodes.back().bendS, source.nodes.back().bendS);
    }
}

TEST_F (LinkCurveSync, NodesOutKeepsPositionsTakesShapes)
{
    linkCurve (nodesPart);
    std::vector<std::pair<float, float>> positions;
    for (const auto& node : curve (c1r1).nodes)
        positions.emplace_back (node.x, node.y);
    editSource();
    const auto& partner = curve (c1r1);
    // The source has gained a node by now, but with nodes left out the partner keeps its old count
    // and takes the shapes of the nodes it has.
    ASSERT_EQ (partner.nodes.size(), positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        EXPECT_FLOAT_EQ (partner.nodes[i].x, positions[i].first) << i;
        EXPECT_FLOAT_EQ (partner.nodes[i].y, positions[i].second) << i;
    }
    EXPECT_FLOAT_EQ (partner.nodes[0].bendS, 0.2f);
}

TEST_F (LinkCurveSync, SavedFrameBlocksBothWays)
{
    CurveTable table;
    // The frame sits on the source in the first pass and on the partner in the second. The edit
    // must stay out of c1r1 both times, and the stage flagged is the one that holds the frame.
    for (int holder : { c2r1, c1r1 })
    {
        processor->links().state() = {};
        curve (c2r1).resetToDefault();
        curve (c1r1).resetToDefault();
        curve (c2r1).clearFrame (0);
        curve (c1r1).clearFrame (0);
        linkCurve (0);
        // Stored after linking, so it meets a link that already exists.
        ASSERT_TRUE (curve (holder).storeFrame (0, table));
        const model::CurveModel before (curve (c1r1));
        editSource();
        // Comparing counts is enough here, because a copied curve would bring the inserted node
        // along.
        EXPECT_EQ (curve (c1r1).nodes.size(), before.nodes.size()) << holder;
        EXPECT_TRUE (processor->links().linkOutOfSync (curveGroup, holder));
    }
}

TEST_F (LinkCurveSync, LoadedDriftFlagsOutOfSync)
{
    // The two offsets lie on either side of the tolerance: a node 0.00002 away is flagged, one
    // 0.000001 away still counts as equal.
    const struct
    {
        float offset;
        bool flagged;
    } cases[] = { { 2.0e-5f, true }, { 1.0e-6f, false } };
    for (const auto& c : cases)
    {
        std::unique_ptr<ShaperAudioProcessor> source (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        // The ids are written straight into the state, so no sync runs between the drift being set
        // and the state being saved.
        source->links().state().linkIds[curveGroup][c2r1] = 1;
        source->links().state().linkIds[curveGroup][c1r1] = 1;
        auto& drifted = source->stageArea().stage (c1r1).layers[0];
        drifted.nodes[0].y = source->stageArea().stage (c2r1).layers[0].nodes[0].y + c.offset;
        // Set by hand because the node was written directly.
        drifted.dirty = true;
        juce::MemoryBlock blob;
        source->getStateInformation (blob);

        processor->setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (processor->links().linkOutOfSync (curveGroup, c1r1), c.flagged) << c.offset;
        // The drift is charged to the partner; the stage it is compared with stays unflagged.
        EXPECT_FALSE (processor->links().linkOutOfSync (curveGroup, c2r1));
        if (!c.flagged)
            continue;
        // A flagged partner no longer follows until it is re-synced.
        const auto count = curve (c1r1).nodes.size();
        editSource();
        EXPECT_EQ (curve (c1r1).nodes.size(), count);
        // Copies the source curve over the partner, including the node it missed, clears the flag
        // and adds an undo step with a name of its own.
        processor->links().relinkToStage (c2r1);
        EXPECT_FALSE (processor->links().linkOutOfSync (curveGroup, c1r1));
        EXPECT_EQ (curve (c1r1).nodes.size(), curve (c2r1).nodes.size());
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Re-sync CURVE");
    }
}

TEST_F (LinkCurveSync, EqualPadsAndEntriesSendNothing)
{
    linkCurve (0);
    // Fresh stages build their pad ops with their own uids; the first sync makes them the same.
    processor->links().propagatePadRouting (c2r1);
    // Counted after the first sync, which may well begin gestures. The second one finds equal pads
    // and must not begin another.
    const int gesturesBefore = processor->pads().padGesturesBegun();
    processor->links().propagatePadRouting (c2r1);
    EXPECT_EQ (processor->pads().padGesturesBegun(), gesturesBefore);
    EXPECT_TRUE (processor->links().padRoutingEqual (c2r1, c1r1));
    // Stage 12 isn't part of the link, so the first sync left its routing alone.
    EXPECT_FALSE (processor->links().padRoutingEqual (c2r1, 12));
    EXPECT_FALSE (processor->links().padsDifferFromPartners (c2r1));
}

} // namespace shaper::test
