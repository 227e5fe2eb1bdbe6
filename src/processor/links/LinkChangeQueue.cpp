/*
 * Moves events from competing writers to one reader through a ring whose two positions wrap at the
 * capacity. Equal positions mean empty, so one slot always stays unused.
 */
#include "processor/links/LinkChangeQueue.h"

namespace shaper
{

bool LinkChangeQueue::enqueue (const LinkChangeEvent& event) noexcept
{
    if (writerBusy.exchange (1, std::memory_order_acquire) != 0)
        return false;

    const int write = writePosition.load (std::memory_order_relaxed);
    const int read = readPosition.load (std::memory_order_acquire);
    // With both positions at 0 this gives 511 free slots; with read at 5 and write at 4 it gives
    // 0, and the event is dropped.
    const int freeSlots = read - write - 1 + (read <= write ? capacity : 0);
    if (freeSlots <= 0)
    {
        writerBusy.store (0, std::memory_order_release);
        return false;
    }

    slots[(std::size_t) write] = event;
    // Published after the slot is filled, so a reader that sees the new position also sees the
    // event.
    writePosition.exchange ((write + 1) % capacity, std::memory_order_acq_rel);
    writerBusy.store (0, std::memory_order_release);
    return true;
}

int LinkChangeQueue::pending() const noexcept
{
    const int write = writePosition.load (std::memory_order_acquire);
    const int read = readPosition.load (std::memory_order_relaxed);
    return write >= read ? write - read : write - read + capacity;
}

LinkChangeQueue::Runs LinkChangeQueue::readyRuns() const noexcept
{
    const int write = writePosition.load (std::memory_order_acquire);
    const int read = readPosition.load (std::memory_order_relaxed);
    Runs runs;
    runs.firstStart = read;
    if (write >= read)
        runs.firstCount = write - read;
    else
    {
        // With read at 510 and write at 3, the runs hold 2 and 3 events.
        runs.firstCount = capacity - read;
        runs.secondCount = write;
    }
    return runs;
}

void LinkChangeQueue::consume (int count) noexcept
{
    const int read = readPosition.load (std::memory_order_relaxed);
    readPosition.store ((read + count) % capacity, std::memory_order_release);
}

} // namespace shaper
