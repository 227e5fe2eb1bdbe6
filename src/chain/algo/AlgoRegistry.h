#pragma once

#include "chain/algo/AlgoDesc.h"

#include <array>
#include <cstdint>

namespace shaper::algo
{

// The process-wide algorithm registry: the 48 descriptors in fixed order (catalogue, then the
// tame and filter group, then the constant descriptors), built once on first use and read-only
// afterwards, plus the lookups by id and the resolution of an id into a chain-op binding. Every
// function may be called from any thread; the first call builds under thread-safe one-time
// initialisation (allocation-free afterwards). Ids compare case-sensitively.

constexpr int registryCount = 48;

/** Chain-op kinds handed out by resolveOpBinding (the built-in warps carry their own). */
enum class ChainOpKind : std::uint8_t
{
    valueKernel = 10,
    positionKernel = 11,
    tableKernel = 14,
    soften = 16
};

/** One built-in warp or transform: the chain-op kind that evaluates it and where its controls'
    defaults come from. Constant data in `builtinWarps`, read from any thread. */
struct BuiltinWarp
{
    const char* id = nullptr;
    std::uint8_t chainKind = 0;
    /** 1 stretch, 2 radial, 4 skew, else 0. */
    std::uint8_t axisBits = 0;
    std::int32_t count = 0;
    /** Warp-lane index per control, -1 where the control has no lane. */
    std::array<std::int32_t, maxControls> lanes{ -1, -1, -1, -1, -1, -1, -1, -1 };
    /** Default used where the lane index is -1. */
    std::array<float, maxControls> fallbackDefaults{};
    std::int32_t opClass = 0;
};

constexpr int builtinWarpCount = 15;

/** The built-in warp table, in table order. */
extern const std::array<BuiltinWarp, builtinWarpCount> builtinWarps;

/** The kernel a binding hands out: exactly one member is set, matching the binding's kind (none
    for the built-in warps and tame.soften). Part of OpBinding. */
struct BoundKernel
{
    PositionKernel position = nullptr;
    ValueKernel value = nullptr;
    TableKernel table = nullptr;

    bool isSet() const noexcept { return position != nullptr || value != nullptr || table != nullptr; }
};

/** What a chain op of one algorithm binds to: a plain value that resolveOpBinding fills for the
    chain compiler (message thread), which copies it into its compiled steps. */
struct OpBinding
{
    std::uint8_t kind = 0;
    std::uint8_t axisBits = 0;
    /** Filled by the chain compiler; -1 here. */
    std::array<std::int8_t, 4> opIndexes{ -1, -1, -1, -1 };
    std::uint8_t neutralMask = 0;
    BoundKernel kernel;
    std::array<float, maxControls> neutralValues{};
    PrepareHook prepare = nullptr;
    /** Controls whose kind is stepped or toggle (and that do not re-seed). */
    std::uint8_t integerMask = 0;
    /** Controls that re-seed. */
    std::uint8_t reseedMask = 0;
    /** -1 when no control re-seeds, else the control count (the slot of the re-seed crossfade). */
    std::int8_t reseedCount = -1;
};

/** [any thread] The 48 descriptors; built on the first call, at fixed addresses until exit. */
AlgoView registry();

/** [any thread] The registry's descriptor whose id equals `id` exactly; null when none. */
const AlgoDesc* find (const char* id);

/** [any thread] The stored (not finalised) descriptor of a constant or group algorithm, compared
    over at most 28 bytes, constant descriptors first; null for catalogue ids and unknown ids. */
const AlgoDesc* findBuiltin (const char* id);

/** [any thread] The built-in warp record of an id (28-byte compare), or null. */
const BuiltinWarp* findBuiltinWarp (const char* id) noexcept;

/** [any thread] Zeroes out[0..7], then writes the algorithm's default control values; false for
    unknown ids and the segment-recipe algorithms. */
bool defaultControlValues (const char* id, float* out);

/** [any thread] Resolves an id into a chain-op binding; false (binding reset) when the id binds to
    none. For the node-state algorithms it returns false and writes their kernel to `nodeStateOut`
    when given. */
bool resolveOpBinding (const char* id, OpBinding& binding, NodeStateKernel* nodeStateOut);

/** [any thread] How many times the registry has been built (1 once used). */
int registryBuildCount() noexcept;

} // namespace shaper::algo
