#pragma once

#include "chain/algo/AlgoParam.h"

#include <array>
#include <cstdint>

namespace shaper::algo
{

class KernelScratch;

/** One node's state as the node-state kernels see it: a plain value the caller fills from its
    node, hands to the kernels on the thread that refreshes the node, and writes `y` and `smooth`
    back from. */
struct NodeState
{
    float x = 0.0f;
    float y = 0.0f;
    float smooth = 0.0f;
};

/** Rewrites `count` samples taken at x = 2i/(count - 1) - 1 in place, using only `scratch`. */
using TableKernel = void (*) (float* values, std::int32_t count, const float* controls, KernelScratch& scratch);

/** Changes one node's state in place. */
using NodeStateKernel = void (*) (NodeState& state, const float* controls);

/** Maps an input position before the curve is evaluated. */
using PositionKernel = float (*) (float x, const float* controls);

/** Maps a value y evaluated at position x. */
using ValueKernel = float (*) (float x, float y, const float* controls);

/** Rewrites the 8-value control block once before it is handed to a position or value kernel. */
using PrepareHook = void (*) (float* controls);

constexpr int maxControls = 8;

/** Captions of the algorithm categories. */
enum class AlgoCategory : std::int32_t
{
    shape = 1,
    fold = 2,
    tame = 3,
    texture = 4,
    motion = 5,
    window = 6,
    afterCurve = 7
};

/**
    The description of one curve algorithm: id, caption, up to eight controls, category, display
    kind and the kernels that apply it. Built once by the registry (or stored as constant data)
    and read-only afterwards; any thread may read it without locks. `finalise` runs once on each
    registry copy, before the registry is published.
*/
struct AlgoDesc
{
    const char* id = nullptr;
    const char* caption = nullptr;
    std::int32_t segmentRecipe = 0;
    std::int32_t stage = 0;
    std::array<AlgoParam, maxControls> controls{};
    std::int32_t axisCount = 0;
    std::int32_t controlCount = 0;
    std::int32_t displayKind = 0;
    std::int32_t category = 0;
    std::int32_t placement = 0;
    TableKernel tableKernel = nullptr;
    NodeStateKernel nodeStateKernel = nullptr;
    PositionKernel nodePositionKernel = nullptr;
    ValueKernel valueKernel = nullptr;
    std::uint8_t opClass = 0;
    PrepareHook prepare = nullptr;
    /** 1 when a pad routing's instance keeps this algorithm's control values itself; 0 for the
        segment recipes, whose values live in the curve's segments and chain op value slots. */
    std::uint8_t valueHolding = 1;
    /** Nonzero lets an algorithm of value-holding kind 0 sit on a pad face: the two bends (the
        bender's pad side); the five fold shapes stay off pads, they only sit on a ring. */
    std::uint8_t padPlacement = 0;
    /** Per control the index of its warp lane, -1 none, unresolvedLane until finalised. */
    std::array<std::int8_t, maxControls> laneCache{ -2, -2, -2, -2, -2, -2, -2, -2 };

    static constexpr std::int8_t unresolvedLane = -2;

    /** `placement` of a table-wide processor (the tame and filter group, warp.coil, curve.lp,
        curve.rotate); a curve may place at most 4 of them on segments. */
    static constexpr std::int32_t placementTableWide = 5;

    /** The face kind id of a ring (pads are 0). */
    static constexpr std::int32_t ringFaceKind = 1;

    /** [any thread] Whether the algorithm fits a segment page's face of that kind: a ring takes the
        segment recipes kept off pads (the five folds); any other face a segment recipe allowed on
        pads, or a table-wide processor. */
    bool fitsFace (int faceKind) const noexcept;

    /** [message thread, before publication] Resolves `laneCache` from the lane keys. */
    void finalise() noexcept;

    /** [any thread] Whether control i is driven like a warp lane (see the registry notes). */
    bool isLaneControl (int index) const noexcept;

    /** [any thread] The neutral of each used control (its default where it has none), 0 beyond. */
    void neutralValues (float* out) const noexcept;

    /** [any thread] Sets bit i of `mask` and writes out[i] for each used control that has a
        neutral; the others stay out of the mask and their out[i] untouched. */
    void neutralSet (std::uint8_t& mask, float* out) const noexcept;

    /** [any thread] The preview value of each used control (its preview row's value clamped to
        the control's range, the default where the row holds NaN or there is no row), 0 beyond. */
    void previewValues (float* out) const noexcept;
};

/** A view of a run of descriptors (the registry, or one of its three sources). The descriptors
    belong to the registry's static storage and live until exit; any thread may copy and read it. */
struct AlgoView
{
    const AlgoDesc* data = nullptr;
    std::int32_t count = 0;

    const AlgoDesc* begin() const noexcept { return data; }
    const AlgoDesc* end() const noexcept { return data + count; }
    const AlgoDesc& operator[] (int index) const noexcept { return data[index]; }
};

/** Neutral values of up to 64 descriptors: bit i of masks[d] tells that control i of descriptor d
    has a neutral, held in values[d][i]; absent entries are zero. A plain value computed once by
    its user (the kernel lists keep one per descriptor list) and read from any thread. */
struct NeutralTable
{
    static constexpr int maxDescriptors = 64;

    std::array<std::uint8_t, maxDescriptors> masks{};
    std::array<std::array<float, maxControls>, maxDescriptors> values{};
};

/** [any thread] The neutral table of the first min(count, 64) descriptors of a view. */
NeutralTable neutralValueTable (AlgoView view) noexcept;

/** [any thread] Caption of a category number; "UNSORTED" for anything outside 1..7. */
const char* categoryName (std::int32_t category) noexcept;

} // namespace shaper::algo
