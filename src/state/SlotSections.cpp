/*
 * Looks up and edits routings in one value tree, stage by stage. Reads find the stage's section
 * first and then decode its routings, with the built-in ones standing in where nothing is stored.
 * Edits of a section work on a deep copy of the root, take the old section out and put the new one
 * in so that the stage order holds. Sections left without children are not put back, and a root
 * left without children is returned as an invalid tree.
 */
#include "state/SlotSections.h"

#include "chain/TreeValues.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotTree.h"
#include "state/StateTreeKeys.h"

namespace shaper::slot
{

namespace
{
    // Stands for a section whose number can't be used. It is below stage 0, so such a section
    // never pushes a new one in front of it.
    constexpr int noStage = -1;

    int stageOf (const juce::ValueTree& section)
    {
        // The number is checked at 64 bits before it is narrowed: 4294967297 gives noStage instead
        // of wrapping round to 1.
        const auto n = chain::readInt64 (section[treeIds::n], noStage);
        return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max() ? (int) n : noStage;
    }

    /** A deep copy of the tree when it is a "SLOTS" node, else an empty "SLOTS". */
    juce::ValueTree copyOrEmpty (const juce::ValueTree& tree)
    {
        return tree.hasType (statekeys::slotsType) ? tree.createCopy() : juce::ValueTree (statekeys::slotsType);
    }

    /** A new section goes before the first section of a higher stage, else after all children. */
    void insertSection (juce::ValueTree& root, const juce::ValueTree& section, int stage)
    {
        // With sections 0, 2 and 5, a new stage 3 goes in at the index of 5. Children that are not
        // sections are passed over, so plugin-wide routings at the front stay there.
        for (int i = 0; i < root.getNumChildren(); ++i)
        {
            const auto child = root.getChild (i);
            if (child.hasType (treeIds::stage) && stageOf (child) > stage)
            {
                root.addChild (section, i, nullptr);
                return;
            }
        }
        root.appendChild (section, nullptr);
    }

    juce::ValueTree newSection (int stage)
    {
        juce::ValueTree section (treeIds::stage);
        section.setProperty (treeIds::n, stage, nullptr);
        return section;
    }

    /** The routing as a segment stores it: id 4, with alt, the built-in fold ring on the alt side. */
    Slot asSegmentRouting (Slot routing, const Slot& bender)
    {
        // These fields are overwritten whatever the caller had in them, so neither a foreign id
        // nor an edited alt side can make a routing differ from the built-in bender or reach the
        // tree.
        routing.id = Slot::benderId;
        routing.hasAlt = true;
        routing.alt = bender.alt;
        return routing;
    }
} // namespace

juce::ValueTree findStageSection (const juce::ValueTree& tree, int stage)
{
    // The result is a handle on the same node, so changing it changes the tree it was found in.
    // The editing functions therefore search their own copy of the root.
    for (const auto& child : tree)
        if (child.hasType (treeIds::stage) && stageOf (child) == stage)
            return child;
    return {};
}

juce::ValueTree stageSection (const juce::ValueTree& tree, int stage)
{
    return findStageSection (tree, stage).createCopy();
}

juce::ValueTree stageSlotsTree (const juce::ValueTree& tree, int stage)
{
    juce::ValueTree list (statekeys::slotsType);
    // A node can have only one parent, so each child is copied before it joins the new list.
    for (const auto& child : findStageSection (tree, stage))
        if (isPadSlotTree (child))
            list.appendChild (child.createCopy(), nullptr);
    return nonEmptyOrInvalid (list);
}

std::array<Slot, 4> readWarpPads (const juce::ValueTree& tree, int stage)
{
    std::array<Slot, 4> pads;
    // Built-in routings are not stored, so every pad gets its own first and the stored ones are
    // laid over them.
    for (int id = 0; id < (int) pads.size(); ++id)
        pads[(size_t) id] = defaultPadRoute (id);

    // The list can also hold id 6, which has no place among these four; readStageSlots picks it
    // up.
    for (const auto& slot : readSlotList (stageSlotsTree (tree, stage)))
        if (slot.id >= 0 && slot.id < (int) pads.size())
            pads[(size_t) slot.id] = slot;
    return pads;
}

PadBank readStageSlots (const juce::ValueTree& tree, int stage)
{
    const auto warpPads = readWarpPads (tree, stage);
    PadBank bank;
    std::copy (warpPads.begin(), warpPads.end(), bank.begin());

    // Index and id part here: id 6 sits in the last place of the bank, after ids 0-3.
    bank.back() = defaultPadRoute (Slot::tameId);
    for (const auto& slot : readSlotList (stageSlotsTree (tree, stage)))
        if (slot.id == Slot::tameId)
            bank.back() = slot;
    return bank;
}

// The new section is built apart from the old one, list first, segment entries second. An invalid
// or empty list thus sets all the stage's pads back to built-in, and if there are no segment
// entries either, the section disappears.
juce::ValueTree replaceStageSlots (const juce::ValueTree& tree, int stage, const juce::ValueTree& list)
{
    auto root = copyOrEmpty (tree);
    auto section = newSection (stage);
    for (const auto& child : list)
        if (isPadSlotTree (child) && !isDefaultSlotTree (child))
            section.appendChild (child.createCopy(), nullptr);

    const auto old = findStageSection (root, stage);
    if (old.isValid())
    {
        // Only segment entries are carried over; the old pad routings end here because the list
        // replaces them as a whole.
        for (const auto& child : old)
            if (child.hasType (treeIds::segSlot))
                section.appendChild (child.createCopy(), nullptr);
        // The index is taken before the removal. Afterwards the later children have moved down by
        // one, so the same index is the gap the old section left.
        const int index = root.indexOf (old);
        root.removeChild (index, nullptr);
        if (section.getNumChildren() > 0)
            root.addChild (section, index, nullptr);
    }
    else if (section.getNumChildren() > 0)
    {
        insertSection (root, section, stage);
    }
    return nonEmptyOrInvalid (root);
}

juce::ValueTree replaceStageSection (const juce::ValueTree& tree, int stage, const juce::ValueTree& section)
{
    auto root = copyOrEmpty (tree);
    const auto old = findStageSection (root, stage);
    if (old.isValid())
        root.removeChild (old, nullptr);

    if (section.isValid() && section.getNumChildren() > 0)
    {
        // The copy comes before the renumbering, since setting "n" on the section itself would
        // change the caller's tree.
        auto renumbered = section.createCopy();
        renumbered.setProperty (treeIds::n, stage, nullptr);
        insertSection (root, renumbered, stage);
    }
    return nonEmptyOrInvalid (root);
}

juce::ValueTree copyStageSlotsTree (const juce::ValueTree& tree, int stage)
{
    juce::ValueTree list (statekeys::slotsType);
    // Stage sections are of another type and so stay out of the flat list; the pads of the one
    // wanted stage are added below.
    if (tree.hasType (statekeys::slotsType))
        for (const auto& child : tree)
            if (child.hasType (treeIds::slot) && !isPadSlotTree (child))
                list.appendChild (child.createCopy(), nullptr);

    for (const auto& child : stageSlotsTree (tree, stage))
        list.appendChild (child.createCopy(), nullptr);
    return nonEmptyOrInvalid (list);
}

juce::ValueTree replacePluginSlots (const juce::ValueTree& tree, const juce::ValueTree& list)
{
    // The plugin-wide routings come first in the root, the stage sections after them.
    juce::ValueTree root (statekeys::slotsType);
    for (const auto& child : list)
        if (child.hasType (treeIds::slot) && !isPadSlotTree (child) && !isDefaultSlotTree (child))
            root.appendChild (child.createCopy(), nullptr);
    // Everything but the old plugin-wide routings is kept, in its old order.
    if (tree.hasType (statekeys::slotsType))
        for (const auto& child : tree)
            if (!child.hasType (treeIds::slot) || isPadSlotTree (child))
                root.appendChild (child.createCopy(), nullptr);
    return nonEmptyOrInvalid (root);
}

juce::ValueTree mergeSlotList (const juce::ValueTree& tree, int stage, const juce::ValueTree& list)
{
    // The list is split in two: base becomes the new root with the plugin-wide routings, pads goes
    // to the stage. Of the old tree only the stage sections are carried over into base.
    juce::ValueTree base (statekeys::slotsType);
    juce::ValueTree pads (statekeys::slotsType);
    for (const auto& child : list)
    {
        if (!child.hasType (treeIds::slot))
            continue;
        if (isPadSlotTree (child))
            pads.appendChild (child.createCopy(), nullptr);
        else if (!isDefaultSlotTree (child))
            base.appendChild (child.createCopy(), nullptr);
    }

    if (tree.hasType (statekeys::slotsType))
        for (const auto& child : tree)
            if (child.hasType (treeIds::stage))
                base.appendChild (child.createCopy(), nullptr);

    // The pads were collected without a test for built-in ones because replaceStageSlots makes it.
    // A list without pads sets the stage's pads back to built-in.
    return replaceStageSlots (nonEmptyOrInvalid (base), stage, pads);
}

juce::ValueTree findSegSlot (const juce::ValueTree& section, std::uint32_t leftNodeUid)
{
    // Both sides are compared at 64 bits, so a stored -1 does not match uid 4294967295. An entry
    // without "l" reads as 0, the uid that the callers here turn away beforehand.
    for (const auto& child : section)
        if (child.hasType (treeIds::segSlot) && chain::readInt64 (child[treeIds::l], 0) == (std::int64_t) leftNodeUid)
            return child;
    return {};
}

juce::ValueTree segmentSlotTree (const juce::ValueTree& tree, int stage, std::uint32_t leftNodeUid)
{
    if (!tree.hasType (statekeys::slotsType) || leftNodeUid == 0)
        return {};
    // Each lookup on an invalid tree gives an invalid tree again, so a missing section or entry
    // needs no test of its own.
    return findSegSlot (findStageSection (tree, stage), leftNodeUid).getChildWithName (treeIds::slot);
}

Slot readSegmentSlot (const juce::ValueTree& tree, int stage, std::uint32_t leftNodeUid, std::uint32_t* rightNodeUid)
{
    // Cleared before the early return, so the caller does not keep an old uid when no entry
    // exists.
    if (rightNodeUid != nullptr)
        *rightNodeUid = 0;

    const auto bender = defaultPadRoute (Slot::benderId);
    const auto stored = segmentSlotTree (tree, stage, leftNodeUid);
    if (!stored.isValid())
        return bender;

    // The right uid belongs to the entry around the routing. This works because segmentSlotTree
    // returns the attached node; a copy would have no parent.
    if (rightNodeUid != nullptr)
        *rightNodeUid = (std::uint32_t) (std::uint64_t) chain::readInt64 (stored.getParent()[treeIds::r], 0);

    return conformSegmentSlot (asSegmentRouting (readSlot (stored), bender));
}

juce::ValueTree replaceSegmentSlot (const juce::ValueTree& tree, int stage, std::uint32_t leftNodeUid,
                                    std::uint32_t rightNodeUid, const Slot& routing)
{
    auto root = copyOrEmpty (tree);
    if (leftNodeUid == 0)
        return nonEmptyOrInvalid (root);

    const auto bender = defaultPadRoute (Slot::benderId);
    const auto written = writeSlot (asSegmentRouting (routing, bender));
    // The comparison is made on the written form, so a difference in a control value too small for
    // its fixed-decimal text counts as none.
    const bool isDefault = written.isEquivalentTo (writeSlot (bender));

    auto section = findStageSection (root, stage);
    if (!section.isValid())
    {
        // A built-in routing for a stage without a section has nothing to remove and nothing to
        // store.
        if (isDefault)
            return nonEmptyOrInvalid (root);
        section = newSection (stage);
        insertSection (root, section, stage);
    }

    // The old entry goes in either case. A changed one comes back at the end of the section, which
    // does no harm as entries are found by uid and not by place.
    const auto old = findSegSlot (section, leftNodeUid);
    if (old.isValid())
        section.removeChild (old, nullptr);

    if (!isDefault)
    {
        juce::ValueTree entry (treeIds::segSlot);
        // Stored at 64 bits because an unsigned 32-bit uid can exceed the int range.
        entry.setProperty (treeIds::l, (juce::int64) leftNodeUid, nullptr);
        entry.setProperty (treeIds::r, (juce::int64) rightNodeUid, nullptr);
        entry.appendChild (written, nullptr);
        section.appendChild (entry, nullptr);
    }

    // Happens when the entry removed above was the section's last child.
    if (section.getNumChildren() == 0)
        root.removeChild (section, nullptr);
    return nonEmptyOrInvalid (root);
}

} // namespace shaper::slot
