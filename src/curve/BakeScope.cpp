#include "curve/BakeScope.h"

#include "curve/CurveModel.h"
#include "engine/ThreadIdentity.h"

#include <atomic>

namespace shaper::model
{

namespace
{
    std::atomic<std::uint64_t> scopeSerialCounter{ 0 };
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
} // namespace

BakeScope::BakeScope (CurveModel& c, BakeScratch* scratch) noexcept
    : curve (c)
{
    if (curve.inBakeScope())
        return;

    curve.buildEvalOps (ops);
    auto& scope = curve.bakeScope;
    scope.clear();
    previousScratch = curve.attachedScratch;
    if (scratch != nullptr)
        curve.attachedScratch = scratch;
    scope.scopeOps = &ops;
    scope.scopeScratch = curve.attachedScratch;
    scope.scopeNeedsFullPath = curve.squeezeMask != 0;
    scope.scopeSerial = scopeSerialCounter.fetch_add (1, std::memory_order_relaxed) + 1;
    scope.scopeOwner.store (currentThreadIdentity(), std::memory_order_release);
    scope.scopeActive.store (true, std::memory_order_release);
    enteredScope = true;
}

BakeScope::~BakeScope()
{
    if (!enteredScope)
        return;
    curve.bakeScope.clear();
    curve.attachedScratch = previousScratch;
}

} // namespace shaper::model
