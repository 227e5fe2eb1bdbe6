/*
 * Passes parallel float streams from one writing thread to one reading thread without a lock. The
 * two- and four-stream entry points pack their pointers into a four-slot array and share one copy
 * routine per direction, which splits a transfer into a run up to the array's end and a run from
 * its start. The writer alone advances the write position and the reader alone the read position,
 * each after its copy, so the other side meets finished samples or freed slots. A resize moves
 * both positions and therefore needs both sides idle.
 */
#include "eqkit/TapRing.h"

#include <algorithm>
#include <cstring>

namespace shaper::analysis
{

// The clamp keeps the loops over the streams inside the four-element data array.
TapRing::TapRing (int streamsToUse) noexcept
    : streams (std::clamp (streamsToUse, 1, maxStreams))
{
}

void TapRing::reset (int capacity)
{
    readPosition.store (0);
    writePosition.store (0);
    size = std::max (1, capacity);
    readPosition.store (0);
    writePosition.store (0);
    for (int k = 0; k < streams; ++k)
        data[(size_t) k].assign ((size_t) size, 0.0f);
}

int TapRing::readable() const noexcept
{
    const int r = readPosition.load();
    const int w = writePosition.load();
    // Equal positions mean empty. With size 8, read at 6 and write at 2, the stored run wraps and
    // counts 8 - (6 - 2) = 4.
    return w >= r ? w - r : size - (r - w);
}

void TapRing::write2 (const float* a, const float* b, int n) noexcept
{
    const float* sources[maxStreams] = { a, b, nullptr, nullptr };
    write (sources, n);
}

void TapRing::write4 (const float* a, const float* b, const float* c, const float* d, int n) noexcept
{
    const float* sources[maxStreams] = { a, b, c, d };
    write (sources, n);
}

int TapRing::read2 (float* a, float* b, int n, const std::atomic<bool>& pause, std::atomic<bool>& active) noexcept
{
    float* destinations[maxStreams] = { a, b, nullptr, nullptr };
    return read (destinations, n, pause, active);
}

int TapRing::read4 (float* a, float* b, float* c, float* d, int n, const std::atomic<bool>& pause,
                    std::atomic<bool>& active) noexcept
{
    float* destinations[maxStreams] = { a, b, c, d };
    return read (destinations, n, pause, active);
}

void TapRing::write (const float* const* sources, int n) noexcept
{
    const int r = readPosition.load();
    const int w = writePosition.load();
    const int free = w < r ? r - w : size - (w - r);
    // Filling the last free slot would make the positions equal, which reads as empty. With size
    // 8, write at 6 and read at 3, 5 slots are free and 4 may be filled: 2 at the end, 2 at the
    // start, leaving write at 2.
    const int m = std::min (n, free - 1);
    if (m <= 0)
        return;

    const int first = std::min (size - w, m);
    const int second = std::min (r, m - first);
    for (int k = 0; k < streams; ++k)
    {
        // A null source leaves old samples in its stream, yet the shared position still moves on
        // for all streams.
        if (sources[k] == nullptr)
            continue;
        float* stream = data[(size_t) k].data();
        std::memcpy (stream + w, sources[k], sizeof (float) * (size_t) first);
        if (second > 0)
            std::memcpy (stream, sources[k] + first, sizeof (float) * (size_t) second);
    }

    int next = writePosition.load() + first + std::max (0, second);
    if (next >= size)
        next -= size;
    // Stored after the copies, since this is what lets the reader see the new samples.
    writePosition.store (next);
}

int TapRing::read (float* const* destinations, int n, const std::atomic<bool>& pause,
                   std::atomic<bool>& active) noexcept
{
    // Raised before the pause is tested and lowered only after the copy, so a prepare that raised
    // the pause and then sees this flag low knows no read is inside the arrays.
    active.store (true);
    if (pause.load())
    {
        active.store (false);
        return 0;
    }

    const int r = readPosition.load();
    const int w = writePosition.load();
    const int ready = w >= r ? w - r : size - (r - w);
    const int m = std::min (std::max (0, n), ready);
    const int first = std::min (size - r, m);
    const int second = std::min (w, m - first);
    for (int k = 0; k < streams; ++k)
    {
        // A stream without a destination is skipped, but its samples are consumed along with the
        // others.
        if (destinations[k] == nullptr)
            continue;
        const float* stream = data[(size_t) k].data();
        if (first > 0)
            std::memcpy (destinations[k], stream + r, sizeof (float) * (size_t) first);
        if (second > 0)
            std::memcpy (destinations[k] + first, stream, sizeof (float) * (size_t) second);
    }

    const int copied = std::max (0, first) + std::max (0, second);
    int next = readPosition.load() + copied;
    if (next >= size)
        next -= size;
    // Stored after the copies, because it hands these slots back to the writer for overwriting.
    readPosition.store (next);
    active.store (false);
    return copied;
}

} // namespace shaper::analysis
