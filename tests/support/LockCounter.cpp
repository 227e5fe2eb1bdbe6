#include "support/LockCounter.h"

#include <gtest/gtest.h>

#include <pthread.h>

// The test program defines the two lock entry points itself, so every caller in the process (code
// compiled into the program and the shared libraries' calls through their symbol tables) passes
// through here. Each forwards to whoever would have answered without us: the sanitizer's
// interceptor when a sanitizer runtime is loaded (it must still see every lock to track
// happens-before), glibc's own entry point otherwise. The interceptors are weak references, null
// in the plain build.
// glibc keeps its own entry points only as compatibility symbols, so they are bound by version.
extern "C"
{
    int libcMutexLock (pthread_mutex_t* mutex) noexcept;
    int libcMutexTrylock (pthread_mutex_t* mutex) noexcept;
    __asm__(".symver libcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
    __asm__(".symver libcMutexTrylock, __pthread_mutex_trylock@GLIBC_2.2.5");
    __attribute__ ((weak)) int __interceptor_pthread_mutex_lock (pthread_mutex_t* mutex) noexcept;
    __attribute__ ((weak)) int __interceptor_pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept;
}

namespace
{
// Plain zero-initialised thread_locals in initial-exec TLS: reading them never allocates or locks.
__attribute__ ((tls_model ("initial-exec"))) thread_local int counterDepth = 0;
__attribute__ ((tls_model ("initial-exec"))) thread_local std::size_t countedLocks = 0;
__attribute__ ((tls_model ("initial-exec"))) thread_local std::size_t allLocks = 0;

void noteLock() noexcept
{
    ++allLocks;
    if (counterDepth > 0)
        ++countedLocks;
}
} // namespace

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        noteLock();
        if (__interceptor_pthread_mutex_lock != nullptr)
            return __interceptor_pthread_mutex_lock (mutex);
        return libcMutexLock (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
    {
        noteLock();
        if (__interceptor_pthread_mutex_trylock != nullptr)
            return __interceptor_pthread_mutex_trylock (mutex);
        return libcMutexTrylock (mutex);
    }
}

namespace shaper::test
{

ScopedLockCounter::ScopedLockCounter() noexcept
    : startCount (countedLocks)
{
    ++counterDepth;
}

ScopedLockCounter::~ScopedLockCounter()
{
    const std::size_t locks = count();
    --counterDepth;

    if (locks != 0)
        ADD_FAILURE() << locks << " mutex lock(s) on a thread that must not lock";
}

std::size_t ScopedLockCounter::count() const noexcept
{
    return countedLocks - startCount;
}

std::size_t locksTakenOnThisThread() noexcept
{
    return allLocks;
}

} // namespace shaper::test
