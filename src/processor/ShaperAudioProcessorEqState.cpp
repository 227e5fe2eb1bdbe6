// EQ node state of ShaperAudioProcessor: finding parameters by identifier (EQ node parameters made
// on first use, the legacy-rename fallback), setting one node field, reading the "EQNODES" children
// of a state, whole-stage copies and resets, and pushing claimed nodes into the "eq" pool's slots.

#include "processor/ShaperAudioProcessor.h"

#include "chain/TreeValues.h"
#include "params/ChangeOrigin.h"
#include "state/StateTreeKeys.h"

#include <cmath>

namespace shaper
{

namespace
{
    using namespace statekeys;

    constexpr int keyStageShift = 28;
    constexpr int keyPreBit = 1 << 27;
    constexpr int keyNodeMask = keyPreBit - 1;

    bool validSide (int side) noexcept
    {
        return side >= 0 && side < eqnode::numSides;
    }

    juce::String renamedId (const std::function<juce::String (const juce::String&)>& hook, const juce::String& id)
    {
        if (!hook)
            return {};
        const auto renamed = hook (id);
        return renamed != id ? renamed : juce::String();
    }
} // namespace

juce::RangedAudioParameter* ShaperAudioProcessor::findParameter (const juce::String& id)
{
    if (auto* node = findEqNodeParameter (id))
        return node;
    if (auto* parameter = shaper::findParameter (parameters, id))
        return parameter;
    const auto renamed = renamedId (legacyRename, id);
    return renamed.isNotEmpty() ? shaper::findParameter (parameters, renamed) : nullptr;
}

ShaperAudioProcessor::RawValue ShaperAudioProcessor::findRawParameterValue (const juce::String& id)
{
    int side = 0, node = 0, field = 0;
    if (id.contains ("eqNode") && eqnode::parseEqNodeParamId (id, side, node, field))
        return { &eqBanks[(size_t) side].value (node, field), nullptr };
    if (auto* raw = parameters.getRawParameterValue (id))
        return { raw, nullptr };
    const auto renamed = renamedId (legacyRename, id);
    if (renamed.isNotEmpty())
        if (auto* raw = parameters.getRawParameterValue (renamed))
            return { raw, nullptr };
    return {};
}

void ShaperAudioProcessor::buildEqFieldTable()
{
    eqFieldTable.build();
}

void ShaperAudioProcessor::publishEqNodeClaims (int stage)
{
    if (stage < 0 || stage >= numStages)
        return;
    const auto claims = slotPools.eqPool().claims();
    for (int slot = 0; slot < slotPools.eqPool().slotCount(); ++slot)
    {
        const int key = claims.keys[(size_t) slot];
        if (key == pool::noClaim || (int) ((std::uint32_t) key >> keyStageShift) != stage)
            continue;
        const int node = key & keyNodeMask;
        if (node >= eqnode::numNodes)
            continue;
        const int side = stage + ((key & keyPreBit) != 0 ? numStages : 0);
        for (int field = 0; field < eqnode::numFields && field < slotPools.eqPool().laneCount(); ++field)
            slotPools.eqPool().pushValue (slot, field, eqBanks[(size_t) side].value (node, field));
    }
}

void ShaperAudioProcessor::setEqNodeField (int side, int node, int field, float value, int mode)
{
    if (!validSide (side) || node < 0 || node >= eqnode::numNodes || field < 0 || field >= eqnode::numFields ||
        !std::isfinite (value))
        return;
    const float snapped = eqFieldTable.snap (node, field, value);
    auto& bank = eqBanks[(size_t) side];
    const float held = bank.load (node, field);
    if (snapped == held)
        return;
    if (mode == ChangeOrigin::linkPropagation && recordMotionOnPropagation.load() != 0)
        recordEqNodeMotion (side, node, field, held, snapped);
    bank.store (node, field, snapped);
    // A link write (mode 2) pushes the target's slot lane and goes no further.
    eqNodeChanged (side, node, field, mode);
}

void ShaperAudioProcessor::readEqNodes (const juce::ValueTree& state, bool keepEdited)
{
    std::array<juce::ValueTree, eqnode::numSides> bySide;
    for (const auto& child : state)
    {
        if (!child.hasType (eqNodesType))
            continue;
        const int stage = chain::readClampedInt (child[eqStageKey], -1, -1, numStages);
        if (stage < 0 || stage >= numStages)
            continue;
        const bool pre = chain::readInt64 (child[eqPreKey], 0) != 0;
        bySide[(size_t) (stage + (pre ? numStages : 0))] = child;
    }
    // A cell recalled from the pad leaves the fields the user edited by hand while morphing.
    const bool keepsMarked = keepEdited && eqNodeMorph.marksSet();
    eqnode::PlainValues loaded;
    for (int side = 0; side < eqnode::numSides; ++side)
    {
        auto& values = eqBanks[(size_t) side].values;
        if (!keepsMarked)
            eqnode::readEqNodes (values, eqFieldTable, bySide[(size_t) side]);
        else
        {
            eqnode::readEqNodes (loaded, eqFieldTable, bySide[(size_t) side]);
            for (int i = 0; i < eqnode::numNodeValues; ++i)
                if (!eqNodeMorph.isMarked (side, i / eqnode::numFields, i % eqnode::numFields))
                    values[(size_t) i].store (loaded[(size_t) i], std::memory_order_relaxed);
        }
        ensureStageEqEngine (side);
    }
    for (int stage = 0; stage < numStages; ++stage)
        publishEqNodeClaims (stage);
    eqDirty.store (1);
}

void ShaperAudioProcessor::readEqNodesForSide (int side, const juce::ValueTree& tree)
{
    if (!validSide (side))
        return;
    eqnode::readEqNodes (eqBanks[(size_t) side].values, eqFieldTable, tree);
    ensureStageEqEngine (side);
    eqDirty.store (1);
    publishEqNodeClaims (side % numStages);
}

void ShaperAudioProcessor::resetStageEqNodes (int stage)
{
    if (stage < 0 || stage >= numStages)
        return;
    for (const int side : { stage, stage + numStages })
        eqBanks[(size_t) side].resetToDefaults();
    eqDirty.store (1);
    publishEqNodeClaims (stage);
}

void ShaperAudioProcessor::copyStageEqNodes (int from, int to)
{
    if (from < 0 || from >= numStages || to < 0 || to >= numStages || from == to)
        return;
    for (const int offset : { 0, (int) numStages })
    {
        eqBanks[(size_t) (to + offset)].copyValuesFrom (eqBanks[(size_t) (from + offset)]);
        ensureStageEqEngine (to + offset);
    }
    eqDirty.store (1);
    publishEqNodeClaims (to);
}

int ShaperAudioProcessor::resetEqNodes (int stage)
{
    if (stage < 0 || stage >= numStages)
        return 0;
    const ChangeOrigin scope (ChangeOrigin::userEdit);
    int changed = 0;
    for (int side : { stage, stage + (int) numStages })
    {
        auto& bank = eqBanks[(size_t) side];
        // A field counts when its value and its default differ after both are snapped, so a value
        // a hair off its default is no change.
        for (int node = 0; node < eqnode::numNodes; ++node)
            for (int field = 0; field < eqnode::numFields; ++field)
            {
                const float stored = bank.load (node, field);
                const float fallback = eqFieldTable.entry (node, field).defaultValue;
                if (stored != fallback &&
                    eqFieldTable.snap (node, field, stored) != eqFieldTable.snap (node, field, fallback))
                    ++changed;
            }
        bank.resetToDefaults();
    }
    eqDirty.store (1);
    publishEqNodeClaims (stage);
    return changed;
}

} // namespace shaper
