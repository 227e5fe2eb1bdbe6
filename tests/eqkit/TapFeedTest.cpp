/*
 * Checks how samples travel from the audio engine to a reader through two rings, one with two
 * streams and one with four. prepare sizes the rings, copyEngineInput stores a block's input, and
 * feedBlock picks the chosen taps, delays the earlier one and writes to the rings that read2 and
 * read4 drain. The first tests drive TapRing alone, the middle ones run whole blocks through
 * FeedRig, and the last one reads from a second thread while the rings are resized.
 */
#include "eqkit/TapFeed.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace shaper::analysis
{
namespace
{
    constexpr double rate = 48000.0;

    // Consecutive whole numbers of this size are exact in a float and mark their own position, so
    // a lost, repeated or shifted sample shows at once.
    std::vector<float> ramp (int n, float from)
    {
        std::vector<float> values ((size_t) n);
        for (int i = 0; i < n; ++i)
            values[(size_t) i] = from + (float) i;
        return values;
    }

    TEST (TapRing, CapacityFollowsTheBlockAndAnUnchangedOneKeepsTheContents)
    {
        struct Case
        {
            int block;
            int capacity;
        };
        // The cases fit eight blocks rounded up to a power of two, with 16384 as the least: 8 *
        // 512 = 4096 gives 16384, and 8 * 3000 = 24000 gives 32768.
        for (const Case c : { Case{ 512, 16384 }, Case{ 2048, 16384 }, Case{ 4096, 32768 }, Case{ 3000, 32768 } })
        {
            auto feed = std::make_unique<TapFeed>();
            feed->prepare (rate, c.block);
            EXPECT_EQ (feed->ring2.capacity(), c.capacity) << c.block;
            EXPECT_EQ (feed->ring4.capacity(), c.capacity) << c.block;
            EXPECT_EQ (feed->appliedCapacity, c.capacity);
        }

        auto feed = std::make_unique<TapFeed>();
        // Blocks of 512 and 1024 both lead to 16384, so the second prepare leaves the 100 waiting
        // samples in place; 4096 needs 32768, and that resize drops them.
        feed->prepare (rate, 512);
        const auto values = ramp (100, 1.0f);
        feed->ring2.write2 (values.data(), values.data(), 100);
        feed->prepare (rate, 1024); // same capacity
        EXPECT_EQ (feed->ring2.readable(), 100);
        feed->prepare (rate, 4096); // a new capacity empties the rings
        EXPECT_EQ (feed->ring2.readable(), 0);
    }

    TEST (TapRing, ANeverPreparedRingTakesAndYieldsNothing)
    {
        // Without a reset the capacity is 1, and since a ring holds one sample fewer than its
        // capacity, there is room for none. The read returns 0 and leaves the caller's buffer
        // alone, which the -1 shows.
        TapRing ring (4);
        std::atomic<bool> pause{ false }, active{ false };
        const auto values = ramp (8, 1.0f);
        ring.write4 (values.data(), values.data(), values.data(), values.data(), 8);
        std::vector<float> out (8, -1.0f);
        EXPECT_EQ (ring.read4 (out.data(), out.data(), out.data(), out.data(), 8, pause, active), 0);
        EXPECT_EQ (out[0], -1.0f);
        EXPECT_EQ (ring.capacity(), 1);
    }

    TEST (TapRing, AnUndrainedRingStopsOneShortOfItsCapacityAndDropsTheNewest)
    {
        TapRing ring (2);
        ring.reset (16);
        std::atomic<bool> pause{ false }, active{ false };
        // With 16 places, 15 can be filled: the first write takes 10 and the second gets only 100
        // to 104 in, while 105 to 109 are lost. Samples not yet read are not overwritten.
        const auto first = ramp (10, 0.0f), second = ramp (10, 100.0f);
        ring.write2 (first.data(), first.data(), 10);
        ring.write2 (second.data(), second.data(), 10);
        EXPECT_EQ (ring.readable(), 15);
        std::vector<float> a (20), b (20);
        ASSERT_EQ (ring.read2 (a.data(), b.data(), 20, pause, active), 15);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (a[(size_t) i], (float) i);
        for (int i = 10; i < 15; ++i)
            EXPECT_EQ (a[(size_t) i], 100.0f + (float) (i - 10)) << "the oldest of the second write stay";
    }

    TEST (TapRing, WritesAndReadsWrapInTwoPieces)
    {
        TapRing ring (4);
        ring.reset (16);
        std::atomic<bool> pause{ false }, active{ false };
        std::vector<float> sink (16);
        const auto lead = ramp (12, 0.0f);
        ring.write4 (lead.data(), lead.data(), lead.data(), lead.data(), 12);
        ASSERT_EQ (ring.read4 (sink.data(), sink.data(), sink.data(), sink.data(), 12, pause, active), 12);

        // Positions at 12: a write of 9 stores 4 at the end and 5 from the start.
        std::array<std::vector<float>, 4> in{ ramp (9, 10.0f), ramp (9, 20.0f), ramp (9, 30.0f), ramp (9, 40.0f) };
        // The value ranges of the four streams do not overlap, so a swapped stream fails just like
        // a wrong wrap.
        ring.write4 (in[0].data(), in[1].data(), in[2].data(), in[3].data(), 9);
        std::array<std::vector<float>, 4> out{ std::vector<float> (9), std::vector<float> (9), std::vector<float> (9),
                                               std::vector<float> (9) };
        ASSERT_EQ (ring.read4 (out[0].data(), out[1].data(), out[2].data(), out[3].data(), 9, pause, active), 9);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (out[(size_t) k], in[(size_t) k]) << "stream " << k;
    }

    TEST (TapRing, ReadsReturnNothingWhileTheReadersArePaused)
    {
        TapRing ring (2);
        ring.reset (16);
        // Pausing holds back the reader, not the writer: the 5 samples are stored meanwhile and
        // come out once the flag is lowered. A refused read must also leave active false, or it
        // would seem to be still running.
        std::atomic<bool> pause{ true }, active{ false };
        const auto values = ramp (5, 1.0f);
        ring.write2 (values.data(), values.data(), 5);
        std::vector<float> a (5), b (5);
        EXPECT_EQ (ring.read2 (a.data(), b.data(), 5, pause, active), 0);
        EXPECT_FALSE (active.load());
        pause = false;
        EXPECT_EQ (ring.read2 (a.data(), b.data(), 5, pause, active), 5);
    }

    //==============================================================================================
    // feedBlock

    struct FeedRig
    {
        // The engine input has to be handed over before feedBlock runs, since the input taps take
        // their samples from it. The outputs count up from 1 and 1001; the inputs are 0.5 * i and
        // -0.25 * i, so their mean is 0.125 * i.
        explicit FeedRig (int block = 64)
            : n (block)
        {
            feed->prepare (rate, block);
            left = ramp (block, 1.0f);
            right = ramp (block, 1001.0f);
            for (int i = 0; i < block; ++i)
            {
                input[0].push_back (0.5f * (float) i);
                input[1].push_back (-0.25f * (float) i);
            }
            const float* in[2] = { input[0].data(), input[1].data() };
            feed->copyEngineInput (in, 2, block);
        }

        void feedOnce (float latency, bool feed2, bool feed4, int channels = 2)
        {
            const float* out[2] = { left.data(), right.data() };
            feedBlock (*feed, out, channels, n, latency, feed2, feed4);
        }

        // A call drains one block from both streams but returns only one of them, so a test that
        // needs both reads the feed itself. A second call needs another feedOnce first.
        std::vector<float> read2 (int stream)
        {
            std::vector<float> a ((size_t) n), b ((size_t) n);
            EXPECT_EQ (feed->read2 (a.data(), b.data(), n), n);
            return stream == 0 ? a : b;
        }

        int n;
        std::unique_ptr<TapFeed> feed = std::make_unique<TapFeed>();
        std::vector<float> left, right;
        std::array<std::vector<float>, 2> input;
    };

    TEST (TapFeed, TheOutputTapCarriesTheOutputMeanUndelayedInBothStreams)
    {
        FeedRig rig;
        rig.feed->tap2 = engineOutput;
        // The latency of 37.5 must have no effect here, because only taps earlier than the output
        // are delayed. For i = 0 both streams carry (1 + 1001) / 2 = 501.
        rig.feedOnce (37.5f, true, false);
        std::vector<float> a ((size_t) rig.n), b ((size_t) rig.n);
        ASSERT_EQ (rig.feed->read2 (a.data(), b.data(), rig.n), rig.n);
        for (int i = 0; i < rig.n; ++i)
        {
            const float mean = (rig.left[(size_t) i] + rig.right[(size_t) i]) * 0.5f;
            EXPECT_EQ (a[(size_t) i], mean) << i;
            EXPECT_EQ (b[(size_t) i], mean) << i;
        }
    }

    TEST (TapFeed, TheInputTapIsDelayedByTheFractionalLatency)
    {
        FeedRig rig;
        rig.feed->tap2 = engineInput;
        rig.feedOnce (2.5f, true, false);
        const auto tap = rig.read2 (0);
        // A delay of 2.5 is the average of two neighbours: at i = 10 the means of samples 8 and 7,
        // 1.0 and 0.875, give 0.9375. The check starts at 3 because i - 3 would otherwise reach
        // before the block.
        for (int i = 3; i < rig.n; ++i)
        {
            const auto mean = [&] (int k) { return (rig.input[0][(size_t) k] + rig.input[1][(size_t) k]) * 0.5f; };
            EXPECT_FLOAT_EQ (tap[(size_t) i], 0.5f * (mean (i - 2) + mean (i - 3))) << i;
        }
    }

    TEST (TapFeed, TheEarlierTapOfTheFourStreamRingWaitsForTheLaterOne)
    {
        struct Case
        {
            const char* name;
            std::int32_t tapA, tapB;
            float latency;
            int delayA, delayB;
        };
        // A latency of 3 holds the input back by 3 samples so that it lines up with the output. A
        // latency of 50000 is cut to 16382, still more than the 64 samples of the block, so tap A
        // is all zeros there. When both taps sit at the same point, neither waits.
        const Case cases[] = { { "input and output", engineInput, engineOutput, 3.0f, 3, 0 },
                               { "same tap twice", engineOutput, engineOutput, 3.0f, 0, 0 },
                               { "past the lines", engineInput, engineOutput, 50000.0f, 16382, 0 },
                               { "tap 9 reads the input at the probe's latency", 9, engineInput, 3.0f, 0, 0 } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            FeedRig rig;
            rig.feed->tapA = c.tapA;
            rig.feed->tapB = c.tapB;
            rig.feedOnce (c.latency, false, true);
            std::array<std::vector<float>, 4> out{ std::vector<float> (64), std::vector<float> (64),
                                                   std::vector<float> (64), std::vector<float> (64) };
            ASSERT_EQ (rig.feed->read4 (out[0].data(), out[1].data(), out[2].data(), out[3].data(), 64), 64);
            // The expected signal is zero before the first sample, since nothing was fed earlier,
            // and it is the engine input for any tap other than engineOutput, tap 9 included.
            auto source = [&] (std::int32_t tap, int side, int i) -> float
            {
                if (i < 0)
                    return 0.0f;
                if (tap == engineOutput)
                    return side == 0 ? rig.left[(size_t) i] : rig.right[(size_t) i];
                return rig.input[(size_t) side][(size_t) i];
            };
            for (int i = 0; i < 64; ++i)
                for (int side = 0; side < 2; ++side)
                {
                    // The streams come in the order A left, A right, B left, B right. Whole-sample
                    // delays leave the values unaltered, so they can be compared exactly.
                    EXPECT_EQ (out[(size_t) side][(size_t) i], source (c.tapA, side, i - c.delayA)) << i;
                    EXPECT_EQ (out[(size_t) (2 + side)][(size_t) i], source (c.tapB, side, i - c.delayB)) << i;
                }
        }
    }

    TEST (TapFeed, ProbeTapsWithoutAProbeStageAreSilentAndALongBlockFeedsNothing)
    {
        FeedRig rig;
        // The stage arrays are filled with 5 so that reading them by mistake would be noticed:
        // without a probe stage the tap must still give a full block, but one of zeros.
        rig.feed->tap2 = stageOutput;
        rig.feed->probeWanted = true;
        rig.feed->probeStage = TapFeed::noStage;
        std::fill (rig.feed->stageOutputLeft.begin(), rig.feed->stageOutputLeft.end(), 5.0f);
        std::fill (rig.feed->stageOutputRight.begin(), rig.feed->stageOutputRight.end(), 5.0f);
        rig.feedOnce (0.0f, true, false);
        for (const float v : rig.read2 (0))
            ASSERT_EQ (v, 0.0f);

        // A block longer than the staging arrays feeds no ring.
        std::vector<float> longBlock (1000, 1.0f);
        const float* out[2] = { longBlock.data(), longBlock.data() };
        feedBlock (*rig.feed, out, 2, 1000, 0.0f, true, true);
        EXPECT_EQ (rig.feed->ring2.readable(), 0);
        EXPECT_EQ (rig.feed->ring4.readable(), 0);
    }

    TEST (TapFeed, FeedingAllocatesNothing)
    {
        FeedRig rig;
        rig.feed->tapA = stageInput;
        rig.feed->probeWanted = true;
        // The buffer is made before the guard and the feed is read directly, because rig.read2
        // allocates two vectors per call. The four-stream ring is not drained, but ten blocks of
        // 64 are far below its capacity.
        std::vector<float> sink (64);
        const test::ScopedAllocationGuard guard;
        for (int k = 0; k < 10; ++k)
        {
            rig.feedOnce (12.25f, true, true);
            rig.feed->read2 (sink.data(), sink.data(), 64);
        }
    }

    // The editor reads while the audio thread writes and a prepare resizes the rings: every read
    // sees whole samples of one write (both streams of a sample agree), none after a resize.
    TEST (TapFeedThreads, ReadersKeepOutOfARingThatIsBeingResized)
    {
        auto feed = std::make_unique<TapFeed>();
        feed->prepare (rate, 512);
        std::atomic<bool> stop{ false };
        std::atomic<int> mismatches{ 0 }, reads{ 0 };

        std::thread reader (
            [&]
            {
                std::vector<float> a (256), b (256);
                while (!stop.load())
                {
                    // The count may be anything from 0 to 256. The check below repeats the
                    // writer's own addition, so rounding cannot cause a mismatch.
                    const int got = feed->read2 (a.data(), b.data(), 256);
                    for (int i = 0; i < got; ++i)
                        if (b[(size_t) i] != a[(size_t) i] + 1.0f)
                            mismatches.fetch_add (1);
                    reads.fetch_add (got);
                }
            });

        std::vector<float> a (512), b (512);
        float next = 0.0f;
        // At least 200 rounds, and on until the reader has had a good share of them.
        for (int round = 0; round < 200 || (reads.load() < 20000 && round < 200000); ++round)
        {
            for (int i = 0; i < 512; ++i)
            {
                a[(size_t) i] = next;
                b[(size_t) i] = next + 1.0f;
                next += 1.0f;
            }
            // Writing and resizing both happen on this thread, so the reader is the only one that
            // prepare has to keep out.
            feed->ring2.write2 (a.data(), b.data(), 512);
            // Round 10 asks for blocks of 4096, round 30 for 512, round 50 for 4096 again, so each
            // of these calls changes the capacity and really resizes.
            if (round % 20 == 10)
                feed->prepare (rate, round % 40 == 10 ? 4096 : 512); // resizes while reads run
            std::this_thread::yield();
        }
        // The reader leaves its loop only on this flag, so joining first would hang.
        stop = true;
        reader.join();
        EXPECT_EQ (mismatches.load(), 0);
        EXPECT_GT (reads.load(), 0);
    }

} // namespace
} // namespace shaper::analysis
