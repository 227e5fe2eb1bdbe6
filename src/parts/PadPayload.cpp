/*
 * Builds the payload of a pad or a bank from a state tree, joining two sources: the stage's stored
 * routings and the op values in the curve chain of one layer. Each capture first has
 * buildPadPayload write the SLOT children and the VALUES tree, then passes the result through
 * carryHeldValues. An algorithm's valueHolding decides where its values travel: inside the SLOT
 * when nonzero, as V children when zero. The pad number in the chain comes from the real pad id,
 * so it has to be worked out from the routing or the address, not from the 0 a one-pad payload
 * carries.
 */
#include "parts/PadPayload.h"

#include "chain/algo/AlgoRegistry.h"
#include "parts/PadParts.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"
#include "state/StateTreeKeys.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>

namespace shaper::parts
{

juce::Array<slot::Slot> stageSlotsFromState (const juce::ValueTree& state, int stage)
{
    return slot::readSlotList (slot::copyStageSlotsTree (state.getChildWithName (statekeys::slotsType), stage));
}

slot::Slot slotOrDefault (const juce::Array<slot::Slot>& slots, int id)
{
    for (const auto& s : slots)
        if (s.id == id)
            return s;
    return defaultPadRoute (id);
}

namespace
{
    /** The values of the instance's operation in a chain tree: its "E" child of pad number n, the
        instance's uid and its algorithm, when that child has its block of eight little-endian
        32-bit floats. */
    std::optional<std::array<float, 8>> chainOpValues (const juce::ValueTree& chain, int n,
                                                       const slot::AlgoInstance& instance)
    {
        juce::ValueTree op;
        for (const auto& child : chain)
        {
            // The fallback -9 lies outside what padChainIndex returns (-1 to 4), so an entry
            // without a pad number never matches. An entry without an instance id counts as uid 0.
            if (child.hasType (statekeys::chainEntryType) &&
                static_cast<int> (child.getProperty (statekeys::chainPadKey, -9)) == n &&
                static_cast<int> (child.getProperty (statekeys::chainInstanceKey, 0)) == instance.uid &&
                child.getProperty (statekeys::chainAlgoKey).toString() == instance.algoId)
            {
                op = child;
                break;
            }
        }
        const juce::MemoryBlock* block =
            op.isValid() ? op.getProperty (statekeys::chainValuesKey).getBinaryData() : nullptr;
        // Eight floats of 4 bytes make 32; a block of another size counts as no values, and so
        // does a missing op or property.
        if (block == nullptr || block->getSize() != 32)
            return std::nullopt;
        std::array<float, 8> values{};
        for (size_t c = 0; c < values.size(); ++c)
        {
            const auto* bytes = static_cast<const std::uint8_t*> (block->getData()) + c * 4;
            // Assembling the bits by shifts gives the same result on a host of either byte order:
            // bytes 00 00 80 3F become 0x3F800000, which is 1.0f. memcpy then moves the bits
            // without breaking the aliasing rules.
            const std::uint32_t bits =
                static_cast<std::uint32_t> (bytes[0]) | (static_cast<std::uint32_t> (bytes[1]) << 8) |
                (static_cast<std::uint32_t> (bytes[2]) << 16) | (static_cast<std::uint32_t> (bytes[3]) << 24);
            std::memcpy (&values[c], &bits, sizeof (float));
        }
        return values;
    }

    /** An instance that keeps its own values carries them in its SLOT tree; they sound from the
        chain, so the routing gets the ones the chain holds (the stored routing may hold older). */
    void takeHeldValues (const juce::ValueTree& chain, int n, slot::Slot::Side& side)
    {
        for (auto& instance : side.instances)
        {
            const auto* desc = algo::find (instance.algoId.toRawUTF8());
            // Instances skipped here for not holding values are the ones appendInstanceValues
            // writes as V children; the two tests must stay opposite, or a value is carried twice
            // or not at all.
            if (desc == nullptr || desc->valueHolding == 0)
                continue;
            const auto values = chainOpValues (chain, n, instance);
            // Without a usable chain block the instance keeps the values from its stored routing.
            if (!values.has_value())
                continue;
            for (int c = 0; c < std::min (desc->controlCount, 8); ++c)
            {
                // The index rises by one each time, so an append lands exactly at c. With 3 stored
                // values and 5 controls, 0 to 2 are overwritten and 3 and 4 are added.
                if (c < instance.values.size())
                    instance.values.set (c, (*values)[static_cast<size_t> (c)]);
                else
                    instance.values.add ((*values)[static_cast<size_t> (c)]);
            }
        }
    }

    /** A pad part's SLOT children with the held values of the chain of the address's stage layer:
        a part carries the values its pad sounds with. One-pad payloads name their pad by the
        address (their "id" is 0). */
    juce::ValueTree carryHeldValues (juce::ValueTree payload, const juce::ValueTree& state, const Address& address,
                                     bool bank)
    {
        // Layer 1 selects the second layer; any other number falls back to layer 0, as in
        // buildValuesTree, so both halves of a payload read the same chain.
        const auto chain = MorphEngine::findStageCurveTree (state, address.stage, address.layer == 1 ? 1 : 0)
                               .getChildWithName (statekeys::chainType);
        for (int i = 0; i < payload.getNumChildren(); ++i)
        {
            const auto child = payload.getChild (i);
            if (!child.hasType (statekeys::slotType))
                continue;
            auto routing = slot::readSlot (child);
            // A bank's SLOT children keep their own ids, but a lone pad's id is 0 whatever pad it
            // came from. For the TAME pad the address gives 6 and so chain pad 4.
            const int n = padChainIndex (bank ? routing.id : normalisePadId (address.pad));
            takeHeldValues (chain, n, routing.main);
            if (routing.hasAlt)
                takeHeldValues (chain, n, routing.alt);
            auto written = slot::writeSlot (routing);
            // Puts back the id the payload had, so rewriting the routing can't alter its
            // numbering.
            written.setProperty (statekeys::slotIdKey, child.getProperty (statekeys::slotIdKey), nullptr);
            // Removing and inserting at the same index keeps the child order and count, so the
            // loop neither skips nor repeats a child.
            payload.removeChild (i, nullptr);
            payload.addChild (written, i, nullptr);
        }
        return payload;
    }
} // namespace

// Writes one V per control whether or not the chain has the op, falling back to the control's
// default. An unknown algorithm adds nothing.
void appendInstanceValues (const juce::ValueTree& chain, int n, int q, juce::ValueTree& values,
                           const slot::AlgoInstance& instance)
{
    const auto* desc = algo::find (instance.algoId.toRawUTF8());
    if (desc == nullptr || desc->valueHolding != 0)
        return;

    const auto held = chainOpValues (chain, n, instance);
    for (int c = 0; c < desc->controlCount; ++c)
    {
        double value = desc->controls[static_cast<size_t> (c)].def;
        // The chain block has eight values, so with ten controls the last two, 8 and 9, get their
        // defaults.
        if (held.has_value() && c < 8)
            value = (*held)[static_cast<size_t> (c)];
        juce::ValueTree v (statekeys::padValueType);
        v.setProperty (statekeys::padValuePositionKey, q, nullptr);
        v.setProperty (statekeys::padValueInstanceKey, instance.uid, nullptr);
        v.setProperty (statekeys::padValueAlgoKey, instance.algoId, nullptr);
        v.setProperty (statekeys::padValueControlKey, juce::String (desc->controls[static_cast<size_t> (c)].name),
                       nullptr);
        // The index goes in beside the name, which keeps controls with the same name apart.
        v.setProperty (statekeys::padValueRankKey, c, nullptr);
        v.setProperty (statekeys::padValueKey, value, nullptr);
        values.appendChild (v, nullptr);
    }
}

juce::ValueTree buildValuesTree (const juce::ValueTree& state, int stage, int layer,
                                 const juce::Array<slot::Slot>& routings)
{
    const auto curveTree = MorphEngine::findStageCurveTree (state, stage, layer == 1 ? 1 : 0);
    const auto chain = curveTree.getChildWithName (statekeys::chainType);

    juce::ValueTree values (statekeys::padValuesType);
    // q is the position in the payload, not the pad id. For a bank the two agree, as
    // buildPadPayload adds pads 0 to 3 in order, and extractBankPad relies on that when it matches
    // V children by index.
    for (int q = 0; q < routings.size(); ++q)
    {
        const auto& routing = routings.getReference (q);
        const int n = padChainIndex (routing.id);
        std::set<std::int32_t> seen;
        const auto walk = [&] (const slot::Slot::Side& side)
        {
            for (const auto& instance : side.instances)
            {
                // An instance on both sides is written once per routing. Uid 0 is no identity and
                // is never treated as a duplicate: main 5, 0 and alt 5, 0 give three instances, 5,
                // 0, 0.
                if (instance.uid != 0 && !seen.insert (instance.uid).second)
                    continue;
                appendInstanceValues (chain, n, q, values, instance);
            }
        };
        walk (routing.main);
        if (routing.hasAlt)
            walk (routing.alt);
    }
    return values;
}

juce::ValueTree buildPadPayload (const juce::ValueTree& state, const Address& address, bool bank,
                                 const juce::String& rootName)
{
    juce::ValueTree root (rootName.isNotEmpty() ? rootName : juce::String (bank ? "WARP_BANK" : "WARP_PAD"));
    const auto stored = stageSlotsFromState (state, address.stage);

    juce::Array<slot::Slot> chosen;
    if (bank)
    {
        // All four ids are taken, stored or not, so a bank always has four SLOT children.
        for (int id = 0; id < 4; ++id)
            chosen.add (slotOrDefault (stored, id));
    }
    else
    {
        chosen.add (slotOrDefault (stored, normalisePadId (address.pad)));
    }

    for (const auto& routing : chosen)
    {
        auto tree = slot::writeSlot (routing);
        // Only the written tree is renumbered; the routing in chosen keeps its real id, which
        // buildValuesTree needs to find the chain pad.
        if (!bank)
            tree.setProperty (statekeys::slotIdKey, 0, nullptr);
        root.appendChild (tree, nullptr);
    }
    root.appendChild (buildValuesTree (state, address.stage, address.layer, chosen), nullptr);
    return root;
}

juce::ValueTree captureWarpPad (ShaperAudioProcessor&, const juce::ValueTree& state, const Address& address)
{
    return carryHeldValues (buildPadPayload (state, address, false), state, address, false);
}

juce::ValueTree captureTame (ShaperAudioProcessor&, const juce::ValueTree& state, const Address& address)
{
    // The changed address must go to both calls, because carryHeldValues also takes the pad number
    // from it.
    auto atTame = address;
    atTame.pad = slot::Slot::tameId;
    return carryHeldValues (buildPadPayload (state, atTame, false, "TAME"), state, atTame, false);
}

juce::ValueTree captureWarpBank (ShaperAudioProcessor&, const juce::ValueTree& state, const Address& address)
{
    return carryHeldValues (buildPadPayload (state, address, true), state, address, true);
}

} // namespace shaper::parts
