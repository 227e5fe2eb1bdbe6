#pragma once

#include <cstdint>

namespace shaper::model
{

// A curve's chain lowered for evaluation: the counts and flags the evaluation pipeline and the
// bake read. Built per evaluation or per bake scope (on the stack of the evaluating thread, or
// inside a BakeScope) and read only by that thread; a plain value, allocation-free.
//
// Lowering of the chain's program into evaluation ops, runs and gap lists, and the segment-bound
// ops, plug in here: until they do, every curve lowers to no op, no run and no bound op, so the
// pipeline evaluates the base layer (node curve with the stored base table) followed by symmetry,
// soft edge and quadrant clip.
struct EvalOps
{
    static constexpr int maxOps = 96;
    static constexpr int maxRuns = 48;
    static constexpr int maxBoundOps = 32;

    std::int32_t opCount = 0;
    std::int32_t runCount = 0;
    std::int32_t firstTableRun = -1;     // first run of kind 12, 13, 14 or 16, or -1
    bool lastRunEndsAtLastOp = false;    // the shaped value is the last run's output
    std::int32_t boundCount = 0;         // active segment-bound ops
    bool softEdgePresent = false;        // the chain ended with a soft edge, kept here
    float softEdgeControls[2]{};         // its centre and end controls

    /** An op list that changes nothing: no ops, no runs, no bound ops, no soft edge. */
    void clear() noexcept { *this = EvalOps{}; }
};

} // namespace shaper::model
