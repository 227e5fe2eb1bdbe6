/*
 * Checks how a plain parameter value becomes a count of one to three bands, and when a stage
 * counts as active: by its bit in a presence mask, or because its column's band count reaches its
 * row.
 */
#include "state/MorphPresence.h"

#include "engine/StageId.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace shaper;

TEST (MorphPresence, BandCountsFromPlainValues)
{
    struct Case
    {
        float plain;
        int bands;
    };
    // The value is rounded, raised by one and held within 1 to 3: 0.49 gives 1, 0.5 gives 2, 7
    // gives 3. NaN falls back to 1.
    for (const auto& c :
         { Case{ 0.0f, 1 }, Case{ 0.49f, 1 }, Case{ 0.5f, 2 }, Case{ 1.0f, 2 }, Case{ 2.0f, 3 }, Case{ 2.6f, 3 },
           Case{ 7.0f, 3 }, Case{ -0.4f, 1 }, Case{ -3.0f, 1 }, Case{ std::numeric_limits<float>::quiet_NaN(), 1 } })
        EXPECT_EQ (morph::bandCountFromPlain (c.plain), c.bands) << c.plain;
}

TEST (MorphPresence, StagesAreActiveByMaskOrAsBandRows)
{
    const std::array<int, 4> oneBand{ 1, 1, 1, 1 };
    EXPECT_TRUE (morph::stageActiveInCell (morph::defaultPresence, oneBand, c2r2));
    EXPECT_FALSE (morph::stageActiveInCell (morph::defaultPresence, oneBand, c2r1));

    // With a mask of 0 only the band counts decide. Rows fill from the bottom, so two bands take
    // rows 2 and 3.
    const std::array<int, 4> column3TwoBands{ 1, 1, 2, 1 };
    EXPECT_FALSE (morph::stageActiveInCell (0, column3TwoBands, c3r1)) << "row index 0 < 3 - 2";
    EXPECT_TRUE (morph::stageActiveInCell (0, column3TwoBands, c3r2));
    EXPECT_TRUE (morph::stageActiveInCell (0, column3TwoBands, c3r3));
    EXPECT_FALSE (morph::stageActiveInCell (0, column3TwoBands, c2r3)) << "another column";

    const std::array<int, 4> column1ThreeBands{ 3, 1, 1, 1 };
    for (int stage : { c1r1, c1r2, c1r3 })
        EXPECT_TRUE (morph::stageActiveInCell (0, column1ThreeBands, stage)) << stage;
    // numStages is a count and no stage, so even a full mask must not make it active.
    EXPECT_FALSE (morph::stageActiveInCell (0xFFFu, oneBand, numStages));
}

} // namespace
