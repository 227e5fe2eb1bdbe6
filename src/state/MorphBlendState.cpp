/*
 * Sizes the blend's tables and guards them with a claim that never waits: a caller that loses gets
 * false at once.
 */
#include "state/MorphBlendState.h"

namespace shaper::morph
{

void BlendState::resize (int rowCount, int parameterCount)
{
    lastBlended.assign ((size_t) std::max (rowCount, 0), 0.0f);
    morphDriven.assign ((size_t) std::max (parameterCount, 0), 0);
    lastPlain.assign ((size_t) std::max (parameterCount, 0), 0.0f);
    handover.resize (rowCount);
}

bool BlendState::tryClaim() noexcept
{
    bool expected = false;
    // The acquire pairs with the release store in release(), so a new holder sees the plain fields
    // as the last one left them.
    return claimed.compare_exchange_strong (expected, true, std::memory_order_acquire, std::memory_order_relaxed);
}

void BlendState::release() noexcept
{
    claimed.store (false, std::memory_order_release);
}

} // namespace shaper::morph
