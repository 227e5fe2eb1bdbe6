#include "processor/links/LinkTestFixture.h"

#include <atomic>
#include <thread>

namespace shaper::test
{

// The host's audio thread automates linked parameters or EQ node fields while the message thread
// links, unlinks and ticks. Run under ThreadSanitizer; the only lock taken on the host side is
// JUCE's per-parameter listener lock.
class LinkThreads : public LinkFixture
{
protected:
    template <typename Work>
    void onHostThread (Work work, std::atomic<bool>& stop)
    {
        host = std::thread (
            [this, work, &stop]
            {
                processor->setAudioThreadId (currentThreadIdentity());
                for (int i = 0; !stop.load(); ++i)
                    work (i);
            });
    }

    std::thread host;
};

TEST_F (LinkThreads, AutomationWhileLinkingAndDraining)
{
    std::atomic<bool> stop{ false };
    auto& drive = param ("c2r1_drive");
    auto& outGain = param ("c1r1_outGain");
    auto& attack = param ("c3r3_atk");
    onHostThread (
        [&] (int i)
        {
            const float value = (float) (i % 100) / 100.0f;
            drive.setValueNotifyingHost (value);
            outGain.setValueNotifyingHost (1.0f - value);
            attack.setValueNotifyingHost (value);
        },
        stop);

    constexpr int rounds = 60;
    for (int round = 0; round < rounds; ++round)
    {
        processor->links().linkStages (gainGroup, c2r1, c1r1, true);
        processor->links().linkStages (gainGroup, c2r1, c4r3, true);
        processor->links().linkAll (dynGroup, c3r3);
        processor->tick (ShaperAudioProcessor::tickSeconds);
        processor->links().linkStages (gainGroup, c2r1, c1r1, false);
        processor->links().linkStages (dynGroup, c3r3, c2r2, false);
        processor->tick (ShaperAudioProcessor::tickSeconds);
    }
    stop.store (true);
    host.join();
    processor->setAudioThreadId (noThread);
    processor->tick (ShaperAudioProcessor::tickSeconds);
    EXPECT_EQ (processor->links().pendingLinkChanges(), 0);
}

TEST_F (LinkThreads, EqAutomationWhileRelinkingAndDraining)
{
    std::atomic<bool> stop{ false };
    onHostThread (
        [this] (int i)
        {
            const int node = i % eqnode::numNodes;
            const float frequency = 100.0f + (float) (i % 50) * 40.0f;
            processor->links().propagateEqLink (numStages + c2r1, node, 1, frequency);
            processor->links().enqueueEqLinkChange (numStages + c2r1, node, 1, frequency);
        },
        stop);

    constexpr int rounds = 200;
    for (int round = 0; round < rounds; ++round)
    {
        link (eqGroup, { c2r1, c1r1, c3r1 }, 1 + round % 2);
        processor->tick (ShaperAudioProcessor::tickSeconds);
        processor->links().state().linkIds[eqGroup].fill (0);
        releaseLock();
        processor->tick (ShaperAudioProcessor::tickSeconds);
    }
    stop.store (true);
    host.join();
    processor->setAudioThreadId (noThread);
    EXPECT_EQ (processor->links().state().linkIdOf (eqGroup, c2r1), 0);
}

// Automation that arrives on the host's render thread reaches the partners at the next tick: what
// was made while the stages were linked still reaches them when the same tick's drain dissolves the
// link over another parameter's conflict, and a link operation in between drops it.
class DeferredLinkChanges : public LinkFixture
{
protected:
    template <typename Work>
    void fromRenderThread (Work work)
    {
        std::thread render (
            [this, work]
            {
                processor->setAudioThreadId (currentThreadIdentity());
                work();
                processor->setAudioThreadId (noThread);
            });
        render.join();
    }
};

TEST_F (DeferredLinkChanges, AChangeMadeWhileLinkedOutlivesADissolutionOverAnotherConflict)
{
    link (gainGroup, { c2r1, c1r1 });
    processor->tick (ShaperAudioProcessor::tickSeconds);
    clockMs += 10000;
    fromRenderThread (
        [this]
        {
            hostWrite (param ("c2r1_outGain"), 0.7f);
            hostWrite (param ("c2r1_drive"), 0.3f);
            hostWrite (param ("c1r1_drive"), 0.6f); // the partners' drives conflict
        });
    EXPECT_NE (param ("c1r1_outGain").getValue(), 0.7f) << "nothing reaches the partner before the tick";
    processor->tick (ShaperAudioProcessor::tickSeconds);
    EXPECT_EQ (processor->links().state().linkIdOf (gainGroup, c2r1), 0) << "the conflict dissolved the link";
    EXPECT_NEAR (param ("c1r1_outGain").getValue(), 0.7f, 1.0e-4f) << "the change made while linked arrives";
    EXPECT_NEAR (param ("c2r1_drive").getValue(), 0.3f, 1.0e-4f) << "the conflicting values stay their own";
    EXPECT_NEAR (param ("c1r1_drive").getValue(), 0.6f, 1.0e-4f);

    // Once dissolved, a later change stays where it was made.
    clockMs += 10000;
    fromRenderThread ([this] { hostWrite (param ("c2r1_outGain"), 0.2f); });
    processor->tick (ShaperAudioProcessor::tickSeconds);
    EXPECT_NEAR (param ("c1r1_outGain").getValue(), 0.7f, 1.0e-4f);
}

TEST_F (DeferredLinkChanges, DiscardingTheLinkChangesDropsTheDeferredOnesToo)
{
    // The link operations, stage swaps and band changes discard what waits, before they change
    // the links the changes were made under.
    link (gainGroup, { c2r1, c1r1 });
    processor->tick (ShaperAudioProcessor::tickSeconds);
    const float before = param ("c1r1_outGain").getValue();
    fromRenderThread ([this] { hostWrite (param ("c2r1_outGain"), 0.8f); });
    processor->links().discardLinkChanges();
    processor->tick (ShaperAudioProcessor::tickSeconds);
    EXPECT_EQ (param ("c1r1_outGain").getValue(), before);
}

} // namespace shaper::test
