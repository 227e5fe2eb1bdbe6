#pragma once

#include "engine/ThreadIdentity.h"

#include <atomic>
#include <cstdint>

namespace shaper::model
{

class BakeScratch;
struct BaseLayerMemo;
struct EvalOps;

// The rounded corner of one node, precomputed for a bake scope.
struct CornerRecord
{
    float x0 = 0.0f, x1 = 0.0f, width = 0.0f, y0 = 0.0f, y1 = 0.0f;
    float hx1 = 0.0f, hx2 = 0.0f, hy1 = 0.0f, hy2 = 0.0f;
    float handleSpan0 = 0.0f, handleSpan1 = 0.0f, handleSpan2 = 0.0f;
    float tiltAmplitude = 0.0f;
};

// The bake-scope fields of a curve: which thread currently bakes it, with which lowered chain and
// scratch, and which per-scope caches are filled. Owned by its CurveModel; written only by the
// owning thread, while other threads read scopeActive and scopeOwner (hence atomic) to learn that
// they do not own the scope. Every copy and reset of the curve clears it.
struct BakeScopeState
{
    std::atomic<bool> scopeActive{ false };
    std::atomic<ThreadIdentity> scopeOwner{ noThread };
    const EvalOps* scopeOps = nullptr;
    BakeScratch* scopeScratch = nullptr;
    std::uint64_t runDoneMask = 0;
    std::uint8_t boundTableMask = 0;
    std::uint64_t boundCurveMask = 0;
    std::uint32_t cornerMask = 0;
    bool scopeNeedsFullPath = false;
    bool shapeRunCacheValid = false;
    std::uint64_t scopeSerial = 0;
    /** While set, the base layer's values at single inputs are read from and kept in this memo
        (the bake sets it around its edge analysis, for a curve whose base layer the memo keys). */
    BaseLayerMemo* baseMemo = nullptr;
    CornerRecord cornerRecords[32]{};

    static_assert (std::atomic<bool>::is_always_lock_free);
    static_assert (std::atomic<ThreadIdentity>::is_always_lock_free);

    BakeScopeState() noexcept = default;
    BakeScopeState (const BakeScopeState&) = delete;
    BakeScopeState& operator= (const BakeScopeState&) = delete;

    /** Clears every field: no owner, no ops, no scratch, no filled cache. The corner records are
        left as they are; cornerMask marks none of them filled. */
    void clear() noexcept
    {
        scopeActive.store (false, std::memory_order_release);
        scopeOwner.store (noThread, std::memory_order_release);
        scopeOps = nullptr;
        scopeScratch = nullptr;
        runDoneMask = 0;
        boundTableMask = 0;
        boundCurveMask = 0;
        cornerMask = 0;
        scopeNeedsFullPath = false;
        shapeRunCacheValid = false;
        scopeSerial = 0;
        baseMemo = nullptr;
    }
};

} // namespace shaper::model
