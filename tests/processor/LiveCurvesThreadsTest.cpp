/*
 * Stresses one processor from two threads: the test's own thread stands in for the message thread
 * and moves a pad control, while a second thread fills blocks with a sine and renders them. The
 * threads share the processor and four atomics, which carry the stop flag, the block count and the
 * worst figures seen. The drag starts only after two blocks have been rendered, and the results
 * are checked after the join.
 */
#include "PadRoutingFixture.h"

#include "support/AllocationGuard.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace shaper::test
{
namespace
{
    using slot::makeSingleSide;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    class LiveCurvesThreads : public PadRoutingFixture
    {
    protected:
        void SetUp() override
        {
            PadRoutingFixture::SetUp();
            setPlain ("idleSuspend", 0.0f);
            processor->setRateAndBufferSizeDetails (rate, blockSize);
            prepare (rate, blockSize);
        }
    };

    // The message thread drags, cancels, ticks and reads the motion clock while the audio thread
    // renders and bakes live: the clock never goes back, the counters stay within their bounds
    // and the audio thread allocates nothing.
    TEST_F (LiveCurvesThreads, DraggingWhileRenderingKeepsTheLivePathConsistent)
    {
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        const auto uid = padOpUid (c2r2, "warp.gamma");
        ASSERT_NE (uid, 0u);
        const auto& param = controlOf ("warp.gamma", 0);

        std::atomic<bool> running{ true };
        std::atomic<std::size_t> allocations{ 0 };
        std::atomic<int> worstPending{ 0 };
        std::atomic<int> blocks{ 0 };
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer renderMidi;
                double phase = 0.0;
                // At least four blocks are rendered even if the drag loop ends first, so the
                // figures never rest on just the two blocks the other thread waits for.
                while (running.load() || blocks.load() < 4)
                {
                    for (int i = 0; i < blockSize; ++i, phase += 440.0 / rate)
                        for (int ch = 0; ch < 2; ++ch)
                            buffer.setSample (ch, i, 0.25f * (float) std::sin (6.283185307179586 * phase));
                    {
                        // The guard covers processBlock alone; its counts are summed, so an
                        // allocation in a single block is enough to fail the test.
                        ScopedAllocationGuard guard;
                        processor->processBlock (buffer, renderMidi);
                        allocations.fetch_add (guard.count());
                    }
                    // Load, max and store are separate steps, which works because this thread is
                    // the sole writer.
                    worstPending.store (
                        std::max (worstPending.load(), processor->liveCurves().liveBakeCounters().pending.load()));
                    blocks.fetch_add (1);
                }
            });

        while (blocks.load() < 2)
            std::this_thread::yield();
        double lastClock = -1.0;
        bool clockWentBack = false;
        for (int move = 0; move < 3000; ++move)
        {
            // Moves 0 to 199 are held, 200 to 399 released, and so on. The last stretch, 2800 to
            // 2999, is held again, so one more endPadGesture follows the loop.
            const bool held = (move / 200) % 2 == 0;
            if (move % 200 == 0)
            {
                if (held)
                    processor->pads().beginPadGesture (c2r2, 0);
                else
                    processor->pads().endPadGesture (c2r2, 0);
            }
            // u swings between 0.05 and 0.95, which keeps the value inside the control's range.
            const float u = 0.5f + 0.45f * std::sin (0.01f * (float) move);
            processor->pads().setInstanceControl (c2r2, 0, uid, 0, param.min + u * (param.max - param.min));
            if (move % 7 == 0)
                processor->motion().cancelMotion (c2r2, 0, processor->pads().stagePads (c2r2).live[0].find (uid), 0);
            if (move % 25 == 0)
                processor->tick (ShaperAudioProcessor::tickSeconds);
            const double now = processor->motion().motionClockNow();
            // Negative readings are skipped, and lastClock starts at -1, so the first reading
            // cannot count as a step back.
            if (now >= 0.0)
            {
                // The clock leads a block's start by at most 0.1 s of wall time, so a late block may
                // step it back by up to that lead; a torn read would land anywhere.
                clockWentBack = clockWentBack || now < lastClock - 0.1;
                // Keeping the highest reading stops small steps back from adding up unseen: after
                // 2.00, a reading of 1.95 passes but 1.89 fails.
                lastClock = std::max (lastClock, now);
            }
        }
        processor->pads().endPadGesture (c2r2, 0);
        running.store (false);
        audio.join();

        EXPECT_FALSE (clockWentBack);
        EXPECT_EQ (allocations.load(), 0u);
        EXPECT_GE (worstPending.load(), 0);
        EXPECT_LE (worstPending.load(), processor->liveCurves().liveBakeBudget());
        EXPECT_GE (processor->liveCurves().liveBakeCounters().pending.load(), 0);
        EXPECT_LE (processor->liveCurves().liveBakeCounters().peakPerBlock.load(), 2);
    }
} // namespace
} // namespace shaper::test
