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

} // namespace shaper::test
