#include "processor/StageRecord.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    struct RecordPosition
    {
        int column;
        int row;
    };

    // Records lie in grid order (c1r1 .. c4r3); StageId counts in its own order.
    constexpr std::array<RecordPosition, numStages> recordPositions = []
    {
        std::array<RecordPosition, numStages> positions{};
        constexpr const char* prefixes[numStages] = { "c2r1_", "c3r1_", "c3r2_", "c3r3_", "c4r1_", "c1r1_",
                                                      "c1r2_", "c1r3_", "c2r2_", "c2r3_", "c4r2_", "c4r3_" };
        for (int stage = 0; stage < numStages; ++stage)
            positions[(size_t) stage] = { prefixes[stage][1] - '1', prefixes[stage][3] - '1' };
        return positions;
    }();
} // namespace

StageArea::StageArea()
{
    assignIdentities();
}

StageRecord& StageArea::stage (int stageId) noexcept
{
    const auto& position = recordPositions[(size_t) stageId];
    return columns[(size_t) position.column].stages[(size_t) position.row];
}

const StageRecord& StageArea::stage (int stageId) const noexcept
{
    const auto& position = recordPositions[(size_t) stageId];
    return columns[(size_t) position.column].stages[(size_t) position.row];
}

void StageArea::assignIdentities() noexcept
{
    for (int id = 0; id < numStages; ++id)
    {
        auto& record = stage (id);
        record.stageId = id;
        record.audioId = id;
        record.prefix = stagePrefix (id);
        record.columnIndex = record.prefix[1] - '1';
        record.rowIndex = record.prefix[3] - '1';
        // The last column's top row never seeds its second curve layer from the first.
        record.secondLayerSeeding = id != c4r1;
        // A new processor's grid holds the single cell in the middle of column 2.
        record.cellExists = id == c2r2;
    }
}

float gainToDecibels (float gain, float floorDb) noexcept
{
    if (gain <= 0.0f)
        return floorDb;

    return std::max (20.0f * std::log10 (gain), floorDb);
}

} // namespace shaper
