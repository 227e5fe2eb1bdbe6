/*
 * build sizes the rows that report then indexes and overwrites in place; until build has run, each
 * row is empty and report returns false.
 */
#include "processor/links/LinkConflictTable.h"

#include <cmath>

namespace shaper
{

void LinkConflictTable::build()
{
    // Row 0 is sized too, though report rejects link id 0, because slotsOf reads its length.
    for (int group = 0; group < numLinkGroups; ++group)
    {
        const int size = group == eqGroup ? eqSlots : linkGroupParams (group).size();
        for (auto& row : rows[(size_t) group])
            row.assign ((size_t) size, LinkConflictEntry{});
    }
}

bool LinkConflictTable::report (int group, int linkId, int slot, int stage, float value, std::uint32_t timeMs,
                                std::uint32_t generation) noexcept
{
    if (!LinkState::validGroup (group) || linkId < 1 || linkId > LinkState::maxLinkId || slot < 0)
        return false;
    auto& row = rows[(size_t) group][(size_t) linkId];
    if (slot >= (int) row.size())
        return false;

    auto& entry = row[(size_t) slot];
    // Unsigned subtraction survives counter wrap: 50 - 4294967246 gives 100, still recent.
    const bool recent = entry.generation == generation && entry.stage != -1 && timeMs - entry.timeMs <= windowMs;
    const bool conflict = recent && entry.stage != stage && std::abs (entry.value - value) > valueTolerance;
    // Stored even on a conflict, so the next report is compared with this one.
    entry = { stage, value, timeMs, generation };
    return conflict;
}

} // namespace shaper
