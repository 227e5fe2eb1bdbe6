#pragma once

#include <cstddef>
#include <cstdint>

namespace shaper::test
{

// Counts heap allocations and frees made on the calling thread while it lives: operator new and
// delete as well as malloc, calloc, realloc, the aligned allocations and free, in the plain build and
// under AddressSanitizer or ThreadSanitizer alike. The test fails when anything was allocated or freed
// on the guarded thread. Guards on one thread may nest.
class ScopedAllocationGuard
{
public:
    ScopedAllocationGuard() noexcept;
    ~ScopedAllocationGuard();

    ScopedAllocationGuard (const ScopedAllocationGuard&) = delete;
    ScopedAllocationGuard& operator= (const ScopedAllocationGuard&) = delete;

    /** Allocations and frees counted on this thread since the guard was armed. */
    std::size_t count() const noexcept;

private:
    std::size_t startCount;
};

/** The bytes requested by every allocation made on the calling thread so far, guarded or not (a
    reallocation counts its new size). The difference over a call bounds what that call allocated. */
std::size_t bytesRequestedOnThisThread() noexcept;

/** The bytes of the heap blocks the calling thread was handed less those it gave back, as the
    allocator sizes them: two readings around a piece of work on one thread show what it kept
    (while no other thread frees what it made). Only where countsHeapBalance(): with glibc or
    under a sanitizer. */
std::int64_t heapBalanceOnThisThread() noexcept;
bool countsHeapBalance() noexcept;

} // namespace shaper::test
