#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <new>

// The guard counts at the bottom of the heap, so malloc-based containers (JUCE's HeapBlock,
// AudioBuffer, MemoryBlock) are seen as well as operator new. Which bottom depends on the build:
// - under AddressSanitizer or ThreadSanitizer the sanitizer owns malloc and operator new; its
//   allocator calls our hooks for every allocation and free;
// - with glibc the test program defines the malloc family itself and forwards to glibc's own entry
//   points, so every caller, libstdc++'s operator new included, passes through here;
// - elsewhere only the global operator new and delete are replaced.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUORVANEL_GUARD_SANITIZER_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORVANEL_GUARD_SANITIZER_HOOKS 1
#endif

#if defined(QUORVANEL_GUARD_SANITIZER_HOOKS)
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC ships the sanitizer runtimes without their interface headers; the runtime's own declaration.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size (const volatile void* memory);
#endif
#elif defined(__GLIBC__)
#define QUORVANEL_GUARD_GLIBC_MALLOC 1
#include <malloc.h>
#endif

namespace
{
// Plain zero-initialised thread_locals in initial-exec TLS: reading them never allocates, even
// from inside malloc itself.
__attribute__ ((tls_model ("initial-exec"))) thread_local int guardDepth = 0;
__attribute__ ((tls_model ("initial-exec"))) thread_local std::size_t guardedEvents = 0;
__attribute__ ((tls_model ("initial-exec"))) thread_local std::size_t requestedBytes = 0;

// The thread's balance of heap blocks: what the allocator reports as a block's size, added when
// the thread is handed one and taken off when it gives one back.
__attribute__ ((tls_model ("initial-exec"))) thread_local std::int64_t liveBytes = 0;

void noteLive (std::int64_t bytes) noexcept
{
    liveBytes += bytes;
}

void noteEvent() noexcept
{
    if (guardDepth > 0)
        ++guardedEvents;
}

// Every allocation also adds its requested size to the thread's running byte total.
void noteAllocation (std::size_t size) noexcept
{
    requestedBytes += size;
    noteEvent();
}
} // namespace

#if defined(QUORVANEL_GUARD_SANITIZER_HOOKS)

namespace
{
void onSanitizerMalloc (const volatile void*, std::size_t size)
{
    noteAllocation (size);
    noteLive ((std::int64_t) size);
}
void onSanitizerFree (const volatile void* memory)
{
    noteEvent();
    // The hook runs before the block is released, so its size can still be asked.
    noteLive (-(std::int64_t) __sanitizer_get_allocated_size (memory));
}

[[maybe_unused]] const int sanitizerHooksInstalled =
    __sanitizer_install_malloc_and_free_hooks (onSanitizerMalloc, onSanitizerFree);
} // namespace

#elif defined(QUORVANEL_GUARD_GLIBC_MALLOC)

namespace
{
bool isPowerOfTwo (std::size_t value) noexcept
{
    return value != 0 && (value & (value - 1)) == 0;
}

void* noteHandedOut (void* memory) noexcept
{
    if (memory != nullptr)
        noteLive ((std::int64_t) malloc_usable_size (memory));
    return memory;
}
} // namespace

// glibc's own entry points behind the public names, declared noexcept like the public ones.
extern "C"
{
    void* __libc_malloc (std::size_t size) noexcept;
    void* __libc_calloc (std::size_t count, std::size_t size) noexcept;
    void* __libc_realloc (void* memory, std::size_t size) noexcept;
    void* __libc_memalign (std::size_t alignment, std::size_t size) noexcept;
    void* __libc_valloc (std::size_t size) noexcept;
    void* __libc_pvalloc (std::size_t size) noexcept;
    void __libc_free (void* memory) noexcept;

    void* malloc (std::size_t size) noexcept
    {
        noteAllocation (size);
        return noteHandedOut (__libc_malloc (size));
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation (count * size);
        return noteHandedOut (__libc_calloc (count, size));
    }

    void* realloc (void* memory, std::size_t size) noexcept
    {
        noteAllocation (size);
        const auto before = memory != nullptr ? (std::int64_t) malloc_usable_size (memory) : 0;
        void* moved = __libc_realloc (memory, size);
        // A failed reallocation keeps the old block; a zero size may free it.
        if (moved != nullptr)
            noteLive ((std::int64_t) malloc_usable_size (moved) - before);
        else if (size == 0)
            noteLive (-before);
        return moved;
    }

    void* reallocarray (void* memory, std::size_t count, std::size_t size) noexcept
    {
        std::size_t total = 0;
        if (__builtin_mul_overflow (count, size, &total))
        {
            errno = ENOMEM;
            return nullptr;
        }
        return realloc (memory, total);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation (size);
        return noteHandedOut (__libc_memalign (alignment, size));
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        if (!isPowerOfTwo (alignment))
        {
            errno = EINVAL;
            return nullptr;
        }
        return memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        if (!isPowerOfTwo (alignment) || alignment % sizeof (void*) != 0)
            return EINVAL;
        void* memory = memalign (alignment, size);
        if (memory == nullptr)
            return ENOMEM;
        *result = memory;
        return 0;
    }

    void* valloc (std::size_t size) noexcept
    {
        noteAllocation (size);
        return noteHandedOut (__libc_valloc (size));
    }

    void* pvalloc (std::size_t size) noexcept
    {
        noteAllocation (size);
        return noteHandedOut (__libc_pvalloc (size));
    }

    void free (void* memory) noexcept
    {
        if (memory == nullptr)
            return;
        noteEvent();
        noteLive (-(std::int64_t) malloc_usable_size (memory));
        __libc_free (memory);
    }
}

#else

namespace
{
void* allocate (std::size_t size)
{
    noteAllocation (size);
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation (size);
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

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

void operator delete (void* memory) noexcept
{
    release (memory);
}
void operator delete[] (void* memory) noexcept
{
    release (memory);
}
void operator delete (void* memory, std::size_t) noexcept
{
    release (memory);
}
void operator delete[] (void* memory, std::size_t) noexcept
{
    release (memory);
}
void operator delete (void* memory, const std::nothrow_t&) noexcept
{
    release (memory);
}
void operator delete[] (void* memory, const std::nothrow_t&) noexcept
{
    release (memory);
}
void operator delete (void* memory, std::align_val_t) noexcept
{
    release (memory);
}
void operator delete[] (void* memory, std::align_val_t) noexcept
{
    release (memory);
}
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept
{
    release (memory);
}
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept
{
    release (memory);
}
void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (memory);
}
void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (memory);
}

#endif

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

std::int64_t heapBalanceOnThisThread() noexcept
{
    return liveBytes;
}

bool countsHeapBalance() noexcept
{
#if defined(QUORVANEL_GUARD_SANITIZER_HOOKS) || defined(QUORVANEL_GUARD_GLIBC_MALLOC)
    return true;
#else
    return false;
#endif
}

std::size_t bytesRequestedOnThisThread() noexcept
{
    return requestedBytes;
}

} // namespace shaper::test
