/*
 * Writes parameters and EQ fields of one linked stage and checks what its partner holds straight
 * afterwards, for the most part without a tick. Links are made by storing ids in the link state
 * and then releasing the edit lock, because that release rebuilds the tables the propagation
 * reads. Every test therefore edits the state first and releases second. The last test shows the
 * other route: a write that cannot be passed on at once waits in the queue until tick() drains it.
 */
#include "processor/links/LinkTestFixture.h"

namespace shaper::test
{

using LinkListener = LinkFixture;

TEST_F (LinkListener, GestureEditSetsPartnerOnce)
{
    link (gainGroup, { c2r1, c1r1 });
    auto& source = param ("c2r1_drive");
    auto& partner = param ("c1r1_drive");
    Counter sourceCount (source), partnerCount (partner);

    gestureWrite (source, 0.7f);
    EXPECT_NEAR (partner.convertFrom0to1 (partner.getValue()), source.convertFrom0to1 (source.getValue()), 1.0e-4f);
    EXPECT_EQ (partnerCount.changes, 1);
    // The partner's own listener stopped at the busy count: nothing came back to the source.
    EXPECT_EQ (sourceCount.changes, 1);
    // A gesture edit has reached its partner by now, so no event is left for the drain.
    EXPECT_EQ (processor->links().pendingLinkChanges(), 0);
}

TEST_F (LinkListener, ExcludedNameNeitherSendsNorReceives)
{
    // Added before link(), whose lock release then rebuilds the tables with the exclusion in
    // place.
    processor->links().state().exclusions[gainGroup][c1r1].add ("drive");
    link (gainGroup, { c2r1, c1r1 });
    const float before = param ("c1r1_drive").getValue();

    // The exclusion sits on c1r1 alone yet blocks both ways: 0.8 does not arrive there, and the
    // 0.2 written there leaves c2r1 at 0.8.
    gestureWrite (param ("c2r1_drive"), 0.8f);
    EXPECT_FLOAT_EQ (param ("c1r1_drive").getValue(), before);
    gestureWrite (param ("c1r1_drive"), 0.2f);
    EXPECT_FLOAT_EQ (param ("c2r1_drive").getValue(), 0.8f);

    // outGain belongs to the same group and is not excluded, so an exclusion stops one name and
    // not the whole link.
    gestureWrite (param ("c2r1_outGain"), 0.65f);
    EXPECT_NEAR (param ("c1r1_outGain").getValue(), 0.65f, 1.0e-4f);
}

TEST_F (LinkListener, ScalarsBitBlocksCurveParameters)
{
    // A set bit takes that part out of the link, and having it on the receiving stage is enough to
    // stop the write. Zero lets every part follow.
    processor->links().state().partFlags[curveGroup][c1r1] = scalarsPart;
    link (curveGroup, { c2r1, c1r1 });
    const float mixBefore = param ("c1r1_mix").getValue();
    gestureWrite (param ("c2r1_mix"), 0.25f);
    EXPECT_FLOAT_EQ (param ("c1r1_mix").getValue(), mixBefore);

    processor->links().state().partFlags[curveGroup][c1r1] = 0;
    // The cleared flag takes effect through the rebuild at this release.
    releaseLock();
    gestureWrite (param ("c2r1_mix"), 0.35f);
    EXPECT_NEAR (param ("c1r1_mix").getValue(), 0.35f, 1.0e-4f);
}

TEST_F (LinkListener, OriginsDecidePropagationAndQueueing)
{
    struct Case
    {
        int origin; // -1: host automation outside any scope
        bool propagates, queues;
    };
    // Propagating and queueing are independent: -1 does both, 0 reaches the partner at once and
    // leaves no event, and 7 leaves an event but does not touch the partner before a drain.
    const Case cases[] = { { -1, true, true },  { 0, true, false },  { 2, false, false }, { 3, false, false },
                           { 5, false, false }, { 6, false, false }, { 7, false, true } };
    link (gainGroup, { c2r1, c1r1 });
    float value = 0.1f;
    for (const auto& c : cases)
    {
        // Drops the event an earlier case may have left, so the count below is 0 or 1 for this
        // case alone.
        processor->links().discardLinkChanges();
        const float before = param ("c1r1_outGain").getValue();
        // Runs from 0.2 in the first case to 0.8 in the seventh. Each write is a new value within
        // 0 to 1, so a propagation cannot hide behind an equal value.
        value += 0.1f;
        if (c.origin < 0)
            hostWrite (param ("c2r1_outGain"), value);
        else
            originWrite (c.origin, param ("c2r1_outGain"), value);
        EXPECT_EQ (std::abs (param ("c1r1_outGain").getValue() - before) > 1.0e-6f, c.propagates) << c.origin;
        EXPECT_EQ (processor->links().pendingLinkChanges(), c.queues ? 1 : 0) << c.origin;
    }
}

TEST_F (LinkListener, LinkEditActsAfterOutermostRelease)
{
    {
        // While this lock is held the tables stay as they were built before the ids changed, so
        // the 0.9 below finds no link to follow.
        const ShaperAudioProcessor::EditLock lock (*processor);
        processor->links().state().linkIds[gainGroup][c2r1] = 1;
        processor->links().state().linkIds[gainGroup][c3r1] = 1;
        const float before = param ("c3r1_drive").getValue();
        gestureWrite (param ("c2r1_drive"), 0.9f);
        EXPECT_FLOAT_EQ (param ("c3r1_drive").getValue(), before);
    }
    gestureWrite (param ("c2r1_drive"), 0.6f);
    EXPECT_NEAR (param ("c3r1_drive").getValue(), 0.6f, 1.0e-4f);
}

TEST_F (LinkListener, PartnerAlreadyAtValueIsNotWritten)
{
    link (gainGroup, { c2r1, c1r1 });
    auto& partner = param ("c1r1_drive");
    gestureWrite (param ("c2r1_drive"), 0.55f);
    // Attached after 0.55 has arrived, so it counts just what the nearly equal write below causes.
    Counter partnerCount (partner);
    // The same value again, and one that differs by less than the write tolerance.
    param ("c2r1_drive").beginChangeGesture();
    param ("c2r1_drive").setValueNotifyingHost (partner.getValue() + 4.0e-7f);
    param ("c2r1_drive").endChangeGesture();
    EXPECT_EQ (partnerCount.changes, 0);
}

TEST_F (LinkListener, PreEqFieldReachesPartnerPreEq)
{
    link (eqGroup, { c2r1, c1r1 });
    constexpr int node = 2, freqField = 1;
    const float mainBefore = processor->eqNodes().eqNodeBank (c1r1).value (node, freqField);
    // Bank numbers from numStages upwards are the pre EQs and those below are the main EQs. The
    // source's bank decides which of the partner's two banks is written.
    processor->links().propagateEqLink (numStages + c2r1, node, freqField, 2345.0f);
    // The partner stores the value as the field table snaps it, so the raw 2345 would be the wrong
    // thing to compare with.
    const float expected = processor->eqNodes().getEqFieldTable().snap (node, freqField, 2345.0f);
    EXPECT_FLOAT_EQ (processor->eqNodes().eqNodeBank (numStages + c1r1).value (node, freqField), expected);
    EXPECT_FLOAT_EQ (processor->eqNodes().eqNodeBank (c1r1).value (node, freqField), mainBefore);
    // The claim bit is numbered by stage, not by bank, although the pre EQ was the one written.
    EXPECT_NE (processor->getPendingClaimsMask() & (1u << c1r1), 0u);

    // An excluded field stays where it is.
    processor->links().state().exclusions[eqGroup][c1r1].add ("eqN3Q");
    releaseLock();
    const float qBefore = processor->eqNodes().eqNodeBank (numStages + c1r1).value (node, 2);
    // The excluded name eqN3Q is node 2, field 2 here: names count nodes from 1, indices from 0.
    processor->links().propagateEqLink (numStages + c2r1, node, 2, 3.0f);
    EXPECT_FLOAT_EQ (processor->eqNodes().eqNodeBank (numStages + c1r1).value (node, 2), qBefore);
}

TEST_F (LinkListener, PropagatedTargetMorphCacheFollows)
{
    link (gainGroup, { c2r1, c1r1 });
    auto& partner = param ("c1r1_drive");
    const int index = partner.getParameterIndex();
    ASSERT_TRUE (processor->parameterSet().morphCache().isMorphClass (index));
    gestureWrite (param ("c2r1_drive"), 0.42f);
    // The cache holds the value in the parameter's own range, hence the conversion of the
    // normalised one.
    EXPECT_FLOAT_EQ (processor->parameterSet().morphCache().cachedValue (index),
                     partner.convertFrom0to1 (partner.getValue()));
}

TEST_F (LinkListener, UserEditsMarkTouchedFlags)
{
    const auto& tables = processor->links().getLinkTables();
    const int morphIndex = tables.morphIndexOf (param ("c2r1_drive").getParameterIndex());
    ASSERT_GE (morphIndex, 0);
    // Host automation comes without a gesture and does not count as a user edit, so the flag stays
    // clear until the gesture below.
    hostWrite (param ("c2r1_drive"), 0.3f);
    EXPECT_FALSE (tables.isTouched (morphIndex));
    gestureWrite (param ("c2r1_drive"), 0.4f);
    EXPECT_TRUE (tables.isTouched (morphIndex));
    EXPECT_TRUE (tables.anyTouched());
    processor->links().clearTouchedFlags();
    EXPECT_FALSE (tables.anyTouched());
}

TEST_F (LinkListener, TablesKnowGroupsSlotsAndPartners)
{
    const auto& tables = processor->links().getLinkTables();
    const int framePosY = param ("c3r2_framePosY").getParameterIndex();
    EXPECT_EQ (tables.groupOf (framePosY), curveGroup);
    EXPECT_EQ (tables.stageOf (framePosY), c3r2);
    // framePosY has an exact slot of its own, 2, but its canonical slot is 1. The two numberings
    // are not interchangeable.
    EXPECT_EQ (tables.exactSlotOf (framePosY), 2);
    EXPECT_EQ (tables.canonicalSlotOf (framePosY), 1);
    EXPECT_EQ (tables.canonicalSlotOf (param ("c3r2_chanSep").getParameterIndex()), 0);
    EXPECT_EQ (tables.partnerParameter (gainGroup, 1, c4r3), param ("c4r3_outGain").getParameterIndex());
    EXPECT_EQ (tables.groupOf (param ("inGain").getParameterIndex()), -1);
    // 11 * 19 + 18 = 227, which fits slots laid out node by node with 19 to a node.
    EXPECT_EQ (tables.eqSlot (11, 18), 227);
    // Arguments outside the tables must give false: a slot of -1, stage 12, and a slot equal to
    // slotCount(), one past the last.
    EXPECT_FALSE (processor->links().propagatesAt (0, 0, -1));
    EXPECT_FALSE (processor->links().propagatesAt (0, 12, 0));
    EXPECT_FALSE (processor->links().propagatesAt (0, 0, tables.slotCount()));
}

} // namespace shaper::test

namespace shaper::test
{

// A propagation that starts while another one runs (here: from inside a partner's notification,
// as a second thread would) does not take a second parameter lock: it is queued and reaches its
// partners at the next drain.
TEST_F (LinkListener, PropagationDuringAnotherIsDeferredToTheDrain)
{
    // Two separate links in one group, so the nested write on c3r1 has a partner of its own that
    // the outer propagation does not touch.
    link (gainGroup, { c2r1, c1r1 }, 1);
    link (gainGroup, { c3r1, c4r1 }, 2);
    struct Nested : juce::AudioProcessorParameter::Listener
    {
        juce::RangedAudioParameter* other = nullptr;
        void parameterValueChanged (int, float) override
        {
            if (other == nullptr)
                return;
            // Cleared before the write, so the callback writes once however often it is notified.
            auto* target = std::exchange (other, nullptr);
            gestureWrite (*target, 0.81f);
        }
        void parameterGestureChanged (int, bool) override {}
    } nested;
    nested.other = &param ("c3r1_drive");
    param ("c1r1_drive").addListener (&nested);
    const float before = param ("c4r1_drive").getValue();

    // 0.33 goes from c2r1 to c1r1, whose notification writes 0.81 to c3r1 while the first
    // propagation is still running.
    gestureWrite (param ("c2r1_drive"), 0.33f);
    // Removed before the tick and before nested goes out of scope, as the parameter outlives it.
    param ("c1r1_drive").removeListener (&nested);
    EXPECT_NEAR (param ("c1r1_drive").getValue(), 0.33f, 1.0e-4f);
    EXPECT_FLOAT_EQ (param ("c4r1_drive").getValue(), before);
    // A gesture edit normally queues nothing, so this one event is the deferred write.
    EXPECT_EQ (processor->links().pendingLinkChanges(), 1);

    processor->tick (ShaperAudioProcessor::tickSeconds);
    EXPECT_NEAR (param ("c4r1_drive").getValue(), 0.81f, 1.0e-4f);
}

} // namespace shaper::test
