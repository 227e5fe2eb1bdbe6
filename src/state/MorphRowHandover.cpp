/*
 * Passes the latest value of each row between threads without a lock. publish stores a value and
 * then advances the row's counter; takeIfMoved compares that counter with the one it last saw.
 * Values published between two takes are not queued: only the newest is read.
 */
#include "state/MorphRowHandover.h"

namespace shaper::morph
{

void RowHandover::resize (int rowCount)
{
    rows = rowCount > 0 ? rowCount : 0;
    values = std::make_unique<std::atomic<float>[]> ((size_t) rows);
    sequences = std::make_unique<std::atomic<std::uint32_t>[]> ((size_t) rows);
    seen = std::make_unique<std::uint32_t[]> ((size_t) rows);
    for (int row = 0; row < rows; ++row)
    {
        values[(size_t) row].store (0.0f);
        sequences[(size_t) row].store (0);
        seen[(size_t) row] = 0;
    }
}

void RowHandover::publish (int row, float value) noexcept
{
    if (row < 0 || row >= rows)
        return;
    values[(size_t) row].store (value, std::memory_order_relaxed);
    // The counter must advance after the value is stored; the other way round, a reader could see
    // the new count with the old value.
    sequences[(size_t) row].fetch_add (1, std::memory_order_release);
}

bool RowHandover::takeIfMoved (int row, float& value) noexcept
{
    if (row < 0 || row >= rows)
        return false;
    const auto counter = sequences[(size_t) row].load (std::memory_order_acquire);
    if (counter == seen[(size_t) row])
        return false;
    // The value read next may be newer than this count. The later count then still differs from
    // it, so the next take reports the row again and no update is lost.
    seen[(size_t) row] = counter;
    value = values[(size_t) row].load (std::memory_order_relaxed);
    return true;
}

std::uint32_t RowHandover::sequence (int row) const noexcept
{
    return row >= 0 && row < rows ? sequences[(size_t) row].load() : 0u;
}

} // namespace shaper::morph
