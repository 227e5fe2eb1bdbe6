#pragma once

#include "curve/EvalOps.h"

#include <cstdint>

namespace shaper::model
{

class BakeScratch;
class CurveModel;

/**
    Marks one thread as the owner of a curve while it bakes: lowers the curve's chain once into its
    own evaluation ops, attaches them and a scratch to the curve, and lets every evaluation inside
    the scope keep its per-scope caches. Lives on the stack of the baking thread (any thread). The
    scope is claimed with a compare-and-swap of the curve's owner field: a nested scope on the
    owning thread, and a scope opened while another thread holds the curve, are inert; the latter
    thread then evaluates without the caches, which gives the same values.
*/
class BakeScope
{
public:
    /** [any thread] Enters the curve's bake scope unless it is already held. A null scratch means
        the curve's attached scratch or the calling thread's own. */
    BakeScope (CurveModel& curve, BakeScratch* scratch) noexcept;
    /** [the constructing thread] Leaves the scope when this guard entered it. */
    ~BakeScope();

    BakeScope (const BakeScope&) = delete;
    BakeScope& operator= (const BakeScope&) = delete;

    /** Whether this guard entered the scope (false for an inert guard). */
    bool owns() const noexcept { return owner; }

    /** [any thread] The serial the next scope will exceed; serials are never 0. */
    static std::uint64_t lastSerial() noexcept;

private:
    CurveModel* curve = nullptr;
    bool owner = false;
    EvalOps ops;
};

} // namespace shaper::model
