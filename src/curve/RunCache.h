#pragma once

#include "curve/AlignedAllocator.h"
#include "curve/SoftEdge.h"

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
    /** A soft-edge run: its edge record with the two re-centred levels and which ramps are on. */
    SoftEdge edge;
    float edgeHi = 1.0f;
    float edgeLo = -1.0f;
    bool rampLoOn = false;
    bool rampHiOn = false;
};

} // namespace shaper::model
