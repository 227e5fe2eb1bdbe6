/*
 * Follows morph cells from stored values to blended parameters. Values are put into numbered
 * cells, the cells are built into rows with one value per cell, and a blend at a position writes
 * the weighted result back to the parameters. Building has to come after filling and before
 * blending, as the blend works from the built rows. The tests also cover who owns a parameter
 * during a morph, stages that exist in only some cells, and the blend on the audio thread.
 */
#include "processor/MorphFixture.h"

#include "support/AllocationGuard.h"

#include <stdlib.h>
#include <thread>

namespace shaper::test
{
namespace
{
    class MorphBlendTest : public MorphFixture
    {
    };

    TEST_F (MorphBlendTest, AnInterpolatedParameterFollowsTheWeights)
    {
        fillCell (0, { { "c2r1_drive", -12.0f } });
        fillCell (3, { { "c2r1_drive", 24.0f } });
        buildCells();
        const float a = normalised ("c2r1_drive", -12.0f);
        const float b = normalised ("c2r1_drive", 24.0f);

        blendAt (1.0f, 0.0f);
        // Cell 0 sits at x = 0 and cell 3 at x = 3, so x = 1 gives cell 3 a third of the weight.
        // The parameter is compared with the exact mix, the cache below with the snapped plain
        // value.
        EXPECT_NEAR (parameter ("c2r1_drive").getValue(), a + (b - a) / 3.0f, 1e-6f);
        const int index = parameter ("c2r1_drive").getParameterIndex();
        EXPECT_TRUE (processor->parameterSet().morphCache().isHeld (index));
        EXPECT_NEAR (processor->parameterSet().morphCache().cachedValue (index), 0.0f, 0.011f)
            << "-12 + 36 / 3, snapped";

        blendAt (3.0f, 0.0f);
        EXPECT_NEAR (parameter ("c2r1_drive").getValue(), b, 1e-6f) << "on a filled cell it alone counts";
    }

    TEST_F (MorphBlendTest, ASteppedParameterTakesTheNearestCellAndTheLowerIndexOnTies)
    {
        fillCell (0, { { "c2r1_scSrc", 0.0f } });
        fillCell (3, { { "c2r1_scSrc", 1.0f } });
        buildCells();
        // lastBlended is indexed by morph row, not by parameter index, so the row is looked up by
        // id.
        const auto rowIndex = (size_t) processor->morph().rowById().at ("c2r1_scSrc");
        const auto blended = [&] { return processor->morph().blendState().lastBlended[rowIndex]; };

        struct Case
        {
            float x;
            float plainValue;
        };
        // At 1.0 cell 0 is nearer and at 2.0 cell 3 is. 1.5 is a tie, which goes to cell 0 as the
        // lower index.
        for (const auto& c : { Case{ 1.0f, 0.0f }, Case{ 2.0f, 1.0f }, Case{ 1.5f, 0.0f }, Case{ 2.9f, 1.0f } })
        {
            blendAt (c.x, 0.0f);
            EXPECT_EQ (blended(), normalised ("c2r1_scSrc", c.plainValue)) << "never a mix, at " << c.x;
            EXPECT_FLOAT_EQ (plain ("c2r1_scSrc"), c.plainValue) << c.x;
        }
    }

    TEST_F (MorphBlendTest, AUserChangeWhileMorphingStandsUntilTheNextGesture)
    {
        fillCell (0, { { "c2r1_drive", -12.0f } });
        fillCell (3, { { "c2r1_drive", 24.0f } });
        buildCells();
        blendAt (1.0f, 0.0f);

        auto& drive = parameter ("c2r1_drive");
        const float user = normalised ("c2r1_drive", 30.0f);
        drive.setValueNotifyingHost (user); // the user, not the system
        // At x = 2 the blend would give -12 + 36 * 2 / 3 = 12, so a value still at 30 shows that
        // the blend left the parameter alone.
        blendAt (2.0f, 0.0f);
        EXPECT_FLOAT_EQ (drive.getValue(), user);

        // Starting a gesture ends the user's claim on the parameter. The blend must run before the
        // gesture is closed for this to show, and at x = 2.5 it heads for 18, not 30.
        processor->morph().setMorphActive (true);
        blendAt (2.5f, 0.0f);
        processor->morph().setMorphActive (false);
        EXPECT_NE (drive.getValue(), user) << "a new gesture drives it again";
    }

    TEST_F (MorphBlendTest, FewerThanTwoCellsLetTheParametersGo)
    {
        fillCell (0, { { "c2r1_drive", -12.0f } });
        fillCell (3, { { "c2r1_drive", 24.0f } });
        buildCells();
        blendAt (1.0f, 0.0f);
        const int index = parameter ("c2r1_drive").getParameterIndex();
        // The hold is confirmed first, so that its absence further down means it was released.
        ASSERT_TRUE (processor->parameterSet().morphCache().isHeld (index));

        processor->morph().clearMorphCell (3);
        buildCells();
        blendAt (1.0f, 0.0f);
        EXPECT_FALSE (processor->parameterSet().morphCache().isHeld (index));
        EXPECT_FALSE (processor->morph().blendState().active);
    }

    TEST_F (MorphBlendTest, AStageOnlyOneCellHasTakesThatCellsSendsElsewhere)
    {
        // Column 3 row 1 and row 2 exist only in cell 3; cell 5 has the column's row 3.
        auto& ui = processor->editorSide().uiProperties();
        const std::uint32_t base = 1u << c2r2;
        const char* out = "s3r1_to_r2";  // c3r1 to column 4 row 2
        const char* in = "s2r2_to_r1";   // column 2 row 2 to c3r1
        const char* out2 = "s3r2_to_r1"; // c3r2 to column 4 row 1
        const char* in2 = "s2r1_to_r2";  // column 2 row 1 to c3r2

        // fillCell takes the cell's stages from the current mask, so the mask is set before each
        // call. The sends in cell 3 differ from those in the other two cells, so a result tells
        // which cell it came from.
        ui.cellMask = base;
        fillCell (0, { { out, 0.2f }, { in, 0.3f }, { out2, 0.25f }, { in2, 0.35f } });
        ui.cellMask = base | (1u << c3r3);
        fillCell (5, { { out, 0.2f }, { in, 0.3f }, { out2, 0.25f }, { in2, 0.35f } });
        ui.cellMask = base | (1u << c3r1) | (1u << c3r2);
        fillCell (3, { { out, 0.7f }, { in, 0.6f }, { out2, 0.75f }, { in2, 0.65f } });
        processor->morph().prepareMorphCells();

        // Cell 0: the column is empty there, so the incoming sends are cell 3's too.
        EXPECT_FLOAT_EQ (row (out).cellValues[0], normalised (out, 0.7f));
        EXPECT_FLOAT_EQ (row (in).cellValues[0], normalised (in, 0.6f));
        // The exception in this group: the send out of c3r2 keeps cell 0's own 0.25 instead of
        // taking 0.75 from cell 3.
        EXPECT_FLOAT_EQ (row (out2).cellValues[0], normalised (out2, 0.25f)) << "a row-2 stage of an empty column";
        EXPECT_FLOAT_EQ (row (in2).cellValues[0], normalised (in2, 0.65f));
        // Cell 5: the column has a stage, so incoming sends start closed.
        EXPECT_FLOAT_EQ (row (out).cellValues[5], normalised (out, 0.7f));
        EXPECT_FLOAT_EQ (row (in).cellValues[5], normalised (in, 0.0f));
        EXPECT_FLOAT_EQ (row (out2).cellValues[5], normalised (out2, 0.75f));
        EXPECT_FLOAT_EQ (row (in2).cellValues[5], normalised (in2, 0.0f));
        // Cell 3 keeps its own.
        EXPECT_FLOAT_EQ (row (in).cellValues[3], normalised (in, 0.6f));
        // The union gathers the stages of all three filled cells: c3r3 comes from cell 5, c3r1 and
        // c3r2 from cell 3, and c2r2 is in each.
        EXPECT_EQ (processor->morph().cells().presenceUnion, base | (1u << c3r1) | (1u << c3r2) | (1u << c3r3));
    }

    TEST_F (MorphBlendTest, AStageTheBlendBringsIntoAFreshColumnFadesIn)
    {
        // Column 3 has no cell live; one of the two cells has c3r1.
        auto& ui = processor->editorSide().uiProperties();
        const std::uint32_t base = 1u << c2r2;
        ui.cellMask = base;
        fillCell (0, { { "s2r2_to_r1", 0.0f } });
        ui.cellMask = base | (1u << c3r1);
        fillCell (1, { { "s2r2_to_r1", 0.6f } });
        // The live mask and the cellExists flags go back to the base stage, so c3r1 is absent
        // until the blend brings it in.
        ui.cellMask = base;
        for (int stage = 0; stage < numStages; ++stage)
            processor->stageArea().stage (stage).cellExists = (base & (1u << stage)) != 0;
        buildCells();
        {
            // Publishing happens under the edit lock, and the inner scope releases it before the
            // blend runs.
            const ShaperAudioProcessor::EditLock edit (*processor);
            processor->morph().publishMorphCells();
        }
        // The mask is emptied so that a bit found afterwards must come from the blend below.
        processor->grid().mixSnapMask.store (0);

        blendAt (0.5f, 3.0f);
        EXPECT_NE (processor->grid().mixSnapMask.load() & (1u << c3r1), 0u) << "its mix fades in from silence";
    }

    TEST_F (MorphBlendTest, TheAudioSideBlendAllocatesNothing)
    {
        EXPECT_EQ (processor->morph().curveTables(), nullptr)
            << "a processor without morph cells holds no blend tables";
        for (int cell : { 0, 1, 4, 5 })
            fillCell (cell, { { "c2r1_drive", (float) cell * 3.0f }, { "c2r1_scSrc", (float) (cell % 2) } });
        buildCells();
        ASSERT_NE (processor->morph().curveTables(), nullptr) << "made with the first cell's tables";
        // Different tables in every cell, so the curve-table blend mixes rather than copies.
        for (int cell : { 0, 1, 4, 5 })
            for (int table = 0; table < stageCurveTableCount; ++table)
                processor->morph().cells().cellTables[(size_t) cell][table].coarse[100] = 0.1f * (float) cell;
        processor->setNonRealtime (true);
        const auto* set = processor->morph().newestMorphCellSet();
        ASSERT_NE (set, nullptr);

        // Both results start at failing values, so a thread that never reached the blend could not
        // pass the test.
        std::size_t allocations = 1;
        bool blended = false;
        std::thread audio (
            [&]
            {
                // The identity is taken inside the new thread because it must name the thread that
                // runs the blend.
                processor->setAudioThreadId (currentThreadIdentity());
                for (float x : { 0.5f, 0.25f, 0.75f })
                {
                    // The position is normalised over 0 to 3, so 0.5 is sent as about 0.167. It is
                    // written before the guard starts, which leaves the cost of notifying the host
                    // out of the count.
                    parameter ("morphPos").setValueNotifyingHost (x / 3.0f); // the host automates
                    const ScopedAllocationGuard guard;
                    blended = processor->morph().applyMorphBlend (set, MorphEngine::Side::audioThread);
                    allocations = guard.count();
                    // Stopping here keeps a non-zero count, which the next position would
                    // overwrite.
                    if (allocations != 0)
                        break;
                }
                processor->setAudioThreadId (noThread);
            });
        // allocations and blended are plain variables, so they may be read only after the join.
        audio.join();
        EXPECT_TRUE (blended);
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (processor->morph().blendState().curveCount, 4);
        EXPECT_EQ (processor->morph().curveChanged()[0].load(), 1);
        const float mixed = processor->morph().curveTables()[0].coarse[100];
        // The strict bounds rule out a copy of cell 0, which would give 0, and of cell 5, which
        // would give 0.5.
        EXPECT_GT (mixed, 0.0f);
        EXPECT_LT (mixed, 0.5f);
    }

    // With legacy smoothing a host write of a band count switches at once; the same change made
    // by the blend still crossfades, over 10 ms (five 96-sample blocks at 48 kHz).
    TEST_F (MorphBlendTest, ABandCountTheBlendMovesCrossfadesWhereAHostWriteSwitches)
    {
        constexpr int secondColumn = 1; // "col2_bands"
        constexpr int blockSize = 96;
        for (const bool byBlend : { true, false })
        {
            // The variable has to be set while SetUp runs, and the setting outlives its removal,
            // as the assertion below shows. Unsetting it at once keeps it from reaching later
            // tests in the same process.
            SCOPED_TRACE (byBlend ? "blend" : "host write");
            ::setenv ("ZEMRA_DIAG_LEGACY_SMOOTHING", "1", 1);
            SetUp();
            ::unsetenv ("ZEMRA_DIAG_LEGACY_SMOOTHING");
            ASSERT_TRUE (processor->parameterSet().usesLegacySmoothing());
            if (byBlend)
            {
                fillCell (0, { { "col2_bands", 0.0f } });
                fillCell (1, { { "col2_bands", 1.0f } });
                // The live value matches cell 0, so the first blend at x = 0 changes nothing and
                // the splitter starts with one band.
                setPlain ("col2_bands", 0.0f);
                buildCells();
                blendAt (0.0f, 0.0f);
            }
            prepare (48000.0, blockSize);
            juce::AudioBuffer<float> buffer (4, blockSize);
            const auto render = [&]
            {
                buffer.clear();
                processor->processBlock (buffer, midi);
            };
            // The first block re-prepares the splitters for the oversampling choice.
            render();
            render();
            // This is a reference, so the checks below see the splitter's state after each further
            // render.
            const auto& split = processor->audioEngine().columnSplit (secondColumn);
            // The parameter value is one less than the band count: 0 means one band and 1 means
            // two.
            ASSERT_EQ (split.currentCount, 1);

            // Both ways end at the same plain value, so a difference in fading can come only from
            // who made the change.
            if (byBlend)
                blendAt (1.0f, 0.0f);
            else
                parameter ("col2_bands").setValueNotifyingHost (normalised ("col2_bands", 1.0f));
            ASSERT_FLOAT_EQ (plain ("col2_bands"), 1.0f);

            render();
            // One block after the change the count is already 2 in both cases, but only the
            // blend's change is still fading.
            EXPECT_EQ (split.fading, byBlend);
            EXPECT_EQ (split.currentCount, 2);
            if (!byBlend)
                continue;
            EXPECT_EQ (split.fromCount, 1);
            EXPECT_EQ (split.toCount, 2);
            for (int block = 2; block <= 5; ++block)
            {
                EXPECT_TRUE (split.fading) << block;
                // At the check for block 2, one block has been faded, 96 / 480 = 0.2; at block 5
                // it is 384 / 480 = 0.8. The render after that completes the 480 samples.
                EXPECT_NEAR (split.fadePosition, (float) ((block - 1) * blockSize) / 480.0f, 1.0e-5f) << block;
                render();
            }
            EXPECT_FALSE (split.fading) << "ended after 480 samples";
        }
    }

} // namespace
} // namespace shaper::test
