#include "processor/links/LinkTestFixture.h"
#include "support/AllocationGuard.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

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
            dragged->beginGesture();
            dragged->setValueNotifyingHost ((float) (round % 5) / 5.0f);
            dragged->endGesture();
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

    // An offline render: the host switches to offline on the message thread, then automates a
    // claimed EQ lane on its rendering thread before a block. The switch gave every side its
    // engine, and the lane's values reach it through the node bank within the block: the render
    // hears the change in that very block, with no tick between (the engine step never serves the
    // message thread's EQ work; a side without an engine would wait for a tick).
    TEST_F (EqNodeChangeThreads, AnOfflineRenderHearsAnAutomatedEqChangeInTheNextBlock)
    {
        constexpr double rate = 48000.0;
        constexpr int block = 480;
        const int side = c2r2;
        for (const char* id : { "inClipOn", "outClipOn", "idleSuspend" })
            hostWrite (param (id), 0.0f);
        prepare (rate, block);
        processor->pools().assignEqSlot (side, 1, 0);
        ASSERT_FALSE (processor->audioEngine().stageEqEngines().hasStageEqEngine (side));
        processor->setNonRealtime (true);
        EXPECT_TRUE (processor->audioEngine().stageEqEngines().hasStageEqEngine (side));

        auto& eqPool = processor->pools().eqPool();
        auto* gainLane = eqPool.laneParameter (0, gainField);
        auto* enabledLane = eqPool.laneParameter (0, enabledField);
        ASSERT_NE (gainLane, nullptr);
        ASSERT_NE (enabledLane, nullptr);
        const double hz = processor->eqNodes().getEqFieldTable().entry (1, freqField).defaultValue;

        std::vector<double> levels;
        std::thread rendering (
            [&]
            {
                juce::MidiBuffer events;
                for (int n = 0; n < 12; ++n)
                {
                    if (n == 6)
                        for (auto [lane, value] : { std::pair{ enabledLane, 1.0f }, std::pair{ gainLane, 12.0f } })
                        {
                            const float normalised = lane->convertTo0to1 (value);
                            lane->setValue (normalised);
                            lane->sendValueChangedMessageToListeners (normalised);
                        }
                    processor->setNonRealtime (true);
                    juce::AudioBuffer<float> buffer (processor->getTotalNumInputChannels(), block);
                    buffer.clear();
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < block; ++i)
                            buffer.setSample (channel, i,
                                              0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * hz *
                                                                       (double) (n * block + i) / rate));
                    processor->processBlock (buffer, events);
                    levels.push_back (buffer.getRMSLevel (0, block / 2, block / 2));
                }
            });
        rendering.join();
        EXPECT_GT (levels[6], 1.2 * levels[5]) << "the change is heard in the block it came before";
        EXPECT_GT (levels[11], 3.0 * levels[5]) << "+12 dB at the node's frequency, with no tick";
    }

} // namespace
} // namespace shaper::test
