#pragma once

#include "curve/EvalOps.h"

namespace shaper::model
{

class BakeScratch;
class CurveModel;

// Scoped guard that makes the calling thread the owner of a curve's bake scope: while it lives,
// the curve's evaluation functions on this thread reuse the scope's lowered chain and caches.
// Lives on the stack of the baking thread (audio thread for the processor's re-bake, message
// thread for frames and exports); allocates nothing. Nested guards on the same thread do nothing.
class BakeScope
{
public:
    BakeScope (CurveModel& curve, BakeScratch* scratch) noexcept;
    ~BakeScope();

    BakeScope (const BakeScope&) = delete;
    BakeScope& operator= (const BakeScope&) = delete;

    /** Whether this guard entered the scope (false when the thread already held it). */
    bool entered() const noexcept { return enteredScope; }

private:
    CurveModel& curve;
    EvalOps ops;
    BakeScratch* previousScratch = nullptr;
    bool enteredScope = false;
};

} // namespace shaper::model
