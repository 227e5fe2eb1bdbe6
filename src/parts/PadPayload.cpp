#include "parts/PadPayload.h"

#include "chain/algo/AlgoRegistry.h"
#include "parts/PadParts.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"
#include "state/StateTreeKeys.h"

#include <cstring>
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

void appendInstanceValues (const juce::ValueTree& chain, int n, int q, juce::ValueTree& values,
                           const slot::AlgoInstance& instance)
{
    const auto* desc = algo::find (instance.algoId.toRawUTF8());
    if (desc == nullptr || desc->valueHolding != 0)
        return;

    juce::ValueTree op;
    for (const auto& child : chain)
    {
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
    const bool haveBlock = block != nullptr && block->getSize() == 32;
    for (int c = 0; c < desc->controlCount; ++c)
    {
        double value = desc->controls[static_cast<size_t> (c)].def;
        if (haveBlock && c < 8)
        {
            // Eight little-endian 32-bit floats.
            const auto* bytes = static_cast<const std::uint8_t*> (block->getData()) + c * 4;
            const std::uint32_t bits =
                static_cast<std::uint32_t> (bytes[0]) | (static_cast<std::uint32_t> (bytes[1]) << 8) |
                (static_cast<std::uint32_t> (bytes[2]) << 16) | (static_cast<std::uint32_t> (bytes[3]) << 24);
            float f = 0.0f;
            std::memcpy (&f, &bits, sizeof (f));
            value = f;
        }
        juce::ValueTree v ("V");
        v.setProperty ("q", q, nullptr);
        v.setProperty ("i", instance.uid, nullptr);
        v.setProperty ("a", instance.algoId, nullptr);
        v.setProperty ("p", juce::String (desc->controls[static_cast<size_t> (c)].name), nullptr);
        v.setProperty ("r", c, nullptr);
        v.setProperty ("v", value, nullptr);
        values.appendChild (v, nullptr);
    }
}

juce::ValueTree buildValuesTree (const juce::ValueTree& state, int stage, int layer,
                                 const juce::Array<slot::Slot>& routings)
{
    const auto curveTree = MorphEngine::findStageCurveTree (state, stage, layer == 1 ? 1 : 0);
    const auto chain = curveTree.getChildWithName (statekeys::chainType);

    juce::ValueTree values ("VALUES");
    for (int q = 0; q < routings.size(); ++q)
    {
        const auto& routing = routings.getReference (q);
        const int n = padChainIndex (routing.id);
        std::set<std::int32_t> seen;
        const auto walk = [&] (const slot::Slot::Side& side)
        {
            for (const auto& instance : side.instances)
            {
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
        if (!bank)
            tree.setProperty ("id", 0, nullptr);
        root.appendChild (tree, nullptr);
    }
    root.appendChild (buildValuesTree (state, address.stage, address.layer, chosen), nullptr);
    return root;
}

juce::ValueTree captureWarpPad (ShaperAudioProcessor&, const juce::ValueTree& state, const Address& address)
{
    return buildPadPayload (state, address, false);
}

juce::ValueTree captureTame (ShaperAudioProcessor&, const juce::ValueTree& state, const Address& address)
{
    auto atTame = address;
    atTame.pad = slot::Slot::tameId;
    return buildPadPayload (state, atTame, false, "TAME");
}

juce::ValueTree captureWarpBank (ShaperAudioProcessor&, const juce::ValueTree& state, const Address& address)
{
    return buildPadPayload (state, address, true);
}

} // namespace shaper::parts
