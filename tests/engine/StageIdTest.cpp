/*
 * Checks how stage numbers map to the text identifiers built from them, and which routing sends
 * are open by default. Stage numbers do not follow grid position: c1r1 is 5, c1r2 is 6 and c4r1 is
 * 4, so code has to go through the lookups rather than compute a number from column and row.
 */
#include "engine/StageId.h"

#include <gtest/gtest.h>

#include <string>

namespace shaper
{
namespace
{
    TEST (StageId, PrefixesAndReverseLookups)
    {
        EXPECT_STREQ (stagePrefix (5), "c1r1_");
        EXPECT_STREQ (stagePrefix (12), "");
        EXPECT_STREQ (stagePrefix (-1), "");

        struct Case
        {
            const char* id;
            int stage;
        };
        // A match needs a known lower-case prefix, its underscore and at least one character after
        // it, so "c1r1_" on its own gives -1 just as "c2r1" does.
        for (const auto& c : { Case{ "c1r1_drive", 5 }, Case{ "c4r3_x", 11 }, Case{ "c1r1_", -1 }, Case{ "", -1 },
                               Case{ "C1R1_drive", -1 }, Case{ "c5r1_drive", -1 }, Case{ "c2r1", -1 } })
            EXPECT_EQ (stageFromParamId (c.id), c.stage) << c.id;
        EXPECT_EQ (stageFromParamId (nullptr), -1);

        // Column and row are the 1-based digits of the identifier; column 0 and row 4 lie outside
        // the grid and give -1.
        EXPECT_EQ (stageAt (1, 2), 6);
        EXPECT_EQ (stageAt (4, 1), 4);
        EXPECT_EQ (stageAt (2, 4), -1);
        EXPECT_EQ (stageAt (0, 1), -1);

        for (int stage = 0; stage < numStages; ++stage)
            EXPECT_EQ (stageAt (stageColumnDigit (stage), stageRowDigit (stage)), stage);
    }

    TEST (StageId, RoutingIdentifiersAndDefaults)
    {
        struct Case
        {
            int t, a, b;
            const char* id;
        };
        // Indices are zero-based and print one higher: { 0, 0, 0 } is "s1r1_to_r1", and a target
        // of 3 is the bus. Type 4 leaves a out of the text and type 3 leaves out b.
        for (const auto& c : { Case{ 0, 0, 0, "s1r1_to_r1" }, Case{ 2, 2, 3, "s3r3_to_bus" }, Case{ 4, 0, 1, "in_r2" },
                               Case{ 4, 2, 3, "in_bus" }, Case{ 3, 1, -1, "out_r2" }, Case{ 3, 0, 3, "out_r1" } })
        {
            // The longest identifier here, "s3r3_to_bus", has 11 characters and fills the 12 bytes
            // with its terminator.
            char text[12] = {};
            const int length = routingParamId (c.t, c.a, c.b, text);
            EXPECT_STREQ (text, c.id);
            EXPECT_EQ (length, (int) std::string (c.id).size());
        }

        struct DefaultCase
        {
            int t, a, b;
            float gain;
        };
        // By default signal stays in its row: the input opens row 2 alone, 1 to 1 is open and 1 to
        // 2 is closed. For type 3, b matters here although its identifier omits it.
        for (const auto& c : { DefaultCase{ 4, 0, 1, 1.0f }, DefaultCase{ 4, 0, 0, 0.0f }, DefaultCase{ 4, 0, 3, 0.0f },
                               DefaultCase{ 0, 1, 1, 1.0f }, DefaultCase{ 0, 1, 2, 0.0f }, DefaultCase{ 1, 0, 3, 0.0f },
                               DefaultCase{ 3, 2, -1, 1.0f }, DefaultCase{ 3, 2, 3, 0.0f } })
            EXPECT_EQ (routingSendDefault (c.t, c.a, c.b), c.gain) << c.t << " " << c.a << " " << c.b;
    }

} // namespace
} // namespace shaper
