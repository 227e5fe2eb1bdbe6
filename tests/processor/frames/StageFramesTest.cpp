/*
 * Drives the publication of a stage's frames and inspects the bank that comes out. A test changes
 * the saved frames or the ghost, publishes as the tick does, and takes the bank as the audio side
 * would. Publishing does something only when the stage's signature has changed, and a publication
 * can be taken once, so the order of change, publish and take matters. The later tests turn to the
 * storage behind it: when it counts as lacking, and what happens when a bank is absent on the
 * audio thread.
 */
#include "support/ConstantCurveTable.h"
#include "support/ProcessorFixture.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    // Compares exactly, which suits saved tables that reach the bank unchanged. Cells blended from
    // a neighbour need a tolerance instead.
    bool holdsConstant (const CurveTable& table, float value)
    {
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            if (table.point (i) != value)
                return false;
        return true;
    }

    // Exact equality can be asked for because both tables come from baking the same curve.
    bool samePoints (const CurveTable& a, const CurveTable& b)
    {
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            if (a.point (i) != b.point (i))
                return false;
        return true;
    }

    class StageFramesTest : public ProcessorFixture
    {
    protected:
        StageRecord& stage() { return processor->stageArea().stage (stageUnderTest); }
        SlotExchange<FrameBank*>& exchange() { return stage().frames.bankExchange; }

        /** Takes what the audio side would take; null when nothing new was published. */
        const FrameBank* take() { return exchange().take() ? exchange().frontSlot() : nullptr; }

        static constexpr int stageUnderTest = c2r2;
    };

    TEST_F (StageFramesTest, AStageWithNoSavedFrameNeverPublishesUntilItGetsOne)
    {
        publishStageFramesAsTheTick (*processor, stageUnderTest);
        // A stage that never had a frame gets no bank either, so publishing for it leaves no
        // storage behind.
        EXPECT_EQ (take(), nullptr);
        EXPECT_TRUE (stage().frames.banks.empty());

        ASSERT_TRUE (stage().layers[0].storeFrame (2, constantTable (0.25f)));
        publishStageFramesAsTheTick (*processor, stageUnderTest);
        const FrameBank* bank = take();
        ASSERT_NE (bank, nullptr);
        EXPECT_TRUE (holdsConstant (bank->frames[2], 0.25f));
        EXPECT_FALSE (bank->frames[2].identity);
        // The first call published nothing and used up no number, so this bank is the first in the
        // sequence.
        EXPECT_EQ (bank->sequence, 1);
        // The producer's next back slot is created at once, so later publications never allocate.
        EXPECT_EQ (stage().frames.banks.size(), 2u);
        EXPECT_NE (exchange().backSlot(), nullptr);

        // Unchanged signature: nothing new.
        publishStageFramesAsTheTick (*processor, stageUnderTest);
        EXPECT_EQ (take(), nullptr);

        // Back to none saved is a change too, and publishes a bank of identity frames.
        stage().layers[0].clearFrame (2);
        publishStageFramesAsTheTick (*processor, stageUnderTest);
        bank = take();
        ASSERT_NE (bank, nullptr);
        EXPECT_EQ (bank->anySaved, 0);
        EXPECT_TRUE (bank->frames[2].identity);
        // The call with the unchanged signature did not advance the sequence, so this is 2 and not
        // 3.
        EXPECT_EQ (bank->sequence, 2);
    }

    TEST_F (StageFramesTest, AGhostInCellFiveIsFrameFiveAndTheGhostTable)
    {
        auto ghost = std::make_unique<model::CurveModel>();
        ASSERT_GE (ghost->insertNode (0.5f, 0.9f), 0);
        CurveTable expected;
        CurveTable::makeBlank (expected);
        // The expected table has to be baked before the curve moves into the stage, because the
        // local pointer is null after that.
        ghost->bake (expected, nullptr);

        auto& frames = stage().frames;
        frames.ghost.curve = std::move (ghost);
        // Cell and coordinates are set by hand here and have to agree: row 1 * 4 + column 1 = 5.
        frames.ghost.cell = 5;
        frames.ghost.gridX = 1.0f;
        frames.ghost.gridY = 1.0f;
        ASSERT_TRUE (stage().layers[0].storeFrame (5, constantTable (-0.5f)));

        publishStageFramesAsTheTick (*processor, stageUnderTest);
        const FrameBank* bank = take();
        ASSERT_NE (bank, nullptr);
        EXPECT_EQ (bank->hasGhost, 1);
        EXPECT_EQ (bank->ghostCell, 5);
        EXPECT_EQ (bank->ghostX, 1.0f);
        EXPECT_FALSE (bank->ghostTable.identity);
        EXPECT_FALSE (bank->frames[5].identity);
        EXPECT_TRUE (samePoints (bank->ghostTable, expected));
        EXPECT_TRUE (samePoints (bank->frames[5], expected)) << "the ghost trumps the saved frame";
        // Cell 4, beside the saved frame, is filled from it: half the frame, half the line.
        EXPECT_FALSE (bank->frames[4].identity);
        // This comes to -0.75, where -1 is the line's first point and -0.5 the saved table. The
        // fill thus uses the frame saved in cell 5, not the ghost that replaces it there.
        EXPECT_NEAR (bank->frames[4].coarse[0], 0.5f * -1.0f + 0.5f * -0.5f, 1.0e-6f);
    }

    TEST_F (StageFramesTest, OneSavedFrameCountsAndAsksForNoFrameGridSet)
    {
        model::CurveModel snapshot;
        ASSERT_TRUE (stage().layers[0].setFrame (0, snapshot, constantTable (0.5f)));
        processor->frames().ensureFrameBanks();

        bool needed = false;
        processor->frames().needsFrameStorage (needed);
        EXPECT_FALSE (needed);
        // A frame grid set is called for only from two saved frames on, while the bake buffer is
        // already there with one.
        EXPECT_EQ (processor->frames().frameGridTables (stageUnderTest), nullptr);
        EXPECT_FALSE (stage().frames.frameBakeBuffer.empty());

        publishStageFramesAsTheTick (*processor, stageUnderTest);
        const FrameBank* bank = take();
        ASSERT_NE (bank, nullptr);
        EXPECT_EQ (bank->savedCount, 1);
        EXPECT_EQ (bank->anySaved, 1);
        EXPECT_EQ (bank->slotCount, 1);
        // Only bit 0 is set, for the frame in cell 0.
        EXPECT_EQ (bank->savedMask, 1u);
        EXPECT_EQ (bank->hasGhost, 0);
        // The empty cells are filled from the one saved frame, fading toward the line with distance.
        for (int cell = 1; cell < framesPerSet; ++cell)
            EXPECT_FALSE (bank->frames[(size_t) cell].identity) << "cell " << cell;
        // Cell 15 is three columns and three rows from cell 0. Each axis leaves 0.25 of the frame,
        // together 0.0625, so the expected point is 0.9375 * -1 + 0.0625 * 0.5 = -0.90625.
        const float fade15 = 0.25f * 0.25f;
        EXPECT_NEAR (bank->frames[15].coarse[0], (1.0f - fade15) * -1.0f + fade15 * 0.5f, 1.0e-6f);
    }

    // Which shortage sets the flag; each row starts from a stage whose storage is complete.
    struct StorageCase
    {
        const char* name;
        int savedFrames;
        bool dropGridFrameTables;
        bool dropFrameScratch;
        bool expectNeeded;
    };

    class FrameStorageCases : public StageFramesTest, public ::testing::WithParamInterface<StorageCase>
    {
    };

    TEST_P (FrameStorageCases, TheFlagFollowsWhatTheNextPublicationNeeds)
    {
        const auto& row = GetParam();
        // The tables hold 0.1, 0.2 and so on, so no two frames are alike.
        for (int n = 0; n < row.savedFrames; ++n)
            ASSERT_TRUE (stage().layers[0].storeFrame (n, constantTable (0.1f * float (n + 1))));
        processor->frames().ensureFrameBanks();

        // With a single saved frame there is no grid set to drop, and resetting the empty pointer
        // changes nothing.
        if (row.dropGridFrameTables)
            stage().frames.gridFrameTables.reset();
        if (row.dropFrameScratch)
            stage().frames.frameMorphScratch.reset();

        // Has to start as false: the call leaves the flag alone when nothing is lacking, so an old
        // true would read as a shortage.
        bool needed = false;
        processor->frames().needsFrameStorage (needed);
        EXPECT_EQ (needed, row.expectNeeded);

        // The flag is only ever raised.
        bool raised = true;
        processor->frames().needsFrameStorage (raised);
        EXPECT_TRUE (raised);
    }

    // The rows pin down the thresholds. The grid set is needed with two saved frames but not with
    // one, the scratch curve is needed with one, and a stage without saved frames needs neither,
    // even with both dropped.
    INSTANTIATE_TEST_SUITE_P (StageFramesTest, FrameStorageCases,
                              ::testing::Values (StorageCase{ "complete", 2, false, false, false },
                                                 StorageCase{ "twoSavedWithoutGridSet", 2, true, false, true },
                                                 StorageCase{ "oneSavedWithoutGridSet", 1, true, false, false },
                                                 StorageCase{ "oneSavedWithoutBakeCurve", 1, false, true, true },
                                                 StorageCase{ "noneSavedWithoutAnything", 0, true, true, false }),
                              [] (const ::testing::TestParamInfo<StorageCase>& caseInfo)
                              { return std::string (caseInfo.param.name); });

    TEST_F (StageFramesTest, OnTheAudioThreadAMissingBankIsOnlyCounted)
    {
        ASSERT_TRUE (stage().layers[0].storeFrame (0, constantTable (0.3f)));
        // As the offline engine step does: on the rendering thread, inside the edit handshake.
        processor->setAudioThreadId (currentThreadIdentity());
        // Entering and leaving the render have to be paired, and the thread identity is given back
        // afterwards. Otherwise the publication further down would still run as the audio thread
        // and again only be counted.
        processor->editGate().enterRender();
        processor->frames().publishStageFramesOffline (stageUnderTest);
        processor->editGate().leaveRender();
        processor->setAudioThreadId (noThread);

        EXPECT_EQ (stage().frames.bankMisses.load(), 1);
        EXPECT_TRUE (stage().frames.banks.empty());
        EXPECT_EQ (take(), nullptr);

        // The signature was not stored: the next publication off the audio thread goes through.
        publishStageFramesAsTheTick (*processor, stageUnderTest);
        // The saved frame has not changed since the failed attempt, so a signature stored back
        // then would make this call publish nothing.
        EXPECT_NE (take(), nullptr);
    }

    TEST_F (StageFramesTest, OutOfRangeStagesAreIgnored)
    {
        // Takes the first index beyond each end of the valid range. Publishing returns no result
        // to compare, so the check is that both calls come back without touching a stage that does
        // not exist.
        publishStageFramesAsTheTick (*processor, -1);
        publishStageFramesAsTheTick (*processor, numStages);
        EXPECT_EQ (processor->frames().frameGridTables (numStages), nullptr);
    }
} // namespace
} // namespace shaper::test
