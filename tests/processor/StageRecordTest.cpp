/*
 * Checks the stage records of a new processor: their identities and grid positions, and how much
 * curve storage each of them reserves. The storage tests share three predicates that read
 * capacities instead of contents, which is how they tell reserved room from used room. They look
 * first at the state construction leaves and then at the state after one publication. The last
 * test stands apart and covers the decibel conversion alone.
 */
#include "support/ProcessorFixture.h"

#include "processor/StageRecord.h"
#include "processor/bridge/CurveBridge.h"

namespace shaper::test
{
namespace
{
    using StageRecordTest = ProcessorFixture;

    TEST_F (StageRecordTest, NewProcessorHasOneCellAndItsStageIdentities)
    {
        int cells = 0;
        for (int id = 0; id < numStages; ++id)
        {
            const auto& record = processor->stageArea().stage (id);
            EXPECT_EQ (record.stageId, id);
            EXPECT_EQ (record.audioId, id);
            EXPECT_STREQ (record.prefix, stagePrefix (id));
            // The digits in a stage's name count from one and the indices from zero, so column
            // digit 2 gives columnIndex 1.
            EXPECT_EQ (record.columnIndex, stageColumnDigit (id) - 1);
            EXPECT_EQ (record.rowIndex, stageRowDigit (id) - 1);
            // Stage c4r1 is the one exception: its record starts with second-layer seeding off.
            EXPECT_EQ (record.secondLayerSeeding, id != c4r1);
            EXPECT_TRUE (record.curveDirty[0] && record.curveDirty[1]);
            cells += record.cellExists ? 1 : 0;
        }

        // The count and the next check work together: exactly one cell exists, and it is c2r2.
        EXPECT_EQ (cells, 1);
        EXPECT_TRUE (processor->stageArea().stage (c2r2).cellExists);
        // Ids do not follow grid order. Stage 0 sits at the top of the second column, while stage
        // 5 is the one at the top of the first.
        EXPECT_EQ (processor->stageArea().stage (0).columnIndex, 1);
        EXPECT_EQ (processor->stageArea().stage (0).rowIndex, 0);
        EXPECT_EQ (processor->stageArea().stage (5).columnIndex, 0);
        EXPECT_EQ (processor->stageArea().stage (5).rowIndex, 0);

        for (const auto& column : processor->stageArea().columns)
        {
            EXPECT_EQ (column.bandCount, 1);
            EXPECT_EQ (column.splitOriginRow, 1);
        }
    }

    TEST_F (StageRecordTest, RecordsLieInGridOrder)
    {
        // Addresses are compared, not values, so stage() must return the very element held in the
        // column arrays. The loops count from zero and stageAt takes digits from one, hence the +
        // 1.
        const auto& area = processor->stageArea();
        for (int column = 0; column < numColumns; ++column)
            for (int row = 0; row < numRows; ++row)
                EXPECT_EQ (&area.columns[(size_t) column].stages[(size_t) row],
                           &area.stage (stageAt (column + 1, row + 1)));
    }

    using Curve = model::CurveModel;

    /** Room for a copy of any curve: what copyFromRealtime fills without allocating. */
    bool holdsCopyRoom (const Curve& curve)
    {
        // Reserving may give more than was asked for, so these are lower bounds and not
        // equalities.
        return curve.nodes.capacity() >= (size_t) Curve::maxNodes &&
               curve.baseTable.capacity() >= (size_t) Curve::baseTableSize &&
               curve.foldBank.capacity() >= (size_t) Curve::foldBankCapacity;
    }

    /** Storage only evaluation uses: run records and the spare base table. */
    bool holdsEvaluationRoom (const Curve& curve)
    {
        return curve.runCaches.capacity() > 0 || curve.spareBaseTable.capacity() > 0;
    }

    // Nodes count as room only beyond their size, so a curve that merely holds its own few nodes
    // passes as having none.
    bool holdsAnyRoom (const Curve& curve)
    {
        return holdsEvaluationRoom (curve) || curve.nodes.capacity() > curve.nodes.size() ||
               curve.baseTable.capacity() > 0;
    }

    TEST_F (StageRecordTest, CurvesThatAreOnlyCopiedIntoHoldRoomForCopiesButNoneForEvaluation)
    {
        auto* scratch = processor->curveBridge().syncScratch();
        // A null scratch ends the test here, before the loop dereferences it.
        ASSERT_NE (scratch, nullptr);
        for (const auto& curve : scratch->curves)
        {
            EXPECT_TRUE (holdsCopyRoom (curve));
            EXPECT_FALSE (holdsEvaluationRoom (curve));
        }

        for (int id = 0; id < numStages; ++id)
        {
            auto& record = processor->stageArea().stage (id);
            for (int layer = 0; layer < 2; ++layer)
            {
                const auto& result = processor->model().stageEditState (id).result.curves[(size_t) layer];
                EXPECT_TRUE (holdsCopyRoom (result)) << "stage " << id << ", layer " << layer;
                EXPECT_FALSE (holdsEvaluationRoom (result)) << "stage " << id << ", layer " << layer;

                // The audio side bakes its own curves, so they keep everything a bake needs.
                const auto& audioModel = record.audio.audioModels[(size_t) layer];
                EXPECT_TRUE (holdsCopyRoom (audioModel));
                EXPECT_FALSE (audioModel.needsPreallocation()) << "stage " << id << ", layer " << layer;
                // Run caches serve evaluation only, which is why the copied-into curves above must
                // lack them and these must have them.
                EXPECT_GE (audioModel.runCaches.capacity(), (size_t) Curve::maxRunCaches);
            }

            // Nothing was published yet: no record holds storage.
            auto& exchange = record.curvePublication.exchange;
            // Every slot is visited, since storage in one that is not shared would otherwise go
            // unnoticed.
            for (int slot = 0; slot < SlotExchange<StageCurveRecord>::slotCount; ++slot)
                for (const auto& model : exchange.slot (slot).models)
                    EXPECT_FALSE (holdsAnyRoom (model)) << "stage " << id << ", slot " << slot;
        }
    }

    TEST_F (StageRecordTest, APublicationReservesTheRecordItFillsAndNoOther)
    {
        // Construction leaves every stage dirty, so one publication fills one record per stage.
        processor->curveBridge().publishCurves (-1.0f);

        for (int id = 0; id < numStages; ++id)
        {
            auto& exchange = processor->stageArea().stage (id).curvePublication.exchange;
            // The shared index names the slot the publication has just handed over. It is read
            // once, before the loop, and all other slots must still be bare.
            const int published = exchange.sharedIndex();
            for (int slot = 0; slot < SlotExchange<StageCurveRecord>::slotCount; ++slot)
                for (const auto& model : exchange.slot (slot).models)
                {
                    // Both layers' models in the published slot need the full copy room, even
                    // though nothing evaluates them there.
                    if (slot == published)
                        EXPECT_TRUE (holdsCopyRoom (model)) << "stage " << id;
                    else
                        EXPECT_FALSE (holdsAnyRoom (model)) << "stage " << id << ", slot " << slot;
                }
        }
    }

    TEST (GainToDecibels, FloorsSilenceAndConvertsGain)
    {
        // Zero and negative gains have no logarithm, so they return the floor that was passed in.
        EXPECT_EQ (gainToDecibels (0.0f, -100.0f), -100.0f);
        EXPECT_EQ (gainToDecibels (-1.0f, -100.0f), -100.0f);
        EXPECT_EQ (gainToDecibels (1.0f, -100.0f), 0.0f);
        // A gain of 1.0e-6 is -120 dB, below the floor, and comes back as -100.
        EXPECT_EQ (gainToDecibels (1.0e-6f, -100.0f), -100.0f);
        // Half gain is 20 * log10 (0.5), about -6.0206 dB.
        EXPECT_NEAR (gainToDecibels (0.5f, -100.0f), -6.0206f, 1.0e-3f);
    }

} // namespace
} // namespace shaper::test
