/*
 * Renders on one thread while the test thread switches on sidechain sources and lookahead one
 * after another, then checks which rings are ready. The block counter paces the requests, so they
 * are spread over a running render.
 */
#include "AudioServicesFixture.h"

#include <atomic>
#include <thread>

namespace shaper::test
{
namespace
{
    using LookaheadRingsThreads = AudioServicesFixture;
    constexpr double rate = 48000.0;
    constexpr int block = 256;

    // Blocks with a loud sidechain render while the message thread makes the rings a stage asks for:
    // the audio thread must see each ring only once it is complete.
    TEST_F (LookaheadRingsThreads, RingsMadeWhileAudioRunsArriveWhole)
    {
        set ("osFactor", 0.0f);
        prepare (rate, block);
        std::atomic<bool> stop{ false };
        std::atomic<int> blocks{ 0 };

        std::thread audio (
            [&]
            {
                while (!stop.load())
                {
                    auto buffer = makeSine (block, rate, 300.0, 0.5f, blocks.load() * block);
                    // Channels 0 and 1 keep the sine; the sidechain channels after them get a
                    // constant 0.8.
                    for (int i = 0; i < block; ++i)
                        for (int channel = 2; channel < channelsWithSidechain; ++channel)
                            buffer.setSample (channel, i, 0.8f);
                    process (buffer);
                    blocks.fetch_add (1);
                }
            });

        for (const char* id : { "c2r2_scSrc", "c1r2_look", "c2r2_look", "c3r2_scSrc", "c4r2_look" })
        {
            const int seen = blocks.load();
            while (blocks.load() < seen + 3)
                std::this_thread::yield();
            // Character 5 follows the underscore: 's' marks a scSrc id, which gets 1, and the look
            // ids get 3.
            set (id, id[5] == 's' ? 1.0f : 3.0f);
        }
        const int seen = blocks.load();
        while (blocks.load() < seen + 5)
            std::this_thread::yield();
        stop.store (true);
        audio.join();

        EXPECT_TRUE (processor->audioEngine().kernelState().sidechainRingAllocated.load());
        // Columns 1, 2 and 4 asked for lookahead, giving bits 0, 1 and 3. Column 3 asked only for
        // the sidechain, so bit 2 stays clear.
        EXPECT_EQ (processor->audioEngine().frameState().lookaheadReadyMask.load(), 0b1011u);
    }
} // namespace
} // namespace shaper::test
