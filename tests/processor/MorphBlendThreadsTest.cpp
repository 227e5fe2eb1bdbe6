#include "processor/MorphFixture.h"
#include "support/WaitUntil.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace shaper::test
{
namespace
{
    // Watches the inside of every blend: how many run at once, and holds the audio thread's first
    // one until the message side has found the blend busy.
    struct BlendWatch
    {
        std::atomic<int> inside{ 0 };
        std::atomic<int> overlaps{ 0 };
        std::atomic<bool> holdNext{ true };
        std::atomic<bool> holding{ false };
        std::atomic<bool> released{ false };
        std::atomic<std::thread::id> holder{};

        static void hook (void* context)
        {
            auto& watch = *static_cast<BlendWatch*> (context);
            if (watch.inside.fetch_add (1) != 0)
                watch.overlaps.fetch_add (1);
            // Only the audio thread's call is held: the other side's release would never come.
            if (std::this_thread::get_id() == watch.holder.load() && watch.holdNext.exchange (false))
            {
                watch.holding.store (true);
                while (!watch.released.load())
                    std::this_thread::yield();
                watch.holding.store (false);
            }
            watch.inside.fetch_sub (1);
        }
    };

    class MorphBlendThreads : public MorphFixture
    {
    };

    TEST_F (MorphBlendThreads, FlushedValuesAreBlendedOnesAndBlendsNeverOverlap)
    {
        fillCell (0, { { "c2r1_drive", -12.0f } });
        fillCell (3, { { "c2r1_drive", 24.0f } });
        buildCells();
        const float a = normalised ("c2r1_drive", -12.0f);
        const float b = normalised ("c2r1_drive", 24.0f);
        // The positions the host automates: the column at 0, 1, 2 or 3 on the top row.
        std::vector<float> produced;
        for (int k = 0; k <= 3; ++k)
            produced.push_back (a + (b - a) * (float) k / 3.0f);
        produced.push_back (parameter ("c2r1_drive").getValue());
        processor->morph().setMorphPosition (0.0f, 0.0f);

        BlendWatch watch;
        processor->morph().blendState().insideBlendHook = &BlendWatch::hook;
        processor->morph().blendState().insideBlendContext = &watch;
        const auto* audioSet = processor->morph().newestMorphCellSet();
        auto* position = processor->getParameters()[parameter ("morphPos").getParameterIndex()];

        std::atomic<bool> stop{ false };
        std::atomic<int> audioSkips{ 0 };
        std::thread audio (
            [&]
            {
                watch.holder.store (std::this_thread::get_id());
                int step = 0;
                while (!stop.load())
                {
                    position->setValueNotifyingHost ((float) (step++ % 4) / 3.0f); // host automation
                    if (!processor->morph().applyMorphBlend (audioSet, MorphEngine::Side::audioThread))
                        audioSkips.fetch_add (1);
                }
            });

        // First the held audio call keeps the tick out: the tick starts only once the audio thread
        // is inside its blend, so the busy blend is met whatever the scheduler does.
        int messageSkips = 0;
        const bool audioHeld = waitUntil ([&] { return watch.holding.load(); });
        if (!processor->morph().applyMorphBlend (processor->morph().newestMorphCellSet(),
                                                 MorphEngine::Side::messageThread))
            ++messageSkips;
        watch.released.store (true);

        // Then both sides blend at once while the host moves the position: the message side runs
        // until it has seen the position between the cells, and for a stretch of passes besides.
        constexpr int minimumPasses = 2000;
        int unexpected = 0;
        int betweenCells = 0;
        int passes = 0;
        const auto done = [&] { return watch.overlaps.load() != 0 || (betweenCells > 0 && passes >= minimumPasses); };
        const auto giveUp = std::chrono::steady_clock::now() + hangGuard;
        while (!done() && std::chrono::steady_clock::now() < giveUp)
        {
            ++passes;
            processor->morph().applyMorphBlend (processor->morph().newestMorphCellSet(),
                                                MorphEngine::Side::messageThread);
            processor->morph().flushMorphedParameters();
            const float value = parameter ("c2r1_drive").getValue();
            bool known = false;
            for (float candidate : produced)
                known = known || std::abs (candidate - value) <= 1e-6f;
            if (!known)
                ++unexpected;
            if (std::abs (value - produced[1]) <= 1e-6f || std::abs (value - produced[2]) <= 1e-6f)
                ++betweenCells;
            // Hands the core over now and then, so the audio side blends too on a loaded machine.
            if (passes % 16 == 0)
                std::this_thread::yield();
        }
        const bool finished = done();
        watch.released.store (true);
        stop.store (true);
        audio.join();

        EXPECT_TRUE (audioHeld) << "the audio thread never blended";
        EXPECT_EQ (watch.overlaps.load(), 0);
        EXPECT_EQ (unexpected, 0);
        EXPECT_EQ (messageSkips, 1) << "the held audio call kept the tick out";
        EXPECT_TRUE (finished) << "the positions between the cells never came";
        EXPECT_GT (betweenCells, 0) << "the position moved while the flush ran";
        processor->morph().blendState().insideBlendHook = nullptr;
    }

} // namespace
} // namespace shaper::test
