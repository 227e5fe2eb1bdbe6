/*
 * Exercises one stage's four by four grid of saved frames: how empty cells are filled, how frames
 * are saved, moved, deleted and bounced, and how the results reach the audio thread. Cases usually
 * put constant tables into a layer, call the processor's frames() and then read the layer, the
 * frame position, the undo text or the returned table pointers. Later cases play the audio thread
 * by giving the processor the current thread's identity. That identity has to be set back to
 * noThread before any step that may allocate or publish as the message thread.
 */
#include "processor/IdentityCurveTable.h"
#include "support/AllocationGuard.h"
#include "support/ConstantCurveTable.h"
#include "support/ProcessorFixture.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    class FrameGridTest : public ProcessorFixture
    {
    protected:
        static constexpr int stage = c2r2;

        // Returns the live model, so a case can change a layer behind the processor's back. Layer
        // 0 is layer A and layer 1 is layer B.
        model::CurveModel& layer (int n = 0) { return processor->stageArea().stage (stage).layers[(size_t) n]; }
        // A constant table lets a reading at any point tell which frame it came from. The ASSERT
        // leaves just this helper when it fails; the calling test runs on.
        void store (int cell, float value = 0.5f) { ASSERT_TRUE (layer().storeFrame (cell, constantTable (value))); }
        float plain (const char* name)
        {
            return processor->parameters().getRawParameterValue (juce::String (stagePrefix (stage)) + name)->load();
        }
        /** The cell the frame position sits on (-1 between cells). */
        int positionCell()
        {
            // The parameter counts rows from the bottom and the cells count from the top, hence
            // the 3 minus. With framePos 2 and framePosY 2 the row is 1 and the cell is 2 + 4 * 1
            // = 6. The test against floor catches a position between cells, which has no single
            // cell to name.
            const float x = plain ("framePos"), row = 3.0f - plain ("framePosY");
            if (x != std::floor (x) || row != std::floor (row))
                return -1;
            return (int) x + 4 * (int) row;
        }
        juce::String lastStep() { return processor->history().undoManager().getUndoDescription(); }
        /** Moves the live curve so that a save has something to record. */
        void editCurve() { ASSERT_GE (layer().insertNode (0.3f, 0.6f), 0); }
    };

    TEST_F (FrameGridTest, OneFrameInCellFiveFillsTheGridWithDistanceFades)
    {
        std::array<bool, framesPerSet> set{};
        std::array<const float*, framesPerSet> saved{};
        std::vector<float> frame ((size_t) CurveTable::totalPointCount, 0.5f);
        set[5] = true;
        saved[5] = frame.data();
        FrameSet storage;
        std::array<bool, framesPerSet> filled{};
        FrameGrid::fillFrameGrid (set, saved, identityCurveTable, storage, filled);

        struct Case
        {
            int cell;
            double frameShare;
        };
        // The shares fit a straight fade along each axis, reaching the identity line one step
        // outside the grid, with the two axes multiplied. Cell 5 is column 1, row 1. Column 0 lies
        // halfway to column -1 and gets 1/2; columns 2 and 3 lie on the way to column 4 and get
        // 2/3 and 1/3. So cell 0 has 1/2 * 1/2 = 0.25 and cell 15 has 1/3 * 1/3 = 1/9.
        const Case cases[] = { { 0, 0.25 }, { 6, 2.0 / 3.0 }, { 15, 1.0 / 9.0 },
                               { 4, 0.5 },  { 1, 0.5 },       { 9, 2.0 / 3.0 } };
        for (const auto& c : cases)
        {
            ASSERT_TRUE (filled[(size_t) c.cell]) << c.cell;
            for (const int point : { 0, 700, 2048, 3000 })
            {
                // The part the frame does not cover is identity, so the two shares add up to 1.
                // The 0.5 is the constant value of the saved frame.
                const double expected = (1.0 - c.frameShare) * identityCurveTable.point (point) + c.frameShare * 0.5;
                EXPECT_NEAR (storage[(size_t) c.cell].point (point), expected, 1.0e-5) << c.cell << " @ " << point;
            }
        }
        // The fill covers empty cells. A cell that already has a frame is not reported as filled.
        EXPECT_FALSE (filled[5]);
    }

    TEST_F (FrameGridTest, NoFrameOrAllSixteenFillNothing)
    {
        FrameGrid::FrameTableRefs out;
        processor->frames().frameGridTables (layer(), stage, out);
        for (const auto* table : out)
            EXPECT_EQ (table, nullptr);

        for (int cell = 0; cell < framesPerSet; ++cell)
            store (cell);
        processor->frames().frameGridTables (layer(), stage, out);
        for (const auto* table : out)
            EXPECT_EQ (table, nullptr);

        // With one gap in a full grid just that cell gets a computed table. A null entry therefore
        // does not mean the cell is silent: cell 4 is null because it has its own saved frame.
        layer().clearFrame (3);
        processor->frames().frameGridTables (layer(), stage, out);
        EXPECT_NE (out[3], nullptr);
        EXPECT_EQ (out[4], nullptr);
    }

    TEST_F (FrameGridTest, SaveFrameAppendsAfterTheLastRecord)
    {
        // A single frame in cell 15 makes the list sixteen records long, and saving appends after
        // the last record, not into the first gap. There is no cell 16, so the save is refused.
        store (15);
        editCurve();
        EXPECT_FALSE (processor->frames().saveFrame (stage)) << "sixteen records, though most are empty";
        layer().clearFrame (15);

        // The last record is now cell 5, so the save goes to cell 6 although cells 1 to 4 are
        // free. The position follows: cell 6 is column 2, row 1, the same pair the morph key holds
        // below.
        store (0);
        store (5);
        editCurve();
        ASSERT_TRUE (processor->frames().saveFrame (stage));
        EXPECT_TRUE (layer().hasFrame (6));
        EXPECT_EQ (positionCell(), 6);
        EXPECT_EQ (lastStep(), "Save frame");
        EXPECT_TRUE (layer().isIdentityLine()) << "the live curve was bounced into its base table";
        EXPECT_FALSE (layer().baseTable.empty());
        const auto& key = processor->frames().frameMorphKeys[(size_t) stage];
        EXPECT_EQ (key.x, 2.0f);
        EXPECT_EQ (key.y, 1.0f);
        EXPECT_EQ (key.framesRevision, layer().framesRevision);
    }

    TEST_F (FrameGridTest, StoringAFrameKeepsThePadsAndTameWhereTheyAreAndTheCurveSoundingTheSame)
    {
        // The stretch of the first warp pad and TAME's first control moved, the curve bent.
        editCurve();
        ASSERT_TRUE (layer().setAlgoValue ("xform.stretch", 0, 0.4f));
        const int tame = layer().opSlotOfAlgo ("tame.slew");
        ASSERT_GE (tame, 0);
        ASSERT_TRUE (layer().setOpSlotControl (tame, 0, 0.6f));
        const auto stretch = layer().opSlotOfAlgo ("xform.stretch");
        CurveTable before, after;
        // Baked once, before either save, so both rounds of the loop are compared with the
        // original sound and a drift that builds up over two saves would show.
        CurveTable::makeBlank (before);
        layer().bake (before, nullptr);

        for (const int cell : { 0, 5 })
        {
            ASSERT_TRUE (processor->frames().saveFrameToCell (stage, cell)) << cell;
            EXPECT_EQ (layer().opSlots[(size_t) stretch].values[0], 0.4f) << "pad 1 stays after cell " << cell;
            EXPECT_EQ (layer().opSlots[(size_t) tame].values[0], 0.6f) << "TAME stays after cell " << cell;
            CurveTable::makeBlank (after);
            layer().bake (after, nullptr);
            for (const int i : { 0, 300, 700, 1024, 1400, 1800, 2048, 3075 })
                EXPECT_NEAR (after.point (i), before.point (i), 1.0e-3f) << "the same curve @ " << i;
        }
        // The frame holds the shape without the pads, which act on it live.
        EXPECT_TRUE (layer().hasFrame (5));
        ASSERT_NE (layer().frames[5].curve, nullptr);
        // Had the pad's 0.4 gone into the frame as well, the stretch would act twice, once from
        // the frame and once live.
        EXPECT_NE (layer().frames[5].curve->opSlots[(size_t) stretch].values[0], 0.4f);
    }

    TEST_F (FrameGridTest, SaveFrameToCellOnePastTheLastIsSaveFrame)
    {
        store (0);
        editCurve();
        // After store (0) the list has one record, so cell 1 is where saveFrame would append, and
        // the undo text shows that route was taken.
        ASSERT_TRUE (processor->frames().saveFrameToCell (stage, 1));
        EXPECT_EQ (lastStep(), "Save frame");
        editCurve();
        // Cell 9 lies beyond the end of a list of two. The list grows to ten records, with cells 2
        // to 8 left empty between them.
        ASSERT_TRUE (processor->frames().saveFrameToCell (stage, 9));
        EXPECT_EQ (lastStep(), "Save frame to cell");
        EXPECT_EQ (positionCell(), 9);
        EXPECT_EQ ((int) layer().frames.size(), 10);
        // A cell or a stage outside the range is refused with false and not clamped.
        EXPECT_FALSE (processor->frames().saveFrameToCell (stage, 16));
        EXPECT_FALSE (processor->frames().saveFrameToCell (12, 0));
    }

    TEST_F (FrameGridTest, ArrangeGridMovesThePositionWithTheFrame)
    {
        struct Case
        {
            const char* what;
            float x, y; // frame position as setFramePosition takes it
            int from, to;
            bool targetSet;
            int expectedCell; // -1: between cells, unchanged
        };
        // Position (2, 1) is cell 2 + 4 * 1 = 6, the target. Moving 1 onto an occupied 6 swaps the
        // two frames, so a position on the target goes to 1 with the frame it was on. Position (3,
        // 3) is cell 15, which takes no part, and 1.5 lies on no cell, so both stay put.
        const Case cases[] = {
            { "selected to empty", 1, 0, 1, 6, false, 6 },
            { "onto occupied, position on target", 2, 1, 1, 6, true, 1 },
            { "position elsewhere", 3, 3, 1, 6, true, 15 },
            { "between cells", 1.5f, 0, 1, 6, false, -1 },
        };
        for (const auto& c : cases)
        {
            // Starts each case over. Frames left in cells 1 and 6 by the case before would spoil
            // the check on whether cell 1 is empty afterwards.
            SetUp();
            store (1, 0.25f);
            if (c.targetSet)
                store (6, -0.25f);
            processor->frames().setFramePosition (stage, c.x, c.y);
            ASSERT_TRUE (processor->frames().arrangeGrid (stage, c.from, c.to)) << c.what;
            EXPECT_EQ (positionCell(), c.expectedCell) << c.what;
            EXPECT_EQ (layer().frameTable (6)[0], 0.25f) << c.what;
            EXPECT_EQ (layer().hasFrame (1), c.targetSet) << c.what;
            EXPECT_EQ (lastStep(), "Arrange grid") << c.what;
        }
        // After the last case cell 6 is the one holding a frame. The move from 6 to 16 thus has a
        // valid source and fails on its target alone.
        EXPECT_FALSE (processor->frames().arrangeGrid (stage, 1, 1));
        EXPECT_FALSE (processor->frames().arrangeGrid (stage, 2, 3)) << "no frame in the source cell";
        EXPECT_FALSE (processor->frames().arrangeGrid (stage, 6, 16));
    }

    TEST_F (FrameGridTest, DeletingTheLastSetCellShortensTheList)
    {
        store (2);
        store (7);
        processor->frames().deleteFrame (stage, 7);
        // Cell 7 was the last record, and the empty ones before it go with it. The list ends at
        // cell 2 again, hence three records.
        EXPECT_EQ ((int) layer().frames.size(), 3);
        EXPECT_EQ (lastStep(), "Delete frame");
        const auto steps = processor->history().undoManager().getUndoDescriptions().size();
        // Both cells are empty, 7 past the end of the list and 0 inside it. Neither call may add
        // an undo step that would undo nothing.
        processor->frames().deleteFrame (stage, 7);
        processor->frames().deleteFrame (stage, 0);
        EXPECT_EQ (processor->history().undoManager().getUndoDescriptions().size(), steps);
    }

    TEST_F (FrameGridTest, BounceOnLayerBLeavesTheFrameMorphKey)
    {
        // Made-up values, so that any rewriting of the key shows. Bouncing layer B must leave
        // them, while the bounce of layer A further down replaces 77 with the layer's own
        // revision.
        processor->frames().frameMorphKeys[(size_t) stage] = { 1.0f, 2.0f, 77, 3, 0.5f, 0.5f };
        ASSERT_GE (layer (1).insertNode (0.4f, 0.2f), 0);
        ASSERT_TRUE (processor->frames().bounceCurve (stage, 1));
        const auto& key = processor->frames().frameMorphKeys[(size_t) stage];
        EXPECT_EQ (key.x, 1.0f);
        EXPECT_EQ (key.framesRevision, 77);
        EXPECT_FALSE (layer (1).baseTable.empty());
        EXPECT_TRUE (layer (1).isIdentityLine());

        ASSERT_TRUE (processor->frames().bounceCurve (stage, 0));
        EXPECT_EQ (processor->frames().frameMorphKeys[(size_t) stage].framesRevision, layer().framesRevision);
        EXPECT_EQ (lastStep(), "Bounce curve");
    }

    TEST_F (FrameGridTest, TheTickTakesFramePositionRequestsAndPendingFrames)
    {
        // The request is just left for the tick to pick up, so the position must not have moved
        // before tick runs.
        processor->frames().requestFramePosition (stage, 2.0f, 1.0f);
        EXPECT_NE (positionCell(), 6);
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_EQ (positionCell(), 6);

        std::vector<model::CurveFrame> list (3);
        list[2].set = true;
        // A queued frame needs a table of full length and the baked flag, as it is given here
        // without a curve to bake from.
        list[2].table.assign ((size_t) CurveTable::totalPointCount, 0.125f);
        list[2].baked = true;
        const auto revision = layer().framesRevision;
        processor->frames().queuePendingFrames (stage, std::move (list));
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_TRUE (layer().hasFrame (2));
        EXPECT_EQ ((int) layer().frames.size(), 3);
        EXPECT_GT (layer().framesRevision, revision);
    }

    TEST_F (FrameGridTest, TheAudioThreadFillsFromTheCacheWithoutAllocating)
    {
        store (5);
        FrameGrid::FrameTableRefs out;
        processor->setAudioThreadId (currentThreadIdentity());
        {
            // The inner block ends the guard before the expectations, which may allocate when they
            // print a message.
            const ScopedAllocationGuard guard;
            processor->frames().frameGridTablesOffline (layer(), stage, out);
        }
        EXPECT_EQ (out[0], nullptr) << "no cache storage yet";
        EXPECT_EQ (processor->frames().refusedAllocations.load(), 1);
        EXPECT_EQ (processor->frames().frameGridMisses.load(), 1);

        processor->setAudioThreadId (noThread);
        // Off the audio thread the same question may allocate, and this call creates the cache
        // storage that the guarded call below depends on.
        processor->frames().frameGridTables (layer(), stage, out);
        ASSERT_NE (out[0], nullptr);
        // A new frame makes the cached fill out of date. The audio thread can now refill it in
        // place, because the storage exists: cell 7 gets a table, cell 6 holds its own frame and
        // stays null, and the miss count remains at the 1 from the first attempt.
        store (6);
        processor->setAudioThreadId (currentThreadIdentity());
        {
            const ScopedAllocationGuard guard;
            processor->frames().frameGridTablesOffline (layer(), stage, out);
        }
        processor->setAudioThreadId (noThread);
        ASSERT_NE (out[7], nullptr);
        EXPECT_EQ (out[6], nullptr);
        EXPECT_EQ (processor->frames().frameGridMisses.load(), 1);
    }

    TEST_F (FrameGridTest, AnUnbakedFrameWaitsForTheMessageThreadsPublication)
    {
        store (5);
        model::CurveModel snapshot;
        ASSERT_TRUE (layer().setFrame (6, snapshot, constantTable (0.1f)));
        processor->frames().ensureFrameBanks();
        auto& frames = processor->stageArea().stage (stage).frames;
        // Empties the exchange, so that a later take returning false means nothing new was
        // published in between.
        frames.bankExchange.take();      // what the lock's release published
        layer().frames[6].baked = false; // as a frame read from a state arrives
        // The flag was written straight into the frame, so the revision has to be raised by hand
        // for the change to be noticed.
        ++layer().framesRevision;

        // As the offline engine step does: on the rendering thread, inside the edit handshake.
        processor->setAudioThreadId (currentThreadIdentity());
        processor->editGate().enterRender();
        {
            const ScopedAllocationGuard guard;
            // Refused because cell 6 has no baked table. The attempt is counted as a miss and
            // publishes nothing, leaving the work to the publication further down.
            processor->frames().publishStageFramesOffline (stage);
        }
        processor->editGate().leaveRender();
        processor->setAudioThreadId (noThread);
        EXPECT_EQ (frames.bankMisses.load(), 1);
        EXPECT_FALSE (frames.bankExchange.take());

        publishStageFramesAsTheTick (*processor, stage);
        // Publishing as the tick does bakes the frame first, which is why its flag is set again.
        // Cell 7 of the published bank then holds a fill and not the identity line.
        ASSERT_TRUE (frames.bankExchange.take());
        EXPECT_TRUE (layer().frames[6].baked);
        EXPECT_FALSE (frames.bankExchange.frontSlot()->frames[7].identity) << "filled from the saved frames";
    }

    TEST_F (FrameGridTest, TheTickAllocatesTheCacheOfAStageWithSavedFrames)
    {
        store (10);
        // One tick with a saved frame present is enough to prepare the storage. The guarded call
        // below then fills without a miss, unlike the case above that ran without a tick.
        processor->tick (ShaperAudioProcessor::tickSeconds);
        FrameGrid::FrameTableRefs out;
        processor->setAudioThreadId (currentThreadIdentity());
        {
            const ScopedAllocationGuard guard;
            processor->frames().frameGridTablesOffline (layer(), stage, out);
        }
        processor->setAudioThreadId (noThread);
        EXPECT_NE (out[11], nullptr);
        EXPECT_EQ (processor->frames().frameGridMisses.load(), 0);
    }

    TEST_F (FrameGridTest, ChainSignature)
    {
        const auto signature = processor->frames().captureChainSignature();
        EXPECT_EQ (signature.size(), 24u);
        EXPECT_TRUE (processor->frames().chainSignatureUnchanged (signature));
        // An empty signature does not match the chain, yet the count below finds no stale frame
        // for it.
        EXPECT_FALSE (processor->frames().chainSignatureUnchanged ({}));
        EXPECT_EQ (processor->frames().countStaleFrames ({}), 0);
        EXPECT_EQ (processor->frames().countStaleFrames (signature), 0);
    }

    TEST_F (FrameGridTest, HoldsSavedFrameOnlyWithAFrameOnLayerA)
    {
        EXPECT_FALSE (processor->frames().holdsSavedFrame (stage));
        store (0);
        EXPECT_TRUE (processor->frames().holdsSavedFrame (stage));
        // The indices just below and just past the stages give false, so a caller need not check
        // the range first.
        EXPECT_FALSE (processor->frames().holdsSavedFrame (-1));
        EXPECT_FALSE (processor->frames().holdsSavedFrame (numStages));
    }
} // namespace
} // namespace shaper::test
