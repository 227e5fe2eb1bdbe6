/*
 * Picks frame indices from a source by one of four rules and gives the order in which a grid is
 * filled. selectFrames turns the count into a last index, clamps the cap to 1..16 and hands both
 * to the rule for the mode; the rules rely on a last index of at least 0 and a cap of at least 1.
 * No state is kept, and the random rule draws from the request's seed alone.
 */
#include "parts/FrameSelection.h"

#include <algorithm>
#include <numeric>

namespace shaper::wt
{
namespace
{
    // Index arithmetic runs in 64 bits: a stored step or range end near 2^31 must not overflow.
    struct Range
    {
        std::int64_t lo, hi;
    };

    // Reversed ends are swapped, not refused: with last = 9, from 7 and to 3 give 3..7.
    Range rangeOf (std::int64_t last, const FrameSelection& selection)
    {
        const auto lo = std::clamp<std::int64_t> (selection.from, 0, last);
        auto hi = selection.to < 0 ? last : std::min<std::int64_t> (selection.to, last);
        hi = std::max<std::int64_t> (hi, 0);
        return lo <= hi ? Range{ lo, hi } : Range{ hi, lo };
    }

    std::vector<int> even (std::int64_t last, std::int64_t most, const FrameSelection& selection)
    {
        const auto [lo, hi] = rangeOf (last, selection);
        const auto n = std::min (hi - lo + 1, most);
        // Also keeps the division by n - 1 below away from zero.
        if (n < 2)
            return { int (lo) };
        std::vector<int> frames;
        // Adding (n - 1) / 2 rounds to the nearest frame: 0..10 with n = 4 gives 0, 3, 7, 10. As n
        // is at most the range's length, no frame comes twice.
        for (std::int64_t k = 0; k < n; ++k)
            frames.push_back (int (std::clamp (lo + ((n - 1) / 2 + k * (hi - lo)) / (n - 1), lo, hi)));
        return frames;
    }

    std::vector<int> every (std::int64_t last, std::int64_t most, const FrameSelection& selection)
    {
        const std::int64_t step = selection.step > 1 ? selection.step : 1;
        const auto first = std::clamp<std::int64_t> (selection.start, 0, last);
        // An end before the start is raised to it, so the start frame alone is selected.
        const auto end = selection.to < 0 ? last : std::clamp<std::int64_t> (selection.to, first, last);
        std::vector<int> frames;
        for (auto frame = first; frame <= end && std::int64_t (frames.size()) < most; frame += step)
            frames.push_back (int (frame));
        if (frames.empty())
            frames.push_back (int (first));
        return frames;
    }

    std::vector<int> byHand (std::int64_t last, std::int64_t most, const FrameSelection& selection)
    {
        std::vector<int> frames;
        for (const auto frame : selection.hand)
        {
            if (std::int64_t (frames.size()) >= most)
                break;
            // Order and repeats are kept, and a skipped index does not use up the cap: with last =
            // 9, the list 12, 3, 3, 0 gives 3, 3, 0.
            if (frame >= 0 && frame <= last)
                frames.push_back (frame);
        }
        return frames;
    }

    std::vector<int> random (std::int64_t last, std::int64_t most, const FrameSelection& selection)
    {
        const auto [lo, hi] = rangeOf (last, selection);
        std::vector<int> pool (std::size_t (hi - lo + 1));
        std::iota (pool.begin(), pool.end(), int (lo));
        const auto n = std::uint64_t (pool.size());
        const auto m = std::min (n, std::uint64_t (most));

        // The generator is written out here because standard library distributions may differ
        // between implementations, which would change the frames a stored seed selects.
        constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ull;
        std::uint64_t state = std::uint64_t (selection.seed) ^ golden;
        for (std::uint64_t k = 0; k < m; ++k)
        {
            state += golden;
            auto z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            z = z ^ (z >> 31);
            // A partial shuffle: r lies in k..n - 1, so places already drawn are not touched again
            // and no frame repeats.
            const auto r = k + z % (n - k);
            std::swap (pool[std::size_t (k)], pool[std::size_t (r)]);
        }
        pool.resize (std::size_t (m));
        // The draw decides which frames are taken, not their order; they come out ascending.
        std::sort (pool.begin(), pool.end());
        return pool;
    }
} // namespace

std::vector<int> selectFrames (int count, const FrameSelection& selection)
{
    if (count < 1)
        return {};
    const std::int64_t last = count - 1;
    const std::int64_t most = std::clamp (selection.maxCount, 1, 16);
    switch (selection.mode)
    {
    case 0:
        return even (last, most, selection);
    case 1:
        return every (last, most, selection);
    case 2:
        return byHand (last, most, selection);
    case 3:
        return random (last, most, selection);
    default:
        return {};
    }
}

std::vector<int> serpentineOrder (int n, int columns)
{
    std::vector<int> order;
    if (n < 1 || columns < 1)
        return order;
    const auto rows = (std::int64_t (n) + columns - 1) / columns;
    for (std::int64_t row = 0; row < rows; ++row)
        for (std::int64_t c = 0; c < columns; ++c)
        {
            // With n = 6 and 4 columns, row 1 runs 7, 6, 5, 4 and the first two are skipped,
            // giving 0, 1, 2, 3, 5, 4.
            const auto index = row * columns + ((row % 2) == 0 ? c : columns - 1 - c);
            if (index < n)
                order.push_back (int (index));
        }
    return order;
}

std::vector<int> snakeCells()
{
    return serpentineOrder (16, 4);
}

} // namespace shaper::wt
