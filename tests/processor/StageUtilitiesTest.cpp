/*
 * Drives the per-stage services through the processor and reads the results back from the model,
 * the audio engine or the parameters. Several of them work in two steps: one call records or
 * requests something, and a later call takes it and clears it. That holds for the histogram bins,
 * the held peaks, the pending EQ engines and the curve split flags, so the order of calls inside
 * these tests matters. The remaining tests cover which EQ nodes are written and which changes
 * count as the user's.
 */
#include "processor/AudioServicesFixture.h"
#include "processor/CurveEditFixture.h"

#include "params/ChangeOrigin.h"

namespace shaper::test
{
namespace
{
    class StageUtilitiesTest : public CurveEditFixture
    {
    };

    struct HistogramCase
    {
        // Becomes the suffix of the generated test name, so it must be unique and contain only
        // letters, digits or underscores.
        const char* name;
        float x;
        int bin; // -1: nothing recorded
    };

    class HistogramBinTest : public StageUtilitiesTest, public ::testing::WithParamInterface<HistogramCase>
    {
    };

    TEST_P (HistogramBinTest, SamplesOfTheSelectedStageFallIntoTheirBin)
    {
        const auto& c = GetParam();
        auto& levels = processor->model().getLevelMeters();
        // Recording compares its stage with this selection, so it has to be stored before the
        // first sample arrives.
        levels.selectedStage.store (c2r1);

        processor->audioEngine().recordStageHistogram (c2r1, c.x);
        processor->audioEngine().recordStageHistogram (c2r2, c.x); // not selected

        // The sum over all bins shows that nothing landed elsewhere. Had the c2r2 sample been
        // counted too, the total would be 2.
        float total = 0.0f;
        for (const auto& bin : levels.raw)
            total += bin.load();
        EXPECT_EQ (total, c.bin < 0 ? 0.0f : 1.0f);
        // A case that records nothing carries -1, which must not be used as an index.
        if (c.bin >= 0)
        {
            EXPECT_EQ (levels.raw[(size_t) c.bin].load(), 1.0f);
        }
    }

    // The values fit 256 equal bins over -1 to 1: 0.5 lies at 0.75 of the range, and 0.75 * 256 =
    // 192. By the same rule +1 would give 256, so it is held in the last bin, 255. A tiny value
    // and an infinite one are both dropped.
    INSTANTIATE_TEST_SUITE_P (
        Cases, HistogramBinTest,
        ::testing::Values (HistogramCase{ "PlusOne", 1.0f, 255 }, HistogramCase{ "MinusOne", -1.0f, 0 },
                           HistogramCase{ "Half", 0.5f, 192 }, HistogramCase{ "BelowTheFloor", 0.00005f, -1 },
                           HistogramCase{ "NotFinite", std::numeric_limits<float>::infinity(), -1 }),
        [] (const auto& row) { return std::string (row.param.name); });

    TEST_F (StageUtilitiesTest, TheDisplayTakesTheRawBinsAndEmptiesThem)
    {
        auto& levels = processor->model().getLevelMeters();
        levels.selectedStage.store (c2r1);
        // This call must come before the recording, because it would wipe samples recorded
        // earlier.
        processor->audioEngine().updateHistogramDisplay (true, 512, 48000.0); // activates and clears
        for (int i = 0; i < 10; ++i)
            processor->audioEngine().recordStageHistogram (c2r1, 1.0f);
        processor->audioEngine().updateHistogramDisplay (true, 512, 48000.0);
        EXPECT_FLOAT_EQ (levels.display[c2r1][255].load(), 10.0f / 1024.0f);
        // Emptying the raw bin keeps the same ten samples from being counted again at the next
        // update.
        EXPECT_EQ (levels.raw[255].load(), 0.0f);
        EXPECT_GT (levels.displayPeak[c2r1].load(), 0.0f);
        processor->audioEngine().updateHistogramDisplay (false, 512, 48000.0);
        EXPECT_FALSE (levels.active.load());
    }

    // The level tools take what the renderer measured: the centre stage's held input peak (kept
    // only while the meters are wanted) and the grid input's held peak (kept on every block).
    class LevelToolsTest : public AudioServicesFixture
    {
    protected:
        static constexpr double rate = 48000.0;
        static constexpr int block = 480;

        // Runs 20 blocks of 480 samples, 200 ms at this rate, so the 440 Hz sine passes its peak
        // many times and the holds settle on it. The metering wish is stored before the first
        // block, since it decides whether the stage's hold is kept.
        void renderSine (float peak, bool metered)
        {
            prepare (rate, block);
            processor->audioEngine().kernelState().metersWanted.store (metered ? 1 : 0);
            for (int index = 0; index < 20; ++index)
            {
                // The last argument is where the block begins within the whole run, for example
                // 1440 for the fourth block.
                auto buffer = makeSine (block, rate, 440.0, peak, index * block);
                process (buffer);
            }
        }

        // Only reads the hold; it is compensateStageDrive that empties it.
        float centreHold() const
        {
            return processor->audioEngine().frameState().meters.stages[c2r2].stagePeakHold.load();
        }
    };

    // About 0.2512 as a linear peak.
    const float minusTwelveDb = std::pow (10.0f, -12.0f / 20.0f);

    struct LevelCase
    {
        const char* name;
        float peak; // of the sine, linear; 0: silence
        bool metered;
        float drive;  // the expected "c2r2_drive" after compensation
        float inGain; // the expected "inGain" after normalisation
    };

    class LevelToolsCaseTest : public LevelToolsTest, public ::testing::WithParamInterface<LevelCase>
    {
    };

    // Each tool turns a held peak into the gain that brings it to full scale: 0.2512 is -12 dB, so
    // the parameter becomes +12.
    TEST_P (LevelToolsCaseTest, DriveAndInputGainBecomeMinusTheHeldLevel)
    {
        const auto& c = GetParam();
        renderSine (c.peak, c.metered);
        processor->compensateStageDrive (c2r2);
        processor->normalizeInput();
        // The parameters keep hundredths of a decibel.
        EXPECT_NEAR (get ("c2r2_drive"), c.drive, 0.01f);
        EXPECT_NEAR (get ("inGain"), c.inGain, 0.01f);
    }

    // The zeros are parameters left alone: with an empty hold there is no level to compensate, and
    // silence must not ask for endless gain. The unmetered row also shows that the two tools read
    // separate holds, as only inGain moves.
    INSTANTIATE_TEST_SUITE_P (
        Cases, LevelToolsCaseTest,
        ::testing::Values (LevelCase{ "MinusTwelveMetered", minusTwelveDb, true, 12.0f, 12.0f },
                           LevelCase{ "HalfScaleMetered", 0.5f, true, 6.0206f, 6.0206f },
                           // Unmetered blocks leave the stage's hold alone; the input's is kept anyway.
                           LevelCase{ "MinusTwelveUnmetered", minusTwelveDb, false, 0.0f, 12.0f },
                           LevelCase{ "SilenceMetered", 0.0f, true, 0.0f, 0.0f }),
        [] (const auto& row) { return std::string (row.param.name); });

    TEST_F (LevelToolsTest, TakingAHoldEmptiesItSoASecondClickChangesNothing)
    {
        renderSine (minusTwelveDb, true);
        // Without a filled hold the later check for zero would prove nothing, so the test stops
        // here if rendering left none.
        ASSERT_NEAR (centreHold(), minusTwelveDb, 1.0e-3f);
        processor->compensateStageDrive (c2r2);
        processor->normalizeInput();
        EXPECT_EQ (centreHold(), 0.0f);

        // Both values differ from the 12 dB the first click wrote, so a second click that still
        // wrote something would show.
        set ("c2r2_drive", 3.0f);
        set ("inGain", -2.0f);
        processor->compensateStageDrive (c2r2);
        processor->normalizeInput();
        EXPECT_EQ (get ("c2r2_drive"), 3.0f);
        EXPECT_EQ (get ("inGain"), -2.0f);
    }

    TEST_F (StageUtilitiesTest, AnEqNodeEnabledOnTheAudioThreadWaitsForTheTickForItsEngine)
    {
        // Each stage has two EQ sides: its own id, and that id plus numStages for the pre EQ.
        constexpr int side = c2r2 + numStages; // its pre EQ
        constexpr int enabled = 10;
        processor->eqNodes().eqNodeBank (side).value (3, enabled) = 1.0f;

        asAudioThread ([this] { processor->eqNodes().ensureStageEqEngine (side); });
        EXPECT_FALSE (processor->audioEngine().stageEqEngines().hasStageEqEngine (side));
        // The audio thread only leaves a request, one bit per side, and builds nothing itself. The
        // shift needs side to stay below 32.
        EXPECT_EQ (processor->audioEngine().stageEqEngines().getPendingEngineMask(), 1u << side);

        // The tick builds the engine and clears the request bit, so the same request is not served
        // twice.
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_TRUE (processor->audioEngine().stageEqEngines().hasStageEqEngine (side));
        EXPECT_EQ (processor->audioEngine().stageEqEngines().getPendingEngineMask(), 0u);

        // A side without an enabled node gets none, on any thread.
        processor->eqNodes().ensureStageEqEngine (c2r1);
        EXPECT_FALSE (processor->audioEngine().stageEqEngines().hasStageEqEngine (c2r1));
    }

    TEST_F (StageUtilitiesTest, OnlyASideThatDiffersFromTheDefaultsWritesItsNodes)
    {
        juce::ValueTree tree ("STATE");
        processor->eqNodes().writeStageEqNodes (tree, c2r1);
        EXPECT_EQ (tree.getNumChildren(), 0);

        processor->eqNodes().eqNodeBank (c2r1 + numStages).value (2, 10) = 1.0f;
        processor->eqNodes().writeStageEqNodes (tree, c2r1 + numStages);
        // A side number out of range adds no child, which leaves the count below at one.
        processor->eqNodes().writeStageEqNodes (tree, 99);
        ASSERT_EQ (tree.getNumChildren(), 1);
        EXPECT_TRUE (tree.getChild (0).hasType ("EQNODES"));
    }

    TEST_F (StageUtilitiesTest, UserEditsMarkTheStageOnlyOutsideSystemScopes)
    {
        {
            // The origin holds only while this object lives, so the braces end it before the next
            // one begins.
            const ChangeOrigin origin (ChangeOrigin::stateRestore);
            processor->model().markStageUserEdited (c3r3);
        }
        EXPECT_FALSE (processor->model().stageEditState (c3r3).userEdited);
        {
            // A randomiser roll counts as a user edit, unlike a state restore. It comes second
            // because the mark, once set, would spoil the check for false above.
            const ChangeOrigin origin (ChangeOrigin::randomiserRoll);
            processor->model().markStageUserEdited (c3r3);
        }
        EXPECT_TRUE (processor->model().stageEditState (c3r3).userEdited);
    }

    TEST_F (StageUtilitiesTest, CurveSplitChangesRaiseBothFlagsAndAskForSynchronisation)
    {
        // Drops any flags raised earlier, so the checks below see only these edits.
        processor->clearChangeFlags();
        setPlain ("c2r1_drive", 3.0f);
        EXPECT_EQ (processor->getChangeFlags() & 3, 0) << "not a listened parameter";
        setPlain ("c2r1_symWarp", 50.0f);
        // The value 3 is both low bits together: one change must raise the two of them.
        EXPECT_EQ (processor->getChangeFlags() & 3, 3);
        // A listened parameter alone is not a split change; only the chanInd edit below raises
        // those flags.
        EXPECT_FALSE (processor->model().isCurveSplitChanged (0));

        setPlain ("c2r1_chanInd", 0.3f);
        EXPECT_TRUE (processor->model().isCurveSplitChanged (0));
        EXPECT_TRUE (processor->model().isCurveSplitChanged (1));
        processor->model().syncModelSide (dt, -1.0f);
        EXPECT_FALSE (processor->model().isCurveSplitChanged (0)) << "the model side takes its flag";
        // The two flags have separate takers, so the second must survive the model side's
        // synchronisation or its own taker would miss the change.
        EXPECT_TRUE (processor->model().isCurveSplitChanged (1));
        EXPECT_TRUE (processor->model().anyStageUsesChanInd());
    }

} // namespace
} // namespace shaper::test
