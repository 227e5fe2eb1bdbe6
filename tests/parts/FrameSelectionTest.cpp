/*
 * Pins down which frames of a file are picked for each selection mode, and the order in which
 * cells of a grid are walked. A table of cases covers the ranges, limits and odd requests of every
 * mode; the random mode also gets tests for its general properties and for its exact picks, which
 * are recomputed here step by step. Changing the generator or the shuffle would therefore change
 * what a stored seed selects and fail these tests.
 */
#include "parts/FrameSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace shaper::wt
{
namespace
{
    // The seed keeps its default here; tests that need another one set it on the result.
    FrameSelection request (int mode, int from, int to, int step, int start, int maxCount, std::vector<int> hand = {})
    {
        FrameSelection selection;
        selection.mode = mode;
        selection.from = from;
        selection.to = to;
        selection.step = step;
        selection.start = start;
        selection.maxCount = maxCount;
        selection.hand = std::move (hand);
        return selection;
    }

    struct SelectCase
    {
        const char* name;
        int count;
        FrameSelection selection;
        std::vector<int> frames;
    };

    TEST (FrameSelection, Table)
    {
        // With this many frames the last index is one below the largest int, so index sums that
        // run past the range would overflow.
        constexpr int big = std::numeric_limits<int>::max();
        // Mode 0 spreads picks evenly, 1 steps from start, 2 takes the hand list and 3 draws at
        // random. A to of -1 means the last frame, and maxCount is held to 1..16. Even picks round
        // to the nearest frame: three over 2..7 fall on 2, 4.5 and 7, giving 2, 5, 7. Stepping by
        // 3 from 1 stops at 7, because 10 is past the last frame. A hand list loses its
        // out-of-range entries but keeps duplicates.
        const SelectCase cases[] = {
            { "EvenFour", 10, request (0, 0, -1, 1, 0, 4), { 0, 3, 6, 9 } },
            { "EvenAll", 10, request (0, 0, -1, 1, 0, 16), { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
            { "EvenSwapped", 10, request (0, 7, 2, 1, 0, 3), { 2, 5, 7 } },
            { "EvenInOrder", 10, request (0, 2, 7, 1, 0, 3), { 2, 5, 7 } },
            { "EvenOne", 10, request (0, 3, 8, 1, 0, 1), { 3 } },
            { "EvenOneFrameRange", 10, request (0, 4, 4, 1, 0, 16), { 4 } },
            { "EvenFromClamped", 10, request (0, 50, -1, 1, 0, 1), { 9 } },
            { "EvenMaxClampedTo16",
              100,
              request (0, 0, -1, 1, 0, 99),
              { 0, 7, 13, 20, 26, 33, 40, 46, 53, 59, 66, 73, 79, 86, 92, 99 } },
            { "EvenMaxClampedTo1", 10, request (0, 0, -1, 1, 0, 0), { 0 } },
            { "EvenHugeRange", big, request (0, 0, -1, 1, 0, 2), { 0, big - 1 } },
            { "Every", 10, request (1, 0, -1, 3, 1, 16), { 1, 4, 7 } },
            { "EveryStepZero", 10, request (1, 0, -1, 0, 1, 16), { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
            { "EveryTo", 10, request (1, 0, 5, 2, 1, 16), { 1, 3, 5 } },
            { "EveryToBeforeStart", 10, request (1, 0, 0, 2, 6, 16), { 6 } },
            { "EveryMax", 10, request (1, 0, -1, 1, 0, 2), { 0, 1 } },
            { "EveryHugeStep", 10, request (1, 0, -1, big, 3, 16), { 3 } },
            { "EveryHugeStepBigFile", big, request (1, 0, -1, big - 1, 1, 16), { 1 } },
            { "Hand", 10, request (2, 0, -1, 1, 0, 16, { 5, 99, -1, 5 }), { 5, 5 } },
            { "HandMax", 10, request (2, 0, -1, 1, 0, 2, { 1, 2, 3 }), { 1, 2 } },
            { "RandomAllOfThree", 10, request (3, 4, 6, 1, 0, 16), { 4, 5, 6 } },
            { "UnknownMode", 10, request (4, 0, -1, 1, 0, 16), {} },
            { "NegativeMode", 10, request (-1, 0, -1, 1, 0, 16), {} },
            { "NoFrames", 0, request (0, 0, -1, 1, 0, 16), {} },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            EXPECT_EQ (selectFrames (c.count, c.selection), c.frames);
        }
    }

    TEST (FrameSelection, RandomIsReproducibleSortedAndDistinct)
    {
        for (std::uint32_t seed : { 0u, 1u, 2u, 12345u, 0xFFFFFFFFu })
        {
            SCOPED_TRACE (seed);
            auto selection = request (3, 0, -1, 1, 0, 16);
            selection.seed = seed;
            const auto frames = selectFrames (200, selection);
            ASSERT_EQ (frames.size(), 16u);
            EXPECT_EQ (selectFrames (200, selection), frames);
            EXPECT_TRUE (std::is_sorted (frames.begin(), frames.end()));
            // Looking at neighbours is enough to find duplicates, because the list is already
            // known to be sorted.
            EXPECT_EQ (std::adjacent_find (frames.begin(), frames.end()), frames.end());
            EXPECT_TRUE (frames.front() >= 0 && frames.back() < 200);
        }
        auto one = request (3, 0, -1, 1, 0, 16);
        auto two = one;
        two.seed = 2;
        EXPECT_NE (selectFrames (200, one), selectFrames (200, two));
    }

    TEST (FrameSelection, RandomFollowsTheSplitMixShuffle)
    {
        // Seed 7 over 10..209, sixteen frames: a partial Fisher-Yates shuffle driven by SplitMix64.
        auto selection = request (3, 10, 209, 1, 0, 16);
        selection.seed = 7;
        const auto frames = selectFrames (300, selection);
        ASSERT_EQ (frames.size(), 16u);

        // The seed is mixed with the constant before the first step, and the state then grows by
        // the same constant on every draw. Unsigned 64-bit wraparound is part of the sequence.
        std::uint64_t state = 7 ^ 0x9E3779B97F4A7C15ull;
        std::vector<int> pool (200);
        for (int i = 0; i < 200; ++i)
            pool[std::size_t (i)] = 10 + i;
        for (std::uint64_t k = 0; k < 16; ++k)
        {
            state += 0x9E3779B97F4A7C15ull;
            auto z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            z ^= z >> 31;
            // Draw k swaps in an entry from k..199, so entries already drawn stay put and no frame
            // comes up twice. The last draw, k = 15, chooses among 185 entries.
            std::swap (pool[k], pool[k + z % (200 - k)]);
        }
        std::vector<int> expected (pool.begin(), pool.begin() + 16);
        // The draw order is lost on purpose: selectFrames returns ascending frames.
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (frames, expected);
    }

    TEST (FrameSelection, SerpentineOrder)
    {
        // Every second row runs backwards, and a short last row reverses only the cells it has: 4
        // and 5 in row two become 5, 4. A count or a width of zero gives an empty order.
        EXPECT_EQ (serpentineOrder (6, 4), (std::vector<int>{ 0, 1, 2, 3, 5, 4 }));
        EXPECT_EQ (snakeCells(), (std::vector<int>{ 0, 1, 2, 3, 7, 6, 5, 4, 8, 9, 10, 11, 15, 14, 13, 12 }));
        EXPECT_EQ (serpentineOrder (3, 4), (std::vector<int>{ 0, 1, 2 }));
        EXPECT_EQ (serpentineOrder (5, 2), (std::vector<int>{ 0, 1, 3, 2, 4 }));
        EXPECT_TRUE (serpentineOrder (0, 4).empty());
        EXPECT_TRUE (serpentineOrder (4, 0).empty());
    }

} // namespace
} // namespace shaper::wt
