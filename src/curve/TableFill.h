#pragma once

#include <algorithm>

// Fills the 4102-entry curve-table layout from an evaluator of x: 2049 coarse entries at
// x = i/1024 - 1 and 2053 fine entries at x = (i - 3075) 2^-17 around zero. Runs on whichever
// thread bakes; allocates nothing.
namespace shaper::model
{
namespace tableFill
{
    constexpr int coarseLast = 2048;
    constexpr int coarseStepsPerUnit = 1024;
    constexpr int fineCentre = 3075;
    constexpr int fineHalfSpan = 1026;
    constexpr float fineStep = 1.0f / 131072.0f; // 2^-17

    /** Values above 1 or below -1 are pinned; a NaN passes through for the caller to see. */
    inline float pinToRange (float v) noexcept
    {
        return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
    }
} // namespace tableFill

/** Fills table entries from coarse index firstCoarse up to 2048, and the fine section: all of it
    when firstCoarse <= 0, else only x >= 0 (the caller mirrors the rest). */
template <typename Evaluator>
void fillTableEvaluated (float* table, int firstCoarse, Evaluator&& evaluate)
{
    using namespace tableFill;
    for (int i = std::max (firstCoarse, 0); i <= coarseLast; ++i)
        table[i] = pinToRange (evaluate (static_cast<float> (i) / coarseStepsPerUnit - 1.0f));

    const int firstFine = firstCoarse <= 0 ? -fineHalfSpan : 0;
    for (int j = firstFine; j <= fineHalfSpan; ++j)
        table[fineCentre + j] = pinToRange (evaluate (static_cast<float> (j) * fineStep));
}

} // namespace shaper::model
