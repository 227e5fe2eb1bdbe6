/*
 * Checks how a stage's place on the four by four frame grid decides which cell, saved frame and
 * ghost are in force. The tests set frames and positions through the fixture, then ask the
 * processor's frames() interface, or the plain grid helpers where coordinates are enough. The cell
 * index, ghost weight and nearest frame answer at once, while resets, applied frames, pending
 * captures and dropped ghosts show up only after syncGridCells. Rows and framePosY run in opposite
 * directions, so a row is set as 3 minus the row.
 */
#include "processor/GridCorners.h"
#include "support/AllocationGuard.h"

#include "GridFixture.h"

namespace shaper::test
{
namespace
{
    class GridPositionTest : public GridFixture
    {
    protected:
        /** A ghost captured with the grid at (column, row). */
        void ghostAt (float column, float row)
        {
            // Saves frame 0 only when the layer has none, so a test that stored its own frames
            // keeps them. With no saved frame at all, the next syncGridCells would drop the ghost
            // again.
            if (!layer().hasFrames())
                save (0, 0.3f);
            position (column, 3.0f - row);
            processor->frames().captureGhost (stage, 0);
            // A failed ASSERT leaves only this helper; the calling test runs on.
            ASSERT_TRUE (processor->frames().hasGhost (stage));
        }
    };

    TEST_F (GridPositionTest, CellIndexOfTheStagePositionAndOfPlainCoordinates)
    {
        struct StageCase
        {
            float framePos, framePosY;
            int cell;
        };
        // A cell is row * 4 + column, each rounded to the nearest whole number with halves going
        // up. In the first case column 2.5 becomes 3, and framePosY 0.5 is row 2.5, which also
        // becomes 3, so the cell is 3 * 4 + 3 = 15.
        const StageCase stageCases[] = {
            { 2.5f, 0.5f, 15 }, { 0.0f, 3.0f, 0 }, { 1.5f, 1.0f, 10 }, { 0.49f, 2.6f, 0 }, { 3.0f, 0.0f, 15 }
        };
        for (const auto& c : stageCases)
        {
            position (c.framePos, c.framePosY);
            EXPECT_EQ (processor->frames().stageCellIndex (stage), c.cell) << c.framePos << ", " << c.framePosY;
        }

        struct PlainCase
        {
            float x, y;
            int cell;
        };
        // Here y is the row itself, and coordinates beyond the grid land on its edge: row -0.6
        // counts as row 0, and (3.4, 5.0) becomes column 3, row 3, cell 15.
        const PlainCase plainCases[] = { { 2.0f, -0.6f, 2 }, { 2.5f, 2.5f, 15 }, { -1.0f, 0.0f, 0 },
                                         { 3.4f, 5.0f, 15 }, { 0.5f, 0.49f, 1 }, { 1.0f, -0.4f, 1 } };
        for (const auto& c : plainCases)
            EXPECT_EQ (FrameGrid::gridCellIndex (c.x, c.y), c.cell) << c.x << ", " << c.y;

        EXPECT_EQ (processor->frames().stageCellIndex (-1), -1);
        EXPECT_EQ (processor->frames().stageCellIndex (numStages), -1);
    }

    TEST_F (GridPositionTest, TheGhostWeighsOneMinusItsDistanceOnEachAxis)
    {
        ghostAt (1.0f, 2.0f);
        struct Case
        {
            float column, row, weight;
        };
        // The factors of the two axes are multiplied. At (1.25, 1.5) the ghost at (1, 2) is 0.25
        // and 0.5 away, so the weight is 0.75 * 0.5 = 0.375. One whole cell away on a single axis
        // is enough for zero, as (2, 2) shows.
        const Case cases[] = { { 1.5f, 2.0f, 0.5f },
                               { 2.0f, 2.0f, 0.0f },
                               { 1.0f, 2.0f, 1.0f },
                               { 1.25f, 1.5f, 0.375f },
                               { 0.0f, 0.0f, 0.0f } };
        for (const auto& c : cases)
        {
            position (c.column, 3.0f - c.row);
            EXPECT_FLOAT_EQ (processor->frames().gridCellWeight (stage), c.weight) << c.column << ", " << c.row;
            // This version takes position and ghost as plain numbers and needs no stage. Both have
            // to follow the same formula, so a change to one must be made in the other.
            EXPECT_FLOAT_EQ (GridCorners::ghostWeight (c.column, c.row, 1.0f, 2.0f), c.weight) << "audio side";
        }
        EXPECT_EQ (processor->frames().gridCellWeight (numStages), 0.0f);
    }

    TEST_F (GridPositionTest, EditsGoToTheGhostOnlyOnItsPositionAndNotWhileMorphBlending)
    {
        ghostAt (1.0f, 2.0f);
        auto* ghost = record().frames.ghost.curve.get();
        // Row 2 is framePosY 3 - 2 = 1, so this is exactly the ghost's place.
        position (1.0f, 1.0f);
        EXPECT_EQ (&processor->model().curveForEdit (stage, 0), ghost);
        // The ghost stands in for layer 0 alone; layer 1 keeps its own curve even here.
        EXPECT_EQ (&processor->model().curveForEdit (stage, 1), &record().layers[1]);
        processor->morph().setMorphBlending (true);
        EXPECT_EQ (&processor->model().curveForEdit (stage, 0), &layer());
        processor->morph().setMorphBlending (false);
        // Half a column away the ghost still weighs 0.5, yet edits go to the layer: being near the
        // ghost is not enough.
        position (1.5f, 1.0f);
        EXPECT_EQ (&processor->model().curveForEdit (stage, 0), &layer());
    }

    TEST_F (GridPositionTest, TheNearestSavedFrameSearchesDownwardFirst)
    {
        save (0, 0.2f);
        save (9, 0.4f);
        struct Case
        {
            int cell;
            int nearest;
        };
        // The search runs from the stage's cell down to 0 before it looks above. From 8 the answer
        // is 0 although 9 is right beside it; from 12 it passes 11 and 10 and stops at 9.
        const Case cases[] = { { 5, 0 }, { 12, 9 }, { 9, 9 }, { 0, 0 }, { 8, 0 } };
        for (const auto& c : cases)
        {
            processor->frames().selectFrameCell (stage, c.cell);
            EXPECT_EQ (processor->frames().nearestSavedFrame (stage), c.nearest) << "cell " << c.cell;
        }

        layer().clearFrame (0);
        processor->frames().selectFrameCell (stage, 5);
        EXPECT_EQ (processor->frames().nearestSavedFrame (stage), 9) << "then upward";
        // Frame 2 lies below cell 5 and would win the downward search if a stored table alone were
        // enough.
        store (2, 0.5f);
        EXPECT_EQ (processor->frames().nearestSavedFrame (stage), 9) << "a frame without its curve is passed over";
    }

    TEST_F (GridPositionTest, WithSixFramesTheSearchStartsAtTheLast)
    {
        save (3, 0.2f);
        save (5, 0.4f);
        // The list reaches only to the highest saved cell, here indices 0 to 5, so cell 15 lies
        // past its end and cannot be used as an index directly.
        ASSERT_EQ (layer().frames.size(), 6u);
        processor->frames().selectFrameCell (stage, 15);
        EXPECT_EQ (processor->frames().nearestSavedFrame (stage), 5);
        layer().clearFrame (5);
        EXPECT_EQ (processor->frames().nearestSavedFrame (stage), 3);
        layer().clearFrame (3);
        EXPECT_EQ (processor->frames().nearestSavedFrame (stage), -1);
    }

    TEST_F (GridPositionTest, TheFirstSavedFrameResetsLayerAToTheDefaultLineAtTheNextSync)
    {
        // The default line has three nodes, so the inserted one makes four; the node counts below
        // tell an edited curve from a reset one.
        ASSERT_GE (layer().insertNode (0.3f, 0.6f), 0);
        processor->frames().syncGridCells();
        ASSERT_EQ (layer().nodes.size(), 4u) << "no saved frame: the curve stays";

        save (0, 0.3f);
        // Read after the save, so that only the sync can account for the rise.
        const auto loads = layer().loadRevision;
        processor->frames().syncGridCells();
        EXPECT_EQ (layer().nodes.size(), 3u);
        EXPECT_TRUE (layer().isIdentityLine());
        EXPECT_GT (layer().loadRevision, loads);
        EXPECT_EQ (record().gridBookkeeping.lastApplied, 0) << "then the whole cell's frame is applied";

        ASSERT_GE (layer().insertNode (0.3f, 0.6f), 0);
        processor->frames().syncGridCells();
        EXPECT_EQ (layer().nodes.size(), 4u) << "only the first frame resets";
    }

    TEST_F (GridPositionTest, APendingCaptureWaitsWhileANodeIsDragged)
    {
        save (0, 0.3f);
        position (0.0f, 3.0f);
        processor->frames().refreshGridCells(); // the grid cache now sits on the position
        ASSERT_GE (processor->frames().gridCache (stage).x, 0.0f);
        processor->model().stageEditState (stage).ghostCaptureRequest = true;

        // A sync that cannot serve the request has to leave it set, or the capture would be lost
        // once the drag ends.
        processor->model().beginNodeDrag();
        processor->frames().syncGridCells();
        EXPECT_FALSE (processor->frames().hasGhost (stage));
        EXPECT_TRUE (processor->model().stageEditState (stage).ghostCaptureRequest);

        processor->model().endNodeDrag();
        processor->frames().syncGridCells();
        EXPECT_TRUE (processor->frames().hasGhost (stage));
        EXPECT_FALSE (processor->model().stageEditState (stage).ghostCaptureRequest);
    }

    TEST_F (GridPositionTest, LosingEverySavedFrameDropsTheGhostWithoutAnUndoStep)
    {
        ghostAt (0.0f, 0.0f);
        // Counted after the setup, so undo steps from saving and capturing play no part.
        const int before = steps();
        layer().clearFrame (0);
        processor->frames().syncGridCells();
        EXPECT_FALSE (processor->frames().hasGhost (stage));
        EXPECT_EQ (steps(), before);
        EXPECT_EQ (record().gridBookkeeping.lastApplied, -1);
    }

    TEST_F (GridPositionTest, TheGridRevisionMovesWhenTheNearestFrameChanges)
    {
        save (0, 0.3f);
        save (2, 0.5f);
        processor->frames().syncGridCells();
        // The sync before this settles the bookkeeping for the two new frames; without it the next
        // one could still move the revision.
        const int revision = processor->frames().ghostRevision.load();
        processor->frames().syncGridCells();
        EXPECT_EQ (processor->frames().ghostRevision.load(), revision) << "nothing moved";
        processor->frames().selectFrameCell (stage, 2);
        processor->frames().syncGridCells();
        EXPECT_GT (processor->frames().ghostRevision.load(), revision);
        EXPECT_EQ (record().gridBookkeeping.lastNearest, 2);
        EXPECT_EQ (record().gridBookkeeping.lastApplied, 2);
    }

    TEST_F (GridPositionTest, TheGhostTableBakesOnceARevisionAndNeverAllocatesOnTheAudioThread)
    {
        EXPECT_EQ (processor->frames().ghostTable (stage), nullptr);
        ghostAt (1.0f, 1.0f);
        const auto* table = processor->frames().ghostTable (stage);
        ASSERT_NE (table, nullptr);
        const float before = table->point (3000);

        auto& ghost = *record().frames.ghost.curve;
        // Changing the ghost's nodes in place leaves the baked table as it was. Code that edits
        // this curve has to call bumpGhostRevision afterwards.
        ASSERT_GE (ghost.insertNode (0.5f, 0.9f), 0);
        EXPECT_EQ (processor->frames().ghostTable (stage)->point (3000), before) << "the revision did not move";
        ASSERT_TRUE (processor->frames().bumpGhostRevision (stage));
        asAudio (
            [this]
            {
                // The guard lives only inside the lambda, so it covers the bake and not the setup
                // around it.
                const ScopedAllocationGuard guard;
                processor->frames().ghostTableOffline (stage);
            });
        EXPECT_NE (processor->frames().ghostTable (stage)->point (3000), before);

        // While morph blending is on, curveForEdit hands out the layer's curve instead of the
        // ghost, and in the same state the bump is refused.
        processor->morph().setMorphBlending (true);
        EXPECT_FALSE (processor->frames().bumpGhostRevision (stage));
    }

    TEST_F (GridPositionTest, AccessorsAnswerEmptyForABadStageOrNoGhost)
    {
        float x = 0.0f, y = 0.0f;
        EXPECT_EQ (processor->frames().ghostCellIndex (stage), -1);
        EXPECT_FALSE (processor->frames().ghostPosition (stage, x, y));
        EXPECT_FALSE (processor->frames().hasGhost (-1));
        EXPECT_EQ (processor->frames().layerCurve (numStages, 0), nullptr);
        // A stage has layers 0 and 1, so 2 is the first index without a curve.
        EXPECT_EQ (processor->frames().layerCurve (stage, 2), nullptr);
        EXPECT_EQ (processor->frames().layerCurve (stage, 1), &record().layers[1]);
        EXPECT_EQ (processor->frames().nearestSavedFrame (numStages), -1);
        EXPECT_FALSE (processor->frames().bumpGhostRevision (stage));

        ghostAt (2.0f, 1.0f);
        // The answer is in column and row, not in parameter values: ghostAt set framePosY to 3 - 1
        // = 2, while y comes back as 1.
        ASSERT_TRUE (processor->frames().ghostPosition (stage, x, y));
        EXPECT_EQ (x, 2.0f);
        EXPECT_EQ (y, 1.0f);
    }
} // namespace
} // namespace shaper::test
