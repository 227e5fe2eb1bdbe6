/*
 * Drives the tracker with a hand-moved millisecond clock and a block count, and checks when it
 * stops reporting that audio flows. A changed count opens a time window, and calls with an
 * unchanged count only ask whether it is still open, so the order of the calls and clock steps
 * matters.
 */
#include "processor/AudioRunTracker.h"

#include <gtest/gtest.h>

namespace shaper::test
{
namespace
{
    class AudioRunTrackerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The lambda reads nowMs at each call, so adding to that member moves the tracker's
            // time without sleeping.
            tracker.setClock ([this] { return nowMs; });
        }

        AudioRunTracker tracker;
        double nowMs = 1000.0;
    };

    TEST_F (AudioRunTrackerTest, NothingFlowsBeforeTheFirstBlock)
    {
        EXPECT_FALSE (tracker.flowing (0, 48000.0, 512));
    }

    TEST_F (AudioRunTrackerTest, BlocksFlowForTheLongerOfAQuarterSecondAndTwoBlocks)
    {
        struct Case
        {
            double rate;
            int blockSize;
            double windowMs;
        };
        // 512 samples at 48 kHz: two blocks are 21.3 ms, so the quarter second holds; 16384 samples
        // at 44.1 kHz: two blocks are 743 ms; no rate counts as 48 kHz.
        const Case cases[]{ { 48000.0, 512, 250.0 },
                            { 44100.0, 16384, 2000.0 * 16384 / 44100.0 },
                            { 0.0, 32768, 2000.0 * 32768 / 48000.0 } };
        std::uint32_t count = 0;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.blockSize);
            // The count carries on from case to case, so every case opens with a move, whatever
            // the case before left behind.
            ASSERT_TRUE (tracker.flowing (++count, c.rate, c.blockSize)) << "a move is noted now";
            // Probes 1 ms before and 1 ms after the edge: 249 and 251 ms in the first case.
            nowMs += c.windowMs - 1.0;
            EXPECT_TRUE (tracker.flowing (count, c.rate, c.blockSize));
            nowMs += 2.0;
            EXPECT_FALSE (tracker.flowing (count, c.rate, c.blockSize));
        }
    }

    TEST_F (AudioRunTrackerTest, EachMoveOfTheCountRestartsTheWindow)
    {
        ASSERT_TRUE (tracker.flowing (1, 48000.0, 512));
        nowMs += 200.0;
        EXPECT_TRUE (tracker.flowing (2, 48000.0, 512));
        nowMs += 200.0;
        EXPECT_TRUE (tracker.flowing (2, 48000.0, 512)) << "200 ms after the last move";
        nowMs += 100.0;
        EXPECT_FALSE (tracker.flowing (2, 48000.0, 512));
    }
} // namespace
} // namespace shaper::test
