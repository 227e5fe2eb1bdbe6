#pragma once

#include "state/Slot.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>

namespace shaper::slot
{

// The processor's routing tree: a "SLOTS" root with the plugin-wide routings, then one "STAGE"
// section per stage (ascending "n") holding the stage's pad routings and its "SEGSLOT" entries
// (one bender routing per curve segment, keyed by the segment's left node uid). Only routings
// that differ from their built-in routing are stored. Every function here is pure: it leaves the
// tree it is given as it was and returns a new tree (invalid when nothing is left), which the
// caller swaps in under the edit lock. Message thread. Stage numbers are not range-checked: a
// stage without a section reads as default.

/** The first "STAGE" child whose "n" is the stage (shared with the tree, not copied). */
juce::ValueTree findStageSection (const juce::ValueTree& tree, int stage);
/** A deep copy of the stage's section, or an invalid tree. */
juce::ValueTree stageSection (const juce::ValueTree& tree, int stage);
/** A new "SLOTS" with copies of the section's pad routings; invalid when there are none. */
juce::ValueTree stageSlotsTree (const juce::ValueTree& tree, int stage);

/** The stage's warp pads, ids 0-3: the built-in routings replaced by the last stored ones. */
std::array<Slot, 4> readWarpPads (const juce::ValueTree& tree, int stage);
/** The stage's five pad routings, ids 0, 1, 2, 3, 6. */
PadBank readStageSlots (const juce::ValueTree& tree, int stage);

/** The stage's pad routings replaced by the non-default pad routings of a "SLOTS" list; its
    segment entries are kept after them. */
juce::ValueTree replaceStageSlots (const juce::ValueTree& tree, int stage, const juce::ValueTree& list);
/** The stage's section replaced by a copy of the given one renumbered to the stage; an invalid or
    empty section only removes. */
juce::ValueTree replaceStageSection (const juce::ValueTree& tree, int stage, const juce::ValueTree& section);
/** A flat "SLOTS" list: the plugin-wide routings and the stage's pad routings. */
juce::ValueTree copyStageSlotsTree (const juce::ValueTree& tree, int stage);
/** The plugin-wide routings (the bender and the macro host) replaced by the list's routings that
    are no pad routings and differ from their built-in routing; the stage sections stay. */
juce::ValueTree replacePluginSlots (const juce::ValueTree& tree, const juce::ValueTree& list);
/** The inverse of copyStageSlotsTree: the list's plugin-wide routings replace the tree's, its pad
    routings the stage's. */
juce::ValueTree mergeSlotList (const juce::ValueTree& tree, int stage, const juce::ValueTree& list);

/** The first "SEGSLOT" child of a section whose "l" is the uid, or an invalid tree. */
juce::ValueTree findSegSlot (const juce::ValueTree& section, std::uint32_t leftNodeUid);
/** The stored "SLOT" of a segment, or an invalid tree (always for left node uid 0). */
juce::ValueTree segmentSlotTree (const juce::ValueTree& tree, int stage, std::uint32_t leftNodeUid);
/** The segment's bender routing (the built-in one when none is stored), with the built-in fold
    ring on its alt side and conformed to the bender's faces; the stored right node uid (0 without
    an entry) goes to rightNodeUid when given. */
Slot readSegmentSlot (const juce::ValueTree& tree, int stage, std::uint32_t leftNodeUid,
                      std::uint32_t* rightNodeUid = nullptr);
/** The segment's routing replaced; a routing equal to the built-in bender removes its entry. */
juce::ValueTree replaceSegmentSlot (const juce::ValueTree& tree, int stage, std::uint32_t leftNodeUid,
                                    std::uint32_t rightNodeUid, const Slot& routing);

} // namespace shaper::slot
