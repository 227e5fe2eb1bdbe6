#include "GridFixture.h"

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

        int captures = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (400);
        while (std::chrono::steady_clock::now() < end || captures == 0)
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
            if (std::chrono::steady_clock::now() > end + std::chrono::seconds (10))
                break;
        }
        stop.store (true);
        renderer.join();
        EXPECT_GT (captures, 0) << "the rendering thread captured ghosts meanwhile";
    }
} // namespace
} // namespace shaper::test
