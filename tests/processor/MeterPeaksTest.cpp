/*
 * Renders sines or silence through the processor and reads back what the blocks leave behind:
 * published peaks, the peak hold, clip overshoot and glide counters. Peaks reach the frame state
 * only while meters are wanted, whereas the peak hold works without that request. The DC blocker
 * cases render nothing, since its engagement follows from the parameter values alone.
 */
#include "processor/AudioServicesFixture.h"

#include "processor/FramePositionGlide.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    // What the render path leaves for the editor's meters: the block peaks it publishes while the
    // meters are wanted, the input peak hold, the DC blocker's engagement and the per-stage reset
    // of its own glide state.
    class MeterPeaksTest : public AudioServicesFixture
    {
    protected:
        static constexpr double rate = 48000.0;
        static constexpr int block = 480;

        // The offset by index keeps the sine continuous across blocks; the default of 20 blocks
        // lasts 200 ms.
        void renderSine (float peak, int blocks = 20)
        {
            for (int index = 0; index < blocks; ++index)
            {
                auto buffer = makeSine (block, rate, 440.0, peak, index * block);
                process (buffer);
            }
        }

        const StageFrameState& frame() const { return processor->audioEngine().frameState(); }
    };

    TEST_F (MeterPeaksTest, MeteredBlocksPublishEveryPeakOfTheFrame)
    {
        prepare (rate, block);
        processor->setMetersWanted (true);
        set ("inGain", -6.0f);
        renderSine (0.5f);

        const float raw = frame().rawInputPeakLeft.load();
        // A 10 ms block holds 4.4 cycles of 440 Hz, so its highest sample lies very close to the
        // sine's amplitude.
        EXPECT_NEAR (raw, 0.5f, 0.01f);
        EXPECT_EQ (frame().rawInputPeakRight.load(), raw);
        // Dividing by the measured raw peak leaves the gain alone: -6 dB is a factor of about
        // 0.501.
        EXPECT_NEAR (frame().postGainPeakLeft.load() / raw, std::pow (10.0f, -6.0f / 20.0f), 0.01f);
        EXPECT_EQ (frame().postGainPeakRight.load(), frame().postGainPeakLeft.load());
        EXPECT_GT (frame().preGridPeakLeft.load(), 0.0f);
        EXPECT_GT (frame().postPeak.load(), 0.0f);
        EXPECT_GT (frame().outputPeak.load(), 0.0f);
    }

    TEST_F (MeterPeaksTest, UnwantedMetersPublishNothing)
    {
        prepare (rate, block);
        EXPECT_FALSE (processor->areMetersWanted());
        renderSine (0.5f);
        for (const auto* peak : { &frame().rawInputPeakLeft, &frame().postGainPeakLeft, &frame().outputPeak })
            EXPECT_EQ (peak->load(), 0.0f);
    }

    TEST_F (MeterPeaksTest, ThePeakHoldKeepsTheHighestRawInputUntilCleared)
    {
        prepare (rate, block);
        // The loud blocks come first, so a hold that merely followed the latest block would read
        // 0.2 here.
        renderSine (0.8f, 4);
        renderSine (0.2f, 4);
        EXPECT_NEAR (processor->peakHold(), 0.8f, 0.01f);
        processor->clearPeakHold();
        EXPECT_EQ (processor->peakHold(), 0.0f);
        renderSine (0.2f, 2);
        EXPECT_NEAR (processor->peakHold(), 0.2f, 0.01f);
    }

    TEST_F (MeterPeaksTest, TheClipStagesReportHowFarTheyWentOverTheirCeilings)
    {
        prepare (rate, block);
        processor->setMetersWanted (true);
        set ("inClipOn", 1.0f);
        set ("inClipDb", -12.0f);
        renderSine (1.0f);
        // A peak of 1.0 is 0 dB, which lies 12 dB above the -12 dB ceiling.
        EXPECT_NEAR (processor->inputOverCeilingDb(), 12.0f, 0.5f);
        EXPECT_EQ (processor->outputOverCeilingDb(), 0.0f) << "the output clip stage is off";
    }

    // One row of stage settings with the engagement they should cause; name becomes the end of the
    // test's name.
    struct DcCase
    {
        const char* name;
        float asym, atk, time;
        bool engaged;
    };

    class DcBlockerEngagedTest : public MeterPeaksTest, public ::testing::WithParamInterface<DcCase>
    {
    };

    TEST_P (DcBlockerEngagedTest, AsymmetricDynamicsEngageTheBlocker)
    {
        const auto& c = GetParam();
        // The blocker must start disengaged, or the rows that expect true would prove nothing.
        EXPECT_FALSE (processor->dcBlockerEngaged());
        poke ("c3r2_asym", c.asym);
        poke ("c3r2_atk", c.atk);
        poke ("c3r2_time", c.time);
        // Asymmetry needs a non-zero attack or release beside it: 50 with attack 5 engages the
        // blocker, while 50 alone or both times without asymmetry do not.
        EXPECT_EQ (processor->dcBlockerEngaged(), c.engaged);
    }

    // googletest needs these names to be unique and made of letters and digits, so they hold no
    // spaces.
    INSTANTIATE_TEST_SUITE_P (Cases, DcBlockerEngagedTest,
                              ::testing::Values (DcCase{ "AsymAlone", 50.0f, 0.0f, 0.0f, false },
                                                 DcCase{ "AsymWithAttack", 50.0f, 5.0f, 0.0f, true },
                                                 DcCase{ "AsymWithRelease", 50.0f, 0.0f, 20.0f, true },
                                                 DcCase{ "TimesWithoutAsym", 0.0f, 5.0f, 20.0f, false }),
                              [] (const auto& row) { return std::string (row.param.name); });

    TEST_F (MeterPeaksTest, AStageResetForgetsOnlyThatStagesFramePositionGlide)
    {
        prepare (rate, block);
        // Silent blocks run first so that both glides already have a position. Otherwise the new
        // value would be taken at once as a first one and the assertions below would fail.
        processSilence (2, block);
        set ("c3r2_framePos", 3.0f);
        set ("c2r1_framePos", 3.0f);
        processSilence (1, block);
        auto glide = [this] (int stage) -> const FramePositionGlide&
        { return processor->stageArea().stage (stage).smoothing.frameGlide; };
        // A count below the limit shows that the glide still remembers a recent change, which the
        // reset must wipe for one stage only.
        ASSERT_LT (glide (c3r2).samplesSinceChange(), FramePositionGlide::countLimit);
        ASSERT_LT (glide (c2r1).samplesSinceChange(), FramePositionGlide::countLimit);

        processor->resetStageState (c3r2);
        // -1 and numStages lie just outside the valid stage numbers; neither may disturb the other
        // stage's glide.
        processor->resetStageState (-1);
        processor->resetStageState (numStages);
        processSilence (1, block);
        // A forgotten glide takes its next position at once, as a first one.
        EXPECT_EQ (glide (c3r2).samplesSinceChange(), FramePositionGlide::countLimit);
        EXPECT_LT (glide (c2r1).samplesSinceChange(), FramePositionGlide::countLimit);
    }

} // namespace
} // namespace shaper::test
