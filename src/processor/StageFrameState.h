#pragma once

#include "engine/DetailEqNode.h"
#include "engine/DynamicsCoefficientCache.h"
#include "engine/KernelSelection.h"
#include "engine/MeterAccumulators.h"
#include "engine/StageId.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace shaper
{

// What the processor keeps for the frame around the stage grid and the kernels' per-block choice:
// the detail-preserve nodes and their previous activity, the frame's meter slots and the stage
// meter figures, the dynamics coefficient caches, the pre-EQ stage mask, the split column and the
// variant of the last block, and which columns have their lookahead prepared. Owned by the
// processor; audio thread, except the meter figures (read by the editor) and the lookahead mask
// (read by latency queries on any thread).
struct StageFrameState
{
    static constexpr int detailNodeCount = 8;

    std::array<DetailEqNode, detailNodeCount> detailNodes;
    std::array<bool, detailNodeCount> detailNodeActive{};
    bool inDetailWasActive = false;
    bool outDetailWasActive = false;

    // Level peaks of each metered block, for the editor's meters: the raw input (before the input
    // gain), after the input gain, after the input clip stage (pre-grid), after the grid and the
    // output gain (post), and the block's final output over all channels.
    std::atomic<float> rawInputPeakLeft{ 0.0f };
    std::atomic<float> rawInputPeakRight{ 0.0f };
    std::atomic<float> postGainPeakLeft{ 0.0f };
    std::atomic<float> postGainPeakRight{ 0.0f };
    std::atomic<float> preGridPeakLeft{ 0.0f };
    std::atomic<float> preGridPeakRight{ 0.0f };
    std::atomic<float> postPeak{ 0.0f };
    std::atomic<float> outputPeak{ 0.0f };
    MeterFigures meters;

    std::array<DynamicsCoefficientCache, numStages> dynamicsCaches;
    std::uint32_t preEqMask = 0;
    int splitColumn = -1;
    int splitBands = 1;
    KernelVariant variant = KernelVariant::plain;

    // Bit c: column c has its lookahead prepared; set by the lookahead rings when they exist.
    std::atomic<std::uint32_t> lookaheadReadyMask{ 0 };
};

} // namespace shaper
