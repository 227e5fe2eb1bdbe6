#pragma once

#include "chain/KernelLists.h"
#include "chain/Op.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace shaper::chain
{

// A chain compiled into evaluation order. Immutable once built and shared by pointer between
// curve models on any thread. Minimal form holding the fields the curve model reads; the chain
// compiler fills them (the kernels and hooks of each step come with it).

struct Step
{
    std::uint8_t kind = 0;
    std::uint8_t axisBits = 0;
    std::int8_t valueOp = -1;
    std::int8_t stretchOp = -1;
    std::int8_t radialOp = -1;
    std::int8_t skewOp = -1;
    std::uint8_t neutralMask = 0;
    float neutralValues[8]{};
};

struct NodeStateEntry
{
    algo::NodeStateKernel kernel = nullptr;
    std::uint8_t opIndex = 255;
    std::uint8_t neutralMask = 0;
    float neutralValues[8]{};
};

struct SegmentStep
{
    Step step;
    std::uint32_t leftNodeUid = 0;
    std::uint32_t rightNodeUid = 0;
    float edge = 0.1f;
    std::uint8_t opClass = 0;
    bool classFlag = false;
};

struct Program
{
    static constexpr int maxSteps = 96;
    static constexpr int maxNodeStates = 8;
    static constexpr int maxSegments = 32;

    std::int32_t stepCount = 0;
    Step steps[maxSteps]{};
    std::int32_t nodeStateCount = 0;
    NodeStateEntry nodeStates[maxNodeStates]{};
    std::int32_t segmentCount = 0;
    SegmentStep segments[maxSegments]{};
};

using ProgramPtr = std::shared_ptr<const Program>;

/** [any thread] The compiled form of the catalogue chain; empty until the catalogue is registered. */
inline const ProgramPtr& catalogueProgram()
{
    static const ProgramPtr program = std::make_shared<const Program>();
    return program;
}

/** [message thread] Compiles an op list. Until the chain compiler is registered an op list compiles
    to a program without steps, so the curve evaluates its nodes only. */
inline ProgramPtr compile (const std::vector<Op>& /*ops*/)
{
    return std::make_shared<const Program>();
}

} // namespace shaper::chain
