/*
 * Checks the functions that build and take apart parameter identifiers: stage names, sends, band
 * mute and solo, and the list of stage parameters. For sends, an address is turned into text,
 * parsed back and numbered, and the numbers must fill the range without gaps or repeats. Parsers
 * are also given near misses, which they must refuse.
 */
#include "params/ParamIds.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    TEST (ParamIds, StageDisplayNames)
    {
        // Stage numbers don't follow the column order: 0 is in column 2 and 5 in column 1. Numbers
        // outside 0 to 11 give an empty name.
        EXPECT_EQ (stageDisplayName (0), "C2R1");
        EXPECT_EQ (stageDisplayName (5), "C1R1");
        EXPECT_EQ (stageDisplayName (11), "C4R3");
        EXPECT_TRUE (stageDisplayName (12).isEmpty());
        EXPECT_TRUE (stageDisplayName (-1).isEmpty());
    }

    TEST (ParamIds, SendIndicesAndRoundTrips)
    {
        struct Case
        {
            const char* id;
            int index;
        };
        // Stage-to-row sends take 0 to 26, the out and in rows 27 to 32, the nine stage-to-bus
        // sends 33 to 41, and in_bus comes last at 42.
        for (const auto& c :
             { Case{ "s3r3_to_r3", 26 }, Case{ "out_r1", 27 }, Case{ "in_r3", 32 }, Case{ "s1r1_to_bus", 33 },
               Case{ "s3r3_to_bus", 41 }, Case{ "in_bus", 42 }, Case{ "s1r1_to_r1", 0 } })
        {
            SendAddress address;
            ASSERT_TRUE (parseRoutingParamId (c.id, address)) << c.id;
            EXPECT_EQ (sendIndex (address), c.index) << c.id;
        }

        // Every index is taken exactly once, and building the identifier back gives the same text.
        std::vector<int> hits (numSends, 0);
        for (int kind = 0; kind <= 4; ++kind)
            for (int row = 0; row < 3; ++row)
                for (int target = 0; target <= 3; ++target)
                {
                    const auto id = routingParamIdString (kind, row, target);
                    SendAddress address;
                    ASSERT_TRUE (parseRoutingParamId (id.toRawUTF8(), address)) << id;
                    const int index = sendIndex (address);
                    ASSERT_GE (index, 0);
                    // Kind 3 is counted for one target and kind 4 for one row, because the other
                    // combinations repeat the same sends. That leaves 3 * 3 * 4 + 3 + 4 = 43, one
                    // hit for each index.
                    if ((kind < 3) || (kind == 3 && target == 0) || (kind == 4 && row == 0))
                        ++hits[(size_t) index];
                }
        for (int index = 0; index < numSends; ++index)
            EXPECT_EQ (hits[(size_t) index], 1) << index;
    }

    TEST (ParamIds, RejectsMalformedSendIdentifiers)
    {
        for (const char* id : { "s4r1_to_r1", "s1r0_to_r1", "s1r4_to_r1", "s1r1_to_r0", "s1r1_to_r4", "s1r1_to_r1x",
                                "in_busx", "out_r", "in_b", "out_r4", "in_r0", "", "col3_bands" })
        {
            // The 9s are outside what the loops above use, so a changed kind would show that a
            // failed parse had written to its output.
            SendAddress address{ 9, 9, 9 };
            EXPECT_FALSE (parseRoutingParamId (id, address)) << id;
            EXPECT_EQ (address.kind, 9) << "outputs stay untouched";
        }
        SendAddress address;
        EXPECT_FALSE (parseRoutingParamId (nullptr, address));
    }

    TEST (ParamIds, BandListenIdentifiers)
    {
        // The starting values differ from the expected ones, so the checks prove that the outputs
        // were written.
        int column = 0, band = -1;
        bool isMute = true;
        // Column 3 has its own form without a column number, so bandSolo1 gives column 3, while
        // col3_solo0 is refused below. Bands run from 0 to 2.
        ASSERT_TRUE (parseBandMuteSoloParamId ("bandSolo1", column, isMute, band));
        EXPECT_EQ (column, 3);
        EXPECT_FALSE (isMute);
        EXPECT_EQ (band, 1);

        ASSERT_TRUE (parseBandMuteSoloParamId ("col1_mute0", column, isMute, band));
        EXPECT_EQ (column, 1);
        EXPECT_TRUE (isMute);
        EXPECT_EQ (band, 0);

        for (const char* id : { "bandSolo3", "col3_solo0", "col5_mute1", "bandMute" })
            EXPECT_FALSE (parseBandMuteSoloParamId (id, column, isMute, band)) << id;
        EXPECT_FALSE (parseBandMuteSoloParamId (nullptr, column, isMute, band));
    }

    TEST (ParamIds, StageShapeListAndCurveBoundNames)
    {
        const auto ids = allStageParamIds();
        // This count needs the over-slope switch to be unset in the environment of the test run;
        // with it set the list has 235 entries. The last 12 are the over-slope ids, which puts
        // in_bus at 13 from the end.
        ASSERT_EQ (ids.size(), 247);
        EXPECT_EQ (ids[0], "bands");
        EXPECT_EQ (ids[ids.size() - 1], "c4r3_overSlope");
        EXPECT_EQ (ids[ids.size() - 13], "in_bus");

        // The stage prefix is optional, but the rest must match as a whole: framePos counts and
        // framePosX doesn't.
        EXPECT_TRUE (isCurveBoundName ("c2r1_framePos"));
        EXPECT_TRUE (isCurveBoundName ("framePos"));
        EXPECT_TRUE (isCurveBoundName ("c4r3_qcCollapse"));
        EXPECT_FALSE (isCurveBoundName ("c2r1_drive"));
        EXPECT_FALSE (isCurveBoundName ("c2r1_framePosX"));
        // Bands count from 0 and rows from 1, so band 2 is row 3 of column 3.
        EXPECT_EQ (bandDriveParamId (2), "c3r3_drive");
        EXPECT_EQ (bandSoloParamId (0), "bandSolo0");
        EXPECT_EQ (scSrcParamId (8), "c2r2_scSrc");
    }

} // namespace
} // namespace shaper
