#include "support/ProcessorFixture.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace shaper::test
{
namespace
{
    // The audio side switches the host bypass on and off in runs of blocks while the message side
    // keeps reading the fade position, as an editor's bypass display would.
    constexpr int blockRuns = 150;
    constexpr int blocksPerRun = 12; // 768 samples: longer than the 480-sample fade at 48 kHz
    constexpr int blockSize = 64;
    constexpr double sampleRate = 48000.0;

    using BypassThreads = ProcessorFixture;

    TEST_F (BypassThreads, TheFadePositionReadsWholeFromAnyThread)
    {
        prepare (sampleRate, blockSize);
        auto buffer = makeSignal (processor->getTotalNumInputChannels(), blockSize);
        std::atomic<bool> messageStarted{ false };
        std::atomic<bool> audioDone{ false };
        int reads = 0;
        int outOfRange = 0;

        std::thread message (
            [&]
            {
                messageStarted.store (true);
                do
                {
                    const float position = processor->getBypassState().fadePosition.load (std::memory_order_relaxed);
                    ++reads;
                    outOfRange += std::isfinite (position) && position >= 0.0f && position <= 1.0f ? 0 : 1;
                } while (!audioDone.load (std::memory_order_acquire));
            });

        std::thread audio (
            [&]
            {
                while (!messageStarted.load())
                    std::this_thread::yield();

                for (int run = 0; run < blockRuns; ++run)
                    for (int block = 0; block < blocksPerRun; ++block)
                    {
                        // Odd runs are bypassed, so the last run ends fully dry.
                        if (run % 2 == 1)
                            processor->processBlockBypassed (buffer, midi);
                        else
                            processor->processBlock (buffer, midi);
                    }
                audioDone.store (true, std::memory_order_release);
            });

        audio.join();
        message.join();

        EXPECT_GT (reads, 0);
        EXPECT_EQ (outOfRange, 0);
        EXPECT_EQ (processor->getBypassState().fadePosition.load (std::memory_order_relaxed), 1.0f);
    }

} // namespace
} // namespace shaper::test
