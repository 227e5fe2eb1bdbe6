#pragma once

#include "curve/EvalOps.h"

#include <cstdint>

// The lowering of a curve's compiled chain into evaluation ops, the chain's transform parameters,
// and the per-run tables that let evaluation read the value before a table-level op from a
// 2049-point table. Lowering writes only the given record and never allocates; the run caches
// belong to the curve and are refreshed by the thread that evaluates it (inside a bake scope or
// in a message-thread evaluation), never by two threads for the same curve at once.
namespace shaper::model
{
class CurveModel;

/** Lowers the curve's program (the catalogue program when it has none) into ops, with optional
    live control overrides per op slot. */
void buildEvalOps (const CurveModel& curve, EvalOps& ops, const ParamOverrides* overrides) noexcept;

/** The chain's transform controls in the transform op's parameter order (0 where a transform is
    absent). */
void transformParams (const CurveModel& curve, float* out) noexcept;
/** Some transform moves anything, or the chain has point warps. */
bool hasTransform (const CurveModel& curve) noexcept;

/** What the run caches need of the gap evaluation, which lives with the evaluation pipeline: the
    value of gap `gap` at x, and the value fed into run `run` at x (with symmetry). */
struct GapEvaluator
{
    float (*evaluateGap) (CurveModel& curve, const EvalOps& ops, int gap, float x, bool inScope) = nullptr;
    float (*runInput) (CurveModel& curve, const EvalOps& ops, int run, float x, bool inScope) = nullptr;
};

/** The key of run `run`: the shape hash with every op up to the end of that run folded in. */
std::uint64_t runKey (const CurveModel& curve, const EvalOps& ops, int run) noexcept;
/** Folds ops [from, to) into h as the change hash does. */
std::uint64_t foldOpsIntoHash (std::uint64_t h, const EvalOps& ops, int from, int to) noexcept;
/** A bound kernel's identity in cache keys: the address of its position, value or table function,
    the first one set. */
std::uint64_t kernelIdentity (const algo::BoundKernel& kernel) noexcept;

/** Makes runs 0..lastRun current (each at most once per bake scope with inScope). */
void refreshRunCaches (CurveModel& curve, const EvalOps& ops, int lastRun, bool inScope, const GapEvaluator& gaps);
/** Rebuilds run r's cache from the gap before it. */
void rebuildRunCache (CurveModel& curve, const EvalOps& ops, int r, bool inScope, const GapEvaluator& gaps);
/** Every run's cache is current (the same rule, without rebuilding). */
bool runCachesValid (const CurveModel& curve, const EvalOps& ops) noexcept;
/** Applies one table-kernel op to a 2049-point table in place, blending its corner sets. */
void applyTableKernel (CurveModel& curve, const EvalOps& ops, const EvalOp& op, float* table, bool inScope) noexcept;

/** Mirrors the left half of a 2049-point table from the right half by the symmetry weight. */
void symmetricFold (float* table, float symmetryWeight) noexcept;

} // namespace shaper::model
