#include "support/ProcessorFixture.h"
#include "support/WaitUntil.h"

#include <atomic>
#include <functional>
#include <thread>

namespace shaper::test
{
namespace
{
    // Holds the tick inside its latency report until the host's other thread waits for that tick
    // (the instance counts such waits); the bound only ends a test whose wait never comes.
    class HeldReport : public juce::AudioProcessorListener
    {
    public:
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (!details.latencyChanged)
                return;
            ++latencyReports;
            if (!holdNext.exchange (false))
                return;
            entered.store (true);
            waitUntil ([this] { return ShaperAudioProcessor::tickWaitCount() > waitsBefore; });
            hostDoneWhileReporting = hostDone.load();
        }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        std::atomic<bool> holdNext{ false }, entered{ false }, hostDone{ false };
        bool hostDoneWhileReporting = false;
        int waitsBefore = 0;
        std::atomic<int> latencyReports{ 0 };
    };

    class HostReportsThreads : public ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            ProcessorFixture::SetUp();
            prepare (48000.0, 512);
            processor->tick (ShaperAudioProcessor::tickSeconds);
        }

        /** A new latency the next tick reports, as a block decides it. */
        static void changeLatency (ShaperAudioProcessor& instance, int additional)
        {
            instance.setAdditionalLatencyForTesting (additional);
            auto buffer = makeSignal (instance.getTotalNumInputChannels(), 512);
            juce::MidiBuffer events;
            instance.processBlock (buffer, events);
        }

        /** Ticks on this thread with the report held until `host` (on a thread of its own, once the
            report is under way) has started to wait for the tick. */
        static void tickWhileTheHost (ShaperAudioProcessor& instance, HeldReport& held,
                                      const std::function<void()>& host)
        {
            held.waitsBefore = ShaperAudioProcessor::tickWaitCount();
            held.holdNext.store (true);
            std::thread hostThread (
                [&]
                {
                    while (!held.entered.load())
                        std::this_thread::yield();
                    host();
                    held.hostDone.store (true);
                });
            instance.tick (ShaperAudioProcessor::tickSeconds);
            hostThread.join();
        }
    };

    // The host stops the instance while its tick reports: the stop waits for the tick, and until
    // the next prepare no tick reports again.
    TEST_F (HostReportsThreads, AStopWaitsForTheTickInFlightAndSilencesTheLaterTicks)
    {
        HeldReport held;
        processor->addListener (&held);
        changeLatency (*processor, 9);
        tickWhileTheHost (*processor, held, [this] { processor->releaseResources(); });
        EXPECT_TRUE (held.entered.load());
        EXPECT_FALSE (held.hostDoneWhileReporting) << "the stop came back while the tick still reported";
        EXPECT_EQ (held.latencyReports.load(), 1);

        changeLatency (*processor, 13);
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_EQ (held.latencyReports.load(), 1) << "a stopped instance reports nothing";
        prepare (48000.0, 512);
        const int afterPrepare = held.latencyReports.load();
        changeLatency (*processor, 17);
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_EQ (held.latencyReports.load(), afterPrepare + 1) << "prepared again, the tick reports";
        processor->removeListener (&held);
    }

    // The host destroys the instance while its tick reports: the destruction waits for the tick.
    TEST_F (HostReportsThreads, ADestructionWaitsForTheTickInFlight)
    {
        HeldReport held;
        processor->addListener (&held);
        changeLatency (*processor, 9);
        auto* instance = processor.release();
        tickWhileTheHost (*instance, held, [instance] { delete instance; });
        EXPECT_TRUE (held.entered.load());
        EXPECT_FALSE (held.hostDoneWhileReporting) << "the instance went while its tick still reported";
    }

} // namespace
} // namespace shaper::test
