/*
 * Runs block processing, parameter writes and routing rebuilds at once on one processor, then
 * checks that its pad state is still consistent. The two worker threads loop until the shared stop
 * flag is set and count their passes in atomics, which the test body reads to decide when there
 * has been enough overlap. The state checks come after both joins, so nothing is still writing to
 * what they read.
 */
#include "PadRoutingFixture.h"

#include <atomic>
#include <thread>

namespace shaper::test
{
namespace
{
    using slot::makeSingleSide;

    constexpr int blockSize = 256;

    // A rendering thread polls the pad lanes in its engine steps, a host thread automates pad and
    // segment lanes, and this thread (the message thread) rebuilds c2r2's routing and ticks.
    class PadLanesThreads : public PadRoutingFixture
    {
    protected:
        void SetUp() override
        {
            PadRoutingFixture::SetUp();
            processor->setRateAndBufferSizeDetails (48000.0, blockSize);
            prepare (48000.0, blockSize);
        }

        // A fatal assertion leaves the test body before its joins, and destroying a joinable
        // std::thread terminates the process. After a normal run both threads are already joined,
        // so the joinable test skips them.
        void TearDown() override
        {
            stop.store (true);
            for (auto* thread : { &audio, &host })
                if (thread->joinable())
                    thread->join();
        }

        std::thread audio, host;
        std::atomic<bool> stop{ false };
        std::atomic<int> blocks{ 0 };
        std::atomic<int> hostWrites{ 0 };
    };

    TEST_F (PadLanesThreads, HostAutomationAudioPollsAndRoutingRebuildsRunSideBySide)
    {
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        std::vector<juce::AudioProcessorParameter*> lanes;
        for (int l = 0; l < 4; ++l)
            lanes.push_back (processor->pads().laneParameter (c2r2, 0, 0, l));
        lanes.push_back (processor->pads().laneParameter (c2r2, 0, 1, 0));
        lanes.push_back (processor->parameters().getParameter ("segSlot1BX"));
        for (auto* lane : lanes)
            ASSERT_NE (lane, nullptr);

        audio = std::thread (
            [this]
            {
                juce::AudioBuffer<float> buffer (4, blockSize);
                juce::MidiBuffer noMidi;
                while (!stop.load())
                {
                    buffer.clear();
                    processor->processBlock (buffer, noMidi);
                    blocks.fetch_add (1);
                }
            });
        // The lane list is captured by value, so the thread owns its copy of the vector.
        host = std::thread (
            [this, lanes]
            {
                juce::Random random (7);
                while (!stop.load())
                {
                    auto* lane = lanes[(size_t) random.nextInt ((int) lanes.size())];
                    lane->setValueNotifyingHost (random.nextFloat());
                    hostWrites.fetch_add (1);
                    std::this_thread::yield();
                }
            });

        const char* algorithms[] = { "warp.gamma", "warp.ripple", "warp.comb" };
        for (int round = 0; round < 60; ++round)
        {
            // The algorithm changes each round and the number alternates between 5 and 6: round 4
            // routes warp.ripple with 5 and then sets 0.4.
            route (c2r2, { padWith (0, makeSingleSide (algorithms[round % 3], 5 + round % 2)) });
            processor->pads().beginPadGesture (c2r2, 0);
            processor->pads().setAlgoControl (c2r2, 0, algorithms[round % 3], 0, 0.1f * (float) (round % 10));
            processor->tick (ShaperAudioProcessor::tickSeconds);
            processor->pads().endPadGesture (c2r2, 0);
            std::this_thread::yield();
        }
        // The rounds may finish before the workers have done much, so ticking goes on until each
        // has made 64 passes.
        while (blocks.load() < 64 || hostWrites.load() < 64)
            processor->tick (ShaperAudioProcessor::tickSeconds);
        stop.store (true);
        audio.join();
        host.join();

        // Each begun gesture was ended in its own round, so no hand may remain counted.
        EXPECT_EQ (processor->pads().handOnCount (c2r2, 0), 0);
        EXPECT_TRUE (processor->pads().laneRoute (c2r2, 0, 0, 0).isComplete());
        for (int n = 0; n < LiveControlTable::slotCount; ++n)
            for (int i = 0; i < 8; ++i)
                EXPECT_TRUE (std::isfinite (processor->pads().liveControlTable (c2r2, 0).value (n, i)));
    }
} // namespace
} // namespace shaper::test
