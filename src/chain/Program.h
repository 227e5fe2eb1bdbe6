#pragma once

#include "chain/Op.h"
#include "chain/algo/AlgoRegistry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace shaper::chain
{

// A chain compiled into evaluation order: the four warp pads' steps, then the free built-in warps
// and value or position algorithms in a fixed precedence, then the TAME pad, then the table-wide
// algorithms. Built by compile on the message thread, immutable afterwards and shared by pointer;
// any thread may read it.

constexpr int maxCompiledOps = 112;

/** Up to four weighted parameter sets of one step whose integer controls sit between two whole
    values, or whose seed is crossfading. Owned by an evaluation list, one thread at a time. */
struct CornerSet
{
    static constexpr int maxCorners = 4;

    std::int32_t count = 1;
    float weights[maxCorners]{};
    float params[maxCorners][Op::controlCount]{};
};

/** One compiled step: the binding of its algorithm plus the ops that feed it. */
struct Step
{
    enum Kind : std::uint8_t
    {
        sync = 0,
        crossCrush = 1,
        transform = 2,
        gamma = 3,
        wiggle = 4,
        ripple = 5,
        harmonic = 6,
        bounce = 7,
        comb = 8,
        quantize = 9,
        valueKernel = 10,
        positionKernel = 11,
        lowPass = 12,
        coil = 13,
        tableKernel = 14,
        rotate = 15,
        soften = 16
    };

    enum AxisBits : std::uint8_t
    {
        stretchAxis = 1,
        radialAxis = 2,
        skewAxis = 4
    };

    std::uint8_t kind = 0;
    std::uint8_t axisBits = 0;
    std::int8_t valueOp = -1;
    std::int8_t stretchOp = -1;
    std::int8_t radialOp = -1;
    std::int8_t skewOp = -1;
    std::uint8_t neutralMask = 0;
    algo::BoundKernel kernel;
    float neutralValues[Op::controlCount]{};
    algo::PrepareHook prepare = nullptr;
    std::uint8_t integerMask = 0;
    std::uint8_t reseedMask = 0;
    std::int8_t reseedCount = -1;

    /** The step of a binding, with no ops attached yet. */
    static Step fromBinding (const algo::OpBinding& binding) noexcept;

    /** [any thread] Parameters from the eight control values; true when the step departs from
        identity. Kind 2 writes only the parameters of its own axes. */
    bool prepareParams (const float* controls, float* params) const noexcept;

    /** [any thread] Expands fractional integer controls and a seed crossfade into up to four
        weighted parameter sets; false when one set is enough. */
    bool expandCorners (const float* controls, const float* params, CornerSet& corners) const noexcept;

    /** [any thread] Rounds the integer parameters (halves away from zero), then runs the hook. */
    void roundIntegers (float* params) const noexcept;

    /** [any thread] A position kernel over the corner set cornerIndex of cornerSets, or once with
        params when cornerIndex is -1. */
    static float evalBlended (const CornerSet* cornerSets, int cornerIndex, algo::PositionKernel kernel,
                              const float* params, float x) noexcept;

    /** [any thread] The same for a value kernel. */
    static float evalBlendedValue (const CornerSet* cornerSets, int cornerIndex, algo::ValueKernel kernel,
                                   const float* params, float x, float y) noexcept;

    bool sameBinding (const Step& other) const noexcept;
};

/** A node-state kernel of an algorithm that appears more than once in a chain. */
struct NodeStateEntry
{
    algo::NodeStateKernel kernel = nullptr;
    std::uint8_t opIndex = 255;
    std::uint8_t neutralMask = 0;
    float neutralValues[Op::controlCount]{};
};

/** A step bound to the segment between two nodes. */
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
    static constexpr int maxStagedPadSteps = 40;

    std::int32_t stepCount = 0;
    Step steps[maxSteps]{};
    std::int32_t nodeStateCount = 0;
    NodeStateEntry nodeStates[maxNodeStates]{};
    std::int32_t segmentCount = 0;
    SegmentStep segments[maxSegments]{};
};

using ProgramPtr = std::shared_ptr<const Program>;

/** [message thread] Compiles the first 112 ops of a list. Never fails: what does not bind is
    skipped, steps beyond the limits are dropped. */
ProgramPtr compile (const std::vector<Op>& ops);

/** [any thread] The compiled catalogue chain (35 steps), built once on first use. */
const ProgramPtr& catalogueProgram();

/** The process-wide precedence lists of prepared steps, with the id of every entry. */
struct PrecedenceList
{
    static constexpr int maxEntries = 48;

    int count = 0;
    Step steps[maxEntries]{};
    const char* ids[maxEntries]{};
};

/** [any thread] Built-in warps and value or position algorithms, in precedence order (27). */
const PrecedenceList& warpPrecedence();

/** [any thread] Table-wide tame and filter algorithms, in precedence order (8). */
const PrecedenceList& tamePrecedence();

} // namespace shaper::chain
