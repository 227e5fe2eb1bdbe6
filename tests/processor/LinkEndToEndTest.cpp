/*
 * Writes one of two linked drive parameters from a short-lived thread that poses as the audio
 * thread, and checks what reaches the other. The link has to be made before the first write, and
 * the ticks on the test thread come after the writes they act on.
 */
#include "processor/LinkTestFixture.h"

#include "support/AllocationGuard.h"

#include <thread>

namespace shaper::test
{

using LinkEndToEnd = LinkFixture;

// The host's rendering thread automates a linked parameter: the partner follows in that call,
// once, without allocating; two automations that fight dissolve the link at the next tick.
TEST_F (LinkEndToEnd, AutomationFollowsThenConflictDissolves)
{
    processor->linkStages (gainGroup, c2r1, c1r1, true);
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Link GAIN");

    auto& source = param ("c2r1_drive");
    auto& partner = param ("c1r1_drive");
    Counter partnerCount (partner);
    // The join makes a write synchronous: by the time the helper returns, the thread has cleared
    // its identity and the test can read the parameters.
    auto onRenderThread = [this] (auto&& work)
    {
        std::thread render (
            [this, &work]
            {
                processor->audioThreadId.store (currentThreadIdentity());
                const ScopedAllocationGuard guard;
                work();
                processor->audioThreadId.store (noThread);
            });
        render.join();
    };

    onRenderThread ([&] { hostWrite (source, 0.62f); });
    EXPECT_NEAR (partner.getValue(), 0.62f, 1.0e-4f);
    EXPECT_EQ (partnerCount.changes, 1);

    processor->tick (ShaperAudioProcessor::tickSeconds);
    // Five seconds part the first write from the conflicting pair, which lies 80 ms apart.
    clockMs += 5000;
    onRenderThread (
        [&]
        {
            hostWrite (source, 0.3f);
            clockMs += 80;
            hostWrite (partner, 0.5f);
        });
    processor->tick (ShaperAudioProcessor::tickSeconds);
    EXPECT_EQ (processor->linkState.linkIdOf (gainGroup, c2r1), 0);
    EXPECT_EQ (processor->linkState.linkIdOf (gainGroup, c1r1), 0);

    processor->tick (ShaperAudioProcessor::tickSeconds);
    const float partnerBefore = partner.getValue();
    onRenderThread ([&] { hostWrite (source, 0.9f); });
    EXPECT_FLOAT_EQ (partner.getValue(), partnerBefore);
}

} // namespace shaper::test
