/*
 * Checks the operations on wavetable cells: selecting, pinning, reverting, copying, swapping,
 * clearing and reconditioning. A cell's status comes from two things held apart, the table in the
 * layer and the frame map entry in the kept source, and the fixture changes them separately to
 * bring about each status. The tests then run one operation and look at its result code, the
 * statuses and the undo history. Pinned, edited and own cells count as protected, so a selection
 * leaves them alone unless it is told to replace them.
 */
#include "parts/WavetableCells.h"

#include "chain/CurveTable.h"
#include "support/ProcessorFixture.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    using namespace wt;

    constexpr int frameSize = 2048;

    /** Frame k of the test source: a sine of k + 1 cycles, so every frame conditions differently. */
    std::vector<float> sourceSamples (int frames)
    {
        std::vector<float> samples ((size_t) (frameSize * frames));
        for (int k = 0; k < frames; ++k)
            for (int i = 0; i < frameSize; ++i)
                samples[(size_t) (k * frameSize + i)] =
                    0.8f * (float) std::sin (juce::MathConstants<double>::twoPi * (k + 1) * i / frameSize);
        return samples;
    }

    // A flat table that matches none of the sine frames, so storing it over a filled cell is seen
    // as an edit. The points are written directly, so the flag word and the identity mark have to
    // be set by hand as well.
    CurveTable constantTable (float value)
    {
        CurveTable table;
        CurveTable::makeBlank (table);
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            table.point (i) = value;
        table.setFlagWord (CurveTable::flagFineValid);
        table.identity = false;
        return table;
    }

    class WavetableCellsTest : public ProcessorFixture
    {
    protected:
        static constexpr int stage = 5;

        /** Keeps a source of the given frames and places frame k into cell k for the first cells. */
        void keepSource (int frames, int placed)
        {
            // Only the source keeps all the frames; cells from "placed" on stay empty. The source
            // must be in place before the cells are filled from it, and the baseline is taken last
            // so that it includes both.
            const auto samples = sourceSamples (frames);
            auto& kept = processor->frames().stageSource (stage);
            kept.source = makeSource (samples.data(), samples.size(), frameSize, frames, false);
            ASSERT_TRUE (kept.hasSource());
            for (int cell = 0; cell < placed; ++cell)
                ASSERT_TRUE (fillCellFromSource (layer(), kept, cell, cell));
            processor->history().recaptureBaseline();
        }

        model::CurveModel& layer() { return processor->stageArea().stage (stage).layers[0]; }
        // A reference to the processor's own record, so the tests see the effect of an operation
        // or an undo without fetching a copy.
        StageSource& kept() { return processor->frames().stageSource (stage); }
        int status (int cell) { return cellStatus (layer(), kept(), cell); }
        // Changes the table but not the frame map. The entry still names its source frame, and the
        // mismatch makes the cell count as edited.
        void redraw (int cell) { ASSERT_TRUE (layer().storeFrame (cell, constantTable (0.25f))); }
        void ownFrame (int cell)
        {
            redraw (cell);
            // Clearing the entry while the table stays gives a cell that has a curve but no source
            // frame.
            kept().frameMap[(size_t) cell] = {};
        }
        juce::String lastStep() { return processor->history().undoManager().getUndoDescription(); }
        int steps() { return processor->history().undoManager().getUndoDescriptions().size(); }
    };

    TEST_F (WavetableCellsTest, StatusesFollowTheFrameMapAndTheTables)
    {
        keepSource (8, 4);
        ASSERT_EQ (pinCell (*processor, stage, 1, true), cellDone);
        redraw (2);
        ownFrame (3);
        const int expected[] = { cellFromSource, cellPinned, cellEdited, cellOwnFrame, cellEmpty };
        for (int cell = 0; cell < 5; ++cell)
        {
            EXPECT_EQ (status (cell), expected[cell]) << cell;
        }
        // The summary for the whole stage must agree with the status worked out cell by cell.
        const auto info = stageSourceInfo (*processor, stage);
        for (int cell = 0; cell < 5; ++cell)
        {
            EXPECT_EQ (info.cells[(size_t) cell].state, expected[cell]) << cell;
        }
    }

    TEST_F (WavetableCellsTest, AnEditedCellSurvivesReselectionUnlessProtectedCellsAreReplaced)
    {
        keepSource (20, 3);
        redraw (1);
        ASSERT_EQ (pinCell (*processor, stage, 2, true), cellDone);
        FrameSelection even;
        CellReport report;
        ASSERT_EQ (reselectFrames (*processor, stage, even, false, report, true), cellDone);
        // The 16 cells less the edited one and the pinned one. With replacement allowed, the
        // second call fills all 16 and also removes the pin.
        EXPECT_EQ (report.count, 14);
        EXPECT_EQ (report.skipped, (std::vector<int>{ 1, 2 }));
        EXPECT_EQ (status (1), cellEdited);
        EXPECT_EQ (status (2), cellPinned);
        EXPECT_EQ (lastStep(), "Select wavetable frames");

        ASSERT_EQ (reselectFrames (*processor, stage, even, true, report, true), cellDone);
        EXPECT_EQ (report.count, 16);
        EXPECT_TRUE (report.skipped.empty());
        for (int cell = 0; cell < frameMapCells; ++cell)
        {
            EXPECT_EQ (status (cell), cellFromSource) << cell;
        }
    }

    TEST_F (WavetableCellsTest, ANarrowRangeEmptiesTheRemainingSourceCellsOnly)
    {
        // Cells 0 to 2 become pinned, edited and own, which leaves cells 3 to 7 filled from the
        // source and the rest empty.
        keepSource (20, 8);
        ASSERT_EQ (pinCell (*processor, stage, 0, true), cellDone);
        redraw (1);
        ownFrame (2);
        FrameSelection narrow;
        narrow.from = 4;
        narrow.to = 6;
        CellReport report;
        ASSERT_EQ (reselectFrames (*processor, stage, narrow, false, report, true), cellDone);
        // Both ends belong to the range, so 4 to 6 gives three frames. With the three protected
        // cells that leaves 16 - 3 - 3 = 10 cells empty, including some that were filled before.
        EXPECT_EQ (report.count, 3);
        EXPECT_EQ (status (0), cellPinned);
        EXPECT_EQ (status (1), cellEdited);
        EXPECT_EQ (status (2), cellOwnFrame);
        int fromSource = 0, empty = 0;
        for (int cell = 0; cell < frameMapCells; ++cell)
        {
            fromSource += status (cell) == cellFromSource ? 1 : 0;
            empty += status (cell) == cellEmpty ? 1 : 0;
        }
        EXPECT_EQ (fromSource, 3);
        EXPECT_EQ (empty, 10);
        EXPECT_EQ (kept().pick.first, 4);
        EXPECT_EQ (kept().pick.last, 6);
    }

    TEST_F (WavetableCellsTest, PinningNeedsASourceFrameAndRecordsEachStep)
    {
        keepSource (8, 2);
        ownFrame (1);
        // A pin holds a cell to its source frame, and an own frame has none, so the call is
        // refused.
        EXPECT_EQ (pinCell (*processor, stage, 1, true), cellBadArgument);
        const int before = steps();
        ASSERT_EQ (pinCell (*processor, stage, 0, true), cellDone);
        EXPECT_EQ (lastStep(), "Pin wavetable slot");
        ASSERT_EQ (pinCell (*processor, stage, 0, false), cellDone);
        EXPECT_EQ (lastStep(), "Unpin wavetable slot");
        EXPECT_EQ (steps(), before + 2);
        // Takes back only the unpinning; the pin was a step of its own and is still there.
        ASSERT_TRUE (processor->history().undo());
        EXPECT_EQ (status (0), cellPinned);
    }

    TEST_F (WavetableCellsTest, RevertingRefillsFromTheSourceFrameButNotAnOwnFrame)
    {
        keepSource (8, 2);
        ownFrame (1);
        EXPECT_EQ (revertCell (*processor, stage, 1), cellBadFrame);
        redraw (0);
        // Makes the redraw a step of its own, so the undo below goes back to the edited cell and
        // not to the state before the redraw.
        processor->history().commitUndoTransaction ("Redraw");
        ASSERT_EQ (status (0), cellEdited);
        ASSERT_EQ (revertCell (*processor, stage, 0), cellDone);
        EXPECT_EQ (status (0), cellFromSource);
        EXPECT_EQ (lastStep(), "Revert wavetable slot");
        ASSERT_TRUE (processor->history().undo());
        EXPECT_EQ (status (0), cellEdited);
    }

    TEST_F (WavetableCellsTest, CopyingOntoItselfOrClearingNothingRecordsNoStep)
    {
        keepSource (8, 0);
        // This cell holds a curve but no source frame, so it is not among the cells that clearing
        // looks for.
        ownFrame (0);
        const int before = steps();
        int cleared = -1;
        // Both calls succeed although there is nothing to do, and the count of steps must not
        // change. The counter starts at -1 to show that 0 is really written.
        EXPECT_EQ (copyCell (*processor, stage, 0, 0), cellDone);
        EXPECT_EQ (clearSourceCells (*processor, stage, cleared), cellDone);
        EXPECT_EQ (cleared, 0);
        EXPECT_EQ (steps(), before);
    }

    TEST_F (WavetableCellsTest, CopyMovesTheEntryWithoutItsPinAndClearEmptiesSourceCells)
    {
        keepSource (8, 3);
        ASSERT_EQ (pinCell (*processor, stage, 0, true), cellDone);
        // The copy takes the table and the source frame number but not the pin, so cell 9 is open
        // to later selections and is emptied by the clearing below.
        ASSERT_EQ (copyCell (*processor, stage, 0, 9), cellDone);
        EXPECT_EQ (lastStep(), "Copy frame");
        EXPECT_EQ (kept().frameMap[9].frame, 0);
        EXPECT_EQ (status (9), cellFromSource);

        int cleared = 0;
        ASSERT_EQ (clearSourceCells (*processor, stage, cleared), cellDone);
        EXPECT_EQ (cleared, 3); // cells 1, 2 and 9; the pinned cell stays
        EXPECT_EQ (lastStep(), "Clear wavetable cells");
        EXPECT_EQ (status (0), cellPinned);
        for (const int cell : { 1, 2, 9 })
        {
            EXPECT_EQ (status (cell), cellEmpty) << cell;
            EXPECT_EQ (kept().frameMap[(size_t) cell].frame, -1) << cell;
        }
    }

    TEST_F (WavetableCellsTest, SwapAndDeleteCarryTheEntriesThroughTheGridOperations)
    {
        keepSource (8, 2);
        // Cell 6 is empty, so the swap amounts to a move: the entry for frame 0 goes along and
        // cell 0 is left without one.
        ASSERT_EQ (swapCells (*processor, stage, 0, 6), cellDone);
        EXPECT_EQ (lastStep(), "Arrange grid");
        EXPECT_EQ (kept().frameMap[6].frame, 0);
        EXPECT_EQ (kept().frameMap[0].frame, -1);
        EXPECT_EQ (status (6), cellFromSource);
        // Both cells are empty by now, and swapping two empty cells is refused. Deleting an empty
        // cell, as at the end, still counts as done.
        EXPECT_EQ (swapCells (*processor, stage, 0, 3), cellBadArgument);

        ASSERT_EQ (deleteCell (*processor, stage, 6), cellDone);
        EXPECT_EQ (lastStep(), "Delete frame");
        EXPECT_EQ (kept().frameMap[6].frame, -1);
        EXPECT_EQ (status (6), cellEmpty);
        EXPECT_EQ (deleteCell (*processor, stage, 6), cellDone);
    }

    TEST_F (WavetableCellsTest, SelectingOneSourceFrameRespectsProtectionUnlessForced)
    {
        keepSource (8, 2);
        redraw (1);
        // Eight frames are numbered 0 to 7, so 8 is the first one outside. The next call names a
        // valid frame but meets an edited cell.
        EXPECT_EQ (selectSourceFrame (*processor, stage, 0, 8, false), cellBadFrame);
        EXPECT_EQ (selectSourceFrame (*processor, stage, 1, 5, false), cellProtected);
        ASSERT_EQ (selectSourceFrame (*processor, stage, 1, 5, true), cellDone);
        EXPECT_EQ (lastStep(), "Select wavetable frame");
        EXPECT_EQ (kept().frameMap[1].frame, 5);
        EXPECT_EQ (status (1), cellFromSource);
        ASSERT_TRUE (processor->history().undo());
        // The undo brings back the entry from keepSource, which had put frame 1 into cell 1.
        EXPECT_EQ (kept().frameMap[1].frame, 1);
    }

    // The first case breaks all three conditions at once and must report the stage; the third has
    // a morph running and no source and must report the morph. Changing the order of the checks in
    // any of the four operations would change these codes.
    TEST_F (WavetableCellsTest, ChecksRunStageThenMorphThenSource)
    {
        struct Case
        {
            int stageIndex;
            bool morphing;
            bool source;
            int expected;
        };
        const Case cases[] = {
            { 12, true, false, cellBadArgument },
            { -1, false, true, cellBadArgument },
            { stage, true, false, cellMorphRunning },
            { stage, false, false, cellNoSource },
        };
        for (const auto& c : cases)
        {
            // Drops the source of the case before, since only the case that asks for one gets it
            // back.
            kept().reset();
            if (c.source)
            {
                keepSource (8, 1);
            }
            processor->morph().bookkeeping().gestureActive = c.morphing;
            CellReport report;
            EXPECT_EQ (reselectFrames (*processor, c.stageIndex, {}, false, report, true), c.expected);
            EXPECT_EQ (pinCell (*processor, c.stageIndex, 0, true), c.expected);
            EXPECT_EQ (revertCell (*processor, c.stageIndex, 0), c.expected);
            EXPECT_EQ (setFrameRange (*processor, c.stageIndex, 0, 3, true), c.expected);
        }
        processor->morph().bookkeeping().gestureActive = false;
    }

    TEST_F (WavetableCellsTest, ReconditioningRefillsSourceCellsAndListsProtectedOnes)
    {
        keepSource (8, 4);
        redraw (1);
        ASSERT_EQ (pinCell (*processor, stage, 2, true), cellDone);
        ownFrame (3);
        const auto before = kept().frameMap[0].fingerprint;
        CellReport report;
        ASSERT_EQ (reconditionCells (*processor, stage, 0.5f, 0.3f, 20.0f, report), cellDone);
        // Only cell 0 is refilled. Cells 1 and 2 have a source frame but are protected, so they
        // are listed as skipped; cell 3 has no source frame and is neither counted nor listed.
        EXPECT_EQ (report.count, 1);
        EXPECT_EQ (report.skipped, (std::vector<int>{ 1, 2 }));
        // Other conditioning values give another table from the same frame, so the fingerprint
        // changes. It is stored anew with the table, or the cell would count as edited afterwards.
        EXPECT_NE (kept().frameMap[0].fingerprint, before);
        EXPECT_EQ (status (0), cellFromSource);
        EXPECT_EQ (kept().am, 0.5f);
        EXPECT_EQ (kept().lp, 0.3f);
        EXPECT_EQ (kept().sk, 20.0f);
    }

    TEST_F (WavetableCellsTest, SourceFrameSamplesCopyOnlyFramesInsideTheSource)
    {
        keepSource (8, 0);
        std::vector<float> out;
        EXPECT_FALSE (sourceFrameSamples (*processor, stage, 8, out));
        EXPECT_FALSE (sourceFrameSamples (*processor, 12, 0, out));
        ASSERT_TRUE (sourceFrameSamples (*processor, stage, 2, out));
        ASSERT_EQ (out.size(), (size_t) frameSize);
        // Frame 2 starts at 2 * 2048 = 4096 in the source. The copy holds the samples as they were
        // kept, without the conditioning that cells receive.
        EXPECT_EQ (out[0], sourceSamples (8)[(size_t) (2 * frameSize)]);
        EXPECT_FLOAT_EQ (out[512], sourceSamples (8)[(size_t) (2 * frameSize + 512)]);
    }
} // namespace
} // namespace shaper::test
