#pragma once

#include <cstdint>

namespace shaper::algo
{

// The tuck reference: the node skeleton of a curve (straight lines between the nodes at their
// control heights, every rounding node's corner rounded), sampled at the 2049 coarse table points,
// which tame.squeeze bends the curve's detail around. These functions take the nodes as plain
// per-node arrays so that the curve model hands in what it holds (evaluation positions, control
// heights and effective shaping values) without this code depending on the model class. They run
// on whichever thread bakes the curve, allocate nothing and keep no state of their own.

constexpr int tuckReferenceLength = 2049;

/** Nodes beyond this count are not read. */
constexpr int maxTuckNodes = 32;

/** The per-node values the tuck reference reads, `count` entries each (only the first 32 are
    read): pointers into arrays the caller (the curve model, on its baking thread) owns for the
    duration of the call. A null optional array reads as its neutral value: control height = y,
    smooth 0, hardness, tilt and skew 0.5. Without `x` and `y` there are no nodes. */
struct TuckNodes
{
    std::int32_t count = 0;
    /** Evaluation positions (after point warps). */
    const float* x = nullptr;
    const float* y = nullptr;
    /** Control heights, already refreshed (those of the two end nodes are not read: the ends
        always sit at their evaluation heights). */
    const float* controlHeight = nullptr;
    /** Effective smooth (bypass applied). */
    const float* effectiveSmooth = nullptr;
    /** Hardness mirror. */
    const float* hardness = nullptr;
    /** Effective tilt and skew (moved toward 0.5 by the bypass). */
    const float* effectiveTilt = nullptr;
    const float* effectiveSkew = nullptr;
};

/** One rounded corner of the reference: a cubic Bezier from (startX, startY) through the inner
    control points to (endX, endY), plus its tilt term. Zero for nodes without a corner. Lives on
    the stack of one buildTuckReference call. */
struct TuckCorner
{
    float startX = 0.0f;
    float endX = 0.0f;
    float width = 0.0f;
    float startY = 0.0f;
    float endY = 0.0f;
    float x1 = 0.0f;
    float x2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;
    float leadX = 0.0f;   // x1 - startX
    float middleX = 0.0f; // x2 - x1
    float tailX = 0.0f;   // endX - x2
    float tiltTerm = 0.0f;
};

/** Warm start of the corner solver between neighbouring sample points; one per reference build,
    on the building thread's stack. */
struct TuckCornerSolver
{
    std::int32_t lastNode = -1;
    float lastT = 0.0f;
    float lastX = 0.0f;
    float lastInverseDerivative = 0.0f;
};

/** [any thread] "ZEMRA_TUCK_NO_MERGE", read once: close nodes are not averaged. */
bool tuckNoMergeSwitch();

/** [baking thread] Copies the first min(count, 32) nodes into xs, ys (evaluation heights) and sm
    (effective smooth); then, unless `noMerge` or fewer than 4 nodes, averages interior nodes that
    lie within 0.06 of each other in x, re-sorts them and relaxes their heights. Returns whether
    nodes were averaged. Each array needs room for 32 entries. */
bool mergeTuckNodes (const TuckNodes& nodes, float* xs, float* ys, float* sm, bool noMerge) noexcept;

/** [baking thread] Fills out[0..2048] with the reference at x = j/1024 - 1 (nothing when out is
    null; the identity line for fewer than 2 nodes). */
void buildTuckReference (const TuckNodes& nodes, float* out, bool noMerge) noexcept;

/** [any thread] The key of the reference under symmetry weight w; never 0, so a stored key of 0
    always asks for a first build. */
std::uint64_t tuckReferenceKey (const TuckNodes& nodes, float symmetryWeight, bool noMerge) noexcept;

/** [baking thread] Height of node k's reference corner at x, solved by Newton steps on the
    Bezier's x and warm-started from the solver's previous point on the same corner. */
float tuckCornerValue (const TuckCorner* corners, TuckCornerSolver& solver, int node, float x) noexcept;

} // namespace shaper::algo
