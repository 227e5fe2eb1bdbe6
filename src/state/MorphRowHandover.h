#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace shaper::morph
{

// The blended value of each morph row on its way from the blend (audio or message thread) to the
// flush on the message thread: an atomic float per row stored before its sequence counter's
// release increment, read after the counter's acquire load, so the flush never sees a value torn
// from the counter that announced it. Sized once on the message thread before any blend runs.
class RowHandover
{
public:
    /** [message thread, before any blend] Sizes for the rows, every counter 0. */
    void resize (int rowCount);

    int size() const noexcept { return rows; }

    /** [the blending thread] Publishes the row's value and advances its counter. */
    void publish (int row, float value) noexcept;

    /** [message thread] When the row's counter moved since the last take, remembers it, sets value
        and returns true. */
    bool takeIfMoved (int row, float& value) noexcept;

    /** [any thread] The row's counter (for tests and diagnostics). */
    std::uint32_t sequence (int row) const noexcept;

private:
    int rows = 0;
    std::unique_ptr<std::atomic<float>[]> values;
    std::unique_ptr<std::atomic<std::uint32_t>[]> sequences;
    std::unique_ptr<std::uint32_t[]> seen;

    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
};

} // namespace shaper::morph
