#pragma once

#include "curve/BakeScratch.h"
#include "curve/EvalOps.h"

// Chain ops placed between two nodes: their lowering into BoundOp records and their evaluation
// over the node curve. Each acts only on the span between its nodes, sees the curve below it
// normalised to that span and fades out toward the span's ends. The curve below each op and the
// tables of table-level ops are cached in the evaluating thread's scratch under keys that include
// the curve's identity; within a bake scope each cache is checked once. Runs on whichever thread
// evaluates the curve; allocates nothing.
namespace shaper::model
{
class CurveModel;

/** Lowers one bound entry of the program; false when it is not accepted (bad slot, a fifth
    table-level op, a mode other than 1 or 2, unresolved nodes, or no effect). */
bool buildBoundOp (const CurveModel& curve, const chain::SegmentStep& entry, BoundOp& out, int tableCount,
                   EvalOps& ops) noexcept;

/** Some bound entry of the program would be accepted and changes the curve. */
bool hasActiveBoundOp (const CurveModel& curve) noexcept;

/** The node curve with the first c bound ops laid over it, at x. */
float evaluateBound (CurveModel& curve, const EvalOps& ops, int c, float x, bool inScope);

/** Height of the curve below bound op k at x (its first k ops applied). */
float boundBelow (CurveModel& curve, const EvalOps& ops, int k, float x, bool inScope);

/** Rebuilds the table of table-level bound op k. */
void fillBoundTable (CurveModel& curve, const EvalOps& ops, int k, BakeScratch::BoundTable& table, bool inScope);

/** Output of table-level bound op `op` at local u (-1..1), normalised to [-1, 1]. */
float boundTableValue (CurveModel& curve, const BoundOp& op, const BakeScratch::BoundTable& table, float u,
                       bool inScope);

} // namespace shaper::model
