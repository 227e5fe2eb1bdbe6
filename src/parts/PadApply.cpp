/*
 * Writes captured warp pads, a whole bank or TAME into a stage, and holds the helpers that masked
 * preset loading shares. applyPadPayload checks the payload, turns it into picks, installs their
 * routings, gathers control writes and carries them out on one layer. Routings go in first because
 * the collectors walk the chain as it stands after the install and address its ops by uid. Two
 * collectors divide the ops by where their algorithm keeps its values, and a third resets
 * algorithms that the stage no longer uses. Routing is per stage, while values are per layer.
 */
#include "parts/PadApply.h"

#include "chain/algo/AlgoRegistry.h"
#include "parts/PadParts.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotTree.h"
#include "state/StateTreeKeys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace shaper::parts
{

namespace
{

    // Only the slots that the stage's tree holds; effectiveStageSlots adds the defaults for the
    // rest.
    juce::Array<slot::Slot> storedStageSlots (ShaperAudioProcessor& processor, int stage)
    {
        return slot::readSlotList (processor.pads().stageRoutingTree (stage));
    }

    // Gives null both for an unknown id and for an algorithm whose instances hold their own
    // values; collectHeldValues deals with the latter.
    const algo::AlgoDesc* chainValued (const char* id)
    {
        const auto* desc = algo::find (id);
        return desc != nullptr && desc->valueHolding == 0 ? desc : nullptr;
    }

    juce::String opId (const chain::Op& op)
    {
        // The id fills its 28 bytes without a terminator when it is that long.
        return juce::String::fromUTF8 (op.algoId, static_cast<int> (::strnlen (op.algoId, chain::Op::idLength)));
    }

    /** One control value a write left in a layer's op slot. */
    struct Written
    {
        // The uid is the one found in the slot, so it is usable even when the write named only an
        // algorithm.
        std::uint32_t uid;
        int control;
        float value;
    };

    /** The live table keeps what it held for the ops that stay, and the curve glides towards it: a
        written value replaces that, or the control would glide back. Whether the table changed. */
    bool holdInLiveTable (ShaperAudioProcessor& processor, int stage, int layer, const std::vector<Written>& written)
    {
        // The table's slots follow the layer's own op slots (a ghost, when edited, has none there).
        const auto& curve = processor.stageArea().stage (stage).layers[static_cast<size_t> (layer)];
        auto& table = processor.pads().liveControlTable (stage, layer);
        bool changed = false;
        for (const auto& entry : written)
        {
            // The table may not have this op in the same slot, so the uid is compared before
            // writing; otherwise the value would land on another op's control.
            const int n = curve.opSlotIndex (entry.uid);
            if (n < 0 || n >= LiveControlTable::slotCount || table.uid (n) != entry.uid ||
                table.value (n, entry.control) == entry.value)
                continue;
            table.setValue (n, entry.control, entry.value);
            changed = true;
        }
        // The sync flag is raised only when a value really differed, so repeating the same writes
        // leaves it alone.
        if (changed)
            processor.pads().stagePads (stage).engineSync.store (1);
        return changed;
    }

    /** Visits (pick, op, op id) for every op of the stage layer's chain on a picked pad, pick by
        pick in chain order. */
    template <typename Visit>
    void forEachPickedOp (ShaperAudioProcessor& processor, int stage, int layer, const juce::Array<PadPick>& picks,
                          Visit&& visit)
    {
        const auto& curve = processor.model().curveForEdit (stage, layer == 1 ? 1 : 0);
        if (curve.chain == nullptr)
            return;
        for (const auto& pick : picks)
        {
            // Ops carry the chain's own pad number, not the slot id, so the id is translated
            // before comparing.
            const int n = padChainIndex (pick.routing.id);
            for (const auto& op : curve.chain->ops)
                if (static_cast<int> (op.padSlot) == n)
                    visit (pick, op, opId (op));
        }
    }

    /** The writes for the ops of instances that keep their own values: the values the picked
        routing's instance carries (its defaults without values), matched by instance id. */
    void collectHeldValues (ShaperAudioProcessor& processor, int stage, int layer, const juce::Array<PadPick>& picks,
                            juce::Array<ControlWrite>& out)
    {
        forEachPickedOp (
            processor, stage, layer, picks,
            [&out] (const PadPick& pick, const chain::Op& op, const juce::String& id)
            {
                const auto* desc = algo::find (id.toRawUTF8());
                const auto* instance = pick.routing.findInstance (op.instanceId);
                // The algorithm must match as well as the instance id, so that values are not
                // given to an op of another kind with the same number.
                if (desc == nullptr || desc->valueHolding == 0 || instance == nullptr || instance->algoId != id)
                    return;
                for (int c = 0; c < std::min (desc->controlCount, 8); ++c)
                {
                    // An instance may carry fewer values than the algorithm has controls: with two
                    // values and four controls, controls 0 and 1 take the values and 2 and 3 their
                    // defaults.
                    const bool held = pick.withValues && c < instance->values.size();
                    out.add ({ op.uid, id, c,
                               held ? (double) instance->values[c] : (double) desc->controls[(size_t) c].def });
                }
            });
    }

} // namespace

std::array<slot::Slot, 7> effectiveStageSlots (ShaperAudioProcessor& processor, int stage)
{
    std::array<slot::Slot, 7> slots;
    // Defaults go in first and stored slots replace them; if an id is stored twice, the last one
    // counts.
    for (int id = 0; id < 7; ++id)
        slots[static_cast<size_t> (id)] = defaultPadRoute (id);
    for (const auto& stored : storedStageSlots (processor, stage))
        if (stored.id >= 0 && stored.id < 7)
            slots[static_cast<size_t> (stored.id)] = stored;
    return slots;
}

bool slotHoldsAlgorithm (const slot::Slot& routing, const algo::AlgoDesc& desc)
{
    for (const auto& instance : routing.main.instances)
        if (instance.algoId == desc.id)
            return true;
    // The alternative side counts only while hasAlt is set, whatever instances it still lists.
    if (routing.hasAlt)
        for (const auto& instance : routing.alt.instances)
            if (instance.algoId == desc.id)
                return true;
    return false;
}

juce::Array<const algo::AlgoDesc*> distinctChainAlgorithms (const juce::Array<slot::Slot>& routings)
{
    juce::Array<const algo::AlgoDesc*> list;
    const auto add = [&list] (const slot::Slot::Side& side)
    {
        // Algorithms whose instances hold their own values are left out here, as are unknown ids.
        for (const auto& instance : side.instances)
            if (const auto* desc = chainValued (instance.algoId.toRawUTF8()))
                list.addIfNotAlreadyThere (desc);
    };
    for (const auto& routing : routings)
    {
        add (routing.main);
        if (routing.hasAlt)
            add (routing.alt);
    }
    return list;
}

// Control names can repeat within an algorithm, so the index settles which is meant. With names
// Amount, Shape, Amount, asking for Amount with index 2 gives 2 and with index 1 gives 0; an
// unknown name gives -1.
int findControl (const algo::AlgoDesc& desc, const juce::String& name, int preferredIndex)
{
    int first = -1;
    for (int c = 0; c < desc.controlCount; ++c)
    {
        if (name != desc.controls[static_cast<size_t> (c)].name)
            continue;
        if (c == preferredIndex)
            return c;
        if (first < 0)
            first = c;
    }
    return first;
}

bool installPadRoutings (ShaperAudioProcessor& processor, int stage, const juce::Array<PadPick>& picks)
{
    // The edit starts from the stored list, so slots that are not picked go back as they were.
    auto stored = storedStageSlots (processor, stage);
    const auto baseline = effectiveStageSlots (processor, stage);
    std::uint32_t changeMask = 0;

    for (const auto& pick : picks)
    {
        const int id = pick.routing.id;
        // Compared with the effective slot, not the stored one: writing out a routing that the
        // default already supplies does not count as a change.
        const bool unchanged =
            id >= 0 && id < 7 &&
            slot::writeSlot (pick.routing).isEquivalentTo (slot::writeSlot (baseline[static_cast<size_t> (id)]));
        bool replaced = false;
        // There is no break, so if the list holds the id more than once, all its entries are
        // replaced and no old one survives.
        for (auto& s : stored)
            if (s.id == id)
            {
                s = pick.routing;
                replaced = true;
            }
        if (!replaced)
            stored.add (pick.routing);
        const int n = padChainIndex (id);
        // Bits go by chain pad number. An unchanged pick is still stored but sets no bit.
        if (!unchanged && n >= 0 && n <= 4)
            changeMask |= 1u << static_cast<unsigned> (n);
    }
    return processor.pads().setStageRoutingTree (stage, slot::writeSlotList (stored), changeMask);
}

void collectPadValues (ShaperAudioProcessor& processor, int stage, int layer, const juce::Array<PadPick>& picks,
                       const juce::ValueTree& values, juce::Array<ControlWrite>& out)
{
    forEachPickedOp (
        processor, stage, layer, picks,
        [&values, &out] (const PadPick& pick, const chain::Op& op, const juce::String& id)
        {
            const auto* desc = chainValued (id.toRawUTF8());
            if (desc == nullptr)
                return;
            for (int c = 0; c < desc->controlCount; ++c)
            {
                // A write is made for every control, with or without a stored value, so nothing
                // from the previous occupant of the pad stays behind.
                double x = desc->controls[static_cast<size_t> (c)].def;
                if (pick.withValues && values.isValid())
                {
                    for (const auto& v : values)
                    {
                        if (v.getProperty (statekeys::padValueAlgoKey).toString() != id)
                            continue;
                        // The stored index is only a hint for repeated names; a control that has
                        // moved within its algorithm is still found by name.
                        if (findControl (*desc, v.getProperty (statekeys::padValueControlKey).toString(),
                                         v.getProperty (statekeys::padValueRankKey, -1)) != c)
                            continue;
                        // An entry for this very instance ends the search, while a general one may
                        // still be replaced. General 0.3, then instance 0.7, then general 0.5
                        // gives 0.7; without the instance entry the result is 0.5.
                        if (v.hasProperty (statekeys::padValueInstanceKey))
                        {
                            if (static_cast<int> (v.getProperty (statekeys::padValuePositionKey, 0)) == pick.position &&
                                static_cast<int> (v.getProperty (statekeys::padValueInstanceKey)) == op.instanceId)
                            {
                                x = v.getProperty (statekeys::padValueKey);
                                break;
                            }
                        }
                        else
                        {
                            x = v.getProperty (statekeys::padValueKey); // a later V without "i" overrides it
                        }
                    }
                }
                out.add ({ op.uid, id, c, x });
            }
        });
}

void collectDisplacedDefaults (ShaperAudioProcessor& processor, int stage, const juce::Array<slot::Slot>& before,
                               const juce::Array<PadPick>& picks, juce::Array<ControlWrite>& out)
{
    // Only slots that a pick replaces can have lost an algorithm, so the others are not looked at.
    juce::Array<slot::Slot> displaced;
    for (const auto& routing : before)
        for (const auto& pick : picks)
            if (pick.routing.id == routing.id)
            {
                displaced.add (routing);
                break;
            }

    // Read after the install, unlike the before list, so an algorithm that only moved to another
    // pad is found there and keeps its values.
    const auto effective = effectiveStageSlots (processor, stage);
    const auto stored = storedStageSlots (processor, stage);
    for (const auto* desc : distinctChainAlgorithms (displaced))
    {
        bool held = false;
        for (const auto& routing : effective)
            held = held || slotHoldsAlgorithm (routing, *desc);
        // The stored list is searched too because it can hold slots outside ids 0 to 6, which the
        // effective array leaves out.
        for (const auto& routing : stored)
            held = held || slotHoldsAlgorithm (routing, *desc);
        if (held)
            continue;
        for (int c = 0; c < desc->controlCount; ++c)
            out.add ({ 0, desc->id, c, desc->controls[static_cast<size_t> (c)].def });
    }
}

int findOpValueSlot (const model::CurveModel& curve, std::uint32_t uid, const juce::String& algoId)
{
    if (uid != 0)
        return curve.opSlotIndex (uid);
    if (curve.chain == nullptr)
        return -1;
    // The op's position in the chain serves as its slot number, so the search stops at the smaller
    // of the two counts. The first op of the algorithm wins.
    const auto limit = juce::jmin (static_cast<size_t> (curve.opSlotCount), curve.chain->ops.size());
    for (size_t i = 0; i < limit; ++i)
        if (curve.chain->ops[i].hasAlgoId (algoId.toRawUTF8()))
            return static_cast<int> (i);
    return -1;
}

bool writeControlValues (ShaperAudioProcessor& processor, int stage, int layer, const juce::Array<ControlWrite>& writes)
{
    const int curveLayer = layer == 1 ? 1 : 0;
    auto& curve = processor.model().curveForEdit (stage, curveLayer);
    bool changed = false;
    std::vector<Written> written;
    for (const auto& write : writes)
    {
        // An op slot is written through controls 0 to 7 only; collectPadValues does not cap its
        // index, so higher ones are dropped here.
        if (write.control < 0 || write.control > 7)
            continue;
        const int slotIndex = findOpValueSlot (curve, write.uid, write.algoId);
        // A write whose op has no slot is skipped and the rest go on; the result is still true.
        if (slotIndex < 0 || slotIndex >= curve.opSlotCount)
            continue;

        auto& stored = curve.opSlots[static_cast<size_t> (slotIndex)].values[write.control];
        // Copied before the setter runs, because stored is a reference into the slot being
        // written.
        const float old = stored;
        const auto value = static_cast<float> (write.value);
        if (write.uid != 0)
            curve.setOpControl (write.uid, write.control, value);
        else
            curve.setAlgoControl (write.algoId.toRawUTF8(), write.control, value);
        // Read back instead of using the requested value, so the comparison and the live table
        // work with what the slot really holds.
        const float now = curve.opSlots[static_cast<size_t> (slotIndex)].values[write.control];
        if (std::isnan (old) || std::isnan (now) || old != now)
            changed = true;
        // Recorded even when the slot did not change, since the live table can still be gliding
        // from a different value.
        written.push_back ({ curve.opSlots[static_cast<size_t> (slotIndex)].uid, write.control, now });
    }
    processor.pads().remapStageLanes (stage, true);
    // The call must stay on the left: with changed first, the short circuit would skip the live
    // table whenever a slot had changed.
    changed = holdInLiveTable (processor, stage, curveLayer, written) || changed;
    if (changed)
        processor.model().commitCurveEdit (stage, curveLayer, -1.0f);
    return true;
}

bool applyPadPayload (ShaperAudioProcessor& processor, const juce::ValueTree& payload, const Address& address,
                      juce::String* error, bool bank)
{
    if (error != nullptr)
        error->clear();

    juce::Array<slot::Slot> routings;
    for (const auto& child : payload)
        if (child.hasType (statekeys::slotType))
            routings.add (slot::readSlot (child));
    // A bank must bring exactly four slots and a single pad exactly one; a payload with no slot at
    // all is refused in both cases.
    if (routings.isEmpty() || routings.size() != (bank ? 4 : 1))
        return false;
    // The address decides the target, not the id in the payload, so a part taken from pad 2 can go
    // onto pad 4.
    if (!bank)
        routings.getReference (0).id = normalisePadId (address.pad);
    // All ids are checked before anything is written, so a refusal leaves the stage untouched.
    // TAME is accepted only as a single pad.
    for (const auto& routing : routings)
        if (!((routing.id >= 0 && routing.id <= 3) || (!bank && routing.id == slot::Slot::tameId)))
            return false;

    juce::Array<PadPick> picks;
    for (int p = 0; p < routings.size(); ++p)
    {
        const auto& routing = routings.getReference (p);
        // The position is the slot's place in the payload before masking: if only the third slot
        // is selected it is pick 0 but keeps position 2, which its stored values refer to. Without
        // its value bit the pad gets the routing with default values.
        if (padSelected (address.layoutPads, routing.id))
            picks.add ({ routing, p, padSelected (address.valuePads, routing.id) });
    }
    // Masks that select nothing count as success, with no change made.
    if (picks.isEmpty())
        return true;

    // Must be taken before the install overwrites the slots; collectDisplacedDefaults needs to
    // know what was there.
    const auto effectiveBefore = effectiveStageSlots (processor, address.stage);
    juce::Array<slot::Slot> before;
    for (const int id : { 0, 1, 2, 3, 6 })
        before.add (effectiveBefore[static_cast<size_t> (id)]);

    const bool chainsChanged = installPadRoutings (processor, address.stage, picks);
    juce::Array<ControlWrite> writes;
    collectPadValues (processor, address.stage, address.layer, picks,
                      payload.getChildWithName (statekeys::padValuesType), writes);
    // Covers the ops that collectPadValues passes over, so an op of a known algorithm is handled
    // by one of the two and not by both.
    collectHeldValues (processor, address.stage, address.layer, picks, writes);
    collectDisplacedDefaults (processor, address.stage, before, picks, writes);
    writeControlValues (processor, address.stage, address.layer, writes);
    // Asked for after the writes, so the new values are already in the curve when the glide
    // begins.
    if (chainsChanged)
        processor.glideStageCurves (address.stage);
    // Comes last, once the stage holds its final routing.
    processor.links().propagatePadRouting (address.stage);
    return true;
}

bool applyWarpPad (ShaperAudioProcessor& processor, const juce::ValueTree& payload, const Address& address,
                   juce::String* error)
{
    return applyPadPayload (processor, payload, address, error, false);
}

bool applyTame (ShaperAudioProcessor& processor, const juce::ValueTree& payload, const Address& address,
                juce::String* error)
{
    // Works on a copy with the pad replaced, so whatever pad the caller's address names, the
    // payload lands on TAME.
    auto atTame = address;
    atTame.pad = slot::Slot::tameId;
    return applyPadPayload (processor, payload, atTame, error, false);
}

bool applyWarpBank (ShaperAudioProcessor& processor, const juce::ValueTree& payload, const Address& address,
                    juce::String* error)
{
    // In bank mode the address's pad is not read; the four slots keep the ids they carry.
    return applyPadPayload (processor, payload, address, error, true);
}

} // namespace shaper::parts
