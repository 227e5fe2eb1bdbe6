#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
    // Trivial thread_locals: touching them never allocates, even from inside operator new.
    thread_local int guardDepth = 0;
    thread_local std::size_t guardedEvents = 0;

    void noteEvent() noexcept
    {
        if (guardDepth > 0)
            ++guardedEvents;
    }

    void* allocate (std::size_t size)
    {
        noteEvent();
        if (void* memory = std::malloc (size == 0 ? 1 : size))
            return memory;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        noteEvent();
        const auto align = static_cast<std::size_t> (alignment);
        const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
        if (void* memory = std::aligned_alloc (align, rounded))
            return memory;
        throw std::bad_alloc();
    }

    void release (void* memory) noexcept
    {
        if (memory == nullptr)
            return;
        noteEvent();
        std::free (memory);
    }
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, alignment); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, alignment); } catch (...) { return nullptr; }
}

void operator delete (void* memory) noexcept { release (memory); }
void operator delete[] (void* memory) noexcept { release (memory); }
void operator delete (void* memory, std::size_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { release (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { release (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { release (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { release (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { release (memory); }
void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { release (memory); }
void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { release (memory); }

namespace shaper::test
{

ScopedAllocationGuard::ScopedAllocationGuard() noexcept
    : startCount (guardedEvents)
{
    ++guardDepth;
}

ScopedAllocationGuard::~ScopedAllocationGuard()
{
    const std::size_t events = count();
    --guardDepth;

    if (events != 0)
        ADD_FAILURE() << events << " heap allocation(s) or free(s) on a thread that must not allocate";
}

std::size_t ScopedAllocationGuard::count() const noexcept
{
    return guardedEvents - startCount;
}

} // namespace shaper::test
