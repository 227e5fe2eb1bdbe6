/*
 * Exercises a three-slot handover on a single thread. The producer fills the back slot and
 * publishes it by exchanging it with the shared one; the consumer takes by exchanging its front
 * slot with the shared one, but only if something fresh is there. Since slots only change roles,
 * the three indices must stay distinct throughout.
 */
#include "processor/SlotExchange.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    TEST (SlotExchange, StartsWithSharedOneBackZeroFrontTwoAndNothingFresh)
    {
        SlotExchange<int> exchange;
        EXPECT_EQ (exchange.sharedIndex(), 1);
        EXPECT_EQ (exchange.backIndex(), 0);
        EXPECT_EQ (exchange.frontIndex(), 2);
        EXPECT_FALSE (exchange.isFresh());
        EXPECT_FALSE (exchange.take());
        EXPECT_EQ (exchange.frontIndex(), 2);
    }

    TEST (SlotExchange, OfTwoPublicationsBeforeATakeOnlyTheSecondArrives)
    {
        SlotExchange<int> exchange;
        exchange.backSlot() = 10;
        exchange.publish();
        exchange.backSlot() = 20;
        // This publication exchanges the unread 10 back out of the shared slot, so only 20 is left
        // to take.
        exchange.publish();

        ASSERT_TRUE (exchange.take());
        EXPECT_EQ (exchange.frontSlot(), 20);
        EXPECT_FALSE (exchange.take());
        EXPECT_EQ (exchange.frontSlot(), 20);
    }

    // Each row publishes and takes in a pattern; after every call the three indices must stay a
    // permutation of 0, 1, 2 and the consumer must hold the newest value published before its take.
    struct Pattern
    {
        const char* name;
        const char* steps; // 'p' publish the next value, 't' take
    };

    class SlotExchangePattern : public ::testing::TestWithParam<Pattern>
    {
    };

    TEST_P (SlotExchangePattern, IndicesStayAPermutationAndTheNewestArrives)
    {
        SlotExchange<int> exchange;
        int nextValue = 1;
        // Zero means nothing published yet, since the values start at 1. Until then a take is
        // checked only for its return value.
        int newestPublished = 0;
        for (const char* step = GetParam().steps; *step != 0; ++step)
        {
            if (*step == 'p')
            {
                exchange.backSlot() = nextValue;
                newestPublished = nextValue++;
                exchange.publish();
            }
            else
            {
                // Read before the take, because a successful take clears the flag.
                const bool wasFresh = exchange.isFresh();
                EXPECT_EQ (exchange.take(), wasFresh);
                if (newestPublished != 0)
                {
                    EXPECT_EQ (exchange.frontSlot(), newestPublished);
                }
            }

            // Each index sets one bit: 0, 1 and 2 in any order give 1 + 2 + 4 = 7, while a repeat
            // such as 0, 0, 2 gives 5.
            const int mask = (1 << exchange.sharedIndex()) | (1 << exchange.backIndex()) | (1 << exchange.frontIndex());
            EXPECT_EQ (mask, 7) << "after step " << (step - GetParam().steps);
        }
    }

    // GoogleTest builds the test names from these row names, so they must be unique and free of
    // spaces and punctuation.
    INSTANTIATE_TEST_SUITE_P (
        SlotExchange, SlotExchangePattern,
        ::testing::Values (Pattern{ "alternating", "ptptptpt" }, Pattern{ "burstsThenTakes", "pppptttppt" },
                           Pattern{ "takesFirst", "ttpttppptt" }, Pattern{ "longBurst", "ppppppppppt" }),
        [] (const ::testing::TestParamInfo<Pattern>& row) { return std::string (row.param.name); });

    TEST (SlotExchange, SlotsHoldPointersAsWellAsInlineRecords)
    {
        SlotExchange<const int*> exchange;
        // Slots start out value-initialised, so a pointer slot reads as null before anything is
        // published.
        EXPECT_EQ (exchange.slot (0), nullptr);
        EXPECT_EQ (exchange.slot (1), nullptr);
        EXPECT_EQ (exchange.slot (2), nullptr);

        const int value = 7;
        exchange.backSlot() = &value;
        exchange.publish();
        ASSERT_TRUE (exchange.take());
        EXPECT_EQ (exchange.frontSlot(), &value);
    }
} // namespace
} // namespace shaper
