/*
 * Checks who is kept out by an edit lock: a second thread, the thread that already holds it, the
 * registered rendering thread, and audio-side work done between enterRender and leaveRender. The
 * tests use a helper thread that raises one flag before it asks for the lock and another once it
 * has it. The test thread then releases whatever blocks the helper and waits for the second flag.
 */
#include "support/ProcessorFixture.h"
#include "support/WaitUntil.h"

#include <atomic>
#include <thread>

namespace shaper::test
{
namespace
{
    using EditLockTest = ProcessorFixture;

    // Starts a thread that takes the edit lock and reports when it tries and when it got it.
    struct Contender
    {
        // The thread starts inside the constructor, so a test must set up whatever should block it
        // before creating a Contender.
        explicit Contender (ShaperAudioProcessor& processor)
            : thread (
                  [&processor, this]
                  {
                      trying = true;
                      const ShaperAudioProcessor::EditLock lock (processor);
                      acquired = true;
                  })
        {
        }

        // Joining blocks until the thread has had the lock, so the test must release its own hold
        // before the Contender goes out of scope.
        ~Contender() { thread.join(); }

        /** Whether the contender, once it has tried, is still kept out after many turns of its own. */
        bool keptOut() const
        {
            // The thread can be descheduled between raising this flag and asking for the lock. The
            // many turns that follow give it time to get through if nothing holds it back.
            EXPECT_TRUE (waitUntil ([this] { return trying.load(); }));
            giveOtherThreadsManyTurns();
            return !acquired;
        }

        bool acquiresTheLock() const
        {
            return waitUntil ([this] { return acquired.load(); });
        }

        std::atomic<bool> trying{ false };
        std::atomic<bool> acquired{ false };
        // Declared last because members are initialised in order: the thread writes both flags as
        // soon as it starts, so they must already exist.
        std::thread thread;
    };

    TEST_F (EditLockTest, SecondThreadWaitsForTheOutermostRelease)
    {
        // Held by pointer so that the test can release it in mid-scope, after the nested lock has
        // come and gone.
        auto outer = std::make_unique<ShaperAudioProcessor::EditLock> (*processor);
        {
            const ShaperAudioProcessor::EditLock nested (*processor);
        }

        Contender contender (*processor);
        EXPECT_TRUE (contender.keptOut()) << "a nested release must not free the lock";

        outer.reset();
        EXPECT_TRUE (contender.acquiresTheLock());
    }

    TEST_F (EditLockTest, RenderingThreadTakesNothing)
    {
        // Registered before the lock is built, so that the lock finds itself on the rendering
        // thread and holds nothing.
        processor->setAudioThreadId (currentThreadIdentity());
        const ShaperAudioProcessor::EditLock onAudioThread (*processor);

        Contender contender (*processor);
        EXPECT_TRUE (contender.acquiresTheLock());
        processor->setAudioThreadId (noThread);
    }

    TEST_F (EditLockTest, EditWaitsForAudioSideModelWork)
    {
        processor->editGate().enterRender();
        Contender contender (*processor);
        // Inside the gate: it holds the mutex and waits for the audio side to leave.
        EXPECT_TRUE (waitUntil ([this] { return processor->editGate().editInProgress(); }));
        EXPECT_TRUE (contender.keptOut());
        processor->editGate().leaveRender();
        EXPECT_TRUE (contender.acquiresTheLock());
    }

    TEST_F (EditLockTest, AudioSideWaitsForARunningEdit)
    {
        std::atomic<bool> trying{ false };
        std::atomic<bool> entered{ false };
        auto edit = std::make_unique<ShaperAudioProcessor::EditLock> (*processor);

        std::thread audio (
            [&]
            {
                trying = true;
                processor->editGate().enterRender();
                entered = true;
                processor->editGate().leaveRender();
            });

        EXPECT_TRUE (waitUntil ([&trying] { return trying.load(); }));
        giveOtherThreadsManyTurns();
        EXPECT_FALSE (entered.load()) << "the audio side waits while the edit runs";
        edit.reset();
        // After the join the thread has finished, so the last check needs no waiting.
        audio.join();
        EXPECT_TRUE (entered.load());
    }

} // namespace
} // namespace shaper::test
