/*
 * Checks how held curves and pads map to bits and survive a trip through a value tree. A fresh
 * Randomizer per case sets one hold, writeHolds() gives a child tree that the test appends to the
 * root, and a second Randomizer reads that root back. With nothing held there is no child, and
 * reading must then clear the masks.
 */
#include "ui/Randomizer.h"

#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    // Randomizers of their own; the processor only stands as their owner.
    using RandomizerHolds = test::ProcessorFixture;

    TEST_F (RandomizerHolds, NothingHeldWritesNothingAndAnAbsentChildReadsZero)
    {
        Randomizer randomizer (*processor);
        EXPECT_FALSE (randomizer.writeHolds().isValid());

        randomizer.setCurveHeld (3, 1, true);
        randomizer.setPadHeld (11, 6, true);
        randomizer.readHolds (juce::ValueTree ("ZEMRA"));
        EXPECT_EQ (randomizer.holds().curves, 0u);
        EXPECT_EQ (randomizer.holds().pads, 0u);
    }

    TEST_F (RandomizerHolds, BitsAndRoundTrip)
    {
        struct Case
        {
            bool curve;
            int stage;
            int which; // layer or pad
            std::uint64_t bit;
        };
        // A curve's bit is stage * 2 + layer, so stage 3 layer 1 is bit 7, and layer 3 counts as
        // layer 1. Pads take five bits a stage, for pads 0 to 3 and 6: stage 11 pad 6 is 11 * 5 +
        // 4 = 59, which needs the 64-bit mask.
        const Case cases[]{
            { true, 0, 0, 1u << 0 },      { true, 3, 1, 1u << 7 },
            { true, 11, 3, 1u << 23 },    { true, 12, 0, 0 }, // no stage 12
            { false, 0, 0, 1u << 0 },     { false, 2, 3, 1u << 13 },
            { false, 11, 6, 1ull << 59 }, { false, 4, 4, 0 }, // no pad 4 or 5
            { false, 4, 5, 0 },
        };
        for (const auto& c : cases)
        {
            Randomizer randomizer (*processor);
            if (c.curve)
                randomizer.setCurveHeld (c.stage, c.which, true);
            else
                randomizer.setPadHeld (c.stage, c.which, true);
            const auto mask = c.curve ? (std::uint64_t) randomizer.holds().curves : randomizer.holds().pads;
            EXPECT_EQ (mask, c.bit) << c.stage << "/" << c.which;
            EXPECT_EQ (c.curve ? randomizer.isCurveHeld (c.stage, c.which) : randomizer.isPadHeld (c.stage, c.which),
                       c.bit != 0);

            juce::ValueTree root ("ZEMRA");
            const auto holds = randomizer.writeHolds();
            EXPECT_EQ (holds.isValid(), c.bit != 0);
            if (holds.isValid())
            {
                EXPECT_EQ (holds.hasProperty ("curves"), c.curve);
                EXPECT_EQ (holds.hasProperty ("pads"), !c.curve);
                root.appendChild (holds, nullptr);
            }
            Randomizer reader (*processor);
            // Set beforehand so that a read which merely adds bits would fail.
            reader.setPadHeld (1, 1, true);
            reader.readHolds (root);
            EXPECT_EQ (reader.holds().curves, randomizer.holds().curves);
            EXPECT_EQ (reader.holds().pads, randomizer.holds().pads);
        }
    }

} // namespace
} // namespace shaper
