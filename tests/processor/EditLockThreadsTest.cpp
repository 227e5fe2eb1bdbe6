#include "support/ProcessorFixture.h"

#include <atomic>
#include <thread>

namespace shaper::test
{
namespace
{
    // The message side edits a two-field stand-in for the model inside the edit lock (every
    // fourth edit nested), while the audio side reads it between enterRender and leaveRender, as
    // its model work inside a block would. A reader that ever saw the fields differ, or go back,
    // shared the model with a running edit.
    constexpr int editRounds = 3000;

    struct GuardedModel
    {
        int first = 0;
        int second = 0;
    };

    using EditLockThreads = ProcessorFixture;

    TEST_F (EditLockThreads, AudioSideModelWorkNeverOverlapsAnEdit)
    {
        GuardedModel model;
        std::atomic<bool> audioStarted{ false };
        std::atomic<bool> messageDone{ false };
        int reads = 0;
        int tornReads = 0;
        int backwardReads = 0;
        int lastSeen = 0;

        std::thread audio (
            [&]
            {
                // Recorded as the rendering thread, as a block does: an edit lock taken here
                // holds nothing, so model edits made while rendering never wait for themselves.
                processor->setAudioThreadId (currentThreadIdentity());
                audioStarted.store (true);
                for (bool finished = false; !finished;)
                {
                    finished = messageDone.load (std::memory_order_acquire);
                    processor->editGate().enterRender();
                    const ShaperAudioProcessor::EditLock onRenderingThread (*processor);
                    const int first = model.first;
                    const int second = model.second;
                    processor->editGate().leaveRender();

                    ++reads;
                    tornReads += first == second ? 0 : 1;
                    backwardReads += first >= lastSeen ? 0 : 1;
                    lastSeen = first;
                }
                processor->setAudioThreadId (noThread);
            });

        std::thread message (
            [&]
            {
                while (!audioStarted.load())
                    std::this_thread::yield();

                for (int round = 1; round <= editRounds; ++round)
                {
                    const ShaperAudioProcessor::EditLock edit (*processor);
                    model.first = round;
                    if (round % 4 == 0)
                    {
                        const ShaperAudioProcessor::EditLock nested (*processor);
                        std::this_thread::yield(); // a reader that slipped in would see a half edit
                    }
                    model.second = round;
                }
                messageDone.store (true, std::memory_order_release);
            });

        message.join();
        audio.join();

        EXPECT_GT (reads, 0);
        EXPECT_EQ (tornReads, 0);
        EXPECT_EQ (backwardReads, 0);
        EXPECT_EQ (lastSeen, editRounds) << "the last read came after the last edit";
    }

} // namespace
} // namespace shaper::test
