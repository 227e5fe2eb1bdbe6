/*
 * Checks how a pad id turns into a normalised id, a chain index and a mask decision, and how one
 * pad is cut out of a bank tree. The bank is built by hand with known numbers, so the cut can be
 * compared value by value. Neither test needs a processor.
 */
#include "parts/PadParts.h"

#include <gtest/gtest.h>

namespace shaper::parts
{
namespace
{
    TEST (PadParts, PadNumbering)
    {
        // Normalising first would lose information: 4 and 9 both normalise to 3 but have chain
        // index -1, while 3 itself has index 3.
        const int cases[][3] = {
            // id, normalised, chain index
            { -1, 0, -1 }, { 0, 0, 0 }, { 2, 2, 2 }, { 3, 3, 3 }, { 4, 3, -1 }, { 6, 6, 4 }, { 9, 3, -1 },
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ (normalisePadId (c[0]), c[1]) << c[0];
            EXPECT_EQ (padChainIndex (c[0]), c[2]) << c[0];
        }
        EXPECT_TRUE (padSelected (0, 6)); // TAME is never masked out
        // Mask 0 lets pad 5 through, whereas id 15 is refused even with every bit set.
        EXPECT_TRUE (padSelected (5, 0));
        EXPECT_FALSE (padSelected (5, 1));
        EXPECT_TRUE (padSelected (5, 2));
        EXPECT_FALSE (padSelected (15, -1));
    }

    TEST (PadParts, ExtractBankPadKeepsOnlyThatPadsValues)
    {
        juce::ValueTree bank ("WARP_BANK");
        for (int pad = 0; pad < 4; ++pad)
            bank.appendChild (juce::ValueTree ("SLOT", { { "id", pad }, { "tag", pad * 10 } }), nullptr);
        juce::ValueTree values ("VALUES");
        // Pad 2 owns r 2, 6 and 10, which the cut keeps in order while q becomes 0.
        for (int n = 0; n < 12; ++n)
            values.appendChild (juce::ValueTree ("V", { { "q", n % 4 }, { "r", n } }), nullptr);
        bank.appendChild (values, nullptr);

        const auto pad = extractBankPad (bank, 2);
        EXPECT_EQ (pad.getType().toString(), "WARP_PAD");
        ASSERT_EQ (pad.getNumChildren(), 2);
        EXPECT_EQ (static_cast<int> (pad.getChild (0).getProperty ("id")), 0);
        EXPECT_EQ (static_cast<int> (pad.getChild (0).getProperty ("tag")), 20);
        const auto cut = pad.getChildWithName ("VALUES");
        ASSERT_EQ (cut.getNumChildren(), 3);
        for (int n = 0; n < 3; ++n)
        {
            EXPECT_EQ (static_cast<int> (cut.getChild (n).getProperty ("q")), 0);
            EXPECT_EQ (static_cast<int> (cut.getChild (n).getProperty ("r")), 2 + 4 * n);
        }
        // The bank itself is not touched.
        EXPECT_EQ (static_cast<int> (bank.getChild (2).getProperty ("id")), 2);

        EXPECT_FALSE (extractBankPad (bank, 4).isValid());
        EXPECT_FALSE (extractBankPad (bank, -1).isValid());
        // VALUES now sits at index 3, so it must not be taken for the fourth slot.
        bank.removeChild (3, nullptr);
        EXPECT_FALSE (extractBankPad (bank, 3).isValid());
    }

} // namespace
} // namespace shaper::parts
