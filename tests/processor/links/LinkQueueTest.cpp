/*
 * Fills the queue of link changes through host writes, writes with a set origin and direct calls,
 * then checks what the drain inside tick() makes of the events: a value passed on, a link
 * dissolved or an event dropped. Time comes from clockMs, which the tests move by hand, so the gap
 * between two writes is exact and does not depend on the machine. Writes are weighed against each
 * other within one drain, so a tick between two of them changes the outcome.
 */
#include "processor/links/LinkTestFixture.h"

namespace shaper::test
{

using LinkQueue = LinkFixture;

namespace
{
    struct ConflictCase
    {
        const char* what;
        const char* firstId;
        const char* secondId;
        int group;
        float first, second;
        std::uint32_t gapMs;
        bool drainBetween;
        bool dissolved;
    };
} // namespace

TEST_F (LinkQueue, AutomationConflictsDissolveLinks)
{
    // The first row conflicts, and the next three each change one condition that prevents it: more
    // time, a drain in between, or values just 0.00005 apart, below the 1e-4 limit. The last row
    // uses two different names that count as one entry.
    const ConflictCase cases[] = {
        { "within 200 ms, one drain", "c2r1_drive", "c1r1_drive", gainGroup, 0.3f, 0.5f, 100, false, true },
        { "300 ms apart", "c2r1_drive", "c1r1_drive", gainGroup, 0.3f, 0.5f, 300, false, false },
        { "two drains", "c2r1_drive", "c1r1_drive", gainGroup, 0.3f, 0.5f, 100, true, false },
        { "values within 1e-4", "c2r1_drive", "c1r1_drive", gainGroup, 0.3f, 0.30005f, 10, false, false },
        { "framePos and framePosY share an entry", "c2r1_framePos", "c1r1_framePosY", curveGroup, 0.3f, 0.5f, 50, false,
          true },
    };
    for (const auto& c : cases)
    {
        processor->links().state() = {};
        link (c.group, { c2r1, c1r1 });
        processor->tick (ShaperAudioProcessor::tickSeconds); // a clean drain
        // Moves ten seconds on, so the writes of the previous case lie far outside the 200 ms
        // window.
        clockMs += 10000;
        hostWrite (param (c.firstId), c.first);
        if (c.drainBetween)
            processor->tick (ShaperAudioProcessor::tickSeconds);
        clockMs += c.gapMs;
        hostWrite (param (c.secondId), c.second);
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_EQ (processor->links().state().linkIdOf (c.group, c2r1) == 0, c.dissolved) << c.what;
        EXPECT_EQ (processor->links().state().linkIdOf (c.group, c1r1) == 0, c.dissolved) << c.what;
        EXPECT_EQ (processor->links().pendingLinkChanges(), 0) << c.what;
    }
}

TEST_F (LinkQueue, GestureEditsAreNeverQueued)
{
    link (gainGroup, { c2r1, c1r1 });
    // As host writes, 0.3 and 0.6 at the same clock time would be a conflict. As gestures they
    // leave no event, so the second edit simply wins.
    gestureWrite (param ("c2r1_drive"), 0.3f);
    gestureWrite (param ("c1r1_drive"), 0.6f);
    EXPECT_EQ (processor->links().pendingLinkChanges(), 0);
}

TEST_F (LinkQueue, RandomiserChangeReachesPartnersAtDrainWithCurrentValue)
{
    link (dynGroup, { c2r1, c3r3 });
    const float before = param ("c3r3_atk").getValue();
    // This origin does not propagate at once but does queue an event, so the partner keeps its
    // value until the tick.
    originWrite (ChangeOrigin::randomiserRoll, param ("c2r1_atk"), 0.4f);
    EXPECT_FLOAT_EQ (param ("c3r3_atk").getValue(), before);
    // A later system write that queues nothing: the drain passes on the value of that moment.
    originWrite (ChangeOrigin::linkPropagation, param ("c2r1_atk"), 0.7f);
    processor->tick (ShaperAudioProcessor::tickSeconds);
    EXPECT_NEAR (param ("c3r3_atk").getValue(), param ("c2r1_atk").getValue(), 1.0e-4f);
}

TEST_F (LinkQueue, WithoutActiveLinkEventsDropAndGenerationStays)
{
    link (gainGroup, { c2r1, c1r1 });
    hostWrite (param ("c2r1_drive"), 0.3f);
    ASSERT_EQ (processor->links().pendingLinkChanges(), 1);
    // Leaves c2r1 alone with its id while its event is still waiting, so the drain finds no pair
    // to serve.
    processor->links().state().linkIds[gainGroup][c1r1] = 0;
    const auto generation = processor->links().getLinkDrainGeneration();
    processor->tick (ShaperAudioProcessor::tickSeconds);
    EXPECT_EQ (processor->links().pendingLinkChanges(), 0);
    // Dropping events does not count as a drain: the generation stays where it was.
    EXPECT_EQ (processor->links().getLinkDrainGeneration(), generation);
}

TEST_F (LinkQueue, LinkOperationsEmptyTheQueue)
{
    for (int operation = 0; operation < 2; ++operation)
    {
        link (gainGroup, { c2r1, c1r1 });
        // A different value in each round, because after the first round the stages already hold
        // 0.31 and the same write would change nothing.
        hostWrite (param ("c2r1_drive"), operation == 0 ? 0.31f : 0.41f);
        ASSERT_GT (processor->links().pendingLinkChanges(), 0);
        if (operation == 0)
            processor->links().linkStages (gainGroup, c2r1, c3r1, true);
        else
            processor->links().linkAll (gainGroup, c2r1);
        // Checked without a tick, so it is the operation itself that emptied the queue.
        EXPECT_EQ (processor->links().pendingLinkChanges(), 0) << operation;
    }
}

TEST_F (LinkQueue, HoldsAtMost511Events)
{
    LinkChangeEvent event;
    event.parameterIndex = param ("c2r1_drive").getParameterIndex();
    event.kind = 1;
    int accepted = 0;
    for (int i = 0; i < 512; ++i)
        accepted += processor->links().enqueueLinkChange (event) ? 1 : 0;
    // One of the 512 offers is refused and returns false. Nothing drains in between, so the
    // accepted events are all still pending.
    EXPECT_EQ (accepted, 511);
    EXPECT_EQ (processor->links().pendingLinkChanges(), 511);
}

TEST_F (LinkQueue, WrappedRunsAreAllApplied)
{
    // Fill and drain so that the next events straddle the end of the ring.
    LinkChangeEvent filler;
    filler.parameterIndex = param ("inGain").getParameterIndex();
    filler.kind = 1;
    // inGain belongs to no link group, so these events take up room without affecting a link.
    for (int i = 0; i < 500; ++i)
        processor->links().enqueueLinkChange (filler);
    link (gainGroup, { c2r1, c1r1 });
    processor->tick (ShaperAudioProcessor::tickSeconds);
    ASSERT_EQ (processor->links().pendingLinkChanges(), 0);

    // 500 drained events and 20 new ones pass the end of the ring, so the two host writes that
    // follow lie in the second run. A drain that read just the first run would miss the conflict.
    for (int i = 0; i < 20; ++i)
        processor->links().enqueueLinkChange (filler);
    hostWrite (param ("c2r1_drive"), 0.3f);
    clockMs += 20;
    hostWrite (param ("c1r1_drive"), 0.5f);
    processor->tick (ShaperAudioProcessor::tickSeconds);
    EXPECT_EQ (processor->links().state().linkIdOf (gainGroup, c2r1), 0);
}

TEST_F (LinkQueue, EqEventsConflictPerSide)
{
    link (eqGroup, { c2r1, c1r1 });
    processor->tick (ShaperAudioProcessor::tickSeconds);
    // Main EQ of one stage and pre EQ of the other: different entries, no conflict.
    processor->links().enqueueEqLinkChange (c2r1, 0, 1, 200.0f);
    processor->links().enqueueEqLinkChange (numStages + c1r1, 0, 1, 5000.0f);
    processor->tick (ShaperAudioProcessor::tickSeconds);
    EXPECT_EQ (processor->links().state().linkIdOf (eqGroup, c2r1), 1);

    // The same values and the same clock time as before. What differs is that both events now name
    // the main EQ, so they meet in one entry and the link dissolves.
    processor->links().enqueueEqLinkChange (c2r1, 0, 1, 200.0f);
    processor->links().enqueueEqLinkChange (c1r1, 0, 1, 5000.0f);
    processor->tick (ShaperAudioProcessor::tickSeconds);
    EXPECT_EQ (processor->links().state().linkIdOf (eqGroup, c2r1), 0);
}

TEST_F (LinkQueue, PendingEqWorkIsServed)
{
    link (eqGroup, { c2r1, c1r1 });
    // Writing the partner's bank leaves a claim bit set, which the next tick has to work off and
    // clear.
    processor->links().propagateEqLink (c2r1, 4, 1, 777.0f);
    ASSERT_NE (processor->getPendingClaimsMask(), 0u);
    processor->tick (ShaperAudioProcessor::tickSeconds);
    EXPECT_EQ (processor->getPendingClaimsMask(), 0u);
}

} // namespace shaper::test
