#pragma once

#include "curve/BakeScopeState.h"

// The node curve as a bake scope evaluates it: the same values as evaluateNodes, with each rounded
// corner's geometry built once per scope into the curve's corner records, the fold detail over
// plain folded segments prepared once per scope, and the squeeze and shape-run checks skipped when
// the scope found neither. Runs on the thread that holds the scope; any other caller (inScope false,
// or a thread that does not own the scope) gets the direct evaluation. Allocates nothing.
namespace shaper::model
{
class CurveModel;

/** Node-curve height at x, bit-identical to evaluateNodes. */
float evaluateNodesScoped (CurveModel& curve, float x, bool inScope);

/** Height of node k's rounded corner at x, from its corner record within a scope. */
float cornerValueScoped (CurveModel& curve, int k, float x, bool inScope);

/** Node k's corner geometry as cornerValue computes it before it solves for x. */
CornerRecord buildCornerRecord (CurveModel& curve, int k);

/** Height of a corner record at x. */
float cornerRecordValue (const CornerRecord& record, float x) noexcept;

} // namespace shaper::model
