/*
 * Tests the soft edge, which blends a shaped value towards a straight line through two ramps, one
 * at the centre and one at the ends. makeSoftEdge turns two control values into ramps, recentre
 * shifts a pair of levels, and apply mixes the shaped value with the line between lowLevel and
 * highLevel. Environment switches can change ramp and weight results, so the tests that rely on
 * those skip themselves when one is set.
 */
#include "curve/SoftEdge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace shaper
{
namespace
{
    // These cases assume the process runs without the three soft-edge switches.
    bool switchesUnset()
    {
        return std::getenv ("ZEMRA_SOFT_RAMP") == nullptr && std::getenv ("ZEMRA_SOFT_WEIGHT") == nullptr &&
               std::getenv ("ZEMRA_SOFT_DC") == nullptr;
    }

    TEST (SoftEdgeTest, CentreRampOfTheWorkedExample)
    {
        if (!switchesUnset())
            GTEST_SKIP() << "soft-edge switches set in the environment";
        const SoftEdge edge = makeSoftEdge (0.2f, 1.0f);
        EXPECT_FLOAT_EQ (edge.centreRamp.amount, 0.2f);
        EXPECT_FLOAT_EQ (edge.centreRamp.width, 0.2f);
        // The weight is 1 - (1 - 0.2)^2 = 0.36, and the length is 0.2 * 1024 = 204.8, taken to
        // 205.
        EXPECT_NEAR (edge.centreRamp.weight, 0.36f, 1.0e-6f);
        EXPECT_EQ (edge.centreRamp.length, 205);
        EXPECT_FALSE (edge.endRamp.isActive());
        // 0.1 is half the ramp's width, where the shape is 0.5, so the weight is 0.5 * 0.36 =
        // 0.18.
        EXPECT_NEAR (edge.weightAt (0.1), 0.18, 1.0e-6);
        EXPECT_FLOAT_EQ (edge.combinedWeight, 0.2f);
    }

    TEST (SoftEdgeTest, RampsFromControlValues)
    {
        struct Case
        {
            float centre, end;
            float centreAmount, endAmount;
            int centreLength;
        };
        // The end control works in reverse: 1 means no ramp and 0.75 gives 0.25. Amounts are held
        // to 0 to 1, and a NaN counts as no ramp.
        const Case cases[] = { { 0.0f, 1.0f, 0.0f, 0.0f, 0 },    { 1.0f, 1.0f, 1.0f, 0.0f, 1024 },
                               { 2.0f, 1.0f, 1.0f, 0.0f, 1024 }, { 0.0f, 0.75f, 0.0f, 0.25f, 0 },
                               { NAN, NAN, 0.0f, 0.0f, 0 },      { -1.0f, -3.0f, 0.0f, 1.0f, 0 } };
        for (const auto& c : cases)
        {
            const SoftEdge edge = makeSoftEdge (c.centre, c.end);
            EXPECT_FLOAT_EQ (edge.centreRamp.amount, c.centreAmount) << c.centre;
            EXPECT_FLOAT_EQ (edge.endRamp.amount, c.endAmount) << c.end;
            EXPECT_EQ (edge.centreRamp.length, c.centreLength);
        }
        const SoftRamp zero = makeSoftRamp (NAN);
        EXPECT_EQ (zero.length, 0);
        EXPECT_FALSE (zero.isActive());
    }

    TEST (SoftEdgeTest, InactiveEdgeChangesNothing)
    {
        const SoftEdge edge = makeSoftEdge (0.0f, 1.0f);
        EXPECT_FALSE (edge.isActive());
        for (float x : { -1.0f, -0.01f, 0.0f, 0.5f, 1.0f })
            EXPECT_EQ (edge.apply (x, 0.123f), 0.123f);
        // The outputs start at 0, so an inactive edge that failed to write them would be noticed.
        float hi = 0.0f, lo = 0.0f;
        edge.recentre (0.9f, -0.7f, hi, lo);
        EXPECT_EQ (hi, 0.9f);
        EXPECT_EQ (lo, -0.7f);
        EXPECT_EQ (SoftEdge{}.apply (0.0f, 0.4f), 0.4f);
    }

    TEST (SoftEdgeTest, RecentreWithFullCombinedWeight)
    {
        SoftEdge edge = makeSoftEdge (1.0f, 1.0f);
        ASSERT_FLOAT_EQ (edge.combinedWeight, 1.0f);
        float hi = 0.0f, lo = 0.0f;
        edge.recentre (0.9f, -0.7f, hi, lo);
        // The midpoint of 0.9 and -0.7 is 0.1. At full weight it is subtracted from both, which
        // centres the pair and keeps its spread of 1.6.
        EXPECT_NEAR (hi, 0.8f, 1.0e-6f);
        EXPECT_NEAR (lo, -0.8f, 1.0e-6f);
    }

    TEST (SoftEdgeTest, OverlappingFullRampsGiveTheLine)
    {
        if (!switchesUnset())
            GTEST_SKIP() << "soft-edge switches set in the environment";
        SoftEdge edge = makeSoftEdge (1.0f, 0.0f);
        // The line runs from -0.2 at x = -1 to 0.6 at x = 1, so its slope is 0.4 and its offset
        // 0.2. The shaped value 5 must vanish completely.
        edge.highLevel = 0.6f;
        edge.lowLevel = -0.2f;
        for (float x : { -0.9f, -0.5f, 0.0f, 0.3f, 0.99f })
        {
            EXPECT_LE (edge.weightAt (std::abs (x)), 1.0);
            EXPECT_NEAR (edge.apply (x, 5.0f), 0.4f * x + 0.2f, 1.0e-6f);
        }
        // Inputs beyond 1 are held at the end of the line: 0.4 * 1 + 0.2 = 0.6.
        EXPECT_NEAR (edge.apply (3.0f, 5.0f), 0.6f, 1.0e-6f);
    }

    TEST (SoftEdgeTest, RampProfiles)
    {
        EXPECT_DOUBLE_EQ (softEdgeShape (0.5, false), 0.5);
        // The default profile is 3t^2 - 2t^3, so 0.25 gives 0.1875 - 0.03125 = 0.15625. Passing
        // true selects a straight ramp.
        EXPECT_DOUBLE_EQ (softEdgeShape (0.25, false), 0.15625);
        EXPECT_DOUBLE_EQ (softEdgeShape (0.25, true), 0.25);
        EXPECT_DOUBLE_EQ (softEdgeShape (-2.0, false), 0.0);
        EXPECT_DOUBLE_EQ (softEdgeShape (7.0, true), 1.0);
    }
} // namespace
} // namespace shaper
