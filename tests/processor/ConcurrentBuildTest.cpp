#include "AudioServicesFixture.h"

#include <atomic>
#include <thread>

namespace shaper::test
{
namespace
{
    using ConcurrentBuildTest = AudioServicesFixture;
    constexpr int block = 256;

    // The tick builds the 32x, 64x and high-quality oversamplers on its own thread while another
    // thread renders; run under the sanitizers, this shows the hand-over is race- and use-free.
    // Both clip stages keep their detail paths on, so every block writes the work-buffer set that
    // a 64x build grows.
    TEST_F (ConcurrentBuildTest, TickBuildsLargeOversamplersWhileAudioRuns)
    {
        set ("quality", 8.0f);
        set ("osFactor", 5.0f);
        set ("osHQ", 0.0f);
        set ("idleSuspend", 0.0f);
        set ("inDpOn", 1.0f);
        set ("outDpOn", 1.0f);
        prepare (48000.0, block);
        tick();

        std::atomic<bool> stop{ false };
        std::atomic<int> blocks{ 0 };
        std::atomic<bool> allFinite{ true };
        std::thread audio (
            [&]
            {
                auto buffer = makeSignal (channelsWithSidechain, block);
                while (!stop.load())
                {
                    process (buffer);
                    for (int i = 0; i < block; ++i)
                        if (!std::isfinite (buffer.getSample (0, i)))
                            allFinite.store (false);
                    blocks.fetch_add (1);
                }
            });

        const std::pair<const char*, float> steps[] = {
            { "osFactor", 5.0f }, { "osFactor", 6.0f }, { "osHQ", 1.0f },     { "hqFilter", 1.0f },
            { "osFactor", 5.0f }, { "hqFilter", 0.0f }, { "osFactor", 6.0f }, { "osHQ", 0.0f },
        };
        for (const auto& [id, value] : steps)
        {
            set (id, value);
            const int seen = blocks.load();
            while (blocks.load() < seen + 3)
                std::this_thread::yield();
            tick();
        }
        const int seen = blocks.load();
        while (blocks.load() < seen + 3)
            std::this_thread::yield();

        stop.store (true);
        audio.join();

        EXPECT_TRUE (allFinite.load());
        const auto& set = processor->audioEngine().oversamplers();
        EXPECT_TRUE (set.isReady (4, false));
        EXPECT_TRUE (set.isReady (5, false));
        EXPECT_TRUE (set.isReady (4, true) || set.isReady (5, true));
        EXPECT_EQ (set.currentIndex, 5);
    }

} // namespace
} // namespace shaper::test
