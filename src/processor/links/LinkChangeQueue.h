#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace shaper
{

/** One change of a linked parameter or EQ node field, queued for the processor tick. */
struct LinkChangeEvent
{
    std::int32_t parameterIndex = -1; // -1 for an EQ event
    std::uint8_t kind = 0;            // 1 host automation, 7 a randomiser roll
    float value = 0.0f;               // the new normalised value; 0 for an EQ event
    std::uint32_t timeMs = 0;
    std::int32_t eqCode = -1; // side x 228 + node x 19 + field, -1 for a parameter event
    float eqValue = 0.0f;     // the EQ field's new plain value
};

// The ring of link changes that any thread may fill and the processor tick drains: 512 slots, at
// most 511 pending. A busy flag admits one writer at a time; a second writer, or one that finds
// the ring full, drops its event instead of waiting, so the audio thread never blocks. One reader.
// Allocates nothing after construction.
class LinkChangeQueue
{
public:
    static constexpr int capacity = 512;

    /** [any thread] Copies the event in; false when it was dropped. */
    bool enqueue (const LinkChangeEvent& event) noexcept;

    /** [reader] Events ready to read. */
    int pending() const noexcept;

    /** [reader] Drops everything queued. */
    void discard() noexcept { readPosition.store (writePosition.load (std::memory_order_acquire)); }

    /** [reader] The ready events as at most two runs: from the read position towards the end,
        then from the start. */
    struct Runs
    {
        int firstStart = 0, firstCount = 0, secondCount = 0;
    };
    Runs readyRuns() const noexcept;

    /** [reader] Moves the read position past count events. */
    void consume (int count) noexcept;

    const LinkChangeEvent& at (int slot) const noexcept { return slots[(std::size_t) slot]; }

private:
    std::array<LinkChangeEvent, capacity> slots{};
    std::atomic<int> readPosition{ 0 };
    std::atomic<int> writePosition{ 0 };
    std::atomic<std::uint8_t> writerBusy{ 0 };

    static_assert (std::atomic<int>::is_always_lock_free);
    static_assert (std::atomic<std::uint8_t>::is_always_lock_free);
};

} // namespace shaper
