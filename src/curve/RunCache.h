#pragma once

#include "curve/AlignedAllocator.h"

#include <cstdint>
#include <vector>

namespace shaper::model
{

// The cached table of one evaluation run of a curve's chain, keyed by the hash it was built under.
// Owned by its CurveModel (runCaches); written by the thread that evaluates the curve.
struct RunCache
{
    static constexpr int tableSize = 2049;

    std::uint64_t hash = 0;
    std::vector<float, AlignedAllocator<float, tableAlignmentBytes>> table;
    std::vector<float, AlignedAllocator<float, tableAlignmentBytes>> input;
    std::uint8_t rotateFlag = 0;
};

} // namespace shaper::model
