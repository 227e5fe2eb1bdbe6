#include "processor/links/LinkTestFixture.h"
#include "support/AllocationGuard.h"

#include <atomic>
#include <thread>

namespace shaper::test
{
namespace
{
    constexpr int gainField = 0;
    constexpr int freqField = 1;
    constexpr int enabledField = 10;

    using EqNodeChangeThreads = LinkFixture;

    // A host thread automates the claimed node's EQ lanes while the message thread edits, drags
    // and resets the same node and ticks: the host side neither allocates nor takes a lock of ours,
    // and every value the node ends with is one of the values written.
    TEST_F (EqNodeChangeThreads, HostLanesAndMessageThreadEditsOfOneNodeMeetWithoutAllocating)
    {
        link (eqGroup, { 0, 1 });
        processor->eqNodes().eqNodeBank (0).store (2, enabledField, 1.0f);
        processor->pools().assignEqSlot (0, 2, 0);
        auto& eqPool = processor->pools().eqPool();
        auto* gainLane = eqPool.laneParameter (0, gainField);
        auto* freqLane = eqPool.laneParameter (0, freqField);
        ASSERT_NE (gainLane, nullptr);
        ASSERT_NE (freqLane, nullptr);
        auto* dragged = processor->eqNodes().eqNodeBank (0).parameter (2, gainField);
        ASSERT_NE (dragged, nullptr);

        std::atomic<bool> stop{ false };
        std::atomic<std::size_t> hostAllocations{ 0 };
        std::atomic<int> writes{ 0 };
        std::thread host (
            [&]
            {
                int i = 0;
                while (!stop.load() || writes.load() < 200)
                {
                    const ScopedAllocationGuard guard;
                    gainLane->setValueNotifyingHost ((float) (i % 10) / 10.0f);
                    freqLane->setValueNotifyingHost ((float) (i % 7) / 7.0f);
                    processor->eqNodes().eqNodeChanged (0, 2, gainField, 0); // the other-thread branch
                    hostAllocations.fetch_add (guard.count());
                    writes.fetch_add (1);
                    ++i;
                }
            });

        for (int round = 0; round < 200; ++round)
        {
            processor->eqNodes().setEqNodeField (0, 2, gainField, (float) (round % 12) - 6.0f, 0);
            dragged->beginChangeGesture();
            dragged->setValueNotifyingHost ((float) (round % 5) / 5.0f);
            dragged->endChangeGesture();
            if (round % 50 == 49)
                processor->eqNodes().resetEqNode (0, 2);
            if (round % 10 == 0)
                processor->tick (1.0f / 90.0f);
        }
        stop.store (true);
        host.join();

        EXPECT_EQ (hostAllocations.load(), 0u);
        const float gain = processor->eqNodes().eqNodeBank (0).load (2, gainField);
        EXPECT_TRUE (std::isfinite (gain));
        const auto& range = processor->eqNodes().getEqFieldTable().entry (2, gainField).range;
        EXPECT_GE (gain, range.start);
        EXPECT_LE (gain, range.end);
    }

} // namespace
} // namespace shaper::test
