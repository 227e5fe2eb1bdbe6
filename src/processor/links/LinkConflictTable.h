#pragma once

#include "params/LinkState.h"

#include <cstdint>
#include <vector>

namespace shaper
{

/** The last report of one control of one link: which stage, what value, when, in which drain. */
struct LinkConflictEntry
{
    std::int32_t stage = -1;
    float value = 0.0f;
    std::uint32_t timeMs = 0;
    std::uint32_t generation = 0;
};

// Per link group, link id and control slot the last automated value a stage of that link
// reported. When another stage of the same link reports a different value for the same control
// within 200 ms of the same drain, the two automations fight and the link is dissolved. Touched
// only by the reader of the link change queue; entries are found by index, never searched.
class LinkConflictTable
{
public:
    static constexpr std::uint32_t windowMs = 200;
    static constexpr float valueTolerance = 1.0e-4f;
    /** The EQ group keys main and pre EQ fields apart: 228 slots each. */
    static constexpr int eqSlots = 456;

    /** [message thread] Sizes every row from the group list sizes; entries start empty. */
    void build();

    /** Checks a report against the entry of (group, id, slot) and overwrites it; true for a
        conflict. False, touching nothing, for an id other than 1 and 2 or a slot out of range. */
    bool report (int group, int linkId, int slot, int stage, float value, std::uint32_t timeMs,
                 std::uint32_t generation) noexcept;

    int slotsOf (int group) const noexcept
    {
        return LinkState::validGroup (group) ? (int) rows[(size_t) group][0].size() : 0;
    }

private:
    std::array<std::array<std::vector<LinkConflictEntry>, LinkState::maxLinkId + 1>, numLinkGroups> rows;
};

} // namespace shaper
