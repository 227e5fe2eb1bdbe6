/*
 * Checks how filled morph cells are blended into the stage curves according to the pad position.
 * Two cells hold different bends of c2r2; a step bakes the cells' curves into tables, sums them by
 * weight into each live curve's base table and leaves the nodes a neutral line. A forced step that
 * lands on a filled cell applies that cell's whole state instead, once per arrival. Other tests
 * run the work on a rendering thread, realtime and offline, or cover loads, hand changes and the
 * merging of published curves.
 */
#include "processor/MorphFixture.h"

#include "processor/CurveLayers.h"
#include "support/AllocationGuard.h"
#include "support/FreshTempFolder.h"

#include <cmath>
#include <thread>
#include <vector>

namespace shaper::test
{
namespace
{
    constexpr int gainField = 0;

    // The morph step over cells that hold different curves: their baked tables, the stage curves
    // that play the blend, and the step's own bookkeeping.
    class MorphStepTest : public MorphFixture
    {
    protected:
        static bool baseIs (const model::CurveModel& curve, const CurveTable& table)
        {
            // A curve may have an empty base table, so the size is checked before the comparison
            // reads that many points.
            if (curve.baseTable.size() != (size_t) CurveTable::totalPointCount)
                return false;
            // The base table is one run of values, the coarse points first and the fine points
            // behind them. The comparison is exact because it has to tell a copied table from a
            // summed one.
            return std::equal (table.coarse, table.coarse + CurveTable::coarsePointCount, curve.baseTable.begin()) &&
                   std::equal (table.fine, table.fine + CurveTable::finePointCount,
                               curve.baseTable.begin() + CurveTable::coarsePointCount);
        }

        /** One tick's morph work on the message thread with no audio running. */
        void step (bool force = true)
        {
            // With force the step may apply a cell's whole state when the position rests on that
            // cell; without it only the blend is worked out.
            processor->morph().morphStep (force);
            processor->morph().leaveMorphIfEmpty();
        }
    };

    // Position 0.5 weighs cells 0 and 1 by one half each. c2r2 must hold the sum, while stages
    // that are equal in both cells must hold the very same table, since a weighted sum of equal
    // values can round to something else.
    TEST_F (MorphStepTest, HalfAndHalfWeightsGiveHalfAndHalfBaseTablesAndIdenticalTablesStayAsTheyAre)
    {
        fillBentCell (0, c2r2, 0.4f);
        fillBentCell (1, c2r2, -0.3f);
        processor->morph().setMorphPosition (0.5f, 0.0f); // half way between cells 0 and 1
        step();

        ASSERT_TRUE (processor->morph().morphBlendingActive());
        EXPECT_LT (baseError (live (c2r2), cellTable (0, c2r2), 0.5f, cellTable (1, c2r2), 0.5f), 1.0e-6f);
        EXPECT_GT (std::abs (cellTable (0, c2r2).coarse[1536] - cellTable (1, c2r2).coarse[1536]), 0.1f)
            << "the cells differ there";
        // Every other stage holds the same table in both cells: copied, not summed.
        for (int stage : { c2r1, c4r3 })
        {
            EXPECT_TRUE (baseIs (live (stage), cellTable (0, stage))) << stage;
            // Tables are laid out two per stage, so 2 * stage is layer A.
            EXPECT_EQ (processor->morph().morphTables()[2 * stage].identity, cellTable (0, stage).identity) << stage;
        }
        EXPECT_TRUE (live (c2r2).isIdentityLine()) << "the curve is the neutral line over its base table";
        EXPECT_EQ (live (c2r2).symW, 0.0f);
    }

    // The three numbers are read after the first step, which does publish. With the position
    // unchanged none may move. Going to 1.5 changes the weights from 2/3 and 1/3 to one half each
    // and must publish again.
    TEST_F (MorphStepTest, ASecondStepWithoutMovingPublishesNothing)
    {
        fillBentCell (0, c2r2, 0.4f);
        fillBentCell (3, c2r2, -0.3f);
        processor->morph().setMorphPosition (1.0f, 0.0f);
        step();
        const int curves = processor->curveBridge().getCurvesRevision();
        const int snapshots = processor->morph().cells().morphSequence;
        const int baseRevision = live (c2r2).baseRevision;

        step();
        EXPECT_EQ (processor->curveBridge().getCurvesRevision(), curves);
        EXPECT_EQ (processor->morph().cells().morphSequence, snapshots);
        EXPECT_EQ (live (c2r2).baseRevision, baseRevision);

        processor->morph().setMorphPosition (1.5f, 0.0f);
        step();
        EXPECT_GT (processor->curveBridge().getCurvesRevision(), curves) << "moving blends again";
    }

    TEST_F (MorphStepTest, EmptyingTheSecondToLastCellEndsBlendingAndRestoresSymmetry)
    {
        fillBentCell (0, c2r2, 0.4f);
        fillBentCell (3, c2r2, -0.3f);
        // Set after the cells were filled, so the values that come back at the end can only be the
        // stage's own, kept aside during the blend, and not something a cell held.
        live (c2r1).symW = 0.4f;
        live (c2r1).qcColl = 0.3f;
        live (c2r1, 1).symW = 0.7f;
        processor->morph().setMorphPosition (1.0f, 0.0f);
        step();
        ASSERT_TRUE (processor->morph().morphBlendingActive());
        EXPECT_EQ (live (c2r1).symW, 0.0f);
        EXPECT_EQ (live (c2r1).qcColl, 0.0f);
        const int ghosts = processor->frames().ghostRevision.load();

        // Only cell 0 is left, and a single filled cell has nothing to blend with.
        processor->morph().clearMorphCell (3);
        step();
        EXPECT_FALSE (processor->morph().morphBlendingActive());
        EXPECT_FLOAT_EQ (live (c2r1).symW, 0.4f);
        EXPECT_FLOAT_EQ (live (c2r1).qcColl, 0.3f);
        EXPECT_FLOAT_EQ (live (c2r1, 1).symW, 0.7f);
        EXPECT_GT (processor->frames().ghostRevision.load(), ghosts) << "the editor redraws the grid";
    }

    TEST_F (MorphStepTest, AfterAStateRestoreNothingHappensUntilThePadIsTouched)
    {
        fillBentCell (0, c2r2, 0.4f);
        fillBentCell (3, c2r2, -0.3f);
        processor->morph().setMorphPosition (1.0f, 0.0f);
        step();
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_FALSE (processor->morph().morphBlendingActive()) << "the restored curves are the stages' own";

        processor->morph().setMorphPosition (2.0f, 0.0f);
        // Read after the move, so it shows that a new position does nothing after a load while the
        // pad is untouched. Two steps rule out a change that merely arrives one step late.
        const int curves = processor->curveBridge().getCurvesRevision();
        const auto drive = parameter ("c2r2_drive").getValue();
        step();
        step();
        EXPECT_EQ (processor->curveBridge().getCurvesRevision(), curves);
        EXPECT_FALSE (processor->morph().morphBlendingActive());
        EXPECT_EQ (parameter ("c2r2_drive").getValue(), drive);

        processor->morph().setMorphActive (true); // the user touches the pad
        step();
        processor->morph().setMorphActive (false);
        EXPECT_TRUE (processor->morph().morphBlendingActive());
        // At position 2 of the 3 between the cells, cell 0 weighs 1/3 and cell 3 weighs 2/3.
        EXPECT_LT (baseError (live (c2r2), cellTable (0, c2r2), 1.0f / 3.0f, cellTable (3, c2r2), 2.0f / 3.0f),
                   1.0e-6f);
    }

    // exactCell remembers the cell whose whole state was applied, with -1 for none. Arriving on
    // cell 0 with force sets it and loads curve and drive. While it still names the same cell,
    // further steps leave the stage alone.
    TEST_F (MorphStepTest, AFilledCellHitWithForceAppliesItsWholeStateOnceAndNotAgainWhileStaying)
    {
        fillBentCell (0, c2r2, 0.4f, { { "c2r2_drive", -12.0f } });
        fillBentCell (3, c2r2, -0.3f, { { "c2r2_drive", 12.0f } });
        processor->morph().setMorphPosition (1.0f, 0.0f);
        step();
        ASSERT_TRUE (processor->morph().morphBlendingActive());

        processor->morph().setMorphPosition (0.0f, 0.0f);
        step (false);
        EXPECT_EQ (processor->morph().bookkeeping().exactCell, -1) << "the offline step applies no whole state";

        step (true);
        EXPECT_EQ (processor->morph().bookkeeping().exactCell, 0);
        EXPECT_FALSE (processor->morph().morphBlendingActive()) << "the cell's own curves, not a blend";
        EXPECT_FLOAT_EQ (live (c2r2).nodes[1].y, 0.4f);
        EXPECT_NEAR (plain ("c2r2_drive"), -12.0f, 0.01f);

        // A hand edit while staying is not overwritten by a second application.
        bendMiddle (c2r2, 0.1f);
        step (true);
        step (true);
        EXPECT_FLOAT_EQ (live (c2r2).nodes[1].y, 0.1f);

        // Leaving and coming back applies it again.
        processor->morph().setMorphPosition (3.0f, 0.0f);
        // The position goes to cell 3 here, a different cell from the remembered one, so that
        // cell's state is applied and the hand-made 0.1 gives way to -0.3.
        step (true);
        EXPECT_EQ (processor->morph().bookkeeping().exactCell, 3);
        EXPECT_FLOAT_EQ (live (c2r2).nodes[1].y, -0.3f);
    }

    // The offline engine step's half parses and bakes nothing: cells stored since the last tick
    // wait for the tick's step, which prepares, bakes and blends them.
    TEST_F (MorphStepTest, TheOfflineStepLeavesNewCellsToTheTicksStep)
    {
        fillBentCell (0, c2r2, 0.4f);
        fillBentCell (3, c2r2, -0.3f);
        processor->morph().setMorphPosition (1.0f, 0.0f);

        // Starts at 1 so that the check for 0 fails if the guarded block never stores its count.
        std::size_t allocations = 1;
        // Makes this thread pass for the rendering thread during the offline step. It is undone
        // before step(), which is message thread work.
        processor->setAudioThreadId (currentThreadIdentity());
        {
            const ScopedAllocationGuard guard;
            processor->morph().morphStepOffline();
            allocations = guard.count();
        }
        processor->setAudioThreadId (noThread);
        EXPECT_EQ (allocations, 0u);
        EXPECT_FALSE (processor->morph().morphBlendingActive());
        for (int cell : { 0, 3 })
            EXPECT_EQ (processor->morph().cells().cellTables[(size_t) cell], nullptr) << cell;

        step();
        ASSERT_TRUE (processor->morph().morphBlendingActive());
        for (int cell : { 0, 3 })
            EXPECT_NE (processor->morph().cells().cellTables[(size_t) cell], nullptr) << cell;
        EXPECT_TRUE (live (c2r2).isIdentityLine()) << "the stage plays the blend";
    }

    // Cells 0 and 3 hold different c2r2 curves and EQ gains; at "morphPos" 1, "morphY" 3 (weights
    // 2/3 and 1/3) the rendering processor's player A plays the blend of the two tables and the
    // audio side blends the EQ gain; moving onto cell 0 applies its whole state once.
    TEST_F (MorphStepTest, WhileRenderingPlayerAPlaysTheWeightedCellTablesAndTheEqGainFollows)
    {
        const auto& eq = processor->eqNodes().getEqFieldTable();
        // A cell takes in the state at the moment it is filled, so the gain is set just before
        // each filling: -6 goes into cell 0 and 12 into cell 3.
        processor->eqNodes().setEqNodeField (c2r2, 0, gainField, -6.0f, 1);
        fillBentCell (0, c2r2, 0.4f);
        processor->eqNodes().setEqNodeField (c2r2, 0, gainField, 12.0f, 1);
        fillBentCell (3, c2r2, -0.3f);
        prepare (48000.0, 480);
        setPlain ("morphPos", 1.0f);
        setPlain ("morphY", 3.0f);

        std::size_t allocations = 0;
        auto render = [&] (int blocks)
        {
            // Rendering has a thread of its own, joined before each tick, so audio and message
            // work alternate and the outcome does not depend on how the two interleave.
            std::thread audio (
                [&]
                {
                    processor->setAudioThreadId (currentThreadIdentity());
                    juce::AudioBuffer<float> buffer (4, 480);
                    for (int block = 0; block < blocks; ++block)
                    {
                        buffer = makeSignal (4, 480, block * 480);
                        // Opened after makeSignal, whose buffer needs memory, so that only
                        // processBlock is counted.
                        const ScopedAllocationGuard guard;
                        processor->processBlock (buffer, midi);
                        allocations += guard.count();
                    }
                    processor->setAudioThreadId (noThread);
                });
            audio.join();
        };
        // The tick prepares and bakes the cells, and the blocks after it pick the tables up. Six
        // rounds of four 10 ms blocks and eight more blocks give the player 320 ms to arrive at
        // the final table.
        for (int round = 0; round < 6; ++round)
        {
            render (4);
            processor->tick (ShaperAudioProcessor::tickSeconds);
        }
        render (8);

        const auto* played = processor->stageArea().stage (c2r2).players[0].getCurrentTable();
        ASSERT_NE (played, nullptr);
        const auto& t0 = cellTable (0, c2r2);
        const auto& t3 = cellTable (3, c2r2);
        float largest = 0.0f;
        // The largest deviation over all coarse and fine points is kept, so one wrong point is
        // enough to fail.
        for (int point = 0; point < CurveTable::coarsePointCount; ++point)
            largest = std::max (largest, std::abs (played->coarse[point] -
                                                   (2.0f / 3.0f * t0.coarse[point] + 1.0f / 3.0f * t3.coarse[point])));
        for (int point = 0; point < CurveTable::finePointCount; ++point)
            largest = std::max (largest, std::abs (played->fine[point] -
                                                   (2.0f / 3.0f * t0.fine[point] + 1.0f / 3.0f * t3.fine[point])));
        EXPECT_LT (largest, 1.0e-5f);
        EXPECT_GT (std::abs (t0.coarse[1536] - t3.coarse[1536]), 0.1f) << "the two curves differ";

        const auto& range = eq.entry (0, gainField).range;
        const float a = range.convertTo0to1 (eq.snap (0, gainField, -6.0f));
        const float b = range.convertTo0to1 (eq.snap (0, gainField, 12.0f));
        // The gain is blended in the field's normalised range, then converted back and snapped to
        // its steps. On a linear range, a third of the way from -6 to 12 would be 0.
        const float blended = eq.snap (0, gainField, range.convertFrom0to1 (a + (b - a) / 3.0f));
        EXPECT_NEAR (processor->eqNodes().eqNodeBank (c2r2).load (0, gainField), blended, 1.0e-4f);
        EXPECT_EQ (allocations, 0u);

        // Onto cell 0: its whole state once; a hand edit afterwards stands.
        setPlain ("morphPos", 0.0f);
        render (4);
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_EQ (processor->morph().bookkeeping().exactCell, 0);
        EXPECT_FLOAT_EQ (live (c2r2).nodes[1].y, 0.4f);
        bendMiddle (c2r2, 0.2f);
        render (4);
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_FLOAT_EQ (live (c2r2).nodes[1].y, 0.2f);
    }

    // The renderer's blend while offline: parameters, EQ nodes and curve tables into the players'
    // pending rebakes, all without allocating.
    TEST_F (MorphStepTest, TheOfflineAudioSideBlendHandsItsTablesOnWithoutAllocating)
    {
        fillBentCell (0, c2r2, 0.4f);
        fillBentCell (3, c2r2, -0.3f);
        prepare (48000.0, 480);
        processor->setNonRealtime (true);
        // The cells are built and published ahead of the render thread, because the offline side
        // bakes nothing and its blend has to find finished tables.
        buildCells();
        {
            const ShaperAudioProcessor::EditLock edit (*processor);
            processor->morph().publishMorphCells();
        }
        const auto* set = processor->morph().newestMorphCellSet();
        ASSERT_NE (set, nullptr);

        std::size_t allocations = 1;
        std::thread audio (
            [&]
            {
                processor->setAudioThreadId (currentThreadIdentity());
                // A third of the parameter's range is position 1, so the weights are 2/3 and 1/3.
                // It is set before the guard opens, so the work of notifying listeners is not
                // counted.
                parameter ("morphPos").setValueNotifyingHost (1.0f / 3.0f);
                const ScopedAllocationGuard guard;
                processor->morph().applyMorphBlend (set, MorphEngine::Side::audioThread);
                // Blending and handing over to the players are separate steps. After this pass
                // c2r2's changed mark reads 0 and its rebake is pending.
                for (int stage = 0; stage < numStages; ++stage)
                    processor->morph().republishStageBlend (stage, -1.0f, -1.0f);
                allocations = guard.count();
                processor->setAudioThreadId (noThread);
            });
        audio.join();
        EXPECT_EQ (allocations, 0u);
        const auto& audioSide = processor->stageArea().stage (c2r2).audio;
        EXPECT_EQ (audioSide.rebakePending[0], 1) << "the blended table waits for its rebake";
        EXPECT_EQ (processor->morph().curveChanged()[(size_t) (2 * c2r2)].load(), 0);
        EXPECT_LT (
            baseError (audioSide.audioModels[0], cellTable (0, c2r2), 2.0f / 3.0f, cellTable (3, c2r2), 1.0f / 3.0f),
            1.0e-6f);
    }

    // Offline the engine step runs the morph step on the rendering thread: the stages blend there.
    TEST_F (MorphStepTest, OfflineTheRenderingThreadBlendsTheCellTables)
    {
        fillBentCell (0, c2r2, 0.4f);
        fillBentCell (3, c2r2, -0.3f);
        prepare (48000.0, 480);
        processor->setNonRealtime (true);
        setPlain ("morphPos", 1.0f);
        setPlain ("morphY", 3.0f);
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (4, 480);
                // No tick runs in this test: the blocks alone must bring the blend into the live
                // curves, which in realtime is left to the tick.
                for (int block = 0; block < 24; ++block)
                {
                    buffer = makeSignal (4, 480, block * 480);
                    processor->processBlock (buffer, midi);
                }
            });
        audio.join();
        EXPECT_TRUE (processor->morph().morphBlendingActive());
        EXPECT_LT (baseError (live (c2r2), cellTable (0, c2r2), 2.0f / 3.0f, cellTable (3, c2r2), 1.0f / 3.0f),
                   1.0e-6f);
        const auto* played = processor->stageArea().stage (c2r2).players[0].getCurrentTable();
        ASSERT_NE (played, nullptr);
        const auto& t0 = cellTable (0, c2r2);
        const auto& t3 = cellTable (3, c2r2);
        EXPECT_NEAR (played->coarse[1536], 2.0f / 3.0f * t0.coarse[1536] + 1.0f / 3.0f * t3.coarse[1536], 1.0e-5f);
    }

    // Stored while the blend rests untouched on one cell, a cell keeps that cell's own curves and
    // symmetry amounts; stored at a blend of two, each layer is a neutral line over its bake.
    TEST_F (MorphStepTest, ACellStoredRestingOnOneCellKeepsThatCellsCurves)
    {
        fillBentCell (0, c2r2, 0.4f);
        fillBentCell (3, c2r2, -0.3f);
        setPlain ("c2r2_symWarp", 25.0f); // left to the curves: the blend does not move it
        struct Case
        {
            float x;
            bool ownCurves;
        };
        for (const auto& c : { Case{ 0.0f, true }, Case{ 1.0f, false } })
        {
            SCOPED_TRACE (c.x);
            processor->morph().setMorphPosition (c.x, 0.0f);
            // Without force, position 0 is played as a blend with all its weight on cell 0 instead
            // of applying that cell, which is the situation the first case needs.
            step (false); // the blend alone, no whole-state hit
            ASSERT_TRUE (processor->morph().morphBlendingActive());
            ASSERT_TRUE (processor->morph().storeMorphCell (5));

            juce::ValueTree state, params;
            ASSERT_TRUE (processor->morph().readMorphCell (5, state, params));
            model::CurveModel stored;
            processor->morph().loadCellCurve (state, params, c2r2, c2r2, layerA, stored);
            // In the first case the cell keeps a real node list and needs no table. In the second
            // the blend exists only as a table, so that is stored under neutral nodes, with a warp
            // of 0 rather than 25.
            if (c.ownCurves)
            {
                ASSERT_EQ (stored.nodes.size(), 3u);
                EXPECT_FLOAT_EQ (stored.nodes[1].y, 0.4f) << "cell 0's node list";
                EXPECT_TRUE (stored.baseTable.empty());
                EXPECT_FLOAT_EQ (processor->morph().cellParamValue (params, "c2r2_symWarp"), 25.0f) << "left alone";
            }
            else
            {
                EXPECT_TRUE (stored.isIdentityLine());
                EXPECT_EQ (stored.baseTable.size(), (size_t) CurveTable::totalPointCount);
                EXPECT_FLOAT_EQ (processor->morph().cellParamValue (params, "c2r2_symWarp"), 0.0f);
            }
            // Emptied so that the next position is blended from cells 0 and 3 alone.
            processor->morph().clearMorphCell (5);
        }
    }

    // A host restore or a preset load while the position rests on filled cell 0 or between cells
    // 0 and 3: touching the pad without moving applies cell 0 once, or blends the tables again.
    TEST_F (MorphStepTest, AfterALoadTouchingThePadWithoutMovingAppliesTheCellOrTheBlendAgain)
    {
        const auto folder = makeFreshTempFolder ("morph-load");
        struct Case
        {
            bool preset;
            float x;
        };
        for (const auto& c : { Case{ false, 0.0f }, Case{ false, 1.0f }, Case{ true, 0.0f }, Case{ true, 1.0f } })
        {
            SCOPED_TRACE (juce::String (c.preset ? "preset" : "host") + " at " + juce::String (c.x));
            // Each case sets the fixture up anew, so that cells and position do not carry over
            // from the one before.
            SetUp();
            fillBentCell (0, c2r2, 0.4f);
            fillBentCell (3, c2r2, -0.3f);
            processor->morph().setMorphPosition (c.x, 0.0f);
            step();
            bendMiddle (c2r2, 0.1f); // the loaded state sounds like neither cell nor blend

            const auto file = folder.getChildFile ("Loaded.quorvanelpreset");
            juce::MemoryBlock saved;
            processor->getStateInformation (saved);
            // Both forms of the state are saved in each case, but only the one under test is
            // loaded.
            ASSERT_TRUE (processor->stateCodec().savePresetFile (file, std::nullopt));
            if (c.preset)
                ASSERT_TRUE (processor->history().loadPresetFile (file));
            else
                processor->setStateInformation (saved.getData(), (int) saved.getSize());
            // The load must leave the bent 0.1 in place and not apply the cell or the blend before
            // the pad is touched.
            ASSERT_FLOAT_EQ (live (c2r2).nodes[1].y, 0.1f);

            processor->morph().setMorphActive (true);
            step();
            processor->morph().setMorphActive (false);
            if (c.x == 0.0f)
            {
                EXPECT_EQ (processor->morph().bookkeeping().exactCell, 0);
                EXPECT_FLOAT_EQ (live (c2r2).nodes[1].y, 0.4f) << "cell 0's state again";
                // exactCell names cell 0 again by now, so a new bend has to survive the next step.
                bendMiddle (c2r2, 0.2f);
                step();
                EXPECT_FLOAT_EQ (live (c2r2).nodes[1].y, 0.2f) << "once";
            }
            else
            {
                EXPECT_TRUE (processor->morph().morphBlendingActive());
                EXPECT_TRUE (live (c2r2).isIdentityLine());
                EXPECT_LT (baseError (live (c2r2), cellTable (0, c2r2), 2.0f / 3.0f, cellTable (3, c2r2), 1.0f / 3.0f),
                           1.0e-6f);
            }
        }
        folder.deleteRecursively();
    }

    // Hand changes made while morphing survive the recall of a cell the position lands on; the
    // rest of the cell's state comes in; a preset load ends the protection.
    TEST_F (MorphStepTest, HandChangesWhileMorphingSurviveAnExactCellHitUntilAPresetLoad)
    {
        processor->eqNodes().setEqNodeField (c2r2, 0, gainField, -6.0f, 1);
        fillBentCell (0, c2r2, 0.4f, { { "c2r1_drive", -12.0f }, { "c2r2_drive", -6.0f } });
        processor->eqNodes().setEqNodeField (c2r2, 0, gainField, 12.0f, 1);
        fillBentCell (3, c2r2, -0.3f, { { "c2r1_drive", 12.0f }, { "c2r2_drive", 6.0f } });
        processor->morph().setMorphPosition (1.0f, 0.0f);
        step();

        parameter ("c2r1_drive").setValueNotifyingHost (normalised ("c2r1_drive", 3.0f)); // by hand
        // The user's write mode marks the field. The assertions below make sure that both marks
        // exist before the cell is recalled.
        processor->eqNodes().setEqNodeField (c2r2, 0, gainField, 3.0f, EqNodes::userEqWriteMode);
        ASSERT_TRUE (processor->morph().overridesPresent());
        ASSERT_TRUE (processor->eqNodes().getEqNodeMorph().isMarked (c2r2, 0, gainField));

        processor->morph().setMorphPosition (0.0f, 0.0f);
        step();
        ASSERT_EQ (processor->morph().bookkeeping().exactCell, 0);
        // The kept values mean something only if the cell was applied, which its curve shows.
        // Without the marks the drive would be -12 and the gain -6.
        EXPECT_FLOAT_EQ (live (c2r2).nodes[1].y, 0.4f) << "the cell was applied";
        EXPECT_NEAR (plain ("c2r1_drive"), 3.0f, 0.01f);
        EXPECT_FLOAT_EQ (processor->eqNodes().eqNodeBank (c2r2).load (0, gainField), 3.0f);
        EXPECT_NEAR (plain ("c2r2_drive"), -6.0f, 0.01f) << "an unmarked parameter takes the cell's value";

        const auto folder = makeFreshTempFolder ("morph-marks");
        const auto file = folder.getChildFile ("Any.quorvanelpreset");
        ASSERT_TRUE (processor->stateCodec().savePresetFile (file, std::nullopt));
        // The preset just saved is loaded straight back, so it is the load itself, not different
        // contents, that ends both sets of marks.
        ASSERT_TRUE (processor->history().loadPresetFile (file));
        EXPECT_FALSE (processor->morph().overridesPresent());
        EXPECT_FALSE (processor->eqNodes().getEqNodeMorph().marksSet());
        folder.deleteRecursively();
    }

    // While the blend holds a blend it owns every stage's base table on the audio side: a curve the
    // message side publishes, newly loaded or gliding, keeps the audio side's table.
    TEST_F (MorphStepTest, WhileTheBlendHoldsAPublishedCurveKeepsTheAudioSidesBaseTable)
    {
        fillBentCell (0, c2r2, 0.4f);
        fillBentCell (3, c2r2, -0.3f);
        auto& audioModel = processor->stageArea().stage (c2r2).audio.audioModels[0];
        // Plays the message side's part: builds a record, merges it for c2r2's layer A and returns
        // the base table that comes out.
        const auto merged = [&] (bool loaded)
        {
            // The record as the message side publishes it: another base table, and either another
            // load or the same load with a node still gliding.
            model::CurveModel published;
            published.copyFrom (live (c2r2));
            // A constant 0.25 is easily told from a real blend, so the result shows whose table
            // was taken.
            published.baseTable.assign ((size_t) CurveTable::totalPointCount, 0.25f);
            // A different load revision marks a new load. An equal one, with the glide position
            // 0.1 away from its node, stands for a glide still under way.
            published.loadRevision = audioModel.loadRevision + (loaded ? 1 : 0);
            published.glidePos[1].y = published.nodes[1].y + 0.1f;
            model::CurveModel scratch;
            processor->curveBridge().mergeIntoScratch (c2r2, 0, published, scratch, false, published.symW,
                                                       published.qcColl);
            return scratch.baseTable;
        };

        // No blend: the record's table is taken.
        ASSERT_FALSE (processor->morph().morphBlendLive());
        const auto taken = merged (true);
        EXPECT_TRUE (taken.size() == (size_t) CurveTable::totalPointCount &&
                     std::all_of (taken.begin(), taken.end(), [] (float v) { return v == 0.25f; }));

        processor->morph().setMorphPosition (1.0f / 3.0f, 3.0f);
        step();
        ASSERT_TRUE (processor->morph().morphBlendingActive());
        ASSERT_TRUE (processor->morph().morphBlendLive());
        audioModel.baseTable = live (c2r2).baseTable; // what the audio side's blend left there
        ASSERT_EQ (audioModel.baseTable.size(), (size_t) CurveTable::totalPointCount);
        // Whole tables are compared: once the blend is live, the record's 0.25 may not come
        // through in either case.
        for (const bool loaded : { true, false })
            EXPECT_TRUE (merged (loaded) == audioModel.baseTable) << (loaded ? "a new load" : "a running glide");
    }

} // namespace
} // namespace shaper::test
