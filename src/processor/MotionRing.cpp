/*
 * Appends a motion event for the audio thread by filling its slot first and then publishing it
 * through the write count.
 */
#include "processor/MotionRing.h"

namespace shaper
{

bool MotionRing::push (const MotionEvent& event) noexcept
{
    const auto write = writeCount.load (std::memory_order_relaxed);
    // The unsigned difference survives wrap-around: write 2 minus read 4294967294 still gives 4
    // unread.
    if (write - readCount.load (std::memory_order_acquire) >= capacity)
        return false;
    entries[write % capacity] = event;
    writeCount.store (write + 1, std::memory_order_release);
    return true;
}

} // namespace shaper
