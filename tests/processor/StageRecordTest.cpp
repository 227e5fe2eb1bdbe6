#include "support/ProcessorFixture.h"

#include "processor/StageRecord.h"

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
            EXPECT_EQ (record.columnIndex, stageColumnDigit (id) - 1);
            EXPECT_EQ (record.rowIndex, stageRowDigit (id) - 1);
            EXPECT_EQ (record.secondLayerSeeding, id != c4r1);
            EXPECT_TRUE (record.curveDirty[0] && record.curveDirty[1]);
            cells += record.cellExists ? 1 : 0;
        }

        EXPECT_EQ (cells, 1);
        EXPECT_TRUE (processor->stageArea().stage (c2r2).cellExists);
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
        const auto& area = processor->stageArea();
        for (int column = 0; column < numColumns; ++column)
            for (int row = 0; row < numRows; ++row)
                EXPECT_EQ (&area.columns[(size_t) column].stages[(size_t) row],
                           &area.stage (stageAt (column + 1, row + 1)));
    }

    TEST (GainToDecibels, FloorsSilenceAndConvertsGain)
    {
        EXPECT_EQ (gainToDecibels (0.0f, -100.0f), -100.0f);
        EXPECT_EQ (gainToDecibels (-1.0f, -100.0f), -100.0f);
        EXPECT_EQ (gainToDecibels (1.0f, -100.0f), 0.0f);
        EXPECT_EQ (gainToDecibels (1.0e-6f, -100.0f), -100.0f);
        EXPECT_NEAR (gainToDecibels (0.5f, -100.0f), -6.0206f, 1.0e-3f);
    }

} // namespace
} // namespace shaper::test
