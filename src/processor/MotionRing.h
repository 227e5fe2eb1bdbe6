#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace shaper
{

/*  One motion point or cancel on its way from the message thread to the audio thread (40 bytes). */
struct MotionEvent
{
    double time = 0.0;      // on the motion clock, seconds
    float newValue = 0.0f;  // log2 of it for EQ frequency and Q
    float oldValue = 0.0f;  // same units
    float rawTarget = 0.0f; // as given
    float rawOld = 0.0f;    // EQ kinds; else the old value
    float delay = 0.0f;     // smoothing delay when recorded, seconds
    std::uint32_t uid = 0;
    std::uint8_t kind = 0;
    std::uint8_t control = 0;
    std::uint8_t layer = 0;
    std::uint8_t cancel = 0; // 1: ends a motion instead of adding a point
    std::uint8_t zero[4]{};
};
static_assert (sizeof (MotionEvent) == 40, "a motion event is 40 bytes");

/*  A stage's event ring: one producer (the message thread, under the edit lock), one consumer
    (the audio thread). Counts run free; a full ring refuses the point and the producer raises the
    overflow flag instead, which the consumer takes with an exchange. */
class MotionRing
{
public:
    static constexpr std::uint32_t capacity = 64;

    /** [producer] Appends an event; false (nothing written) when 64 are unread. */
    bool push (const MotionEvent& event) noexcept;

    /** [producer] Marks lost points: the consumer restarts the stage from the model's values. */
    void raiseOverflow() noexcept { overflow.store (1, std::memory_order_release); }

    /** [consumer] Takes and clears the overflow flag. */
    bool takeOverflow() noexcept { return overflow.exchange (0, std::memory_order_acq_rel) != 0; }

    /** [consumer] Visits every unread event in order, then marks them read. */
    template <typename Visit>
    void consume (Visit&& visit) noexcept
    {
        const auto write = writeCount.load (std::memory_order_acquire);
        auto read = readCount.load (std::memory_order_relaxed);
        for (; read != write; ++read)
            visit (entries[read % capacity]);
        readCount.store (write, std::memory_order_release);
    }

    /** [consumer] Visits unread events in order without consuming them; stops when visit is true. */
    template <typename Visit>
    bool peek (Visit&& visit) const noexcept
    {
        const auto write = writeCount.load (std::memory_order_acquire);
        for (auto read = readCount.load (std::memory_order_relaxed); read != write; ++read)
            if (visit (entries[read % capacity]))
                return true;
        return false;
    }

    /** [consumer] Drops every unread event. */
    void skipAll() noexcept
    {
        readCount.store (writeCount.load (std::memory_order_acquire), std::memory_order_release);
    }

    /** [any thread] Unread events (approximate off the two ends). */
    std::uint32_t unread() const noexcept
    {
        return writeCount.load (std::memory_order_acquire) - readCount.load (std::memory_order_acquire);
    }
    bool overflowRaised() const noexcept { return overflow.load (std::memory_order_acquire) != 0; }

private:
    std::array<MotionEvent, capacity> entries{};
    std::atomic<std::uint32_t> writeCount{ 0 };
    std::atomic<std::uint32_t> readCount{ 0 };
    std::atomic<std::uint8_t> overflow{ 0 };
};

} // namespace shaper
