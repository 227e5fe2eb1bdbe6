#include "processor/links/LinkTestFixture.h"

#include "support/AllocationGuard.h"

#include <thread>

namespace shaper::test
{

using LinkEndToEnd = LinkFixture;

// The host's rendering thread automates a linked parameter: the partner follows at the next tick,
// once, and the rendering thread allocates nothing; two automations that fight dissolve the link at
// the next tick, and neither is passed on.
TEST_F (LinkEndToEnd, AutomationFollowsThenConflictDissolves)
{
    processor->links().linkStages (gainGroup, c2r1, c1r1, true);
    EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Link GAIN");

    auto& source = param ("c2r1_drive");
    auto& partner = param ("c1r1_drive");
    Counter partnerCount (partner);
    auto onRenderThread = [this] (auto&& work)
    {
        std::thread render (
            [this, &work]
            {
                processor->setAudioThreadId (currentThreadIdentity());
                const ScopedAllocationGuard guard;
                work();
                processor->setAudioThreadId (noThread);
            });
        render.join();
    };

    const float partnerAtFirst = partner.getValue();
    onRenderThread ([&] { hostWrite (source, 0.62f); });
    EXPECT_FLOAT_EQ (partner.getValue(), partnerAtFirst);
    EXPECT_EQ (partnerCount.changes, 0);

    processor->tick (ShaperAudioProcessor::tickSeconds);
    EXPECT_NEAR (partner.getValue(), 0.62f, 1.0e-4f);
    EXPECT_EQ (partnerCount.changes, 1);
    clockMs += 5000;
    onRenderThread (
        [&]
        {
            hostWrite (source, 0.3f);
            clockMs += 80;
            hostWrite (partner, 0.5f);
        });
    processor->tick (ShaperAudioProcessor::tickSeconds);
    EXPECT_EQ (processor->links().state().linkIdOf (gainGroup, c2r1), 0);
    EXPECT_EQ (processor->links().state().linkIdOf (gainGroup, c1r1), 0);
    EXPECT_FLOAT_EQ (source.getValue(), 0.3f);
    EXPECT_FLOAT_EQ (partner.getValue(), 0.5f);

    processor->tick (ShaperAudioProcessor::tickSeconds);
    const float partnerBefore = partner.getValue();
    onRenderThread ([&] { hostWrite (source, 0.9f); });
    EXPECT_FLOAT_EQ (partner.getValue(), partnerBefore);
}

} // namespace shaper::test

namespace shaper::test
{

// Two threads automate the two partners of one link at once; each write propagates to the other
// while JUCE holds the written parameter's listener lock. With only one propagation at a time
// neither thread waits for a lock the other holds, so both finish every write (a deadlock fails
// the test by its time-out), and the next tick leaves the pair consistent: still linked with one
// value, or unlinked on both sides.
TEST_F (LinkEndToEnd, TwoThreadsWritingPartnersBothFinish)
{
    link (gainGroup, { c2r1, c1r1 });
    auto& first = param ("c2r1_drive");
    auto& second = param ("c1r1_drive");
    constexpr int writes = 20000;
    auto automate = [this] (juce::RangedAudioParameter& parameter, float offset)
    {
        int done = 0;
        for (int i = 0; i < writes; ++i)
        {
            parameter.setValueNotifyingHost (offset + (float) (i % 50) / 100.0f);
            if (i % 500 == 0)
                processor->links().discardLinkChanges();
            ++done;
        }
        return done;
    };
    int firstDone = 0, secondDone = 0;
    std::thread a ([&] { firstDone = automate (first, 0.0f); });
    std::thread b ([&] { secondDone = automate (second, 0.45f); });
    a.join();
    b.join();
    EXPECT_EQ (firstDone, writes);
    EXPECT_EQ (secondDone, writes);

    processor->tick (ShaperAudioProcessor::tickSeconds);
    const int firstLink = processor->links().state().linkIdOf (gainGroup, c2r1);
    EXPECT_EQ (firstLink, processor->links().state().linkIdOf (gainGroup, c1r1));
    if (firstLink != 0)
    {
        EXPECT_NEAR (first.getValue(), second.getValue(), 1.0e-4f) << "linked partners end on one value";
    }
}

} // namespace shaper::test
