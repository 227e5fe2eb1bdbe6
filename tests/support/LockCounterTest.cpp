/*
 * Checks that ScopedLockCounter counts the mutex calls of its own thread while it is alive and
 * reports them as a test failure. A table of small work functions pairs locking and lock-free
 * operations with the count each must give. Both tests create the intercepting reporter before the
 * counter, so the counter is destroyed first and its failure lands in an array instead of the real
 * test result.
 */
#include "support/LockCounter.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace shaper::test
{
namespace
{
    struct LockCase
    {
        const char* name;
        void (*work)();
        // Lock and try-lock calls expected from one run of work; unlocking adds nothing.
        std::size_t locks;
    };

    juce::CriticalSection criticalSection;
    std::mutex plainMutex;
    std::recursive_mutex recursiveMutex;
    juce::SpinLock spinLock;
    std::atomic<int> counter{ 0 };

    // The first entry must take exactly one lock, because the second test reuses it by index.
    const LockCase lockCases[]{
        { "juce::CriticalSection", [] { const juce::ScopedLock lock (criticalSection); }, 1 },
        { "CriticalSection::tryEnter",
          []
          {
              if (criticalSection.tryEnter())
                  criticalSection.exit();
          },
          1 },
        { "std::mutex", [] { const std::lock_guard<std::mutex> lock (plainMutex); }, 1 },
        { "std::mutex::try_lock",
          []
          {
              if (plainMutex.try_lock())
                  plainMutex.unlock();
          },
          1 },
        { "std::recursive_mutex twice",
          []
          {
              const std::lock_guard<std::recursive_mutex> outer (recursiveMutex);
              // Re-entry by the owning thread still goes through pthread_mutex_lock, so the pair
              // counts 2.
              const std::lock_guard<std::recursive_mutex> inner (recursiveMutex);
          },
          2 },
        { "juce::SpinLock", [] { const juce::SpinLock::ScopedLockType lock (spinLock); }, 0 },
        { "atomic arithmetic", [] { counter.fetch_add (1); }, 0 },
    };

    // Each case runs inside a counter; a fake reporter catches the failure the counter reports when
    // it ends, so the case checks both the count and that the counter would have failed the test.
    TEST (LockCounter, CountsMutexLocksButNotLockFreeWork)
    {
        for (const auto& c : lockCases)
        {
            ::testing::TestPartResultArray failures;
            std::size_t counted = 0;
            {
                const ::testing::ScopedFakeTestPartResultReporter reporter (
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
                const ScopedLockCounter locks;
                c.work();
                counted = locks.count();
            }
            EXPECT_EQ (counted, c.locks) << c.name;
            // The counter reports once however many locks it saw: the recursive mutex case counts
            // 2 but gives one failure.
            EXPECT_EQ (failures.size(), c.locks > 0 ? 1 : 0) << c.name;
            // Unarmed, the running total sees the same locks and fails nothing.
            const std::size_t unarmedBefore = locksTakenOnThisThread();
            c.work();
            EXPECT_EQ (locksTakenOnThisThread() - unarmedBefore, c.locks) << c.name;
        }
    }

    TEST (LockCounter, CountsOnlyTheArmedThreadAndScope)
    {
        ::testing::TestPartResultArray failures;
        std::size_t outerCount = 0, innerCount = 0;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter (
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            const ScopedLockCounter outer;
            lockCases[0].work();
            {
                const ScopedLockCounter inner;
                // The thread's running count already includes outer's lock when inner starts, so
                // inner subtracts it and gives 0.
                innerCount = inner.count();
            }
            // Another thread's locks are its own.
            std::thread other ([] { lockCases[0].work(); });
            // Joined before the outer count is read, so the other thread's lock has certainly
            // happened by then.
            other.join();
            outerCount = outer.count();
        }
        EXPECT_EQ (innerCount, 0u);
        EXPECT_EQ (outerCount, 1u);
        EXPECT_EQ (failures.size(), 1);
    }

} // namespace
} // namespace shaper::test
