#include "processor/MorphFixture.h"
#include "support/WaitUntil.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace shaper::test
{
namespace
{
    // Watches every blend from inside: how many run at once, which thread entered, and holds one
    // of the rendering thread's until the message side lets it go.
    struct HeldBlendWatch
    {
        std::atomic<int> inside{ 0 };
        std::atomic<int> overlaps{ 0 };
        std::atomic<int> holdNext{ 0 };
        std::atomic<bool> holding{ false };
        std::atomic<bool> released{ false };
        std::atomic<int> held{ 0 };
        std::atomic<int> messageBlends{ 0 };
        std::atomic<ThreadIdentity> renderer{ noThread };

        static void hook (void* context)
        {
            auto& watch = *static_cast<HeldBlendWatch*> (context);
            if (watch.inside.fetch_add (1) != 0)
                watch.overlaps.fetch_add (1);
            const bool rendering = currentThreadIdentity() == watch.renderer.load();
            if (!rendering)
                watch.messageBlends.fetch_add (1);
            if (rendering && watch.holdNext.exchange (0) != 0)
            {
                watch.holding.store (true);
                while (!watch.released.load())
                    std::this_thread::yield();
                watch.held.fetch_add (1);
                watch.holding.store (false);
            }
            std::this_thread::yield();
            watch.inside.fetch_sub (1);
        }
    };

    class MorphStepThreads : public MorphFixture
    {
    };

    // The rendering thread runs engine steps (the audio-side blend) while the message thread ticks,
    // moves the morph position, stores cells and edits EQ nodes; one block is held inside its
    // engine step while the audio clock, handed to the processor, moves on past the tick's window of
    // silence, and the tick, seeing no audio, still never blends alongside it.
    TEST_F (MorphStepThreads, TheTickNeverBlendsWhileTheRendererDoes)
    {
        fillCell (0, { { "c2r2_drive", -12.0f } });
        fillCell (3, { { "c2r2_drive", 12.0f } });
        processor->eqNodes().setEqNodeField (c2r2, 0, 0, 6.0f, 1);
        fillCell (12, { { "c2r2_drive", 0.0f } });
        prepare (48000.0, 480);
        double wallMs = 0.0; // read by the tick only, on this thread
        processor->getAudioRunTracker().setClock ([&wallMs] { return wallMs; });
        processor->tick (ShaperAudioProcessor::tickSeconds);

        HeldBlendWatch watch;
        processor->morph().blendState().insideBlendHook = &HeldBlendWatch::hook;
        processor->morph().blendState().insideBlendContext = &watch;
        auto* position = processor->getParameters()[parameter ("morphPos").getParameterIndex()];

        std::atomic<bool> stop{ false };
        std::atomic<int> blocksDone{ 0 };
        std::thread audio (
            [&]
            {
                watch.renderer.store (currentThreadIdentity());
                juce::AudioBuffer<float> buffer (4, 480);
                juce::MidiBuffer events;
                int block = 0;
                while (!stop.load())
                {
                    buffer.clear();
                    if (++block == 40)
                        watch.holdNext.store (1);
                    position->setValueNotifyingHost ((float) (block % 7) / 6.0f); // host automation
                    processor->processBlock (buffer, events);
                    blocksDone.fetch_add (1);
                }
            });

        // Rounds 2 ms apart on the handed clock, each after a block has been rendered (or while
        // the renderer is held), as a tick meets blocks: at least as many as 1.2 s holds, and on
        // until the held blend is over. It is let go once the tick has found no audio for a stretch
        // of rounds.
        constexpr double roundMs = 2.0;
        constexpr int minimumRounds = 600;
        constexpr int silentRoundsWhileHeld = 50;
        int silentRounds = 0;
        int blocksSeen = 0;
        const auto giveUp = std::chrono::steady_clock::now() + hangGuard;
        for (int round = 0; round < minimumRounds || watch.held.load() == 0; ++round)
        {
            if (!waitUntil ([&] { return blocksDone.load() > blocksSeen || watch.holding.load(); }) ||
                std::chrono::steady_clock::now() > giveUp)
                break;
            blocksSeen = blocksDone.load();
            wallMs += roundMs;
            if (watch.holding.load() && !processor->audioBlocksFlowing() && ++silentRounds >= silentRoundsWhileHeld)
                watch.released.store (true);
            processor->tick (ShaperAudioProcessor::tickSeconds);
            processor->morph().setMorphPosition ((float) (round % 5) * 0.7f, (float) (round % 3));
            if (round % 25 == 0)
                processor->morph().storeMorphCell (5 + round % 3);
            processor->eqNodes().setEqNodeField (c2r2, 1, 0, (float) (round % 13) - 6.0f, 0);
        }
        watch.released.store (true);
        stop.store (true);
        audio.join();
        processor->morph().blendState().insideBlendHook = nullptr;

        EXPECT_EQ (watch.held.load(), 1) << "one audio-side blend was held";
        EXPECT_GE (silentRounds, silentRoundsWhileHeld) << "the tick saw no audio while it was held";
        EXPECT_EQ (watch.overlaps.load(), 0);
    }

} // namespace
} // namespace shaper::test
