#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace shaper
{

// A fixed set of small indices that any thread may mark without locking or allocating, and that
// one consumer takes in ascending order. Marking an index twice before it is taken leaves it
// marked once, so repeated requests for the same index coalesce.
class PendingIndexSet
{
public:
    /** [message thread, before any other thread uses the set] Sizes the set for indices 0..size-1. */
    void resize (int size)
    {
        count = size > 0 ? size : 0;
        words = count > 0 ? std::make_unique<std::atomic<std::uint64_t>[]> ((size_t) wordCount()) : nullptr;
        for (int w = 0; w < wordCount(); ++w)
            words[(size_t) w].store (0, std::memory_order_relaxed);
    }

    /** [any thread] Marks the index; out-of-range indices are ignored. */
    void mark (int index) noexcept
    {
        if (index < 0 || index >= count)
            return;
        // The bit goes in before the flag, so a consumer that misses the bit still finds the flag.
        words[(size_t) (index >> 6)].fetch_or (std::uint64_t{ 1 } << (index & 63), std::memory_order_relaxed);
        anyMarked.store (true, std::memory_order_release);
    }

    /** [the consumer] Takes every marked index, calling visit (index) for each in ascending order. */
    template <typename Visit>
    void take (Visit&& visit)
    {
        if (!anyMarked.exchange (false, std::memory_order_acquire))
            return;
        for (int w = 0; w < wordCount(); ++w)
        {
            auto bits = words[(size_t) w].exchange (0, std::memory_order_acquire);
            while (bits != 0)
            {
                const int bit = __builtin_ctzll (bits);
                bits &= bits - 1;
                visit (w * 64 + bit);
            }
        }
    }

    /** [the consumer] Drops every marked index. */
    void clear() noexcept
    {
        take ([] (int) {});
    }

private:
    int wordCount() const noexcept { return (count + 63) / 64; }

    int count = 0;
    std::unique_ptr<std::atomic<std::uint64_t>[]> words;
    std::atomic<bool> anyMarked{ false };
};

static_assert (std::atomic<std::uint64_t>::is_always_lock_free);

} // namespace shaper
