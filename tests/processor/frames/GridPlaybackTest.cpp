/*
 * Checks that the message side and the audio side arrive at the same curve for a position on the
 * four by four frame grid. The message side refreshes its blend into layer A's base table; the
 * audio side blends from a bank that must be published and taken first, which is why tests call
 * refreshGridCells, then takeBank, then a step or blend as the audio thread. A stage with several
 * saved frames and no ghost goes into grid mode instead, where its sixteen frames are baked into a
 * set and handed to player A. The remaining tests cover leaving that mode, skipping work for an
 * unmoved position, state restore, the test for one exact curve and the corner arithmetic.
 */
#include "processor/GridCorners.h"
#include "support/AllocationGuard.h"

#include "GridFixture.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    // Gives each cell its own level, from 0.1 for cell 0 to 0.85 for cell 15, so a blend of the
    // wrong neighbours shows in the result. The tables are constant, hence one expected value
    // holds for every point.
    float cellValue (int cell)
    {
        return 0.1f + 0.05f * (float) cell;
    }

    class GridPlaybackTest : public GridFixture
    {
    protected:
        // The offset shifts all cells alike, which lets a test tell an old bank from a new one:
        // cell 5 is 0.35 without it and 0.65 with 0.3.
        void storeAll (float offset = 0.0f)
        {
            for (int cell = 0; cell < framesPerSet; ++cell)
                store (cell, cellValue (cell) + offset);
        }
        /** One engine step's grid upkeep, as the audio thread. */
        void step()
        {
            asAudio ([this] { processor->frames().gridStep(); });
        }
        // Dereferences the published pointer, so it may only be used while a frame set exists.
        FrameSet& frameSet() { return *audio().gridFrameSet.load(); }
    };

    // One position as the host sets it, with the cells expected to share it. The row is 3 -
    // framePosY: for 1.25 and 1.5 the row is 1.5, so cell 5 gets 0.75 * 0.5 = 0.375 and cell 6
    // gets 0.25 * 0.5 = 0.125, with the same two weights for cells 9 and 10 one row down.
    struct BlendCase
    {
        const char* name;
        float framePos;
        float framePosY;
        std::vector<std::pair<int, float>> shares; // cell, weight
    };

    class GridBlendCases : public GridPlaybackTest, public ::testing::WithParamInterface<BlendCase>
    {
    };

    TEST_P (GridBlendCases, BothSidesBlendTheCellsAroundThePosition)
    {
        const auto& c = GetParam();
        storeAll();
        position (c.framePos, c.framePosY);
        processor->frames().refreshGridCells();
        takeBank();
        asAudio ([this] { ASSERT_TRUE (processor->frames().gridBlend (stage)); });

        float expected = 0.0f;
        for (const auto& [cell, share] : c.shares)
            expected += share * cellValue (cell);
        const auto& audioModel = audio().audioModels[0];
        ASSERT_EQ (layer().baseTable.size(), (size_t) CurveTable::totalPointCount);
        ASSERT_EQ (audioModel.baseTable.size(), (size_t) CurveTable::totalPointCount);
        for (const int i : { 0, 1024, 2048, 2049, 3075, 4101 })
        {
            EXPECT_NEAR (basePoint (layer(), i), expected, 1.0e-6f) << "message side @ " << i;
            EXPECT_NEAR (basePoint (audioModel, i), expected, 1.0e-6f) << "audio side @ " << i;
        }
        // A single share means weight 1, where the table must be a copy. The comparison is
        // therefore exact, without the tolerance used above.
        if (c.shares.size() == 1)
        {
            // A whole cell is copied as it is, bit for bit.
            const float* frame = layer().frameTable (c.shares[0].first);
            for (int i = 0; i < CurveTable::totalPointCount; ++i)
                if (basePoint (layer(), i) != frame[i] || basePoint (audioModel, i) != frame[i])
                {
                    ADD_FAILURE() << "point " << i << " differs from the cell's table";
                    // One report is enough; without the break a wrong table would add a failure
                    // for every point.
                    break;
                }
        }
    }

    // The case names become part of the test names, where GoogleTest accepts only letters, digits
    // and underscores and wants no duplicates. That rules out spaces and dashes in new cases.
    INSTANTIATE_TEST_SUITE_P (
        GridPlaybackTest, GridBlendCases,
        ::testing::Values (
            BlendCase{ "halfwayBetweenNineAndTen", 1.5f, 1.0f, { { 9, 0.5f }, { 10, 0.5f } } },
            BlendCase{ "cornerFifteenCopied", 3.0f, 0.0f, { { 15, 1.0f } } },
            BlendCase{ "cellZeroCopied", 0.0f, 3.0f, { { 0, 1.0f } } },
            BlendCase{ "fourAroundFive", 1.25f, 1.5f, { { 5, 0.375f }, { 6, 0.125f }, { 9, 0.375f }, { 10, 0.125f } } },
            BlendCase{ "alongTheLastColumn", 3.0f, 2.25f, { { 3, 0.25f }, { 7, 0.75f } } }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    TEST_F (GridPlaybackTest, AGhostBetweenCellsIsMixedInByItsWeightOnBothSides)
    {
        save (0, 0.2f);
        save (1, 0.6f);
        position (0.5f, 3.0f);
        processor->frames().refreshGridCells();
        // The ghost remembers the position at its capture, column 0.5 on row 0, so the capture has
        // to come before the move to 0.75.
        processor->frames().captureGhost (stage, 0);
        ASSERT_TRUE (processor->frames().hasGhost (stage));
        ASSERT_EQ (processor->frames().ghostCellIndex (stage), -1) << "between cells the ghost trumps none";

        position (0.75f, 3.0f);
        processor->frames().refreshGridCells();
        EXPECT_FALSE (record().gridMode) << "a stage with a ghost never plays its frames as a grid";
        takeBank();
        asAudio ([this] { ASSERT_TRUE (processor->frames().gridBlend (stage)); });

        const float w = processor->frames().gridCellWeight (stage);
        ASSERT_FLOAT_EQ (w, 0.75f);
        const auto* ghost = processor->frames().ghostTable (stage);
        ASSERT_NE (ghost, nullptr);
        for (const int i : { 0, 1800, 2048, 3500 })
        {
            // At column 0.75 the two frames give 0.25 * 0.2 + 0.75 * 0.6 = 0.5. The ghost is 0.25
            // columns away and weighs 0.75, so the frames keep the other quarter and add 0.125 to
            // each point.
            const float frames = 0.25f * 0.2f + 0.75f * 0.6f;
            const float expected = (1.0f - w) * frames + w * ghost->point (i);
            EXPECT_NEAR (basePoint (layer(), i), expected, 1.0e-6f) << "message side @ " << i;
            EXPECT_NEAR (basePoint (audio().audioModels[0], i), expected, 1.0e-6f) << "audio side @ " << i;
        }
    }

    TEST_F (GridPlaybackTest, OneSavedFrameNeverEntersGridModeAndBlendsWithItsFillIns)
    {
        store (5, 0.4f);
        position (1.5f, 2.0f); // row 1, between cells 5 and 6
        processor->frames().refreshGridCells();
        takeBank();
        step();
        EXPECT_FALSE (record().gridMode);
        EXPECT_EQ (audio().gridActive, 0);

        // Cell 6 was never saved, so its table is a generated fill-in whose values the test cannot
        // know beforehand. It is fetched here and used as the other half of the expected blend.
        FrameGrid::FrameTableRefs filled;
        processor->frames().frameGridTables (layer(), stage, filled);
        ASSERT_NE (filled[6], nullptr);
        for (const int i : { 0, 1500, 2048, 4000 })
        {
            const float expected = 0.5f * 0.4f + 0.5f * filled[6]->point (i);
            EXPECT_NEAR (basePoint (layer(), i), expected, 1.0e-6f) << i;
            EXPECT_NEAR (basePoint (audio().audioModels[0], i), expected, 1.0e-6f) << i;
        }
    }

    TEST_F (GridPlaybackTest, AStageWithSeveralFramesPlaysTheirSetOnPlayerA)
    {
        store (0, 0.2f);
        store (1, 0.6f);
        position (0.0f, 3.0f);
        processor->frames().refreshGridCells();
        EXPECT_TRUE (record().gridMode);
        takeBank();
        step();
        ASSERT_EQ (audio().gridActive, 1);
        EXPECT_EQ (audio().gridComplete, 1) << "a stage entering grid mode bakes all sixteen at once";
        // One bit stands for each of the sixteen cells, so 0xffff means that the whole set is
        // baked.
        EXPECT_EQ (audio().gridApplied, 0xffff);
        EXPECT_EQ (audio().gridHandedOver.load(), GridHandover::complete);
        EXPECT_TRUE (record().players[0].hasPendingHandOver());
        // Baked through layer A's curve, whose full symmetry keeps the positive half.
        EXPECT_NEAR (frameSet()[1].point (1800), 0.6f, 1.0e-6f) << "frame 1 baked through layer A's curve";

        // The audio side only publishes its mask; a further refresh is needed before the message
        // side has it in its own record.
        processor->frames().refreshGridCells();
        EXPECT_EQ (record().gridHandover.mask, GridHandover::complete);
    }

    // The way out of grid mode is a plain function pointer, so the lambdas in the table cannot
    // capture and get the fixture and the processor as arguments. The fixture is passed as its
    // base class because GridLeaveCases is declared after this type and needs it as its parameter.
    struct LeaveCase
    {
        const char* name;
        void (*leave) (GridFixture&, ShaperAudioProcessor&);
    };

    class GridLeaveCases : public GridPlaybackTest, public ::testing::WithParamInterface<LeaveCase>
    {
    public:
        // Public because setPlain is protected and the case lambdas stand outside the class. Their
        // downcast is valid since the test passes itself, an object of a class derived from this
        // one.
        void setChanInd (float value) { setPlain ("chanInd", value); }
    };

    TEST_P (GridLeaveCases, BothThreadsLeaveGridMode)
    {
        store (0, 0.2f);
        store (5, 0.6f);
        position (0.5f, 3.0f);
        processor->frames().refreshGridCells();
        takeBank();
        step();
        ASSERT_TRUE (record().gridMode);
        ASSERT_EQ (audio().gridActive, 1);

        GetParam().leave (*this, *processor);
        // The message side drops its mode and mask in the refresh, the audio side its own state in
        // the step, so both have to run before the checks.
        processor->frames().refreshGridCells();
        step();
        EXPECT_FALSE (record().gridMode);
        EXPECT_EQ (record().gridHandover.mask, 0);
        EXPECT_EQ (audio().gridActive, 0);
        EXPECT_EQ (audio().gridComplete, 0);
        // The player still holds the frame set's bake when the mode ends, so both layers are
        // marked for a bake from their curves.
        EXPECT_EQ (audio().rebakePending[0], 1) << "layer A is baked from the curve again";
        EXPECT_EQ (audio().rebakePending[1], 1);
    }

    INSTANTIATE_TEST_SUITE_P (
        GridPlaybackTest, GridLeaveCases,
        ::testing::Values (LeaveCase{ "curveSplitAboveZero", [] (GridFixture& fixture, ShaperAudioProcessor&)
                                      { static_cast<GridLeaveCases&> (fixture).setChanInd (0.25f); } },
                           LeaveCase{ "morphBlending", [] (GridFixture&, ShaperAudioProcessor& processor)
                                      { processor.morph().setMorphBlending (true); } }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    TEST_F (GridPlaybackTest, WhileMorphBlendingNoStageEntersGridMode)
    {
        // Set before any frame exists, so this covers a stage that never gets into the mode,
        // unlike the leave case above, which starts inside it.
        processor->morph().setMorphBlending (true);
        store (0, 0.2f);
        store (1, 0.6f);
        processor->frames().refreshGridCells();
        takeBank();
        step();
        EXPECT_FALSE (record().gridMode);
        EXPECT_EQ (audio().gridActive, 0);
    }

    TEST_F (GridPlaybackTest, AfterABankChangeTheFramesAroundThePositionBakeFirst)
    {
        storeAll();
        position (1.5f, 2.0f); // cells 5 and 6
        processor->frames().refreshGridCells();
        takeBank();
        step();
        ASSERT_EQ (audio().gridComplete, 1);
        const int firstBank = audio().gridBankRevision;

        // The same cells get new values, and taking the bank brings a new sequence number, which
        // is how the audio side can tell that its set is out of date.
        storeAll (0.3f);
        takeBank();
        ASSERT_NE (record().frames.currentBank->sequence, firstBank);
        step();
        // Column 1.5 on row 1 needs cells 5 and 6, so the first step bakes just those bits, 32 +
        // 64 = 96. The set is mixed for a while: cell 5 already has its new value while cell 0
        // still has the old 0.1.
        EXPECT_EQ (audio().gridApplied, (1u << 5) | (1u << 6));
        EXPECT_NEAR (frameSet()[5].point (1800), cellValue (5) + 0.3f, 1.0e-6f);
        EXPECT_NEAR (frameSet()[0].point (1800), cellValue (0), 1.0e-6f) << "not yet baked from the new bank";
        EXPECT_NE (audio().gridHandedOver.load(), GridHandover::complete);

        int further = 0;
        // The limit of 20 keeps the loop finite if the mask never fills. The fourteen remaining
        // cells have to be spread over at least two further steps and at most ten.
        while (audio().gridApplied != 0xffff && further < 20)
        {
            step();
            ++further;
        }
        EXPECT_LE (further, 10);
        EXPECT_GT (further, 1) << "the rest waits while the position's frames are new";
        EXPECT_NEAR (frameSet()[0].point (1800), cellValue (0) + 0.3f, 1.0e-6f);
        EXPECT_EQ (audio().gridHandedOver.load(), GridHandover::complete);
    }

    TEST_F (GridPlaybackTest, WithoutTheFrameSetTheRebakeRefusesAndChangesNothing)
    {
        store (0, 0.2f);
        store (1, 0.6f);
        processor->frames().refreshGridCells();
        takeBank();
        // The owner is moved into a local, which keeps the set alive until the test ends, and the
        // pointer that the audio side reads is cleared separately. The stage still goes into grid
        // mode but bakes nothing and hands nothing over.
        auto storage = std::move (audio().gridFrameSetStorage);
        audio().gridFrameSet.store (nullptr);
        step();
        EXPECT_EQ (audio().gridActive, 1);
        EXPECT_EQ (audio().gridApplied, 0);
        EXPECT_FALSE (record().players[0].hasPendingHandOver());

        processor->frames().ensureFrameBanks();
        ASSERT_NE (audio().gridFrameSet.load(), nullptr) << "the next edit provides it";
        // The bake that was refused is still due, so a step without a new bank or position fills
        // the whole set.
        step();
        EXPECT_EQ (audio().gridApplied, 0xffff);
    }

    TEST_F (GridPlaybackTest, TheAudioSideGridStepsAllocateNothing)
    {
        storeAll();
        position (1.25f, 1.5f);
        processor->frames().refreshGridCells();
        takeBank();
        asAudio (
            [this]
            {
                // Opened inside the call, after the bank has been prepared and taken, so that only
                // the grid functions are measured.
                const ScopedAllocationGuard guard;
                processor->frames().gridStep(); // enters grid mode and bakes the whole set
                processor->frames().gridBlend (stage);
                processor->frames().gridRebake (stage, true, 0.01f);
                processor->frames().gridStep();
            });
        EXPECT_EQ (audio().gridActive, 1);
        EXPECT_EQ (audio().gridComplete, 1);
    }

    TEST_F (GridPlaybackTest, AnUnmovedPositionBlendsOnceOnEachSide)
    {
        store (0, 0.2f);
        position (0.5f, 3.0f);
        processor->frames().refreshGridCells();
        // The revision rises with each blend, so an equal number proves that the table was not
        // rewritten. Each side remembers its own last position, which is why the audio side is
        // checked separately below.
        const auto messageRevision = layer().baseRevision;
        EXPECT_FALSE (processor->frames().refreshGridCell (stage));
        EXPECT_EQ (layer().baseRevision, messageRevision);

        takeBank();
        step();
        const auto audioRevision = audio().audioModels[0].baseRevision;
        step();
        EXPECT_EQ (audio().audioModels[0].baseRevision, audioRevision);

        position (0.75f, 3.0f);
        EXPECT_TRUE (processor->frames().refreshGridCell (stage));
        step();
        EXPECT_NE (audio().audioModels[0].baseRevision, audioRevision);
    }

    TEST_F (GridPlaybackTest, SyncGridPositionsStopsTheNextBlend)
    {
        store (0, 0.2f);
        position (0.5f, 3.0f);
        // Records the current position as already blended without blending it. Setting the cached
        // x to -1, a column the grid does not have, makes the next refresh see a move again.
        processor->frames().syncGridPositions();
        EXPECT_FALSE (processor->frames().refreshGridCell (stage));
        processor->frames().gridCache (stage).x = -1.0f;
        EXPECT_TRUE (processor->frames().refreshGridCell (stage));
    }

    TEST_F (GridPlaybackTest, AfterAStateRestoreNothingBlendsUntilThePositionMoves)
    {
        store (0, 0.2f); // one frame: no grid mode, whose hand-over would report changes
        position (0.5f, 3.0f);
        processor->frames().refreshGridCells();
        juce::MemoryBlock state;
        processor->getStateInformation (state);

        position (0.25f, 3.0f);
        processor->frames().refreshGridCells();
        processor->setStateInformation (state.getData(), (int) state.getSize());
        // auto makes a copy here, so the comparison below would notice a refresh that rewrote the
        // layer's table in place.
        const auto restored = layer().baseTable;
        EXPECT_FALSE (processor->frames().refreshGridCell (stage));
        EXPECT_TRUE (layer().baseTable == restored);

        position (0.75f, 3.0f);
        EXPECT_TRUE (processor->frames().refreshGridCell (stage));
    }

    // One position for the exactness test. ghostHere captures a ghost at cell 0 first, and
    // framePos and framePosY then give the place where the question is asked.
    struct ExactCase
    {
        const char* name;
        bool frames;
        float framePos;
        float framePosY;
        bool ghostHere;
        bool exact;
    };

    class ExactCurveCases : public GridPlaybackTest, public ::testing::WithParamInterface<ExactCase>
    {
    };

    TEST_P (ExactCurveCases, LayerAIsOneDefiniteCurveOnlyOnAWholeCellWithoutTheGhost)
    {
        const auto& c = GetParam();
        if (c.frames)
            save (0, 0.3f);
        if (c.ghostHere)
        {
            // The ghost is fixed at cell 0 before the case's own position is set. At column 2 it
            // is two cells away and has no share, so the whole cell there counts as exact again.
            position (0.0f, 3.0f);
            processor->frames().captureGhost (stage, 0);
            ASSERT_TRUE (processor->frames().hasGhost (stage));
        }
        position (c.framePos, c.framePosY);
        takeBank();
        EXPECT_EQ (processor->frames().playsExactCurve (stage), c.exact);
        EXPECT_EQ (processor->model().shouldApplyLanes (stage, true), c.exact) << "the engine side's lane test";
    }

    INSTANTIATE_TEST_SUITE_P (GridPlaybackTest, ExactCurveCases,
                              ::testing::Values (ExactCase{ "noFrames", false, 0.5f, 3.0f, false, true },
                                                 ExactCase{ "wholeCell", true, 1.0f, 3.0f, false, true },
                                                 ExactCase{ "betweenCells", true, 0.5f, 3.0f, false, false },
                                                 ExactCase{ "onTheGhost", true, 0.0f, 3.0f, true, false },
                                                 ExactCase{ "wholeCellAwayFromTheGhost", true, 2.0f, 3.0f, true,
                                                            true }),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    TEST_F (GridPlaybackTest, WhileMorphBlendingOnlyAChangedNearestCellMakesABlend)
    {
        save (0, 0.3f);
        position (0.5f, 3.0f);
        processor->morph().setMorphBlending (true);
        auto& flags = processor->model().stageEditState (stage).stageFlags;
        flags.store (1);
        // Column 0.5 would normally be a blend, as the betweenCells case shows. During morph
        // blending the position no longer decides: with the flags at 1 the curve stays exact, and
        // with 2 it does not.
        EXPECT_TRUE (processor->frames().playsExactCurve (stage));
        flags.store (2);
        EXPECT_FALSE (processor->frames().playsExactCurve (stage));
    }

    // Here y is the row itself, counted from the top and not flipped as framePosY is: 3, 0 is cell
    // 3. Neighbours without weight are left out, so a whole coordinate halves the count: 1.5, 2
    // has two corners starting at cell 2 * 4 + 1 = 9. Positions outside the grid are clamped,
    // which turns 9, -4 into 3, 0.
    TEST_F (GridPlaybackTest, CornerWeightsOfTheGridArithmetic)
    {
        struct Case
        {
            float x, y;
            int count;
            int firstCell;
        };
        const Case cases[] = {
            { 0.0f, 0.0f, 1, 0 }, { 3.0f, 3.0f, 1, 15 }, { 3.0f, 0.0f, 1, 3 },  { 1.5f, 2.0f, 2, 9 },
            { 2.0f, 0.5f, 2, 2 }, { 0.5f, 0.5f, 4, 0 },  { 2.5f, 2.5f, 4, 10 }, { 9.0f, -4.0f, 1, 3 }
        };
        for (const auto& c : cases)
        {
            const auto corners = GridCorners::at (c.x, c.y);
            EXPECT_EQ (corners.count, c.count) << c.x << ", " << c.y;
            EXPECT_EQ (corners.cells[0], c.firstCell) << c.x << ", " << c.y;
            float sum = 0.0f;
            for (int k = 0; k < corners.count; ++k)
                sum += corners.weights[(size_t) k];
            EXPECT_FLOAT_EQ (sum, 1.0f);
        }
    }
} // namespace
} // namespace shaper::test
