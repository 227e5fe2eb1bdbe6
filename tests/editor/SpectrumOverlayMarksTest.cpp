/*
 * Checks the free functions that give an EQ node its readout text, letter, tick angle, tick
 * geometry and ring colour. Each test passes literal values and compares the result with one
 * worked out by hand. No overlay or processor is built and nothing is shared, so the tests can run
 * in any order.
 */
#include "editor/EqNodeMarks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shaper::test
{
namespace
{
    namespace marks = ui::eqmarks;

    TEST (SpectrumOverlayMarks, ReadoutsShowOneDecimalAndTheirSign)
    {
        struct Case
        {
            float gain;
            bool tilt;
            const char* text;
        };
        // A small negative gain keeps its sign after rounding, so -0.04 reads "-0.0", while a tilt
        // of exactly 0 drops the sign. -1.25 is exact in binary and so a true tie, which goes to
        // the even digit: "-1.2".
        for (const auto& c :
             { Case{ 0.0f, false, "+0.0" }, Case{ -0.04f, false, "-0.0" }, Case{ 3.5f, false, "+3.5" },
               Case{ -2.0f, false, "-2.0" }, Case{ 0.0f, true, "TILT 0.0 dB" }, Case{ 2.5f, true, "TILT +2.5 dB" },
               Case{ 3.0f, true, "TILT +3.0 dB" }, Case{ -1.25f, true, "TILT -1.2 dB" } })
            EXPECT_EQ (marks::gainReadout (c.gain, c.tilt), juce::String (c.text)) << c.gain;
        EXPECT_EQ (marks::qReadout (0.707f, 12.0f), juce::String ("Q 0.71  12.0 dB/oct"));
    }

    TEST (SpectrumOverlayMarks, LettersNameTheNodes)
    {
        // Inside 0 to 11 the label is the index plus one, except for "L" at 0 and "H" at 3.
        // Outside that range it is empty.
        EXPECT_EQ (marks::nodeLetter (0), "L");
        EXPECT_EQ (marks::nodeLetter (1), "1");
        EXPECT_EQ (marks::nodeLetter (2), "2");
        EXPECT_EQ (marks::nodeLetter (3), "H");
        EXPECT_EQ (marks::nodeLetter (4), "5");
        EXPECT_EQ (marks::nodeLetter (11), "12");
        EXPECT_EQ (marks::nodeLetter (12), "");
        EXPECT_EQ (marks::nodeLetter (-1), "");
    }

    TEST (SpectrumOverlayMarks, TheTickFollowsBetweenTheBaseAndTheNodesAngle)
    {
        struct Case
        {
            float ringPhi, link;
            std::optional<float> follow;
            float channelAngle;
            std::optional<float> angle;
        };
        // The base is 90 degrees times channelAngle, and the tick goes from it towards ringPhi by
        // the share in follow, the short way round. First row: 90 + 0.5 * -90 = 45. A follow of 2
        // acts as 1, since the row with -90 ends at 270 and not at 180.
        const Case cases[] = {
            { 0.0f, 0.0f, 0.5f, 1.0f, 45.0f },          // base 90: d = 270 becomes -90
            { 0.0f, 0.0f, 1.0f, 1.0f, std::nullopt },   // the node's own 0 degrees, unlinked
            { 0.0f, 0.5f, 1.0f, 1.0f, 0.0f },           // linked: drawn even at 0
            { 30.0f, 0.0f, 0.0f, 1.0f, 90.0f },         // no follow: the base
            { 30.0f, 0.0f, std::nullopt, 1.0f, 30.0f }, // absent: the node's own
            { 30.0f, 0.0f, NAN, 1.0f, 30.0f },          { 350.0f, 0.0f, 0.5f, 0.0f, 355.0f },     // d = 350 becomes -10
            { -90.0f, 0.0f, 2.0f, 0.0f, 270.0f },       { 0.0f, 0.0f, 0.0f, 4.0f, std::nullopt }, // base 360 wraps to 0
        };
        for (const auto& c : cases)
        {
            const auto angle = marks::tickAngle (c.ringPhi, c.link, c.follow, c.channelAngle);
            // This has to stop the test on a mismatch, because *c.angle below is read without a
            // check of its own.
            ASSERT_EQ (angle.has_value(), c.angle.has_value()) << c.ringPhi << " " << c.channelAngle;
            if (angle)
            {
                EXPECT_NEAR (*angle, *c.angle, 1.0e-4f) << c.ringPhi;
            }
        }
    }

    TEST (SpectrumOverlayMarks, ALinkedTickReachesFurtherAndEndsInADot)
    {
        const juce::Point<float> centre (100.0f, 50.0f);
        const auto linked = marks::tickGeometry (centre, 6.0f, 0.0f, true);
        EXPECT_TRUE (linked.endDot);
        EXPECT_NEAR (linked.outer.x, 100.0f - 17.5f, 1.0e-4f);
        EXPECT_NEAR (linked.outer.y, 50.0f, 1.0e-4f);
        EXPECT_NEAR (linked.inner.x, 100.0f - 7.5f, 1.0e-4f);

        // Angles run clockwise on screen from the left: 0 is left, 90 up, 180 right, 270 down. Up
        // means a smaller y.
        const auto up = marks::tickGeometry (centre, 6.0f, 90.0f, false);
        EXPECT_FALSE (up.endDot);
        EXPECT_NEAR (up.outer.x, 100.0f, 1.0e-4f);
        EXPECT_NEAR (up.outer.y, 50.0f - 11.5f, 1.0e-4f);
        const auto right = marks::tickGeometry (centre, 6.0f, 180.0f, false);
        EXPECT_NEAR (right.outer.x, 111.5f, 1.0e-4f);
        const auto down = marks::tickGeometry (centre, 6.0f, 270.0f, false);
        EXPECT_NEAR (down.outer.y, 61.5f, 1.0e-4f);
    }

    TEST (SpectrumOverlayMarks, RingsLightenActiveDotsAndDarkenTheGround)
    {
        const juce::Colour dot (0xfaff5a24);
        const auto ring = marks::ringColour (dot, juce::Colour (0xff0a0806), true);
        EXPECT_EQ (ring.getAlpha(), 0xfa);
        EXPECT_EQ (ring.getRed(), 255);
        // The distance to 255 shrinks by 1 / 1.4 and the result is cut, not rounded: green 0x5a
        // gives 137.14, so 137, and blue 0x24 gives 98.57, so 98.
        EXPECT_EQ (ring.getGreen(), (int) (255.0f - (255.0f - 0x5a) * 0.71428573f));
        EXPECT_EQ (ring.getBlue(), (int) (255.0f - (255.0f - 0x24) * 0.71428573f));
        // An inactive ring is built from the ground colour at 0.625 per channel: 0x40 becomes
        // 0x28, 0x30 becomes 0x1e and 0x2a becomes 0x1a.
        const auto quiet = marks::ringColour (dot, juce::Colour (0xff40302a), false);
        EXPECT_EQ (quiet, juce::Colour (0xff281e1a));
    }

} // namespace
} // namespace shaper::test
