#include "curve/BakeScope.h"

#include "curve/BakeScratch.h"
#include "curve/ChainLowering.h"
#include "curve/CurveModel.h"
#include "curve/FoldedCorners.h"

#include <atomic>

namespace shaper::model
{

namespace
{
    std::atomic<std::uint64_t> scopeSerialCounter{ 0 };
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
} // namespace

BakeScope::BakeScope (CurveModel& curveToBake, BakeScratch* scratch) noexcept
    : curve (&curveToBake)
{
    auto& scope = curve->bakeScope;
    const ThreadIdentity self = currentThreadIdentity();
    ThreadIdentity expected = noThread;
    // One compare-and-swap decides who owns the curve: a nested guard on the owning thread and a
    // guard on any other thread while the scope is held both fail it and stay inert.
    if (!scope.scopeOwner.compare_exchange_strong (expected, self, std::memory_order_acq_rel,
                                                   std::memory_order_acquire))
        return;

    owner = true;
    buildEvalOps (*curve, ops, nullptr);
    scope.scopeOps = &ops;
    // The scratch is resolved once, so that every evaluation inside the scope uses the same one.
    scope.scopeScratch = scratch != nullptr ? scratch : BakeScratch::forThread (*curve, false);
    scope.runDoneMask = 0;
    scope.boundTableMask = 0;
    scope.boundCurveMask = 0;
    scope.cornerMask = 0;
    scope.shapeRunCacheValid = false;
    scope.baseMemo = nullptr;
    // The serial comes first: the per-scratch caches built next are tagged with it.
    scope.scopeSerial = scopeSerialCounter.fetch_add (1, std::memory_order_relaxed) + 1;
    scope.scopeNeedsFullPath = buildShapeRunCache (*curve) || curve->squeezeMask != 0;
    scope.scopeActive.store (true, std::memory_order_release);
}

BakeScope::~BakeScope()
{
    if (!owner)
        return;
    auto& scope = curve->bakeScope;
    scope.scopeActive.store (false, std::memory_order_release);
    scope.scopeOps = nullptr;
    scope.scopeScratch = nullptr;
    scope.runDoneMask = 0;
    scope.boundTableMask = 0;
    scope.boundCurveMask = 0;
    scope.cornerMask = 0;
    scope.scopeNeedsFullPath = false;
    scope.shapeRunCacheValid = false;
    scope.scopeSerial = 0;
    scope.baseMemo = nullptr;
    // The owner is released last, so that a thread claiming the scope next finds it clean.
    scope.scopeOwner.store (noThread, std::memory_order_release);
}

std::uint64_t BakeScope::lastSerial() noexcept
{
    return scopeSerialCounter.load (std::memory_order_relaxed);
}

} // namespace shaper::model
