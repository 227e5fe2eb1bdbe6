#include "processor/MorphFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace shaper::test
{
namespace
{
    // Watches every blend from inside: how many run at once, which thread entered, and holds one
    // of the rendering thread's for longer than the tick's 250 ms of silence.
    struct HeldBlendWatch
    {
        std::atomic<int> inside{ 0 };
        std::atomic<int> overlaps{ 0 };
        std::atomic<int> holdNext{ 0 };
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
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
                watch.held.fetch_add (1);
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
    // engine step past 250 ms, and the tick, seeing no audio, still never blends alongside it.
    TEST_F (MorphStepThreads, TheTickNeverBlendsWhileTheRendererDoes)
    {
        fillCell (0, { { "c2r2_drive", -12.0f } });
        fillCell (3, { { "c2r2_drive", 12.0f } });
        processor->eqNodes().setEqNodeField (c2r2, 0, 0, 6.0f, 1);
        fillCell (12, { { "c2r2_drive", 0.0f } });
        prepare (48000.0, 480);
        processor->tick (ShaperAudioProcessor::tickSeconds);

        HeldBlendWatch watch;
        processor->morph().blendState().insideBlendHook = &HeldBlendWatch::hook;
        processor->morph().blendState().insideBlendContext = &watch;
        auto* position = processor->getParameters()[parameter ("morphPos").getParameterIndex()];

        std::atomic<bool> stop{ false };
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
                }
            });

        // At least 1.2 s of ticks, and on until the held blend is over (a slow build, such as one
        // under the thread sanitizer, may take longer to reach the held block).
        const auto start = std::chrono::steady_clock::now();
        const auto atLeast = start + std::chrono::milliseconds (1200);
        const auto atMost = start + std::chrono::seconds (30);
        for (int round = 0;; ++round)
        {
            const auto now = std::chrono::steady_clock::now();
            if (now >= atMost || (now >= atLeast && watch.held.load() != 0))
                break;
            processor->tick (ShaperAudioProcessor::tickSeconds);
            processor->morph().setMorphPosition ((float) (round % 5) * 0.7f, (float) (round % 3));
            if (round % 25 == 0)
                processor->morph().storeMorphCell (5 + round % 3);
            processor->eqNodes().setEqNodeField (c2r2, 1, 0, (float) (round % 13) - 6.0f, 0);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        stop.store (true);
        audio.join();
        processor->morph().blendState().insideBlendHook = nullptr;

        EXPECT_EQ (watch.held.load(), 1) << "one audio-side blend was held";
        EXPECT_EQ (watch.overlaps.load(), 0);
    }

} // namespace
} // namespace shaper::test
