/*
 * Feeds random and oversized LINKS trees to the reader and checks that the state it returns stays
 * within its limits. The random trees mix plausible entries with wrong types, missing properties
 * and odd values, so that many get past the first checks. Each state read is also written and read
 * again, which must give the same state. A separate test aims at the limit on excluded names.
 */
#include "params/LinksTree.h"

#include <gtest/gtest.h>

#include <limits>

namespace shaper
{
namespace
{
    // A property value of a random kind: small and huge integers, doubles (NaN and infinities
    // included), long texts of commas and names, binary data, arrays and nothing.
    juce::var randomValue (juce::Random& random)
    {
        switch (random.nextInt (10))
        {
        case 0:
            // The upper end of a Range is excluded, so this gives -3 to 15: values on both sides
            // of the valid groups 0 to 4 and stages 0 to 11.
            return random.nextInt (juce::Range<int> (-3, 16));
        case 1:
            return (juce::int64) random.nextInt64();
        case 2:
            // Spans about -5e11 to 5e11, mostly far outside what an int can hold.
            return random.nextDouble() * 1.0e12 - 5.0e11;
        case 3:
            return std::numeric_limits<double>::quiet_NaN();
        case 4:
            return random.nextBool() ? std::numeric_limits<double>::infinity() : -1.0e300;
        case 5:
        {
            juce::String text;
            const int pieces = random.nextInt (4000);
            // Half of the pieces are commas on average, so the text has many empty names next to
            // each other.
            for (int i = 0; i < pieces; ++i)
                text << (random.nextBool() ? "," : "drive");
            return text;
        }
        case 6:
        {
            juce::MemoryBlock block ((size_t) random.nextInt (64));
            random.fillBitsRandomly (block.getData(), block.getSize());
            return block;
        }
        case 7:
            return juce::Array<juce::var>{ 1, "x", 2.5 };
        case 8:
            // Numbers as text, from -4 to 15, because a var holding a string still converts to an
            // int.
            return juce::String (random.nextInt (20) - 4);
        default:
            return {};
        }
    }

    juce::ValueTree randomLinks (juce::Random& random)
    {
        juce::ValueTree tree (random.nextInt (8) == 0 ? "LINKX" : "LINKS");
        const int children = random.nextInt (40);
        for (int i = 0; i < children; ++i)
        {
            // One child in five has the wrong type. A property is missing one time in four and
            // otherwise is a plain 0 to 12 two times in three; with up to 39 children, some then
            // fall on the same cell, and 12 lies just past the last stage.
            juce::ValueTree child (random.nextInt (5) == 0 ? "Q" : "C");
            for (const char* key : { "col", "st", "g", "sub", "out" })
                if (random.nextInt (4) != 0)
                    child.setProperty (
                        key, random.nextInt (3) == 0 ? randomValue (random) : juce::var (random.nextInt (13)), nullptr);
            if (random.nextInt (6) == 0)
                child.appendChild (juce::ValueTree ("C"), nullptr);
            tree.appendChild (child, nullptr);
        }
        return tree;
    }
} // namespace

TEST (LinksTreeFuzz, MutatedTreesReadWithinBounds)
{
    // The fixed seed gives the same trees on each run, so a failure can be repeated.
    juce::Random random (0x51a7e);
    constexpr int rounds = 1500;
    for (int round = 0; round < rounds; ++round)
    {
        const auto state = readLinksTree (randomLinks (random));
        for (int group = 0; group < numLinkGroups; ++group)
            for (int stage = 0; stage < numStages; ++stage)
            {
                // ASSERT ends the test at the first bad cell, before the state is used for the
                // round trip.
                ASSERT_LE (state.linkIds[(size_t) group][(size_t) stage], 2);
                ASSERT_LE (state.partFlags[(size_t) group][(size_t) stage], 15);
                ASSERT_LE (state.exclusions[(size_t) group][(size_t) stage].size(), maxExclusionsPerStage);
            }
        // Whatever was read writes and reads back to the same state.
        ASSERT_EQ (readLinksTree (writeLinksTree (state)), state);
    }
}

TEST (LinksTreeFuzz, LongExclusionTextIsCut)
{
    // 100000 commas split into 100001 empty names, and empty names count, so this one text has to
    // be cut.
    juce::String text;
    for (int i = 0; i < 100000; ++i)
        text << ",";
    juce::ValueTree tree ("LINKS");
    tree.appendChild (juce::ValueTree ("C")
                          .setProperty ("col", 4, nullptr)
                          .setProperty ("st", 11, nullptr)
                          .setProperty ("out", text, nullptr),
                      nullptr);
    // Names from children for the same cell are appended, so the limit must hold for the cell as a
    // whole and not just for one child's text.
    tree.appendChild (juce::ValueTree ("C")
                          .setProperty ("col", 4, nullptr)
                          .setProperty ("st", 11, nullptr)
                          .setProperty ("out", "more", nullptr),
                      nullptr);
    const auto state = readLinksTree (tree);
    EXPECT_EQ (state.exclusions[4][11].size(), maxExclusionsPerStage);
}

} // namespace shaper
