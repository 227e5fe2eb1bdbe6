// What the slot pools ask of ShaperAudioProcessor (claimant curves, EQ values, lane bindings, where
// host changes of claimed lanes go), and the EQ-node change handling every EQ node field change
// ends in (host values, user marks, slot lanes, edit marks, copies to linked stages, resets).

#include "processor/ShaperAudioProcessor.h"

#include "params/ChangeOrigin.h"
#include "params/EqFields.h"
#include "params/ProgrammaticChange.h"

#include <cmath>

namespace shaper
{

namespace
{
    constexpr int gainField = 0;
    constexpr int qField = 2;
    constexpr int typeField = 3;
    constexpr int enabledField = 10;

    bool validSide (int side) noexcept
    {
        return side >= 0 && side < eqnode::numSides;
    }

    bool validNodeField (int node, int field) noexcept
    {
        return node >= 0 && node < eqnode::numNodes && field >= 0 && field < eqnode::numFields;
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
// What the slot pools ask of the processor

void ShaperAudioProcessor::PoolServices::eqLaneChanged() noexcept
{
    processor.eqDirty.store (1);
}

void ShaperAudioProcessor::PoolServices::curveLaneChanged() noexcept
{
    processor.changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
}

void ShaperAudioProcessor::PoolServices::claimedLaneEdited (int stage)
{
    processor.markStageUserEdited (stage);
}

void ShaperAudioProcessor::PoolServices::hostEqValue (int side, int node, int field, float value) noexcept
{
    processor.applyHostEqValue (side, node, field, value);
}

model::CurveModel& ShaperAudioProcessor::PoolServices::claimedCurve (int stage, int layer)
{
    return processor.curveForEdit (stage, layer);
}

bool ShaperAudioProcessor::PoolServices::curveHasNode (int stage, int layer, std::uint32_t uid)
{
    auto& record = processor.stageArea.stage (stage);
    if (record.layers[(size_t) layer].nodeIndexOfUid (uid) >= 0)
        return true;
    const auto* ghost = record.frames.ghost.curve.get();
    return layer == 0 && ghost != nullptr && ghost->nodeIndexOfUid (uid) >= 0;
}

float ShaperAudioProcessor::PoolServices::eqNodeValue (int side, int node, int field)
{
    return processor.eqBanks[(size_t) side].load (node, field);
}

std::array<float, pool::nodeLaneCount> ShaperAudioProcessor::PoolServices::nodeSlotValues (const model::CurveNode& node)
{
    return nodeLaneValues (node);
}

std::array<float, pool::segmentLaneCount>
ShaperAudioProcessor::PoolServices::segmentSlotValues (int slot, int stage, int layer, const model::CurveModel& curve,
                                                       int index)
{
    processor.refreshLaneBinding (slot);
    return processor.readSlotLaneValues (slot, stage, layer, curve, index);
}

juce::String ShaperAudioProcessor::PoolServices::boundLaneName (int key, int lane, const juce::String& defaultName)
{
    return processor.boundLaneName (key, lane, defaultName);
}

void ShaperAudioProcessor::PoolServices::parameterInfoChanged()
{
    processor.reportParameterInfoChanged();
}

//==============================================================================
// EQ-node change handling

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
    const int slot = slotPools.eqPool().claim (SlotPools::eqKey (side, node), &changed);
    if (slot < 0)
        return;
    if (changed)
        slotPools.eqPool().pulseGestures (slot);
    if (auto* parameter = slotPools.eqPool().laneParameter (slot, field))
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
    slotPools.pushEqNodeLane (side, node, field);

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
    slotPools.eqPool().release (SlotPools::eqKey (side, node));
}

bool ShaperAudioProcessor::eqEditMark (int side, int node, int field) const noexcept
{
    return validSide (side) && validNodeField (node, field) && eqNodeMorph.isMarked (side, node, field);
}

} // namespace shaper
