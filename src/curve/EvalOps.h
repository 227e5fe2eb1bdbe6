#pragma once

#include "chain/Program.h"

#include <cstdint>
#include <new>
#include <type_traits>

namespace shaper::model
{

// A curve's chain lowered for evaluation: resolved parameters per op, the table-level ops grouped
// into runs, the x-op and y-op lists of every gap, the segment-bound ops, the corner sets of ops
// with stepped controls and the trailing soft edge. Fixed capacity so that lowering never
// allocates; a record lives on the stack of the thread that evaluates, inside a bake scope or in
// the processor's per-layer state, and is read and written by that one thread only.

/** One lowered chain op. */
struct EvalOp
{
    static constexpr int paramCount = 8;

    std::uint8_t kind = 0;
    std::uint8_t xActive = 0;
    std::uint8_t yActive = 0;
    /** Kind 2: the transforms merged into this op (1 stretch, 2 radial, 4 skew). */
    std::uint8_t axes = 0;
    algo::BoundKernel kernel;
    float p[paramCount]{};
    /** Index of the op's corner set in EvalOps::staged, -1 when it uses p alone. */
    std::int8_t corners = -1;
};

/** One segment-bound op: acts only between two nodes, on the curve below it normalised to that
    span, faded out toward the span's ends. */
struct BoundOp : EvalOp
{
    static constexpr std::uint8_t spanNormalised = 1;
    static constexpr std::uint8_t directBlend = 2;

    std::uint8_t mode = spanNormalised;
    /** Direct blend: the op sees the position inside the span instead of x. */
    bool localX = false;
    /** Table-level kinds: the slot 0..3 of the op's table in the scratch; -1 for the others. */
    std::int8_t tableSlot = -1;
    float x0 = 0.0f;
    float x1 = 0.0f;
    /** Width of the fades at both ends of the span. */
    float edge = 0.0f;
};

/** Live control values that replace the curve's stored values of some op slots while lowering. */
struct ParamOverrides
{
    static constexpr int maxEntries = 8;

    std::int32_t count = 0;
    std::int8_t slot[maxEntries]{};
    float values[maxEntries][EvalOp::paramCount]{};
};

struct EvalOps
{
    static constexpr int maxOps = 96;
    static constexpr int maxRuns = 48;
    static constexpr int maxGaps = maxRuns + 2;
    static constexpr int maxBound = 32;
    static constexpr int maxBoundTables = 4;
    static constexpr int maxStaged = 16;
    static constexpr std::uint8_t noSlot = 255;

    std::int32_t opCount = 0;
    EvalOp ops[maxOps]{};

    std::int32_t runCount = 0;
    std::uint8_t runStart[maxRuns]{};
    std::uint8_t runLen[maxRuns]{};
    /** Run r is a "warp.coil" right after a run of one "curve.lp" and reads that run's table. */
    bool runReusesPrev[maxRuns]{};
    std::int32_t firstTableRun = -1;

    /** x-ops of every gap, gap by gap, each gap's from its last op back to its first. */
    std::uint8_t xList[maxOps]{};
    /** y-ops of every gap, gap by gap, in chain order. */
    std::uint8_t yList[maxOps]{};
    /** For op m: how many x-ops of its gap come after it in the chain. */
    std::uint8_t xAfter[maxOps]{};
    std::uint8_t gapXStart[maxGaps]{};
    std::uint8_t gapYStart[maxGaps]{};

    std::uint8_t opSlot[maxOps]{};
    /** Kind 2: the op slot that supplied the stretch, radial and skew parameters (255 none). */
    std::uint8_t axisSlot[maxOps][3]{};
    std::uint8_t stepIndex[maxOps]{};

    std::int32_t boundCount = 0;
    BoundOp bound[maxBound]{};

    std::int32_t stagedCount = 0;
    chain::CornerSet staged[maxStaged]{};

    bool softEdgePresent = false;
    std::uint8_t softEdgeOpSlot = noSlot;
    float softEdgeParams[EvalOp::paramCount]{};

    /** The corner sets that the ops' corner indexes refer to. */
    const chain::CornerSet* cornerSets() const noexcept { return staged; }
};

/** The record is built on the stack of audio-thread re-bakes and inside every bake scope, so its
    size is kept well inside a typical 512 KB audio-thread stack. */
constexpr std::size_t evalOpsStackBound = 16 * 1024;
static_assert (sizeof (EvalOps) <= evalOpsStackBound, "EvalOps outgrew its stack budget");

/** Room on the stack for a lowering that is made only when a caller needs one. An empty
    std::optional of this record is built, on this toolchain, by clearing its whole payload: a
    12 KB memset on every bake, though a bake inside its scope never lowers into it. This holder
    leaves the room untouched until make(). */
class DeferredEvalOps
{
public:
    DeferredEvalOps() noexcept {}
    DeferredEvalOps (const DeferredEvalOps&) = delete;
    DeferredEvalOps& operator= (const DeferredEvalOps&) = delete;

    /** A freshly initialised record in the room (a second call starts it again). */
    EvalOps& make() noexcept { return *new (storage) EvalOps(); }

private:
    static_assert (std::is_trivially_destructible_v<EvalOps>, "the room is left without a destructor call");
    alignas (EvalOps) unsigned char storage[sizeof (EvalOps)];
};

/** The kinds that read or bend x. */
inline bool isXOp (const EvalOp& op) noexcept
{
    return op.kind == chain::Step::sync || op.kind == chain::Step::crossCrush ||
           op.kind == chain::Step::positionKernel || (op.kind == chain::Step::transform && op.xActive != 0);
}

/** The kinds that bend the value. */
inline bool isYOp (const EvalOp& op) noexcept
{
    return (op.kind >= chain::Step::gamma && op.kind <= chain::Step::valueKernel) ||
           (op.kind == chain::Step::transform && op.yActive != 0);
}

/** Table-level kinds, evaluated through a 2049-point run table. */
inline bool isTableLevel (std::uint8_t kind) noexcept
{
    return kind >= chain::Step::lowPass;
}

/** [any thread] y after the op's value part: the built-in y warps, a value kernel (over its corner
    sets when it has them), and y unchanged for every other kind. */
float applyYOp (const EvalOp& op, const chain::CornerSet* cornerSets, float x, float y) noexcept;

/** [any thread] x after the op's position part (sync, cross-crush, transform x part, position
    kernel), clamped to [-1, 1] for the transform and kernel kinds; x unchanged for other kinds. */
float applyXOp (const EvalOp& op, const chain::CornerSet* cornerSets, float x) noexcept;

} // namespace shaper::model
