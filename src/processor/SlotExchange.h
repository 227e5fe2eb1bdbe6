#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace shaper
{

/*  Three-slot lock-free hand-over of one snapshot kind from one producer to one consumer. The
    producer fills its back slot and publishes it; the consumer takes the newest publication into
    its front slot. Owned by whatever owns the snapshots (a stage, the processor); the producer is
    the message thread, the consumer the audio thread. A publication that was never taken becomes
    the producer's next back slot, so the consumer only ever sees the newest one. */
template <typename T>
class SlotExchange
{
public:
    static constexpr int slotCount = 3;
    static constexpr std::uint8_t indexMask = 3;
    static constexpr std::uint8_t freshBit = 4;

    /** [producer] The slot to fill before the next publish; never read by the consumer meanwhile. */
    T& backSlot() noexcept { return slots[back]; }

    /** [producer] Hands the back slot over. The slot index coming back never carries the fresh
        bit: an untaken publication simply becomes the next back slot and is overwritten. */
    void publish() noexcept
    {
        const auto previous = shared.exchange (std::uint8_t (back | freshBit));
        back = std::uint8_t (previous & indexMask);
    }

    /** [consumer] Moves the newest publication into the front slot; false when nothing new came. */
    bool take() noexcept
    {
        if ((shared.load() & freshBit) == 0)
            return false;

        const auto previous = shared.exchange (front);
        front = std::uint8_t (previous & indexMask);
        return true;
    }

    /** [consumer] The slot the consumer holds. */
    T& frontSlot() noexcept { return slots[front]; }
    const T& frontSlot() const noexcept { return slots[front]; }

    /** [consumer] A publication is waiting to be taken. */
    bool isFresh() const noexcept { return (shared.load() & freshBit) != 0; }

    /** [owner, while neither side runs] Any slot, for creating or freeing what the slots hold. */
    T& slot (int index) noexcept { return slots[(std::size_t) index]; }

    /** [owner, while neither side runs] The three indices, for tests. */
    int sharedIndex() const noexcept { return shared.load() & indexMask; }
    int backIndex() const noexcept { return back; }
    int frontIndex() const noexcept { return front; }

private:
    std::array<T, slotCount> slots{};
    std::atomic<std::uint8_t> shared{ 1 };
    std::uint8_t back = 0;
    std::uint8_t front = 2;

    static_assert (std::atomic<std::uint8_t>::is_always_lock_free);
};

} // namespace shaper
