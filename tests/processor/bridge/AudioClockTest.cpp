#include "processor/bridge/AudioClockFixture.h"

#include "support/AllocationGuard.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    using AudioClockTest = AudioClockFixture;

    TEST_F (AudioClockTest, AtFortyFourOneTheFirstStepComesInTheSecondBlockAndItsFramesInTheThird)
    {
        runBlocks (1);
        EXPECT_EQ (processor->curveBridge().getStepCount(), 0u);
        EXPECT_EQ (processor->curveBridge().getStepLength(), 490.0);
        EXPECT_FLOAT_EQ (processor->curveBridge().getStepSeconds(), 1.0f / 90.0f);

        requestRebake (c2r2, true, false, -1.0f);
        runBlocks (1);
        EXPECT_EQ (processor->curveBridge().getStepCount(), 1u);
        EXPECT_EQ (processor->curveBridge().getStepTime(), 490.0);
        EXPECT_EQ (processor->curveBridge().syncScratch()->stepTime, 980.0);
        ASSERT_EQ (waitingFrames (c2r2, 0), 1);
        EXPECT_EQ (processor->curveBridge().timedFrame (c2r2, 0, 0).dueTime, 980.0);
        EXPECT_FALSE (stage (c2r2).players[0].hasPendingHandOver());

        runBlocks (1);
        EXPECT_EQ (processor->curveBridge().getClockTotal(), 1323.0);
        EXPECT_EQ (waitingFrames (c2r2, 0), 0);
        EXPECT_TRUE (stage (c2r2).players[0].hasPendingHandOver());
    }

    // 8192 samples at 48 kHz cross 15 or 16 boundaries of 533.33 samples, whatever the phase.
    class LongBlocks : public AudioClockFixture, public ::testing::WithParamInterface<int>
    {
    };

    TEST_P (LongBlocks, RunFifteenOrSixteenStepsEach)
    {
        prepare (48000.0, 8192);
        runBlocks (1, GetParam());
        for (int b = 0; b < 12; ++b)
        {
            const auto before = processor->curveBridge().getStepCount();
            runBlocks (1, 8192);
            const auto steps = processor->curveBridge().getStepCount() - before;
            EXPECT_TRUE (steps == 15 || steps == 16) << "block " << b << " ran " << steps;
        }
        const double expected = std::floor ((GetParam() + 12.0 * 8192.0) / (48000.0 / 90.0));
        EXPECT_EQ ((double) processor->curveBridge().getStepCount(), expected);
    }

    INSTANTIATE_TEST_SUITE_P (AudioClockTest, LongBlocks, ::testing::Values (0, 1, 100, 300, 533, 534));

    TEST_F (AudioClockTest, PastFourThousandNinetySixStepsTheRestCarries)
    {
        prepare (9000.0, 512); // a step of 100 samples
        processor->curveBridge().advanceAudioClock (500000, false);
        EXPECT_EQ (processor->curveBridge().getStepCount(), 4096u);
        EXPECT_EQ (processor->curveBridge().getClockAccumulator(), 500000.0 - 409600.0);
        EXPECT_EQ (processor->curveBridge().getClockTotal(), 500000.0);

        processor->curveBridge().advanceAudioClock (0, false);
        EXPECT_EQ (processor->curveBridge().getStepCount(), 5000u);
        EXPECT_EQ (processor->curveBridge().getClockAccumulator(), 0.0);
    }

    TEST_F (AudioClockTest, ANonPositiveRateStopsTheClockAndTheTakeOver)
    {
        ASSERT_TRUE (stage (c2r2).layers[0].storeFrame (0, CurveTable::identityTable()));
        publishStageFramesAsTheTick (*processor, c2r2);
        ASSERT_TRUE (stage (c2r2).frames.bankExchange.isFresh());

        prepare (0.0, 512);
        runBlocks (4);
        EXPECT_EQ (processor->curveBridge().getClockTotal(), 0.0);
        EXPECT_EQ (processor->curveBridge().getStepCount(), 0u);
        EXPECT_EQ (stage (c2r2).frames.currentBank, nullptr);

        prepare (rate, block);
        runBlocks (1);
        EXPECT_NE (stage (c2r2).frames.currentBank, nullptr);
    }

    TEST_F (AudioClockTest, AModeSwitchFlushesEveryPendingFrameAndRestartsAtZero)
    {
        runBlocks (1);
        requestRebake (c2r1, true, true, -1.0f);
        requestRebake (c4r3, true, false, -1.0f);
        runBlocks (1);
        ASSERT_EQ (waitingFrames (c2r1, 0) + waitingFrames (c2r1, 1) + waitingFrames (c4r3, 0), 3);

        asAudioThread ([this] { processor->curveBridge().resetAudioClock(); });
        EXPECT_EQ (waitingFrames (c2r1, 0) + waitingFrames (c2r1, 1) + waitingFrames (c4r3, 0), 0);
        EXPECT_TRUE (stage (c2r1).players[1].hasPendingHandOver());
        EXPECT_TRUE (stage (c4r3).players[0].hasPendingHandOver());
        EXPECT_EQ (processor->curveBridge().getClockTotal(), 0.0);
        EXPECT_EQ (processor->curveBridge().getClockAccumulator(), 0.0);

        runBlocks (1);
        EXPECT_EQ (processor->curveBridge().getClockTotal(), 441.0);
    }

    TEST_F (AudioClockTest, ARenderedModeSwitchGoesThroughTheClockReset)
    {
        juce::AudioBuffer<float> buffer (4, block);
        buffer.clear();
        processor->processBlock (buffer, midi);
        processor->processBlock (buffer, midi);
        EXPECT_EQ (processor->curveBridge().getClockTotal(), 882.0);

        processor->setNonRealtime (true);
        processor->processBlock (buffer, midi);
        EXPECT_EQ (processor->curveBridge().getClockTotal(), 441.0) << "the switch restarted the clock at 0";
        EXPECT_EQ (processor->audioThreadId(), noThread);
    }

    TEST_F (AudioClockTest, StepsRebakesAndDispatchAllocateNothing)
    {
        runBlocks (1);
        for (int id = 0; id < numStages; ++id)
            requestRebake (id, true, true, processor->curveBridge().getStepSeconds());

        model::BakeScratch::setThreadRealtime (true);
        {
            const ScopedAllocationGuard guard;
            runBlocks (8);
            EXPECT_EQ (guard.count(), 0u);
        }
        model::BakeScratch::setThreadRealtime (false);
        EXPECT_EQ (waitingFrames (c2r2, 0), 0);
        EXPECT_TRUE (stage (c2r2).players[0].hasPendingHandOver());
    }
} // namespace
} // namespace shaper::test
