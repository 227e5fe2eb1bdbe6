/*
 * Builds the sampled curves and random runs that the kernel tests share, and measures how far two
 * runs differ.
 */
#pragma once

#include <cmath>
#include <random>
#include <vector>

namespace shaper::algo::test
{

// Sample runs for the table-kernel tests: sample i of n sits at x = 2i/(n - 1) - 1.

inline double positionOf (int index, int count)
{
    // Needs a count of at least 2, since 1 would divide zero by zero. With 5 samples, index 1 sits
    // at -0.5.
    return 2.0 * index / (count - 1) - 1.0;
}

template <typename Function>
std::vector<float> makeRun (int count, Function shape)
{
    std::vector<float> run ((std::size_t) count);

    for (int i = 0; i < count; ++i)
        run[(std::size_t) i] = (float) shape (positionOf (i, count));

    return run;
}

/** A wobbly S-curve inside -1..1. */
inline std::vector<float> wobblyRun (int count)
{
    return makeRun (count, [] (double x) { return 0.8 * std::tanh (2.5 * x) + 0.1 * std::sin (9.0 * x); });
}

// Neighbouring samples are unrelated, and the same count and seed give the same run.
inline std::vector<float> randomRun (int count, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> run ((std::size_t) count);

    for (auto& v : run)
        v = value (random);

    return run;
}

// Walks the length of a, so b must be at least as long; empty runs give 0.
inline double maxDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double largest = 0.0;

    for (std::size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, (double) std::abs (a[i] - b[i]));

    return largest;
}

} // namespace shaper::algo::test
