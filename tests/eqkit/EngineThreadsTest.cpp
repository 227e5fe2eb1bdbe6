#include "eqkit/Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace eqkit
{
namespace
{
    // The revision is the one value another thread reads while the owner changes bands: it only
    // ever grows, and the reader sees the owner's last value once the owner is done.
    TEST (EqEngineThreads, RevisionIsReadWhileBandsChange)
    {
        Engine engine (EngineConfig{});
        std::atomic<bool> done{ false };
        std::int32_t lastSeen = 0;
        bool monotonic = true;

        std::thread reader (
            [&]
            {
                while (!done.load (std::memory_order_acquire))
                {
                    const std::int32_t r = engine.revision();
                    monotonic = monotonic && r >= lastSeen;
                    lastSeen = r;
                }
            });

        for (int i = 0; i < 400; ++i)
        {
            BandParams p;
            p.freq = 200.0f + (float) (i % 50) * 40.0f;
            p.gain = (float) (i % 7) - 3.0f;
            engine.setBandParams (i % 12, p);
            float frame[2] = { 0.1f, -0.1f };
            engine.processFrame (frame, 2);
            if (i % 100 == 99)
                engine.commitBands();
        }
        const std::int32_t final = engine.revision();
        done.store (true, std::memory_order_release);
        reader.join();

        EXPECT_TRUE (monotonic);
        EXPECT_GT (final, 1);
        EXPECT_EQ (engine.revision(), final);
        EXPECT_LE (lastSeen, final);
    }

} // namespace
} // namespace eqkit
