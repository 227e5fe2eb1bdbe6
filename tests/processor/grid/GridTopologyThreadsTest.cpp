#include "support/AllocationGuard.h"
#include "support/ProcessorFixture.h"

#include "engine/ThreadIdentity.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace shaper::test
{
namespace
{
    constexpr int blockSize = 256;

    // The host automates band counts, Curve Split and sends on a thread of its own while this
    // thread, standing for the message thread, adds and removes bands, swaps stages and ticks, and
    // the audio thread renders (taking the send-change and mix-snap masks every block). Run under
    // ThreadSanitizer: the listener's side of the band changes is atomic flags and request bits only.
    class GridOpsThreads : public ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            ProcessorFixture::SetUp();
            processor->setRateAndBufferSizeDetails (48000.0, blockSize);
            prepare (48000.0, blockSize);
        }

        void TearDown() override
        {
            stop.store (true);
            for (auto* thread : { &audio, &host })
                if (thread->joinable())
                    thread->join();
        }

        juce::RangedAudioParameter& param (const char* id) { return *processor->parameters().getParameter (id); }

        std::thread audio, host;
        std::atomic<bool> stop{ false };
        std::atomic<int> blocks{ 0 };
        std::atomic<bool> allFinite{ true };
    };

    TEST_F (GridOpsThreads, HostAutomationBandCommandsAndSwapsWhileTheAudioThreadTakesTheMasks)
    {
        audio = std::thread (
            [this]
            {
                auto buffer = makeSignal (4, blockSize);
                juce::MidiBuffer noMidi;
                while (!stop.load())
                {
                    processor->processBlock (buffer, noMidi);
                    for (int i = 0; i < blockSize; ++i)
                        if (!std::isfinite (buffer.getSample (0, i)))
                            allFinite.store (false);
                    blocks.fetch_add (1);
                }
            });
        auto& bands = param ("bands");
        auto& split = param ("c2r1_chanInd");
        auto& rowSend = param ("s1r2_to_r2");
        auto& inputBus = param ("in_bus");
        host = std::thread (
            [&, this]
            {
                for (int i = 0; !stop.load(); ++i)
                {
                    bands.setValueNotifyingHost ((float) (i % 3) / 2.0f);
                    split.setValueNotifyingHost ((float) (i % 2));
                    rowSend.setValueNotifyingHost ((float) (i % 10) / 10.0f);
                    inputBus.setValueNotifyingHost ((float) (i % 4) / 4.0f);
                }
            });

        constexpr int rounds = 12;
        for (int round = 0; round < rounds; ++round)
        {
            processor->grid().addBand (1, 300.0f + 50.0f * (float) round);
            processor->tick (ShaperAudioProcessor::tickSeconds);
            processor->grid().swapStages (c1r2, c2r2, "Move stage");
            processor->grid().addBand (1, 3000.0f);
            processor->tick (ShaperAudioProcessor::tickSeconds);
            processor->grid().removeBand (1, round % 2 == 0);
            processor->grid().swapStages (c1r2, c2r2, "Move stage");
            processor->grid().removeBand (1, false);
            processor->tick (ShaperAudioProcessor::tickSeconds);
        }
        stop.store (true);
        host.join();
        audio.join();

        // Every request the host left is served by the next tick, every mask by the next block.
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_EQ (processor->grid().rerouteRequests.load(), 0u);
        auto buffer = makeSignal (4, blockSize);
        processor->processBlock (buffer, midi);
        EXPECT_EQ (processor->grid().sendChangeMask.load(), 0u);
        EXPECT_EQ (processor->grid().mixSnapMask.load(), 0u);
        EXPECT_TRUE (allFinite.load());
        EXPECT_GT (blocks.load(), 0);
    }

    // What the VST3 wrapper does when the host automates inside process(): the band-count, Curve
    // Split and send changes reach the listener on the audio thread, which allocates nothing.
    TEST_F (GridOpsThreads, BandAndSplitChangesOnTheAudioThreadAllocateNothing)
    {
        const char* automated[]{ "col2_bands", "bands",       "c2r1_chanInd", "c3r3_chanInd",
                                 "s1r2_to_r2", "s2r1_to_bus", "in_bus" };
        std::size_t allocations = 1;
        std::uint32_t requests = 0;
        audio = std::thread (
            [&, this]
            {
                processor->setAudioThreadId (currentThreadIdentity());
                for (const char* id : automated)
                    param (id).setValueNotifyingHost (0.25f);
                const ScopedAllocationGuard guard;
                for (int i = 1; i <= 16; ++i)
                    for (const char* id : automated)
                        param (id).setValueNotifyingHost ((float) (i % 3) / 2.0f);
                allocations = guard.count();
                requests = processor->grid().rerouteRequests.load();
            });
        audio.join();
        processor->setAudioThreadId (noThread);
        EXPECT_EQ (allocations, 0u);
        // The band changes wait for the tick: columns 2 and 3 asked for their re-route.
        EXPECT_EQ (requests, (1u << 1) | (1u << 2));
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_EQ (processor->grid().rerouteRequests.load(), 0u);
    }

} // namespace
} // namespace shaper::test
