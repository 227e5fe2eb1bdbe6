#pragma once

#include <cstddef>

namespace shaper::test
{

// Counts the mutex locks taken on the calling thread while it lives: pthread_mutex_lock and
// pthread_mutex_trylock, so std::mutex, std::recursive_mutex and juce::CriticalSection are all seen,
// in the plain build and under AddressSanitizer or ThreadSanitizer alike (the same builds in which
// ScopedAllocationGuard counts allocations). The test fails when a lock was taken on the guarded
// thread. Counters on one thread may nest.
class ScopedLockCounter
{
public:
    ScopedLockCounter() noexcept;
    ~ScopedLockCounter();

    ScopedLockCounter (const ScopedLockCounter&) = delete;
    ScopedLockCounter& operator= (const ScopedLockCounter&) = delete;

    /** Locks and lock attempts counted on this thread since the counter was armed. */
    std::size_t count() const noexcept;

private:
    std::size_t startCount;
};

/** The locks and lock attempts made on the calling thread so far, counted or not. The difference
    over a call is what that call locked, for tests that must tell their own locks from the
    framework's instead of demanding none. */
std::size_t locksTakenOnThisThread() noexcept;

} // namespace shaper::test
