#pragma once

#include <atomic>
#include <cstdint>

namespace shaper::model
{

// Process-wide counters and switches of node crossings: how many adjacent swaps re-ordering made,
// how many interior moves the end clamp let past a neighbour, the "ZEMRA_CROSS_SNAP" switch and the
// "ZEMRA_CROSS_TRACE" trace (per event with 2, totals at exit with 1 or 2). Shared by every curve
// of every processor instance; [any thread], updated with atomic additions.

static_assert (std::atomic<std::uint64_t>::is_always_lock_free);

/** Total adjacent swaps made by reorderNode in the process. */
std::atomic<std::uint64_t>& swapCounter() noexcept;
/** Total interior moves whose end-clamped x differs from the neighbour-clamped x. */
std::atomic<std::uint64_t>& divergeCounter() noexcept;

/** "ZEMRA_CROSS_SNAP", read once at start-up: crossings during a morph snap like outside one. */
bool crossSnapEnabled() noexcept;

/** Prints one trace line to standard error when "ZEMRA_CROSS_TRACE" (read once, on the first
    event) begins with '2'. Not for the audio thread. */
void traceCrossing (const char* eventName, int nodeIndex, int nodeCount, float x);

} // namespace shaper::model
