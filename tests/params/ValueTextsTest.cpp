/*
 * Checks how parameter values turn into text and back, how levels and frequencies map onto a 0 to
 * 1 travel, and when two floats count as equal. Most tests run a small table of cases through one
 * function and print the value that fails. Typed levels are checked with fixed examples and with
 * random text, which must still land between -100 and 24 dB. The tests share no changing state, so
 * their order does not matter.
 */
#include "params/ValueTexts.h"
#include "params/FloatCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

namespace shaper
{
namespace
{
    // CharPointer_UTF8 makes juce::String read the two bytes as one character; a plain char
    // pointer is meant for ASCII only.
    const juce::String degree (juce::CharPointer_UTF8 ("\xc2\xb0"));

    TEST (ValueTexts, LevelTextsAndParsing)
    {
        struct Case
        {
            float db;
            const char* text;
        };
        // The cut to -inf lies between -99.94 and -99.95 dB, just above the -100 floor. The length
        // argument of 4 does not shorten the result: "-99.94 dB" has nine characters.
        for (const auto& c : { Case{ -99.95f, "-inf" }, Case{ -120.0f, "-inf" }, Case{ -99.94f, "-99.94 dB" },
                               Case{ 24.0f, "24.00 dB" }, Case{ 0.0f, "0.00 dB" }, Case{ -6.5f, "-6.50 dB" } })
            EXPECT_EQ (levelDbText (c.db, 4), c.text) << c.db;

        EXPECT_EQ (levelDbFromText ("  -inf "), -100.0f);
        EXPECT_EQ (levelDbFromText ("-12.5 dB"), -12.5f);
        // Whatever the number reader makes of odd text, the result stays a usable level.
        EXPECT_EQ (levelDbFromText ("-INF"), -100.0f);
        // Infinite and huge numbers clamp to the 24 dB top, while nan and text without a number
        // give 0 dB.
        EXPECT_EQ (levelDbFromText ("inf"), 24.0f);
        EXPECT_EQ (levelDbFromText ("nan"), 0.0f);
        EXPECT_EQ (levelDbFromText ("1e9"), 24.0f);
        EXPECT_EQ (levelDbFromText ("garbage"), 0.0f);
    }

    TEST (ValueTexts, TypedLevelsAlwaysLandInTheRange)
    {
        // The fixed seed repeats the same 2000 texts on each run, so a failure can be reproduced.
        // A text has 0 to 7 pieces, so it can be empty.
        juce::Random random (7);
        const char* pieces[]{ "-", "+", "1", "9", ".", "e", "E", "inf", "nan", " ", "dB", "x", "0", "-inf", "\t" };
        for (int round = 0; round < 2000; ++round)
        {
            juce::String text;
            for (int n = random.nextInt (8); --n >= 0;)
                text << pieces[random.nextInt ((int) std::size (pieces))];
            const float value = levelDbFromText (text);
            ASSERT_TRUE (std::isfinite (value)) << text;
            ASSERT_GE (value, -100.0f) << text;
            ASSERT_LE (value, 24.0f) << text;
        }
    }

    TEST (ValueTexts, LevelRangeBreakpointsBothWays)
    {
        const auto range = levelDbRange();
        struct Case
        {
            float db;
            float normalised;
        };
        // Each 24 dB down from 0 dB divides the position by three: 1/2, 1/6, 1/18. The last 52 dB
        // share 1/18 of the travel, on average about 0.94 dB per thousandth, close to the 1 dB
        // limit in the loop below.
        for (const auto& c : { Case{ 0.0f, 0.5f }, Case{ -24.0f, 1.0f / 6.0f }, Case{ -48.0f, 1.0f / 18.0f },
                               Case{ -100.0f, 0.0f }, Case{ 24.0f, 1.0f } })
        {
            EXPECT_NEAR (range.convertTo0to1 (c.db), c.normalised, 1.0e-6f) << c.db;
            EXPECT_NEAR (range.convertFrom0to1 (c.normalised), c.db, 1.0e-4f) << c.db;
        }

        // Snapping clamps to the ends and rounds to steps of 0.01 dB.
        EXPECT_FLOAT_EQ (range.snapToLegalValue (-100.004f), -100.0f);
        EXPECT_FLOAT_EQ (range.snapToLegalValue (24.006f), 24.0f);
        EXPECT_NEAR (range.snapToLegalValue (-3.456f), -3.46f, 1.0e-6f);

        // Continuous across the travel: no jump between neighbouring positions.
        for (int i = 1; i <= 1000; ++i)
            EXPECT_LT (std::abs (range.convertFrom0to1 (i / 1000.0f) - range.convertFrom0to1 ((i - 1) / 1000.0f)),
                       1.0f);
    }

    TEST (ValueTexts, ChannelAngleSpreadAndWholeNumbers)
    {
        struct AngleCase
        {
            float value;
            juce::String text;
        };
        // One unit is 45 degrees, counted from the nearest whole mode: 2.8 is 0.2 below 3, hence
        // S/M -9. 7.6 counts from 8, which reads L/R again. At 0.01 the offset is only 0.45
        // degrees and is left out.
        for (const auto& c :
             { AngleCase{ 1.0f, "M/S" }, AngleCase{ 1.3f, "M/S +13.5" + degree }, AngleCase{ 2.8f, "S/M -9" + degree },
               AngleCase{ 8.0f, "L/R" }, AngleCase{ 7.6f, "L/R -18" + degree }, AngleCase{ 0.01f, "L/R" },
               AngleCase{ 4.0f, "L/R inv" } })
            EXPECT_EQ (channelAngleText (c.value, 32), c.text) << c.value;

        // The three points fit 20 + 140 * value.
        EXPECT_EQ (spreadDegreesText (0.0f, 8), "20" + degree);
        EXPECT_EQ (spreadDegreesText (0.5f, 8), "90" + degree);
        EXPECT_EQ (spreadDegreesText (1.0f, 8), "160" + degree);

        // Halves round away from zero, for negative values too.
        EXPECT_EQ (wholeNumberText (49.5f, 8), "50");
        EXPECT_EQ (wholeNumberText (50.4f, 8), "50");
        EXPECT_EQ (wholeNumberText (-0.5f, 8), "-1");
    }

    TEST (ValueTexts, SyncNamesAndFrequencyRanges)
    {
        ASSERT_EQ (syncNoteNames().size(), 15);
        EXPECT_EQ (syncNoteNames()[0], "Off");
        EXPECT_EQ (syncNoteNames()[9], "1/16T");
        EXPECT_EQ (syncNoteNames()[14], "4 bars");
        ASSERT_EQ (channelModeNames().size(), 9);
        EXPECT_EQ (channelModeNames()[8], channelModeNames()[0]);

        // The frequency passed in must sit at the middle of the travel.
        EXPECT_NEAR (splitFreqRange (250.0f).convertFrom0to1 (0.5f), 250.0f, 0.01f);
        EXPECT_NEAR (splitFreqRange (2500.0f).convertFrom0to1 (0.5f), 2500.0f, 0.05f);
        EXPECT_NEAR (detailFreqRange (1500.0f).convertFrom0to1 (0.5f), 1500.0f, 0.05f);
        EXPECT_FLOAT_EQ (detailFreqRange (1500.0f).end, 20000.0f);
    }

    TEST (FloatCompare, AbsoluteFloorAndRelativeEpsilon)
    {
        constexpr float tiny = std::numeric_limits<float>::min();
        constexpr float eps = std::numeric_limits<float>::epsilon();
        struct Case
        {
            float a;
            float b;
            bool equal;
        };
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();

        // Near zero an absolute floor decides. At 1000 the next float is about 0.00006 away and
        // passes, while 4 epsilons, about 0.00048, fail. Infinity must equal itself although inf -
        // inf is NaN, so a difference test alone would not do.
        for (const auto& c : { Case{ 1.0f, 1.0f, true }, Case{ 0.0f, tiny, true }, Case{ 0.0f, 2.5f * tiny, false },
                               Case{ 1000.0f, std::nextafter (1000.0f, 2000.0f), true },
                               Case{ 1000.0f, 1000.0f * (1.0f + 4.0f * eps), false }, Case{ -1.0f, 1.0f, false },
                               Case{ nan, nan, false }, Case{ inf, inf, true }, Case{ inf, 1.0f, false } })
        {
            EXPECT_EQ (approximatelyEqualFloat (c.a, c.b), c.equal) << c.a << " vs " << c.b;
            EXPECT_EQ (approximatelyEqualFloat (c.b, c.a), c.equal) << c.b << " vs " << c.a;
        }
    }
} // namespace
} // namespace shaper
