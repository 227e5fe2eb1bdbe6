#pragma once

#include "state/Slot.h"

#include <juce_data_structures/juce_data_structures.h>

namespace shaper::slot
{

// The "SLOTS" codec: slot routings as value trees inside states, presets, part files and undo
// snapshots. Readers never refuse: an absent or unreadable property takes its default, an
// out-of-range number is clamped, a non-finite number takes the field's default, an unregistered
// algorithm is kept and marked unknown, unknown children are skipped. Size and depth are left to
// the bounded reader the whole state passes first. Message thread; pure functions.

/** The node types, created once. */
namespace treeIds
{
    extern const juce::Identifier slot;
    extern const juce::Identifier side;
    extern const juce::Identifier inst;
    extern const juce::Identifier assign;
    extern const juce::Identifier macro;
    extern const juce::Identifier route;
    extern const juce::Identifier stage;
    extern const juce::Identifier segSlot;
    /** The section properties: stage number, left and right node uid. */
    extern const juce::Identifier n;
    extern const juce::Identifier l;
    extern const juce::Identifier r;
} // namespace treeIds

juce::ValueTree writeSlot (const Slot& slot);
/** Reads a "SLOT" node (the type is not checked); no normalising or face conforming. */
Slot readSlot (const juce::ValueTree& tree);

juce::ValueTree writeSide (const Slot::Side& side, const juce::String& which);
Slot::Side readSide (const juce::ValueTree& tree);

juce::ValueTree writeInstance (const AlgoInstance& instance);
/** Reads an "INST" node and completes its values and overrides from the registry. */
AlgoInstance readInstance (const juce::ValueTree& tree);

juce::ValueTree writeRoute (const Route& route);
Route readRoute (const juce::ValueTree& tree);

/** A "SLOTS" node with one "SLOT" per routing, in order. */
juce::ValueTree writeSlotList (const juce::Array<Slot>& slots);
/** The direct "SLOT" children of a "SLOTS" node, in order; empty for any other node. */
juce::Array<Slot> readSlotList (const juce::ValueTree& tree);

/** A "SLOT" whose "id" is 0-3 or 6. */
bool isPadSlotTree (const juce::ValueTree& tree);
/** A "SLOT" equivalent to the written built-in routing of its id; false without an id in 0-6. */
bool isDefaultSlotTree (const juce::ValueTree& tree);

/** Removes, anywhere in the tree, every algorithm instance ("INST" in a "SIDE") whose "key" is no
    id a chain stores whole (chain::Op::isStorableId: 1 to 27 bytes of printable ASCII without a
    blank): such an instance would become an op whose id is empty, cut or written back as another,
    so that every restore would make it anew under a new uid. The doors of outside trees (part
    files, states) call it. Returns how many were removed. */
int dropUnusableInstances (juce::ValueTree& tree);

/** The tree when it has a child; an invalid tree otherwise, so that an empty list is never stored. */
juce::ValueTree nonEmptyOrInvalid (const juce::ValueTree& tree);

} // namespace shaper::slot
