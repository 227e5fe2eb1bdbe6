#include "support/ProcessorFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace shaper::test
{
namespace
{
    using EditLockTest = ProcessorFixture;
    using namespace std::chrono_literals;

    // Starts a thread that takes the edit lock and reports when it got it.
    struct Contender
    {
        explicit Contender (ShaperAudioProcessor& processor)
            : thread (
                  [&processor, this]
                  {
                      const ShaperAudioProcessor::EditLock lock (processor);
                      acquired = true;
                  })
        {
        }

        ~Contender() { thread.join(); }

        bool acquiredWithin (std::chrono::milliseconds wait) const
        {
            const auto deadline = std::chrono::steady_clock::now() + wait;
            while (!acquired && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (1ms);
            return acquired;
        }

        std::atomic<bool> acquired{ false };
        std::thread thread;
    };

    TEST_F (EditLockTest, SecondThreadWaitsForTheOutermostRelease)
    {
        auto outer = std::make_unique<ShaperAudioProcessor::EditLock> (*processor);
        {
            const ShaperAudioProcessor::EditLock nested (*processor);
        }

        Contender contender (*processor);
        EXPECT_FALSE (contender.acquiredWithin (50ms)) << "a nested release must not free the lock";

        outer.reset();
        EXPECT_TRUE (contender.acquiredWithin (5s));
    }

    TEST_F (EditLockTest, RenderingThreadTakesNothing)
    {
        processor->setAudioThreadId (currentThreadIdentity());
        const ShaperAudioProcessor::EditLock onAudioThread (*processor);

        Contender contender (*processor);
        EXPECT_TRUE (contender.acquiredWithin (5s));
        processor->setAudioThreadId (noThread);
    }

    TEST_F (EditLockTest, EditWaitsForAudioSideModelWork)
    {
        processor->editGate().enterRender();
        Contender contender (*processor);
        EXPECT_FALSE (contender.acquiredWithin (50ms));
        processor->editGate().leaveRender();
        EXPECT_TRUE (contender.acquiredWithin (5s));
    }

    TEST_F (EditLockTest, AudioSideWaitsForARunningEdit)
    {
        std::atomic<bool> entered{ false };
        auto edit = std::make_unique<ShaperAudioProcessor::EditLock> (*processor);

        std::thread audio (
            [&]
            {
                processor->editGate().enterRender();
                entered = true;
                processor->editGate().leaveRender();
            });

        std::this_thread::sleep_for (50ms);
        EXPECT_FALSE (entered.load());
        edit.reset();
        audio.join();
        EXPECT_TRUE (entered.load());
    }

} // namespace
} // namespace shaper::test
