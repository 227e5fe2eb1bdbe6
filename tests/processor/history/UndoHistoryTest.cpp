/*
 * Edits curves, parameters and cells on a real processor and checks which commits become undo
 * steps and what undo and redo restore. An edit changes the live state at once; the later commit
 * compares that state with the baseline and records a step if they differ. Time comes from a
 * counter the tests advance by hand, so the coalescing window is checked to the millisecond
 * without waiting.
 */
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    // Curve steps record only what changed since the baseline; a run of commits with one key stays
    // one step while each follows the last within 450 ms.
    class UndoHistoryTest : public test::ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            ProcessorFixture::SetUp();
            // The lambda reads the member at each call, so adding to clock moves the history's
            // time at once. It has to be installed again whenever SetUp runs.
            processor->history().setUndoClock ([this] { return clock; });
        }

        // Changes the live curve only; nothing is recorded until a test commits.
        void moveNode (float y) { processor->model().curveForEdit (2, 0).nodes[0].y = y; }

        std::uint32_t clock = 1000;
    };

    TEST_F (UndoHistoryTest, TheFirstCommitWithoutChangeRecordsNothing)
    {
        processor->history().commitUndoTransaction ("nothing");
        EXPECT_FALSE (processor->history().undoManager().canUndo());
    }

    TEST_F (UndoHistoryTest, UndoAndRedoRestoreTheCurveAndParameters)
    {
        moveNode (0.5f);
        // The node and the parameter change before a single commit, so one undo must take both
        // back and one redo must restore both.
        processor->parameters().getParameter ("c1r1_drive")->setValueNotifyingHost (0.8f);
        processor->history().commitUndoTransaction ("edit");
        ASSERT_TRUE (processor->history().undoManager().canUndo());
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "edit");

        ASSERT_TRUE (processor->history().undo());
        EXPECT_TRUE (StateCodec::isCurveAtReset (*processor->stateCodec().stageCurve (2, 0)));
        const auto* drive = processor->parameters().getParameter ("c1r1_drive");
        EXPECT_FLOAT_EQ (drive->getValue(), drive->getDefaultValue());

        ASSERT_TRUE (processor->history().redo());
        EXPECT_FLOAT_EQ (processor->stateCodec().stageCurve (2, 0)->nodes[0].y, 0.5f);
        EXPECT_FLOAT_EQ (drive->getValue(), 0.8f);
    }

    TEST_F (UndoHistoryTest, OneKeyCoalescesWithinItsWindow)
    {
        struct Case
        {
            std::uint32_t gap;
            int steps;
        };
        // The window includes its end: a second commit 450 ms after the first extends the step,
        // one at 451 ms starts another.
        for (const auto& c : { Case{ 450, 1 }, Case{ 451, 2 } })
        {
            // Starts each case with an empty history. The clock is not reset, so the second case
            // runs from 1450 to 1901; only the gap matters.
            SetUp();
            moveNode (0.1f);
            processor->history().commitUndoTransactionCoalesced ("wheel", 7);
            clock += c.gap;
            moveNode (0.2f);
            processor->history().commitUndoTransactionCoalesced ("wheel", 7);
            EXPECT_EQ (steps(), c.steps) << "gap " << c.gap;

            // The extended step's redo reaches its newest state.
            while (processor->history().undoManager().canUndo())
                processor->history().undo();
            while (processor->history().undoManager().canRedo())
                processor->history().redo();
            // Both cases end at 0.2. With a single step this shows that extending it replaced the
            // 0.1 it first recorded as its redo state.
            EXPECT_FLOAT_EQ (processor->stateCodec().stageCurve (2, 0)->nodes[0].y, 0.2f);
        }
    }

    TEST_F (UndoHistoryTest, AfterAnUndoTheSameKeyStartsANewStep)
    {
        moveNode (0.1f);
        processor->history().commitUndoTransactionCoalesced ("wheel", 7);
        processor->history().undo();
        // Ten milliseconds and the same key would normally extend the step, so the undo in between
        // is the only thing that prevents it.
        clock += 10;
        moveNode (0.3f);
        processor->history().commitUndoTransactionCoalesced ("wheel", 7);
        // A new step replaces the undone one; an extension would have left none to undo.
        EXPECT_EQ (steps(), 1);
        processor->history().undo();
        EXPECT_TRUE (StateCodec::isCurveAtReset (*processor->stateCodec().stageCurve (2, 0)));
    }

    TEST_F (UndoHistoryTest, ACommitInsideAWholeStateStepRecordsNothing)
    {
        // A named object, so the whole-state step stays open until the test ends; an unnamed
        // temporary would close at the semicolon, before the commits.
        History::WholeStateStep step (processor->history());
        ASSERT_EQ (processor->history().wholeStateStepDepth(), 1);
        moveNode (0.4f);
        processor->history().commitUndoTransaction ("inside");
        processor->history().commitUndoTransactionCoalesced ("inside", 3);
        EXPECT_FALSE (processor->history().undoManager().canUndo());
    }

    TEST_F (UndoHistoryTest, ADeletedCellAloneIsAStepAndItsUndoBringsTheCellBack)
    {
        // Beside the centre cell, so that deleting it reroutes nothing: the cell is all that changes.
        ASSERT_TRUE (processor->grid().createCell (c2r1));
        // Drops whatever creating the cell recorded, so that a step found later can only come from
        // the deletion.
        processor->history().undoManager().clearUndoHistory();
        const auto withCell = wholeState();

        processor->grid().deleteCell (c2r1);
        ASSERT_FALSE (processor->grid().cellExists (c2r1));
        // Proves the premise before the commit: tree bytes and parameters equal the baseline, so a
        // commit that compared only those two would record nothing and lose the deletion.
        CurveSnapshot now;
        processor->history().captureCurveSnapshot (now);
        ASSERT_EQ (now.treeBytes, processor->history().baseline().treeBytes);
        ASSERT_EQ (now.parameters, processor->history().baseline().parameters);
        // Taken before the commit, as the state that redo must reproduce.
        const auto withoutCell = wholeState();

        processor->history().commitUndoTransaction ("Delete cell");
        ASSERT_TRUE (processor->history().undoManager().canUndo());
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Delete cell");

        ASSERT_TRUE (processor->history().undo());
        EXPECT_TRUE (processor->grid().cellExists (c2r1));
        EXPECT_EQ (wholeState(), withCell);
        ASSERT_TRUE (processor->history().redo());
        EXPECT_FALSE (processor->grid().cellExists (c2r1));
        EXPECT_EQ (wholeState(), withoutCell);
    }

} // namespace
} // namespace shaper
