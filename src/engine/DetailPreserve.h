#pragma once

#include "engine/DetailEqNode.h"
#include "engine/LinearRamp.h"

namespace shaper
{

// The detail-preserve stage at the end of a block: each clip stage whose detail path ran lowers
// the output where its detail signal says the clip took something away, after that detail passed
// the side's active filter nodes. Works in place on the block; audio thread, no allocation.
struct DetailPreserve
{
    static constexpr int nodesPerSide = 4;

    // What one side (input or output clip stage) brings to the stage.
    struct Side
    {
        bool detailActive = false;
        const float* const* detail = nullptr;
        const float* weights = nullptr;
        DetailEqNode* nodes = nullptr;
        const bool* nodeActive = nullptr;
        LinearRamp* characterRamp = nullptr;
        float characterTarget = 0.0f;
        // The previous block's detailActive, updated here.
        bool* wasActive = nullptr;
    };

    /** Resets a side's nodes when its detail path has just come on, then restores the detail of
        both sides, the input side first, on the block's final samples. */
    static void process (float* const* channels, int numChannels, int numSamples, Side& input, Side& output) noexcept;
};

} // namespace shaper
