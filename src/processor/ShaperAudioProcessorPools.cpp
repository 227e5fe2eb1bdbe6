// Slot-pool claims of ShaperAudioProcessor: the owner of the "eq", "node" and "seg" pools (labels,
// pushed claimant values, host changes of claimed lanes), the curve and EQ slot operations the
// editor's slot menus use, and the EQ-node change handling every EQ node field change ends in
// (user marks, slot lanes, edit marks, copies to linked stages, resets).

#include "processor/ShaperAudioProcessor.h"

#include "params/ChangeOrigin.h"
#include "params/EqFields.h"
#include "params/ProgrammaticChange.h"

#include <cmath>

namespace shaper
{

namespace
{
    constexpr int eqPoolKind = 0;
    constexpr int nodePoolKind = 1;
    constexpr int segPoolKind = 2;
    constexpr int keyStageShift = 28;
    constexpr int keyLayerShift = 27;
    constexpr int keyPreBit = 1 << 27;
    constexpr int keyNodeMask = keyPreBit - 1;
    constexpr int eqSlotsClaimable = 16;
    constexpr int gainField = 0;
    constexpr int qField = 2;
    constexpr int typeField = 3;
    constexpr int enabledField = 10;

    const juce::String& dot()
    {
        static const juce::String text (juce::CharPointer_UTF8 (" \xc2\xb7 "));
        return text;
    }

    bool validSide (int side) noexcept
    {
        return side >= 0 && side < eqnode::numSides;
    }

    bool validNodeField (int node, int field) noexcept
    {
        return node >= 0 && node < eqnode::numNodes && field >= 0 && field < eqnode::numFields;
    }

    int keyStage (int key) noexcept
    {
        return (int) ((std::uint32_t) key >> keyStageShift);
    }

    int keyLayer (int key) noexcept
    {
        return (int) (((std::uint32_t) key >> keyLayerShift) & 1u);
    }

    std::uint32_t keyUid (int key) noexcept
    {
        return (std::uint32_t) key & model::CurveModel::maxNodeUid;
    }

    size_t valueIndex (int side, int node, int field) noexcept
    {
        return (size_t) (side * eqnode::numNodeValues + node * eqnode::numFields + field);
    }

    // Holds the record-motion byte for one propagation and puts the old value back on any exit.
    struct RecordMotionScope
    {
        RecordMotionScope (std::atomic<std::uint8_t>& byteToHold, bool record) noexcept
            : byte (byteToHold)
            , saved (byteToHold.exchange (record ? 1 : 0))
        {
        }
        ~RecordMotionScope() { byte.store (saved); }
        RecordMotionScope (const RecordMotionScope&) = delete;
        RecordMotionScope& operator= (const RecordMotionScope&) = delete;

        std::atomic<std::uint8_t>& byte;
        std::uint8_t saved;
    };
} // namespace

//==============================================================================
// Pool owner

void ShaperAudioProcessor::PoolOwner::laneChanged (int, int, juce::AudioProcessorParameter*)
{
    if (kind == eqPoolKind)
        processor.eqDirty.store (1);
    else
        processor.changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
}

void ShaperAudioProcessor::PoolOwner::hostLaneValue (int key, int lane, float plainValue)
{
    processor.markStageUserEdited (keyStage (key));
    // Curve lanes are read where they are used; only EQ lanes write their claimant here.
    if (kind != eqPoolKind)
        return;
    processor.applyHostEqValue (eqKeySide (key), key & keyNodeMask, lane, plainValue);
}

juce::String ShaperAudioProcessor::PoolOwner::claimLabel (int key)
{
    if (kind == eqPoolKind)
        return eqClaimLabel (key);
    return processor.curveClaimLabel (kind == nodePoolKind, key);
}

void ShaperAudioProcessor::PoolOwner::pushClaimValues (int slot, int key)
{
    if (kind == eqPoolKind)
        processor.pushEqClaimValues (slot);
    else
        processor.pushCurveClaimValues (kind == nodePoolKind, slot, key);
}

void ShaperAudioProcessor::PoolOwner::parameterInfoChanged()
{
    processor.reportParameterInfoChanged();
}

juce::String ShaperAudioProcessor::PoolOwner::laneNameFor (int key, int lane, const juce::String& defaultName)
{
    if (kind == segPoolKind)
        return processor.boundLaneName (key, lane, defaultName);
    return defaultName;
}

//==============================================================================
// Curve slots

model::CurveModel& ShaperAudioProcessor::curveForClaim (int stage, int layer)
{
    return curveForEdit (juce::jlimit (0, numStages - 1, stage), layer == 1 ? 1 : 0);
}

void ShaperAudioProcessor::assignCurveSlot (bool isNodePool, int stage, int nodeIndex, int layer, int slot)
{
    if (stage < 0 || stage >= numStages || (layer != 0 && layer != 1))
        return;
    const auto& curve = curveForEdit (stage, layer);
    if (nodeIndex < 0 || nodeIndex >= (int) curve.nodes.size())
        return;
    auto& slotPool = isNodePool ? nodePool : segmentPool;
    const int key = nodeClaimKey (stage, layer, curve.nodes[(size_t) nodeIndex].uid);
    if (slot < 0)
        slotPool.release (key);
    else
        slotPool.assign (key, slot);
}

int ShaperAudioProcessor::curveSlotOf (bool isNodePool, int stage, int nodeIndex, int layer)
{
    if (stage < 0 || stage >= numStages || (layer != 0 && layer != 1))
        return -1;
    const auto& curve = curveForClaim (stage, layer);
    if (nodeIndex < 0 || nodeIndex >= (int) curve.nodes.size())
        return -1;
    const auto& slotPool = isNodePool ? nodePool : segmentPool;
    const int key = nodeClaimKey (stage, layer, curve.nodes[(size_t) nodeIndex].uid);
    for (int slot = 0; slot < slotPool.slotCount(); ++slot)
        if (slotPool.keyOf (slot) == key)
            return slot;
    return -1;
}

juce::String ShaperAudioProcessor::curveSlotLabel (bool isNodePool, int slot)
{
    const auto& slotPool = isNodePool ? nodePool : segmentPool;
    const int key = slotPool.keyOf (slot);
    juce::String label = juce::String (slot + 1) + "   ";
    label += key == pool::noClaim ? juce::String ("free") : curveClaimLabel (isNodePool, key);
    if (slotPool.isLocked (slot))
        label += "   (locked)";
    return label;
}

juce::String ShaperAudioProcessor::curveClaimLabel (bool isNodePool, int key)
{
    const int stage = keyStage (key);
    if (stage >= numStages)
        return "?";
    const int layer = keyLayer (key);
    juce::String label = stageLabel (stage) + (layer == 0 ? " A" : " B") + dot() + (isNodePool ? "node " : "seg ");
    const auto uid = keyUid (key);
    const int index = uid != 0 ? curveForClaim (stage, layer).nodeIndexOfUid (uid) : -1;
    return label + (index >= 0 ? juce::String (index + 1) : juce::String ("?"));
}

bool ShaperAudioProcessor::isCurveClaimAlive (int key)
{
    const int stage = keyStage (key);
    const auto uid = keyUid (key);
    if (stage >= numStages || uid == 0)
        return false;
    const int layer = keyLayer (key);
    auto& record = stageArea.stage (stage);
    if (record.layers[(size_t) layer].nodeIndexOfUid (uid) >= 0)
        return true;
    const auto* ghost = record.frames.ghost.curve.get();
    return layer == 0 && ghost != nullptr && ghost->nodeIndexOfUid (uid) >= 0;
}

void ShaperAudioProcessor::pushCurveClaimValues (bool isNodePool, int slot, int key)
{
    const int stage = keyStage (key);
    const auto uid = keyUid (key);
    if (stage >= numStages || uid == 0)
        return;
    const int layer = keyLayer (key);
    const auto& curve = curveForClaim (stage, layer);
    const int index = curve.nodeIndexOfUid (uid);
    if (index < 0)
        return;

    if (isNodePool)
    {
        const auto values = nodeLaneValues (curve.nodes[(size_t) index]);
        for (int lane = 0; lane < std::min (nodePool.laneCount(), pool::nodeLaneCount); ++lane)
        {
            nodePool.pushValue (slot, lane, values[(size_t) lane]);
            nodePool.lastValue (slot, lane) = values[(size_t) lane];
        }
        return;
    }

    refreshLaneBinding (slot);
    const auto values = readSlotLaneValues (slot, stage, layer, curve, index);
    for (int lane = 0; lane < std::min (segmentPool.laneCount(), pool::segmentLaneCount); ++lane)
    {
        const float value = values[(size_t) lane];
        if (!std::isfinite (value))
            continue;
        segmentPool.pushValue (slot, lane, value);
        segmentPool.lastValue (slot, lane) = value;
    }
}

void ShaperAudioProcessor::refreshCurveSlotNodeIndexes()
{
    for (const bool isNodePool : { true, false })
    {
        auto& slotPool = isNodePool ? nodePool : segmentPool;
        auto& cached = curveSlotNodeIndexes[isNodePool ? 0 : 1];
        bool marked = false;
        for (int slot = 0; slot < slotPool.slotCount() && slot < pool::maxSlots; ++slot)
        {
            const int key = slotPool.keyOf (slot);
            int index = -1;
            if (key != pool::noClaim && keyUid (key) != 0 && keyStage (key) < numStages)
                index = curveForClaim (keyStage (key), keyLayer (key)).nodeIndexOfUid (keyUid (key));
            if (index != cached[(size_t) slot])
            {
                cached[(size_t) slot] = index;
                marked = true;
            }
        }
        if (marked)
            slotPool.refreshLiveNames();
    }
    if (segPoolRelabel.exchange (false))
        segmentPool.refreshLiveNames();
}

//==============================================================================
// EQ slots

int ShaperAudioProcessor::eqKey (int side, int node) noexcept
{
    const int stage = side % numStages;
    return (stage << keyStageShift) | (side >= numStages ? keyPreBit : 0) | (node & keyNodeMask);
}

int ShaperAudioProcessor::eqKeySide (int key) noexcept
{
    return keyStage (key) + ((key & keyPreBit) != 0 ? numStages : 0);
}

juce::String ShaperAudioProcessor::eqClaimLabel (int key)
{
    const int stage = keyStage (key);
    if (stage >= numStages)
        return "?";
    return stageLabel (stage) + ((key & keyPreBit) != 0 ? " pre" : "") + dot() + "node " +
           juce::String ((key & keyNodeMask) + 1);
}

bool ShaperAudioProcessor::eqSlotClaim (int slot, int& side, int& node) const noexcept
{
    if (slot < 0 || slot >= eqSlotsClaimable || slot >= eqPool.slotCount())
        return false;
    const int key = eqPool.keyOf (slot);
    if (key == pool::noClaim)
        return false;
    side = eqKeySide (key);
    node = key & keyNodeMask;
    return true;
}

int ShaperAudioProcessor::eqSlotOf (int side, int node) const noexcept
{
    if (!validSide (side) || node < 0 || node >= eqnode::numNodes)
        return -1;
    const int key = eqKey (side, node);
    for (int slot = 0; slot < eqPool.slotCount(); ++slot)
        if (eqPool.keyOf (slot) == key)
            return slot;
    return -1;
}

void ShaperAudioProcessor::assignEqSlot (int side, int node, int slot)
{
    if (!validSide (side) || node < 0 || node >= eqnode::numNodes)
        return;
    if (slot < 0)
        eqPool.release (eqKey (side, node));
    else
        eqPool.assign (eqKey (side, node), slot);
}

juce::String ShaperAudioProcessor::eqSlotLabel (int slot)
{
    const int key = eqPool.keyOf (slot);
    juce::String label = juce::String (slot + 1) + "   ";
    label += key == pool::noClaim ? juce::String ("free") : eqClaimLabel (key);
    if (eqPool.isLocked (slot))
        label += "   (locked)";
    return label;
}

void ShaperAudioProcessor::pushEqClaimValues (int slot)
{
    int side = 0, node = 0;
    if (!eqSlotClaim (slot, side, node) || !validSide (side) || node >= eqnode::numNodes)
        return;
    for (int field = 0; field < eqnode::numFields && field < eqPool.laneCount(); ++field)
        eqPool.pushValue (slot, field, eqBanks[(size_t) side].load (node, field));
}

void ShaperAudioProcessor::pushEqNodeLane (int side, int node, int field)
{
    const int slot = eqSlotOf (side, node);
    if (slot >= 0 && field >= 0 && field < eqPool.laneCount())
        eqPool.pushValue (slot, field, eqBanks[(size_t) side].load (node, field));
}

void ShaperAudioProcessor::applyHostEqValue (int side, int node, int field, float value) noexcept
{
    if (!validSide (side) || !validNodeField (node, field))
        return;
    auto& bank = eqBanks[(size_t) side];
    // The user's drag of the node wins over the host's lane.
    if (bank.gestureDepthOf (node) > 0)
        return;
    const float snapped = eqFieldTable.snap (node, field, value);
    if (bank.load (node, field) == snapped)
        return;
    bank.store (node, field, snapped);
    eqDirty.store (1);
    ensureStageEqEngine (side);
    linkManager.propagateEqLink (side, node, field, snapped);
    if (linkManager.getLinkTables().anyLinkActive())
        linkManager.enqueueEqLinkChange (side, node, field, snapped);
}

//==============================================================================
// EQ-node change handling

void ShaperAudioProcessor::eqNodeFieldChanged (int side, int node, int field)
{
    eqNodeChanged (side, node, field, ChangeOrigin::isActiveOnThisThread() ? ChangeOrigin::current() : 0);
}

void ShaperAudioProcessor::eqNodeGesture (int side, int node, int field, bool starting)
{
    if (!validSide (side) || !validNodeField (node, field) || !onMessageThread())
        return;
    auto& lane = eqGestureLanes[valueIndex (side, node, field)];
    // A gesture still open on this field is closed first, so the host never keeps a dangling one.
    if (auto* open = std::exchange (lane, nullptr))
        open->endChangeGesture();
    if (!starting)
        return;

    bool changed = false;
    const int slot = eqPool.claim (eqKey (side, node), &changed);
    if (slot < 0)
        return;
    if (changed)
        eqPool.pulseGestures (slot);
    if (auto* parameter = eqPool.laneParameter (slot, field))
    {
        lane = parameter;
        parameter->beginChangeGesture();
    }
}

void ShaperAudioProcessor::eqNodeMotion (int side, int node, int field, float oldValue, float newValue)
{
    if (!validSide (side) || field < gainField || field > qField || node < 0 || node >= eqnode::numNodes)
        return;
    if (eqBanks[(size_t) side].gestureDepthOf (node) < 1 || !onMessageThread() || !audioIsRunning())
        return;
    recordEqNodeMotion (side, node, field, oldValue, newValue);
}

void ShaperAudioProcessor::eqNodeChanged (int side, int node, int field, int origin)
{
    if (!validSide (side) || !validNodeField (node, field))
        return;
    const int stage = side % numStages;

    if (!onMessageThread())
    {
        eqDirty.store (1);
        pendingClaimsMask.fetch_or (1u << stage);
        ensureStageEqEngine (side);
        return;
    }

    eqDirty.store (1);
    if (origin == ChangeOrigin::userEdit)
        markStageUserEdited (stage);
    ensureStageEqEngine (side);
    pushEqNodeLane (side, node, field);

    if (origin != ChangeOrigin::userEdit && origin != ChangeOrigin::initial)
        return;
    if (origin == ChangeOrigin::userEdit && countMorphCells() > 1)
    {
        eqNodeMorph.markEdited (side, node, field);
    }

    if (!linkManager.state().anyActive())
        return;
    const bool recordsMotion = origin == ChangeOrigin::userEdit && field >= gainField && field <= qField &&
                               eqBanks[(size_t) side].gestureDepthOf (node) > 0 && audioIsRunning();
    const RecordMotionScope recordScope (recordMotionOnPropagation, recordsMotion);
    linkManager.propagateEqNodeEdit (side, node, field, eqBanks[(size_t) side].load (node, field));
}

void ShaperAudioProcessor::resetEqNode (int side, int node)
{
    if (!validSide (side) || node < 0 || node >= eqnode::numNodes)
        return;
    const ProgrammaticChange programmatic;
    auto resetField = [&] (int field)
    { setEqNodeField (side, node, field, eqFieldTable.entry (node, field).defaultValue, ChangeOrigin::userEdit); };
    for (const int field : { gainField, typeField, enabledField })
        resetField (field);
    for (int field = 1; field < eqnode::numFields; ++field)
        if (field != typeField && field != enabledField)
            resetField (field);
    eqPool.release (eqKey (side, node));
}

bool ShaperAudioProcessor::eqEditMark (int side, int node, int field) const noexcept
{
    return validSide (side) && validNodeField (node, field) && eqNodeMorph.isMarked (side, node, field);
}

} // namespace shaper
