/*
 * Turns parameter facts and link state into flat arrays, so that a link lookup by group, stage and
 * slot needs no string search. build sizes and fills the fixed tables and zeroes the atomic ones;
 * refresh then copies the live link state into the atomic ones whenever it has changed. build
 * replaces the arrays themselves, so no lookup may run during it. The atomics are mostly read and
 * written relaxed: each entry is whole by itself, but a reader can meet old and new entries side
 * by side during a refresh. A separate set of touched marks is kept by morph index.
 */
#include "processor/links/LinkTables.h"

#include "params/EqFieldTable.h"
#include "params/EqFields.h"

#include <limits>

namespace shaper
{

namespace
{
    /** Names that share one conflict entry with another name of their group. */
    int canonicalSlotFor (int group, const juce::String& name, int slot)
    {
        const auto& list = linkGroupParams (group);
        if (name == "framePosY")
            return list.indexOf ("framePos");
        // If chanAng sits in slot 4 and chanSep in slot 6, chanSep gets 4 here, so a conflict on
        // either one is the same conflict.
        if (name == "chanInd" || name == "chanSep")
            return list.indexOf ("chanAng");
        return slot;
    }

    using EqSlotTable = std::array<std::array<std::int32_t, eqnode::numFields>, eqnode::numNodes>;

    // The EQ group's list is fixed, so the slot of every node field is too: worked out once per
    // process (thread-safe static initialisation) and copied into each instance's table.
    const EqSlotTable& eqSlotTable()
    {
        static const EqSlotTable table = []
        {
            EqSlotTable slots{};
            const auto& eqList = linkGroupParams (eqGroup);
            // A field whose name is not in the group's list gets -1, the result of indexOf, which
            // the slot lookups reject.
            for (int node = 0; node < eqnode::numNodes; ++node)
                for (int field = 0; field < eqnode::numFields; ++field)
                    slots[(size_t) node][(size_t) field] =
                        eqList.indexOf ("eqN" + juce::String (node + 1) + eqfields::fieldId (field));
            return slots;
        }();
        return table;
    }
} // namespace

void LinkTables::build (const juce::Array<juce::AudioProcessorParameter*>& parameterList, const MorphCache& morphCache,
                        const ParameterIdFacts& facts)
{
    // Facts and parameters are matched by index alone, so both lists must have the same length and
    // order.
    jassert (facts.size() == parameterList.size());
    numParameters = parameterList.size();
    const auto count = (size_t) numParameters;
    groups.assign (count, -1);
    stages.assign (count, -1);
    suffixes.assign (count, {});
    exactSlots.assign (count, -1);
    canonicalSlots.assign (count, -1);
    morphIndices.assign (count, -1);
    isBool.assign (count, 0);
    parameters.assign (count, nullptr);
    gestureDepths = std::make_unique<std::atomic<int>[]> (count);
    busyCounts = std::make_unique<std::atomic<std::uint8_t>[]> (count);

    // Morph parameters are numbered without gaps in list order: if only parameters 0, 3 and 5 are
    // of that class, they get 0, 1 and 2, and the others stay at -1.
    numMorph = 0;
    for (int i = 0; i < numParameters; ++i)
        if (morphCache.isMorphClass (i))
            morphIndices[(size_t) i] = numMorph++;
    touched = std::make_unique<std::atomic<std::uint8_t>[]> ((size_t) std::max (1, numMorph));
    clearTouched();

    // Every group gets rows as long as the largest group's list. Shorter groups leave the end of
    // their rows unused, at -1 in partners and 0 in propagates.
    slotsPerRow = largestLinkGroupSize();
    partners.assign ((size_t) (numLinkGroups * slotsPerRow * numStages), -1);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& fact = facts.at (i);
        // The cast is unchecked and relies on the fact being right for this index.
        auto* ranged = fact.ranged ? static_cast<juce::RangedAudioParameter*> (parameterList[i]) : nullptr;
        parameters[(size_t) i] = ranged;
        gestureDepths[(size_t) i].store (0);
        busyCounts[(size_t) i].store (0);
        if (ranged == nullptr)
            continue;
        isBool[(size_t) i] = ranged->isBoolean() ? 1 : 0;
        // Slot lanes keep their pointer and bool mark but get no group, stage or slot, so they
        // take no part in links.
        if (fact.slotLane)
            continue;

        const int g = fact.linkGroup;
        if (g < 0)
            continue;
        const auto& name = fact.linkSuffix;
        const int s = fact.stage;
        const int slot = fact.linkSlot;
        groups[(size_t) i] = (std::int8_t) g;
        stages[(size_t) i] = (std::int8_t) s;
        suffixes[(size_t) i] = name;
        exactSlots[(size_t) i] = slot;
        canonicalSlots[(size_t) i] = canonicalSlotFor (g, name, slot);
        // Partner indices are stored in 16 bits, which limits the list to index 32767.
        jassert (i <= std::numeric_limits<std::int16_t>::max());
        // The stages of one slot lie side by side. With 10 slots per row and 8 stages, group 1,
        // slot 2, stage 3 is at (10 + 2) * 8 + 3 = 99. propagates is ordered differently, with the
        // slots of one stage together.
        partners[(size_t) ((g * slotsPerRow + slot) * numStages + s)] = (std::int16_t) i;
    }

    eqSlots = eqSlotTable();

    propagates = std::make_unique<std::atomic<std::uint8_t>[]> ((size_t) (numLinkGroups * numStages * slotsPerRow));
    for (int i = 0; i < numLinkGroups * numStages * slotsPerRow; ++i)
        propagates[(size_t) i].store (0);
    for (auto& id : effectiveIds)
        id.store (0);
    linksActive.store (false);
    // Forgetting the last state makes the next refresh fill the zeroed tables even when the links
    // are unchanged.
    lastLinkState.reset();
}

// Returns true only when the tables were rewritten. Before build, or with an unchanged state, it
// does nothing.
bool LinkTables::refresh (const LinkState& live)
{
    if (propagates == nullptr || (lastLinkState.has_value() && *lastLinkState == live))
        return false;

    for (int g = 0; g < numLinkGroups; ++g)
    {
        const auto& list = linkGroupParams (g);
        for (int s = 0; s < numStages; ++s)
        {
            const int row = rowOf (g, s);
            effectiveIds[(size_t) row].store ((std::uint8_t) live.linkIdOf (g, s), std::memory_order_relaxed);
            for (int slot = 0; slot < slotsPerRow; ++slot)
            {
                // The length check comes first, so list is not read past its end and the unused
                // slots get 0.
                const bool follows = slot < list.size() && live.isParamLinked (g, s, list[slot]);
                propagates[(size_t) (row * slotsPerRow + slot)].store (follows ? 1 : 0, std::memory_order_relaxed);
            }
        }
    }
    linksActive.store (live.anyActive(), std::memory_order_relaxed);
    lastLinkState = live;
    return true;
}

bool LinkTables::propagatesAt (int g, int s, int slot) const noexcept
{
    if (propagates == nullptr || !LinkState::validGroup (g) || !LinkState::validStage (s) || slot < 0 ||
        slot >= slotsPerRow)
        return false;
    return propagates[(size_t) (rowOf (g, s) * slotsPerRow + slot)].load (std::memory_order_relaxed) != 0;
}

int LinkTables::effectiveLinkId (int g, int s) const noexcept
{
    if (!LinkState::validGroup (g) || !LinkState::validStage (s))
        return 0;
    return effectiveIds[(size_t) rowOf (g, s)].load (std::memory_order_relaxed);
}

// A result of -1 means either an argument out of range or a slot for which that stage has no
// parameter.
int LinkTables::partnerParameter (int g, int slot, int s) const noexcept
{
    if (!LinkState::validGroup (g) || !LinkState::validStage (s) || slot < 0 || slot >= slotsPerRow)
        return -1;
    return partners[(size_t) ((g * slotsPerRow + slot) * numStages + s)];
}

int LinkTables::eqSlot (int node, int field) const noexcept
{
    if (node < 0 || node >= eqnode::numNodes || field < 0 || field >= eqnode::numFields)
        return -1;
    return eqSlots[(size_t) node][(size_t) field];
}

// The reference points into the table and is valid until the next build; an index out of range
// gives one shared empty string.
const juce::String& LinkTables::suffixOf (int index) const noexcept
{
    static const juce::String none;
    return inRange (index) ? suffixes[(size_t) index] : none;
}

void LinkTables::markTouched (int morphIndexValue) noexcept
{
    if (morphIndexValue < 0 || morphIndexValue >= numMorph)
        return;
    touched[(size_t) morphIndexValue].store (1, std::memory_order_relaxed);
    // A summary of the whole array, set with any mark and reset only by clearTouched.
    someTouched.store (1, std::memory_order_relaxed);
}

bool LinkTables::isTouched (int morphIndexValue) const noexcept
{
    return morphIndexValue >= 0 && morphIndexValue < numMorph &&
           touched[(size_t) morphIndexValue].load (std::memory_order_relaxed) != 0;
}

void LinkTables::clearTouched() noexcept
{
    // Runs over numMorph entries, so build must count the morph parameters and allocate the array
    // before calling this.
    for (int i = 0; i < numMorph; ++i)
        touched[(size_t) i].store (0);
    someTouched.store (0);
}

} // namespace shaper
