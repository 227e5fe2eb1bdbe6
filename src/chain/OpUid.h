#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace shaper::chain
{

// The process-wide identities of chain operations. Value slots, pad lanes, slot claims and the
// editor find an op again by its uid after a chain was rebuilt, so uids are minted from one atomic
// counter shared by every processor in the process and raised past every uid read from a file.

/** Uids read from files above this are not accepted: they read as 0 (no uid yet). Keeping half of
    the range free means a crafted file can never push the counter to the point where it wraps. */
constexpr std::uint32_t maxStoredOpUid = 0x7fffffffu;

/** [any thread] A fresh uid; the first in a process is 1. */
std::uint32_t mintOpUid() noexcept;

/** [any thread] Makes sure later mints never return this uid. Uids above maxStoredOpUid are
    ignored (they are never accepted from outside). */
void observeOpUid (std::uint32_t uid) noexcept;

/** The uid of a stored 64-bit value: its low 32 bits, or 0 when those lie above maxStoredOpUid. */
std::uint32_t storedOpUid (std::int64_t value) noexcept;

/** [message thread] Gives the chain ops inside a state tree fresh uids (one new uid per distinct
    old uid, wherever it occurs, frame snapshots included). Returns the number of uids replaced. */
int remintTreeUids (juce::ValueTree& state);

} // namespace shaper::chain
