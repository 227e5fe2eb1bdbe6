/*
 * Checks the pad lanes from end to end: their identifiers and names, the 64-bit word that stores
 * what a lane is routed to, and the value and text a host sees. A lane shows a plain percentage
 * until it is given a control descriptor, which then decides the text. The last two tests cover
 * the descriptor's own conversions between normalised, legal and pad-axis values. Most descriptors
 * are made by a small helper, and the tests then set just the fields they need.
 */
#include "chain/algo/AlgoParam.h"
#include "chain/algo/AlgoRegistry.h"
#include "params/LaneRoute.h"
#include "params/PadLaneParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace shaper::padlane
{
namespace
{
    // Fields not named here keep their defaults, so a test that depends on unit, laneKey,
    // displayScale or bipolar sets it afterwards.
    algo::AlgoParam control (float min, float max, algo::ControlKind kind = algo::ControlKind::continuous,
                             int steps = 0)
    {
        algo::AlgoParam c;
        c.min = min;
        c.max = max;
        c.kind = kind;
        c.steps = steps;
        return c;
    }

    TEST (PadLane, IdentifiersNamesAndRefusals)
    {
        // The identifier uses the zero-based numbers as they are, with side 0 and 1 as A and B.
        // The name counts pads from 1 and calls pad 4 Tame.
        EXPECT_EQ (laneParamId (0, 0, 0, 0), "padLane0_0A0");
        EXPECT_EQ (laneParamId (11, 4, 1, 7), "padLane11_4B7");
        EXPECT_EQ (laneParamName (0, 0, 0, 0), "C2R1 Pad 1 A X");
        EXPECT_EQ (laneParamName (11, 4, 1, 7), "C4R3 Tame B Ctrl+Alt Y");
        EXPECT_EQ (laneAxisName (8), "?");

        int stage = -1, pad = -1, side = -1, lane = -1;
        EXPECT_TRUE (parseLaneParamId ("padLane11_4B7", stage, pad, side, lane));
        EXPECT_EQ (stage, 11);
        EXPECT_EQ (pad, 4);
        EXPECT_EQ (side, 1);
        EXPECT_EQ (lane, 7);

        // The first four are each one past a limit: stage 12, pad 5, side C, lane 8. The others
        // break the form, by a third stage digit, a missing or extra character, a wrong case or a
        // wrong separator.
        for (const char* bad :
             { "padLane12_0A0", "padLane1_5A0", "padLane1_0C0", "padLane1_0A8", "padLane001_0A0", "padLane",
               "padLane_0A0", "padLane1_0A", "padLane1_0A00", "PadLane1_0A0", "padLane1-0A0", "" })
        {
            // The value 99 can't come from a parse, so finding it afterwards proves that a refusal
            // leaves the stage output alone.
            stage = 99;
            EXPECT_FALSE (parseLaneParamId (bad, stage, pad, side, lane)) << bad;
            EXPECT_EQ (stage, 99) << bad;
            EXPECT_FALSE (isLaneParamId (bad)) << bad;
        }
        // A two-digit stage may start with zero, so this parses although it is not the text
        // laneParamId builds.
        EXPECT_TRUE (isLaneParamId ("padLane01_0A0"));
    }

    TEST (PadLane, RoutingWords)
    {
        // The uid fills bits 0 to 31, the algorithm plus one bits 32 to 41, and the control bits
        // 42 to 45. Algorithm 47 is therefore stored as 48, which leaves 0 in that field to mean
        // no algorithm.
        const LaneRoute route{ 0xDEADBEEF, 47, 15 };
        const auto word = route.toWord();
        EXPECT_EQ (word & 0xFFFFFFFFull, 0xDEADBEEFull);
        EXPECT_EQ ((word >> 32) & 0x3FF, 48u);
        EXPECT_EQ ((word >> 42) & 0xF, 15u);
        const auto back = LaneRoute::fromWord (word);
        EXPECT_EQ (back.uid, route.uid);
        EXPECT_EQ (back.algorithm, 47);
        EXPECT_EQ (back.control, 15);

        // If one part is missing, the whole word becomes 0, so a half-set route can't be stored.
        EXPECT_EQ ((LaneRoute{ 0, 3, 1 }).toWord(), 0u);
        EXPECT_EQ ((LaneRoute{ 5, -1, 1 }).toWord(), 0u);
        EXPECT_EQ ((LaneRoute{ 5, 3, -1 }).toWord(), 0u);

        // The second word has uid 0 with the other fields filled, and the third has uid 77 but 0
        // in the algorithm field. Both must read as fully unrouted, with no part kept.
        for (std::uint64_t unrouted :
             { std::uint64_t{ 0 }, std::uint64_t{ 0xFFFFFull << 32 }, std::uint64_t{ 77 | (0xFull << 42) } })
        {
            const auto r = LaneRoute::fromWord (unrouted);
            EXPECT_EQ (r.uid, 0u);
            EXPECT_EQ (r.algorithm, -1);
            EXPECT_EQ (r.control, -1);
        }

        // Descriptor lookups go through the registry and refuse indexes outside it.
        const auto view = algo::registry();
        // The pointers are compared by address: a lookup returns the registry's own entry, not a
        // copy. An index equal to the count is the first one refused.
        EXPECT_EQ ((LaneRoute{ 1, 0, 0 }).algoDesc(), &view[0]);
        EXPECT_EQ ((LaneRoute{ 1, 0, 0 }).algoParam(), &view[0].controls[0]);
        EXPECT_EQ ((LaneRoute{ 1, view.count, 0 }).algoDesc(), nullptr);
        EXPECT_EQ ((LaneRoute{ 1, 0, view[0].controlCount }).algoParam(), nullptr);
        EXPECT_EQ ((LaneRoute{ 1, -1, 0 }).algoParam(), nullptr);

        // Bits above 45 are ignored.
        EXPECT_EQ (LaneRoute::fromWord (word | (1ull << 60)).algorithm, 47);
    }

    // A host's value is kept as the framework's 0..1 float parameter keeps it, and a non-finite one
    // leaves the value as it was.
    TEST (PadLane, ValuesClampAndANonFiniteOneLeavesTheValue)
    {
        LaneParam lane ({ "padLane0_0A0", 1 }, "C2R1 Pad 1 A X");
        juce::AudioProcessorParameter& hostSide = lane;
        EXPECT_EQ (hostSide.getValue(), 0.0f);
        EXPECT_EQ (hostSide.getDefaultValue(), 0.0f);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        struct Case
        {
            float given, kept;
        };
        // The cases run in order on one lane, and each depends on the value left before it. NaN
        // keeps the 0.25, and minus infinity keeps the 1.0 that 1.5 was clamped to instead of
        // being clamped to 0 itself. Reordering the rows changes the expected values.
        for (const auto& c : { Case{ 0.25f, 0.25f }, Case{ nan, 0.25f }, Case{ 1.5f, 1.0f }, Case{ -inf, 1.0f },
                               Case{ -0.5f, 0.0f }, Case{ 0.75f, 0.75f } })
        {
            hostSide.setValue (c.given);
            EXPECT_EQ (hostSide.getValue(), c.kept) << c.given;
        }
    }

    TEST (PadLane, TextsOfUnroutedAndRoutedLanes)
    {
        LaneParam lane ({ "padLane0_0A0", 1 }, "C2R1 Pad 1 A X");
        // Halves round to the even number: 12.5 gives 12 and 37.5 gives 38.
        EXPECT_EQ (lane.getText (0.125f, 32), "12 %");
        EXPECT_EQ (lane.getText (0.375f, 32), "38 %");
        EXPECT_EQ (lane.getText (1.0f, 32), "100 %");
        EXPECT_EQ (lane.getText (1.0f, 3), "100");

        // The steps are 1 wide, so 1/32 is step 1. The expected text is 33 minus the step and not
        // below 2: step 1 gives 32, step 30 gives 3, and steps 31 and 32 both give 2. Step 0 reads
        // OFF.
        auto quant = control (0.0f, 32.0f, algo::ControlKind::stepped, 32);
        quant.laneKey = "wQuant";
        lane.setRoutedControl (&quant);
        EXPECT_EQ (lane.getText (0.0f, 32), "OFF");
        EXPECT_EQ (lane.getText (1.0f / 32.0f, 32), "32");
        EXPECT_EQ (lane.getText (30.0f / 32.0f, 32), "3");
        EXPECT_EQ (lane.getText (31.0f / 32.0f, 32), "2");
        EXPECT_EQ (lane.getText (1.0f, 32), "2");

        // The unit picks the text form here. With softWE the top of the range reads OFF; with
        // softW a small value such as 0.4 % still reads 1%, not 0%.
        auto softWE = control (0.0f, 1.0f);
        softWE.unit = "softWE";
        lane.setRoutedControl (&softWE);
        EXPECT_EQ (lane.getText (1.0f, 32), "OFF");
        auto softW = control (0.0f, 1.0f);
        softW.unit = "softW";
        lane.setRoutedControl (&softW);
        EXPECT_EQ (lane.getText (0.004f, 32), "1%");
        EXPECT_EQ (lane.getText (0.5f, 32), "50%");

        // The value is scaled before it is printed, 0.25 * 100 = 25.0, and the unit follows. The
        // next control has no unit and shows the value in its own range, 0.5 of 0 to 4 as 2.00.
        auto depth = control (0.0f, 1.0f);
        depth.unit = "%";
        depth.displayScale = 100.0f;
        lane.setRoutedControl (&depth);
        EXPECT_EQ (lane.getText (0.25f, 32), "25.0 %");
        auto small = control (0.0f, 4.0f);
        lane.setRoutedControl (&small);
        EXPECT_EQ (lane.getText (0.5f, 32), "2.00");
        auto toggle = control (0.0f, 1.0f, algo::ControlKind::toggle);
        lane.setRoutedControl (&toggle);
        EXPECT_EQ (lane.getText (0.7f, 32), "1");

        // A live name replaces the built-in one until an empty name brings that back. The length
        // limit cuts either.
        lane.setLiveName ("C2R1 Pad 1 A X WARP DEPTH");
        EXPECT_EQ (lane.getName (64), "C2R1 Pad 1 A X WARP DEPTH");
        EXPECT_EQ (lane.getName (4), "C2R1");
        lane.setLiveName ({});
        EXPECT_EQ (lane.getName (64), "C2R1 Pad 1 A X");
    }

    TEST (AlgoParamConversions, NormalisedAndLegalValues)
    {
        // Four steps over 0 to 10 are 2.5 apart. Normalised 0.3 is 3.0, or 1.2 steps, and lands on
        // 2.5. For snap, 6.25 is exactly 2.5 steps and goes to step 2, which is 5.0. NaN gives the
        // minimum.
        const auto stepped = control (0.0f, 10.0f, algo::ControlKind::stepped, 4);
        EXPECT_FLOAT_EQ (stepped.fromNormalised (0.3f), 2.5f);
        EXPECT_FLOAT_EQ (stepped.fromNormalised (std::numeric_limits<float>::quiet_NaN()), 0.0f);
        EXPECT_FLOAT_EQ (stepped.fromNormalised (-2.0f), 0.0f);
        EXPECT_FLOAT_EQ (stepped.fromNormalised (7.0f), 10.0f);
        EXPECT_FLOAT_EQ (stepped.snap (6.25f), 5.0f) << "ties go to the even step";
        EXPECT_TRUE (stepped.matchesNormalised (0.3f, 2.4f));
        EXPECT_FALSE (stepped.matchesNormalised (0.3f, std::numeric_limits<float>::infinity()));

        const auto toggle = control (0.0f, 1.0f, algo::ControlKind::toggle);
        // snap and legalise disagree at exactly one half: snap turns the toggle on, while legalise
        // needs more than half.
        EXPECT_FLOAT_EQ (toggle.snap (0.5f), 1.0f);
        EXPECT_FLOAT_EQ (toggle.legalise (0.5f), 0.0f);
        EXPECT_FLOAT_EQ (toggle.legalise (0.51f), 1.0f);

        // An empty range has no width to divide by, so the fraction is defined as 0.
        EXPECT_FLOAT_EQ (control (2.0f, 2.0f).rangeFraction (5.0f), 0.0f);
        EXPECT_FLOAT_EQ (control (0.0f, 4.0f).rangeFraction (1.0f), 0.25f);
        EXPECT_FLOAT_EQ (control (0.0f, 10.0f, algo::ControlKind::stepped, 10).legalise (3.4f), 3.0f);
    }

    TEST (AlgoParamConversions, PadAxesRoundTripAndClamp)
    {
        // A bipolar control uses pad positions from -1 to 1, a plain one from 0 to 1, which is why
        // the loop below takes the absolute value for the plain one.
        auto bipolar = control (-1.0f, 1.0f);
        bipolar.bipolar = 1;
        const auto plain = control (0.0f, 1.0f);

        for (int mode = 0; mode < 3; ++mode)
            for (float p : { -1.0f, -0.5f, 0.0f, 0.3f, 1.0f })
            {
                const float v = bipolar.fromPadAxis (p, 0.0f, 1.0f, mode);
                EXPECT_NEAR (bipolar.toPadAxis (v, 0.0f, 1.0f, mode), p, 1.0e-5f) << mode << " " << p;
                const float q = std::abs (p);
                EXPECT_NEAR (plain.toPadAxis (plain.fromPadAxis (q, 0.2f, 0.8f, mode), 0.2f, 0.8f, mode), q, 1.0e-5f);
            }

        // Values outside the window 0.2 to 0.8 stop at the ends of the axis. An empty window, 0.4
        // to 0.4, gives the lowest position: 0 for a plain control and -1 for a bipolar one.
        EXPECT_FLOAT_EQ (plain.toPadAxis (0.95f, 0.2f, 0.8f, 0), 1.0f);
        EXPECT_FLOAT_EQ (plain.toPadAxis (0.05f, 0.2f, 0.8f, 0), 0.0f);
        EXPECT_FLOAT_EQ (bipolar.toPadAxis (-1.0f, 0.2f, 0.8f, 0), -1.0f);
        EXPECT_FLOAT_EQ (plain.toPadAxis (0.5f, 0.4f, 0.4f, 0), 0.0f);
        EXPECT_FLOAT_EQ (bipolar.toPadAxis (0.5f, 0.4f, 0.4f, 0), -1.0f);
        // Modes 1 and 2 bend the axis in opposite ways: 0.5 squared is 0.25, and the square root
        // of 0.25 is 0.5.
        EXPECT_FLOAT_EQ (plain.fromPadAxis (0.5f, 0.0f, 1.0f, 1), 0.25f);
        EXPECT_FLOAT_EQ (plain.fromPadAxis (0.25f, 0.0f, 1.0f, 2), 0.5f);
    }
} // namespace
} // namespace shaper::padlane
