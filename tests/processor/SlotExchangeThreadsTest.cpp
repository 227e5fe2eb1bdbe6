#include "processor/SlotExchange.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

namespace shaper
{
namespace
{
    // A record that checks itself: every word derives from the sequence number, so a slot read while
    // the producer writes it, or a mix of two publications, shows up as a broken word.
    struct CheckedRecord
    {
        static constexpr int wordCount = 15;
        std::int64_t sequence = 0;
        std::array<std::uint32_t, wordCount> words{};

        static std::uint32_t wordFor (std::int64_t sequence, int word) noexcept
        {
            return std::uint32_t (sequence * 2654435761u) ^ std::uint32_t (word * 40503);
        }

        void fill (std::int64_t newSequence) noexcept
        {
            sequence = newSequence;
            for (int w = 0; w < wordCount; ++w)
                words[(size_t) w] = wordFor (newSequence, w);
        }

        bool intact() const noexcept
        {
            for (int w = 0; w < wordCount; ++w)
                if (words[(size_t) w] != wordFor (sequence, w))
                    return false;
            return true;
        }
    };

    constexpr std::int64_t recordCount = 1000000;

    TEST (SlotExchangeThreads, AMillionSelfCheckingRecordsCrossIntactAndInOrder)
    {
        SlotExchange<CheckedRecord> exchange;
        std::atomic<bool> producerDone{ false };
        std::atomic<int> producerFaults{ 0 };

        std::thread producer (
            [&]
            {
                for (std::int64_t n = 1; n <= recordCount; ++n)
                {
                    exchange.backSlot().fill (n);
                    exchange.publish();
                    // The slot coming back is never the one the consumer may read: it is the old shared one.
                    if (exchange.backIndex() == exchange.sharedIndex())
                        producerFaults.fetch_add (1);
                }
                producerDone.store (true);
            });

        std::int64_t lastSeen = 0;
        std::int64_t takes = 0;
        int brokenRecords = 0;
        int outOfOrder = 0;
        for (;;)
        {
            const bool done = producerDone.load();
            if (exchange.take())
            {
                ++takes;
                const auto& record = exchange.frontSlot();
                if (!record.intact())
                    ++brokenRecords;
                if (record.sequence <= lastSeen)
                    ++outOfOrder;
                lastSeen = record.sequence;
            }
            else if (done)
            {
                break;
            }
        }
        producer.join();

        EXPECT_EQ (brokenRecords, 0);
        EXPECT_EQ (outOfOrder, 0);
        EXPECT_EQ (producerFaults.load(), 0);
        EXPECT_EQ (lastSeen, recordCount); // the last publication is never lost
        EXPECT_GT (takes, 0);

        const int mask = (1 << exchange.sharedIndex()) | (1 << exchange.backIndex()) | (1 << exchange.frontIndex());
        EXPECT_EQ (mask, 7);
    }
} // namespace
} // namespace shaper
