/*
 * Reduces a stream of samples to minimum/maximum columns and keeps the newest ones in a fixed
 * ring. Samples gather in a pending pair until an integer phase says the column is complete;
 * pushColumn then stores it and advances the write position. The same step keeps a count of loud
 * columns, so silence is known without scanning the slots.
 */
#include "scope/ScopeColumnRing.h"

#include <algorithm>
#include <cmath>

namespace scope::kit
{
const float columnSilenceLevel = std::pow (10.0f, -3.0f);
} // namespace scope::kit

namespace scope::render
{
namespace
{
    bool isLoud (const ScopeColumn& column) noexcept
    {
        return std::abs (column.minimum) > kit::columnSilenceLevel ||
               std::abs (column.maximum) > kit::columnSilenceLevel;
    }
} // namespace

ScopeColumnRing::ScopeColumnRing (int capacity)
    : slots ((size_t) (capacity < 2 ? 1 : capacity))
{
}

ScopeColumn ScopeColumnRing::columnAt (int i) const noexcept
{
    const int size = capacity();
    i = std::clamp (i, 0, std::max (filledCount - 1, 0));
    // The oldest column lies filledCount slots behind writeIndex; adding size keeps the sum from
    // going negative. With size 4, two filled and writeIndex 2, i = 0 gives (0 + 2 + 4 - 2) % 4 =
    // slot 0.
    return slots[(size_t) ((i + writeIndex + size - filledCount) % size)];
}

void ScopeColumnRing::clear() noexcept
{
    // The slots keep their old values; a filledCount of 0 is what retires them.
    writeIndex = 0;
    filledCount = 0;
    loudColumns = 0;
    pendingMin = 0.0f;
    pendingMax = 0.0f;
    pendingCount = 0;
    phase = 0;
}

void ScopeColumnRing::pushSamples (const float* values, int count, std::int64_t windowFrames, int columns) noexcept
{
    if (values == nullptr || count < 1 || windowFrames < 1 || columns < 1)
        return;
    for (int i = 0; i < count; ++i)
    {
        const float v = values[i];
        if (pendingCount == 0)
        {
            pendingMin = v;
            pendingMax = v;
        }
        else
        {
            pendingMin = std::min (pendingMin, v);
            pendingMax = std::max (pendingMax, v);
        }
        ++pendingCount;

        // A frame on a column boundary belongs to both neighbours, which keeps the trace connected.
        phase += columns;
        // For windowFrames 3 and columns 2 the phase reaches 2, 4 and 3: the second frame closes a
        // column and, with 1 left over, also opens the next. With more columns than frames, one
        // frame closes several.
        while (phase >= windowFrames)
        {
            pushColumn (pendingMin, pendingMax);
            phase -= windowFrames;
            if (phase <= 0)
            {
                pendingCount = 0;
            }
            else
            {
                pendingMin = v;
                pendingMax = v;
                pendingCount = 1;
            }
        }
    }
}

void ScopeColumnRing::pushColumn (float minimum, float maximum) noexcept
{
    const int size = capacity();
    // Only a full ring overwrites a live column. Before that the slot may hold a value from before
    // clear(), which loudColumns no longer counts.
    if (filledCount == size && isLoud (slots[(size_t) writeIndex]))
        --loudColumns;
    const ScopeColumn column{ minimum, maximum };
    slots[(size_t) writeIndex] = column;
    writeIndex = (writeIndex + 1) % size;
    ++writtenCount;
    filledCount = std::min (size, filledCount + 1);
    if (isLoud (column))
        ++loudColumns;
}

void ScopeColumnRing::pushPoints (const float* values, int count) noexcept
{
    if (values == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        pushColumn (values[i], values[i]);
}

} // namespace scope::render
