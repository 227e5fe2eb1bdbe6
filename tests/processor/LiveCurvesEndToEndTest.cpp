#include "PadRoutingFixture.h"

#include "support/AllocationGuard.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace shaper::test
{
namespace
{
    using slot::makeSingleSide;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    bool sameBits (const CurveTable& a, const CurveTable& b)
    {
        return std::memcmp (a.coarse, b.coarse, sizeof (a.coarse)) == 0 &&
               std::memcmp (a.fine, b.fine, sizeof (a.fine)) == 0;
    }

    // A rendering thread at 48 kHz in 512-sample blocks; the test thread is the message thread,
    // which drags a control and runs the processor tick. Both run on a wall clock the test moves
    // by hand: each block renders on its own thread when the clock reaches its start, and the test
    // waits for it, so the drag's timing is the same on a loaded machine as on an idle one.
    class LiveDrag : public PadRoutingFixture
    {
    protected:
        static constexpr double blockSeconds = blockSize / rate;
        static constexpr double tickInterval = 0.011;
        static constexpr double startSeconds = 1.0;

        void SetUp() override
        {
            PadRoutingFixture::SetUp();
            setPlain ("idleSuspend", 0.0f);
            processor->setRateAndBufferSizeDetails (rate, blockSize);
            prepare (rate, blockSize);
            processor->motion().wallClock = [this] { return wallSeconds.load(); };
            processor->getAudioRunTracker().setClock ([this] { return 1000.0 * wallSeconds.load(); });
        }

        void startRendering()
        {
            renderer = std::thread (
                [this]
                {
                    juce::AudioBuffer<float> buffer (2, blockSize);
                    juce::MidiBuffer renderMidi;
                    double phase = 0.0;
                    for (;;)
                    {
                        {
                            std::unique_lock<std::mutex> lock (turn);
                            turnChanged.wait (lock, [this] { return stopping || blocksAllowed > blocks.load(); });
                            if (stopping)
                                return;
                        }
                        // A quiet sine, so that the stages render and the players step.
                        for (int i = 0; i < blockSize; ++i, phase += 440.0 / rate)
                            for (int ch = 0; ch < 2; ++ch)
                                buffer.setSample (
                                    ch, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * phase));
                        {
                            ScopedAllocationGuard guard;
                            processor->processBlock (buffer, renderMidi);
                            allocations.fetch_add (guard.count());
                        }
                        {
                            std::lock_guard<std::mutex> lock (turn);
                            blocks.fetch_add (1);
                        }
                        turnChanged.notify_all();
                    }
                });
        }

        void stopRendering()
        {
            {
                std::lock_guard<std::mutex> lock (turn);
                stopping = true;
            }
            turnChanged.notify_all();
            if (renderer.joinable())
                renderer.join();
        }

        void TearDown() override
        {
            stopRendering();
            PadRoutingFixture::TearDown();
        }

        /** Moves the wall clock on to t, rendering on the way every block that starts by then, each
            with the clock at its own start, as a device would call them. */
        void advanceTo (double t)
        {
            for (;;)
            {
                std::unique_lock<std::mutex> lock (turn);
                const double due = startSeconds + (double) blocksAllowed * blockSeconds;
                if (due > t)
                    break;
                wallSeconds.store (due);
                const int block = ++blocksAllowed;
                turnChanged.notify_all();
                turnChanged.wait (lock, [this, block] { return blocks.load() >= block; });
            }
            wallSeconds.store (t);
        }

        /** Runs the tick every 11 ms, as the timer would, for this much wall time. */
        void tickFor (double seconds)
        {
            const double end = wallSeconds.load() + seconds;
            while (wallSeconds.load() + tickInterval <= end)
            {
                processor->tick (ShaperAudioProcessor::tickSeconds);
                advanceTo (wallSeconds.load() + tickInterval);
            }
            processor->tick (ShaperAudioProcessor::tickSeconds);
        }

        std::thread renderer;
        std::mutex turn;
        std::condition_variable turnChanged;
        bool stopping = false;
        int blocksAllowed = 0;
        std::atomic<double> wallSeconds{ startSeconds };
        std::atomic<std::size_t> allocations{ 0 };
        std::atomic<int> blocks{ 0 };
    };

    TEST_F (LiveDrag, AWarpDragIsReplayedBehindBakedWithinBudgetAndSettlesOnTheModelsOwnBake)
    {
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        const auto uid = padOpUid (c2r2, "warp.gamma");
        ASSERT_NE (uid, 0u);
        const auto& param = controlOf ("warp.gamma", 0);
        ASSERT_EQ (PadSystem::controlBlendCode (*algo::find ("warp.gamma"), 0) & 0xff, 0)
            << "blend mode 0: composed live";

        startRendering();
        tickFor (0.1);
        const auto runsBefore = processor->liveCurves().liveBakeCounters().totalRun.load();

        // Moves 5 ms apart under a hand on the pad: a first short drag teaches the clock the rate of
        // the points, the second is the one measured.
        float last = 0.0f;
        double nextTick = wallSeconds.load();
        for (int move = 0; move < 190; ++move)
        {
            if (move == 0 || move == 40)
                processor->pads().beginPadGesture (c2r2, 0);
            const float u = 0.5f + 0.45f * std::sin (0.05f * (float) move);
            last = param.min + u * (param.max - param.min);
            ASSERT_TRUE (processor->pads().setInstanceControl (c2r2, 0, uid, 0, last));
            if (wallSeconds.load() >= nextTick)
            {
                processor->tick (ShaperAudioProcessor::tickSeconds);
                nextTick += tickInterval;
            }
            advanceTo (wallSeconds.load() + 0.005);
            if (move == 39)
            {
                processor->pads().endPadGesture (c2r2, 0);
                tickFor (0.2);
                nextTick = wallSeconds.load();
            }
        }
        const double delay = processor->motion().audioSmoothingDelay();
        processor->pads().endPadGesture (c2r2, 0);
        tickFor (1.0); // a second of audio to settle in
        stopRendering();

        // Replayed about 8 ms behind (points every 5 ms), within the budget, without allocating.
        EXPECT_NEAR (delay, 0.008, 0.0025);
        EXPECT_GT (processor->liveCurves().liveBakeCounters().totalRun.load(), runsBefore) << "the drag baked live";
        EXPECT_GT (processor->liveCurves().liveBake (c2r2, 0).requests, 0);
        EXPECT_LE (processor->liveCurves().liveBakeCounters().peakPerBlock.load(), 2);
        EXPECT_EQ (allocations.load(), 0u);
        EXPECT_GT (blocks.load(), 80);

        // The settled table is the message side's own bake of the model with the final value.
        const float final = param.legalise (param.snap (std::clamp (last, param.min, param.max)));
        auto& model = layer (c2r2, 0);
        const int slot = model.opSlotIndex (uid);
        ASSERT_GE (slot, 0);
        EXPECT_EQ (model.opSlots[(size_t) slot].values[0], final) << "the model holds the final value";
        model::CurveModel withFinal (model);
        withFinal.setOpSlotControl (slot, 0, final);
        CurveTable expected;
        CurveTable::makeBlank (expected);
        withFinal.bake (expected, nullptr);

        const auto& player = processor->stageArea().stage (c2r2).players[0];
        ASSERT_FALSE (player.isLive());
        ASSERT_GE (player.getFadePosition(), player.getFadeLength()) << "settled: no crossfade runs";
        ASSERT_NE (player.getCurrentTable(), nullptr);
        EXPECT_TRUE (sameBits (*player.getCurrentTable(), expected));

        // The routed pad lane carries the value.
        bool found = false;
        auto& pads = processor->pads().stagePads (c2r2);
        for (int pad = 0; pad < padlane::numPads; ++pad)
            for (int lane = 0; lane < padlane::numLanes; ++lane)
            {
                const auto& record = pads.lanes[(size_t) StagePadLanes::laneIndex (pad, 0, lane)];
                const auto r = padlane::LaneRoute::fromWord (record.route.load());
                if (r.uid != uid || r.control != 0 || record.parameter == nullptr)
                    continue;
                found = true;
                EXPECT_TRUE (r.laneDenotes (
                    static_cast<const juce::AudioProcessorParameter*> (record.parameter)->getValue(), final))
                    << "pad " << pad << " lane " << lane;
            }
        EXPECT_TRUE (found);
    }
} // namespace
} // namespace shaper::test
