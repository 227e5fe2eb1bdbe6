#pragma once

#include <cstddef>
#include <new>

namespace shaper::model
{

// A standard allocator handing out storage aligned to `alignment` bytes, so that tables kept in
// vectors can be read with aligned vector loads. Stateless; any thread (allocation itself is only
// done where allocation is allowed).
template <typename T, std::size_t alignment>
struct AlignedAllocator
{
    using value_type = T;

    template <typename U>
    struct rebind
    {
        using other = AlignedAllocator<U, alignment>;
    };

    AlignedAllocator() noexcept = default;

    template <typename U>
    AlignedAllocator (const AlignedAllocator<U, alignment>&) noexcept
    {
    }

    T* allocate (std::size_t n)
    {
        return static_cast<T*> (::operator new (n * sizeof (T), std::align_val_t{ alignment }));
    }

    void deallocate (T* p, std::size_t) noexcept { ::operator delete (p, std::align_val_t{ alignment }); }

    template <typename U>
    bool operator== (const AlignedAllocator<U, alignment>&) const noexcept
    {
        return true;
    }

    template <typename U>
    bool operator!= (const AlignedAllocator<U, alignment>&) const noexcept
    {
        return false;
    }
};

constexpr std::size_t tableAlignmentBytes = 32;

} // namespace shaper::model
