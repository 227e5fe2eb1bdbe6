/*
 * Keeps the newest frames of a stereo stream in a ring addressed by absolute frame number. push
 * writes at writePos and advances total; read turns an absolute number back into a slot from
 * writePos, filled and total. resampleColumns stands apart and maps a row of values onto another
 * number of columns.
 */
#include "scope/StereoHistory.h"

#include <algorithm>
#include <cmath>

namespace scope::kit
{

void StereoHistory::push (const float* interleaved, int frames) noexcept
{
    if (interleaved == nullptr || frames < 1)
        return;
    if (size < 1)
    {
        total += frames;
        return;
    }
    // Only the newest capacity frames of the block can survive it.
    const int skipped = std::max (0, frames - size);
    for (int i = skipped; i < frames; ++i)
    {
        const float l = interleaved[2 * i];
        const float r = interleaved[2 * i + 1];
        left[(size_t) writePos] = std::isfinite (l) ? l : 0.0f;
        right[(size_t) writePos] = std::isfinite (r) ? r : 0.0f;
        writePos = writePos + 1 == size ? 0 : writePos + 1;
        filled = std::min (size, filled + 1);
    }
    // Skipped frames count too, which ties the numbers to the stream: 6 frames into a ring of 4
    // move newest() on by 6 and leave oldest() 4 behind it.
    total += frames;
}

int StereoHistory::read (float* leftOut, float* rightOut, std::int64_t from, int maxCount) const noexcept
{
    if (leftOut == nullptr || rightOut == nullptr || maxCount < 1 || filled == 0)
        return 0;
    const std::int64_t begin = std::max (from, oldest());
    // The window ends at from + maxCount even when its head is gone: with frames 10 to 13 held,
    // from 8 and maxCount 4 yield frames 10 and 11.
    const std::int64_t end = std::min (newest(), from + maxCount);
    if (end <= begin)
        return 0;
    const int count = (int) (end - begin);
    // writePos - filled is the slot of the oldest frame; adding size keeps it from going negative.
    // With size 4, writePos 1 and filled 4 that is slot 1, so oldest() + 2 sits in slot 3 and the
    // frame after it wraps to slot 0.
    const int first = (int) (((writePos - filled + size) % size + (begin - oldest())) % size);
    const int firstPiece = std::min (count, size - first);
    std::copy_n (left.data() + first, firstPiece, leftOut);
    std::copy_n (right.data() + first, firstPiece, rightOut);
    if (count > firstPiece)
    {
        std::copy_n (left.data(), count - firstPiece, leftOut + firstPiece);
        std::copy_n (right.data(), count - firstPiece, rightOut + firstPiece);
    }
    return count;
}

void StereoHistory::clear() noexcept
{
    writePos = 0;
    filled = 0;
}

void StereoHistory::setCapacity (int n)
{
    size = std::max (0, n);
    left.resize ((size_t) size, 0.0f);
    right.resize ((size_t) size, 0.0f);
    writePos = 0;
    filled = 0;
}

void resampleColumns (const float* values, int n, double offset, double step, int kind, float* out, int count) noexcept
{
    if (out == nullptr || count <= 0)
        return;
    if (values == nullptr || n <= 0)
    {
        std::fill_n (out, count, 0.0f);
        return;
    }

    constexpr double pi = 3.14159265358979323846;
    // Indices past either end repeat the edge value.
    const auto at = [values, n] (long long index) { return values[std::clamp (index, 0LL, (long long) n - 1)]; };

    for (int i = 0; i < count; ++i)
    {
        const double x = offset + i * step;
        const auto k = (long long) std::floor (x);
        if (kind == 1)
        {
            const double f = x - (double) k;
            out[i] = (float) (at (k) * (1.0 - f) + at (k + 1) * f);
        }
        else if (kind == 2)
        {
            double weighted = 0.0;
            double weights = 0.0;
            for (long long j = k - 2; j <= k + 3; ++j)
            {
                const double d = x - (double) j;
                double weight = 0.0;
                if (std::abs (d) < 1.0e-9)
                    weight = 1.0;
                else if (std::abs (d) < 3.0)
                    weight = 3.0 * std::sin (pi * d) * std::sin (pi * d / 3.0) / ((pi * d) * (pi * d));
                weighted += weight * at (j);
                weights += weight;
            }
            // The six weights do not sum to exactly 1, so dividing by their sum keeps a constant
            // input constant.
            out[i] = std::abs (weights) < 1.0e-6 ? at (k) : (float) (weighted / weights);
        }
        else
        {
            out[i] = at (k);
        }
    }
}

} // namespace scope::kit
