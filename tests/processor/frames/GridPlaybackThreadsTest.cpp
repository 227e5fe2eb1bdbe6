#include "GridFixture.h"
#include "support/WaitUntil.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace shaper::test
{
namespace
{
    class GridPlaybackThreads : public GridFixture
    {
    };

    // Offline, the rendering thread's model work captures ghosts (moving the frame-morph curve into
    // the ghost) while the message thread keeps checking for missing frame storage: the check runs
    // under the edit lock, so the two never touch the stage's curves at the same time.
    TEST_F (GridPlaybackThreads, OfflineStorageChecksRaceNoGhostCapture)
    {
        processor->setNonRealtime (true);
        prepare (44100.0, 512);
        save (0, 0.3f);
        save (1, 0.6f);
        position (0.0f, 3.0f);
        processor->frames().refreshGridCells();
        processor->frames().ensureFrameBanks();

        std::atomic<bool> stop{ false };
        std::thread renderer (
            [&]
            {
                auto buffer = makeSignal (processor->getTotalNumInputChannels(), 512);
                juce::MidiBuffer events;
                while (!stop.load())
                    processor->processBlock (buffer, events);
            });

        // On until the rendering thread has captured a good number of ghosts beside the checks.
        constexpr int wantedCaptures = 20;
        int captures = 0;
        const auto giveUp = std::chrono::steady_clock::now() + hangGuard;
        while (captures < wantedCaptures && std::chrono::steady_clock::now() < giveUp)
        {
            {
                const ShaperAudioProcessor::EditLock lock (*processor);
                if (processor->frames().hasGhost (stage))
                {
                    ++captures;
                    processor->frames().dropGhost (stage);
                }
                processor->model().stageEditState (stage).ghostCaptureRequest = true;
            }
            for (int n = 0; n < 20; ++n)
                processor->frames().ensureFrameBanks();
            std::this_thread::yield();
        }
        stop.store (true);
        renderer.join();
        EXPECT_EQ (captures, wantedCaptures) << "the rendering thread captured ghosts meanwhile";
    }
} // namespace
} // namespace shaper::test
