#pragma once

#include <cstdint>
#include <vector>

namespace shaper::model
{

/** One candidate of a stroke fit: node sample indices (first lo, last hi), a tension per segment
    (entry k is the segment from node k to node k + 1; the last entry is 0) and a smooth per node. */
struct StrokeFitTrack
{
    std::vector<std::int32_t> indices;
    std::vector<float> tensions;
    std::vector<float> smooths;

    int nodeCount() const noexcept { return (int) indices.size(); }
    bool operator== (const StrokeFitTrack& other) const
    {
        return indices == other.indices && tensions == other.tensions && smooths == other.smooths;
    }
    bool operator!= (const StrokeFitTrack& other) const { return !(*this == other); }
};

} // namespace shaper::model
