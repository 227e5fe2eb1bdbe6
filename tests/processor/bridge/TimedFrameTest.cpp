#include "processor/bridge/AudioClockFixture.h"

#include "support/AllocationGuard.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace shaper::test
{
namespace
{
    void fillConstant (CurveTable& table, float value)
    {
        CurveTable::makeBlank (table);
        for (float& point : table.coarse)
            point = value;
        for (float& point : table.fine)
            point = value;
        table.setFlagWord (CurveTable::flagFineValid);
        table.identity = false;
    }

    class TimedFrameTest : public AudioClockFixture
    {
    protected:
        /** Claims a frame of c2r2's layer A holding a constant and finishes it. */
        TimedFrame& makeFrame (float value, double due, float glide = -1.0f)
        {
            auto& frame = processor->curveBridge().claimTimedFrame (c2r2, 0);
            fillConstant (frame.bakedTable, value);
            processor->curveBridge().finishTimedFrame (frame, due, glide, false);
            return frame;
        }

        /** What player A of c2r2 plays after taking over its pending table. */
        float playedAfterTakeOver()
        {
            auto& player = stage (c2r2).players[0];
            player.takeOver();
            return player.getCurrentTable()->coarse[0];
        }
    };

    TEST_F (TimedFrameTest, EqualDueTimesLeaveInFinishOrder)
    {
        // Frame 0 is finished again after frame 1, so it must be handed over last and stay.
        auto& first = makeFrame (0.2f, 100.0);
        makeFrame (0.1f, 100.0);
        processor->curveBridge().finishTimedFrame (first, 100.0, -1.0f, false);

        asAudioThread ([this] { processor->curveBridge().dispatchTimedFrames (100.0, false); });
        EXPECT_EQ (stage (c2r2).players[0].getSupersededCount(), 1);
        EXPECT_EQ (playedAfterTakeOver(), 0.2f);
    }

    TEST_F (TimedFrameTest, OnlyDueFramesLeaveAndEarliestFirst)
    {
        makeFrame (0.1f, 200.0);
        makeFrame (0.3f, 50.0);
        makeFrame (0.5f, 900.0);
        asAudioThread ([this] { processor->curveBridge().dispatchTimedFrames (300.0, false); });
        EXPECT_EQ (waitingFrames (c2r2, 0), 1);
        EXPECT_EQ (playedAfterTakeOver(), 0.1f) << "due 50 went first, due 200 replaced it";
    }

    TEST_F (TimedFrameTest, AFourthRebakeForcesTheEarliestOut)
    {
        makeFrame (0.1f, 300.0);
        auto& earliest = makeFrame (0.2f, 100.0);
        makeFrame (0.3f, 200.0);
        ASSERT_EQ (waitingFrames (c2r2, 0), 3);

        TimedFrame* reused = nullptr;
        asAudioThread ([&] { reused = &processor->curveBridge().claimTimedFrame (c2r2, 0); });
        EXPECT_EQ (reused, &earliest);
        EXPECT_EQ (waitingFrames (c2r2, 0), 2);
        EXPECT_EQ (playedAfterTakeOver(), 0.2f) << "the forced-out frame is heard, not dropped";
    }

    TEST_F (TimedFrameTest, CancelDropsEveryWaitingFrameOfTheLayer)
    {
        makeFrame (0.1f, 100.0);
        makeFrame (0.2f, 200.0);
        processor->curveBridge().cancelTimedFrames (c2r2, 0);
        EXPECT_EQ (waitingFrames (c2r2, 0), 0);
        asAudioThread ([this] { processor->curveBridge().dispatchTimedFrames (1.0e9, true); });
        EXPECT_FALSE (stage (c2r2).players[0].hasPendingHandOver());
    }

    TEST_F (TimedFrameTest, WithoutAFreeStagingTableTheFrameStaysPending)
    {
        auto& player = stage (c2r2).players[0];
        int claimed = 0;
        asAudioThread (
            [&]
            {
                // Claimed slots stay busy until published, so the dispatch finds none free.
                while (player.acquireStagingTable() != nullptr)
                    ++claimed;
            });
        ASSERT_GT (claimed, 0);
        makeFrame (0.4f, 10.0);
        asAudioThread ([this] { processor->curveBridge().dispatchTimedFrames (100.0, false); });
        EXPECT_EQ (waitingFrames (c2r2, 0), 1);
    }

    // One engine step's frames with a glide of one step: the crossfade ends one step after the
    // due time, on the step grid, unless the tick grid is switched off.
    struct GlideCase
    {
        const char* name;
        bool tickGridOff;
    };

    class StepGlide : public TimedFrameTest, public ::testing::WithParamInterface<GlideCase>
    {
    protected:
        void SetUp() override
        {
            if (GetParam().tickGridOff)
                setenv ("ZEMRA_TICK_GRID_OFF", "", 1);
            TimedFrameTest::SetUp();
            unsetenv ("ZEMRA_TICK_GRID_OFF");
        }
    };

    TEST_P (StepGlide, AOneStepGlideEndsOneStepAfterItsDueTime)
    {
        ASSERT_EQ (processor->parameterSet().isTickGridOn(), !GetParam().tickGridOff);
        runBlocks (1);
        const float oneStep = processor->curveBridge().getStepSeconds();
        requestRebake (c2r2, true, false, oneStep);
        runBlocks (2); // made in block 2's step, due at 980, dispatched at the end of block 3

        auto& player = stage (c2r2).players[0];
        ASSERT_TRUE (player.hasPendingHandOver());
        player.takeOver();

        // Dispatched from the block that starts at 882: 490 + 980 - 882 samples.
        const float aligned = (float) ((588.0 + 0.01) / rate);
        const float expected = GetParam().tickGridOff ? oneStep : aligned;
        EXPECT_EQ (player.getFadeLength(), (int) ((double) expected * rate));
        EXPECT_EQ (player.getFadeLength(), GetParam().tickGridOff ? (int) ((double) oneStep * rate) : 588);
    }

    INSTANTIATE_TEST_SUITE_P (TimedFrameTest, StepGlide,
                              ::testing::Values (GlideCase{ "tickGrid", false }, GlideCase{ "tickGridOff", true }),
                              [] (const ::testing::TestParamInfo<GlideCase>& caseInfo)
                              { return std::string (caseInfo.param.name); });

    TEST_F (TimedFrameTest, AFlushHandsFramesOverWithTheirOwnGlide)
    {
        runBlocks (1);
        makeFrame (0.3f, 1.0e9, processor->curveBridge().getStepSeconds());
        asAudioThread ([this] { processor->curveBridge().resetAudioClock(); });
        auto& player = stage (c2r2).players[0];
        player.takeOver();
        EXPECT_EQ (player.getFadeLength(), (int) ((double) processor->curveBridge().getStepSeconds() * rate));
    }

    TEST_F (TimedFrameTest, WithChanIndZeroTheSecondPlayerGetsLayerAsFreshTableInTheSameStep)
    {
        ASSERT_GE (stage (c2r2).audio.audioModels[0].insertNode (0.4f, 0.8f), 0);
        runBlocks (1);
        requestRebake (c2r2, true, false, -1.0f); // A requested makes B requested too
        EXPECT_EQ (stage (c2r2).audio.rebakePending[1], 1);
        runBlocks (1);

        const auto& frameA = processor->curveBridge().timedFrame (c2r2, 0, 0);
        const auto& frameB = processor->curveBridge().timedFrame (c2r2, 1, 0);
        ASSERT_TRUE (frameA.waiting && frameB.waiting);
        EXPECT_EQ (frameA.dueTime, frameB.dueTime);
        EXPECT_EQ (std::memcmp (frameA.bakedTable.coarse, frameB.bakedTable.coarse, sizeof (frameA.bakedTable.coarse)),
                   0);
        EXPECT_EQ (std::memcmp (frameA.bakedTable.fine, frameB.bakedTable.fine, sizeof (frameA.bakedTable.fine)), 0);
        EXPECT_FALSE (frameA.bakedTable.identity);
    }

    TEST_F (TimedFrameTest, BetweenTheLayersTheSecondTableIsTheirBlend)
    {
        auto& models = stage (c2r2).audio.audioModels;
        ASSERT_GE (models[1].insertNode (0.5f, 0.9f), 0);
        setChanInd (c2r2, 0.5f);
        runBlocks (1);
        requestRebake (c2r2, false, true, -1.0f);
        EXPECT_EQ (stage (c2r2).audio.rebakeChanInd, 0.5f);
        runBlocks (1);

        CurveTable a, b;
        CurveTable::makeBlank (a);
        CurveTable::makeBlank (b);
        models[0].bake (a, nullptr);
        models[1].bake (b, nullptr);
        const auto& mixed = processor->curveBridge().timedFrame (c2r2, 1, 0).bakedTable;
        int wrong = 0;
        for (int i = 0; i < CurveTable::coarsePointCount; ++i)
            wrong += mixed.coarse[i] != 0.5f * a.coarse[i] + 0.5f * b.coarse[i] ? 1 : 0;
        for (int i = 0; i < CurveTable::finePointCount; ++i)
            wrong += mixed.fine[i] != 0.5f * a.fine[i] + 0.5f * b.fine[i] ? 1 : 0;
        EXPECT_EQ (wrong, 0);
        EXPECT_FALSE (mixed.identity);
        EXPECT_EQ (mixed.fineValid, CurveTable::flagFineValid);
        EXPECT_EQ (waitingFrames (c2r2, 0), 0) << "only layer B was pending";
    }

    TEST_F (TimedFrameTest, ANonFiniteChanIndReadsZero)
    {
        processor->parameterSet().rawParameterValue ("c2r2_chanInd")->store (std::numeric_limits<float>::quiet_NaN());
        requestRebake (c2r2, false, true, -1.0f);
        EXPECT_EQ (stage (c2r2).audio.rebakeChanInd, 0.0f);
    }

    TEST_F (TimedFrameTest, TwelvePendingStagesFourBlocksAheadRebakeThreePerBlock)
    {
        runBlocks (1);
        processor->curveBridge().syncScratch()->stepTime = processor->curveBridge().getClockTotal() + 4.0 * block;
        for (int id = 0; id < numStages; ++id)
            requestRebake (id, true, false, -1.0f);

        const auto pendingStages = [this]
        {
            int count = 0;
            for (int id = 0; id < numStages; ++id)
                count += stage (id).audio.hasPendingRebake() ? 1 : 0;
            return count;
        };
        ASSERT_EQ (pendingStages(), 12);
        processor->curveBridge().rebakeWithinBudget (block);
        EXPECT_EQ (pendingStages(), 9);
        EXPECT_FALSE (stage (0).audio.hasPendingRebake()) << "StageId order";
        EXPECT_TRUE (stage (3).audio.hasPendingRebake());
    }

    TEST_F (TimedFrameTest, AShortAudioModelIsDeferredNeverGrown)
    {
        auto& model = stage (c2r2).audio.audioModels[0];
        model.frames.emplace_back();
        model.frames.back().curve = std::make_unique<model::CurveModel>();
        ASSERT_TRUE (model.needsPreallocation());

        runBlocks (1);
        requestRebake (c2r2, true, false, -1.0f);
        model::BakeScratch::setThreadRealtime (true);
        {
            const ScopedAllocationGuard guard;
            processor->curveBridge().rebakeStage (c2r2);
            EXPECT_EQ (guard.count(), 0u);
        }
        model::BakeScratch::setThreadRealtime (false);
        EXPECT_EQ (stage (c2r2).audio.rebakeRequested[0], 1);
        EXPECT_EQ (waitingFrames (c2r2, 0), 0);
        EXPECT_TRUE (model.needsPreallocation());
    }

    TEST_F (TimedFrameTest, PointSymmetryDecidesAsymmetry)
    {
        CurveTable table = CurveTable::identityTable();
        EXPECT_FALSE (CurveBridge::isAsymmetric (table));
        table.coarse[10] += 0.004f;
        EXPECT_FALSE (CurveBridge::isAsymmetric (table));
        table.coarse[2048 - 10] += 0.002f;
        EXPECT_TRUE (CurveBridge::isAsymmetric (table));
    }
} // namespace
} // namespace shaper::test
