// The EQ-node model: the banks and their parameters, the changes, gestures and motions the banks
// report (user marks, slot lanes, edit marks, copies to linked stages), host values, node and
// stage resets and copies, and the claims pushed into the "eq" pool's slots.

#include "processor/eqnodes/EqNodes.h"

#include "engine/StageId.h"
#include "params/ChangeOrigin.h"
#include "params/ProgrammaticChange.h"
#include "processor/audio/StageEqEngines.h"
#include "processor/pools/SlotPools.h"

#include <cmath>
#include <utility>

namespace shaper
{

namespace
{
    // These are field positions within a node. gainField to qField also serves as a range: fields
    // 0, 1 and 2 are the ones whose motion is recorded, and every other field falls outside it.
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

    // Flat position of one field over all sides: side 1, node 2, field 3 gives numNodeValues + 2 *
    // numFields + 3. Nothing is checked here, so a caller validates the three indexes first.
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
        // A copy would put the old byte back a second time, at the end of its own life.
        RecordMotionScope (const RecordMotionScope&) = delete;
        RecordMotionScope& operator= (const RecordMotionScope&) = delete;

        std::atomic<std::uint8_t>& byte;
        std::uint8_t saved;
    };
} // namespace

EqNodes::EqNodes (EqNodeServices& servicesToUse, SlotPools& pools) noexcept
    : services (servicesToUse)
    , slotPools (pools)
{
}

// The field table is built before any bank is bound to it and reset. Each stage owns two banks, at
// side = stage and side = stage + numStages, which is why side % numStages gives the stage back
// elsewhere.
void EqNodes::bindBanks()
{
    fieldTable.build();
    for (int stage = 0; stage < numStages; ++stage)
        for (int side : { stage, stage + numStages })
        {
            banks[(size_t) side].bind (&fieldTable, this, side);
            banks[(size_t) side].resetToDefaults();
        }
}

eqnode::EqNodeParam* EqNodes::findEqNodeParameter (const juce::String& id)
{
    int side = 0, node = 0, field = 0;
    // The text test turns away other ids before the parse. The parsed indexes go to the bank
    // unchecked, so a successful parse has to mean they are in range.
    if (!id.contains ("eqNode") || !eqnode::parseEqNodeParamId (id, side, node, field))
        return nullptr;
    return banks[(size_t) side].parameter (node, field);
}

std::atomic<float>* EqNodes::findEqNodeValue (const juce::String& id) noexcept
{
    int side = 0, node = 0, field = 0;
    if (!id.contains ("eqNode") || !eqnode::parseEqNodeParamId (id, side, node, field))
        return nullptr;
    return &banks[(size_t) side].value (node, field);
}

//==============================================================================
// What the banks report

void EqNodes::eqNodeFieldChanged (int side, int node, int field)
{
    // The origin is read from the scope open on the calling thread; with none open it is 0.
    eqNodeChanged (side, node, field, ChangeOrigin::isActiveOnThisThread() ? ChangeOrigin::current() : 0);
}

void EqNodes::eqNodeGesture (int side, int node, int field, bool starting)
{
    if (!services.onMessageThread()) // Thread guard: refused off the message thread.
        return;
    if (!validSide (side) || !validNodeField (node, field))
        return;
    // The entry remembers the very parameter on which the gesture was begun, so the end reaches
    // that same parameter even if the node has since been given another slot.
    auto& lane = gestureLanes[valueIndex (side, node, field)];
    // A gesture still open on this field is closed first, so the host never keeps a dangling one.
    if (auto* open = std::exchange (lane, nullptr))
        open->endChangeGesture();
    if (!starting)
        return;

    bool changed = false;
    const int slot = slotPools.eqPool().claim (SlotPools::eqKey (side, node), &changed);
    // Without a slot there is no lane to hold a gesture: the entry stays null and the later end
    // call does nothing.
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

void EqNodes::eqNodeMotion (int side, int node, int field, float oldValue, float newValue)
{
    if (!services.onMessageThread()) // Thread guard: refused off the message thread.
        return;
    if (!validSide (side) || field < gainField || field > qField || node < 0 || node >= eqnode::numNodes)
        return;
    // Motion counts only while the node is being dragged and audio runs, so a change made outside
    // a gesture leaves no recorded motion.
    if (banks[(size_t) side].gestureDepthOf (node) < 1 || !services.audioIsRunning())
        return;
    services.recordMotion (side, node, field, oldValue, newValue);
}

void EqNodes::eqNodeChanged (int side, int node, int field, int origin)
{
    if (!validSide (side) || !validNodeField (node, field))
        return;
    // The hand-over point: off the message thread a change leaves its work for the next tick.
    if (services.onMessageThread())
        applyEqNodeChange (side, node, field, origin);
    else
        deferEqNodeChange (side);
}

// Only the side survives the hand-over: the node, field and origin are dropped, so this path sets
// no user or edit mark and propagates nothing to linked stages. The claims are requested per
// stage, the engine per side.
void EqNodes::deferEqNodeChange (int side)
{
    services.eqChanged();
    services.requestClaims (side % numStages);
    services.stageEqEngines().requestStageEqEngine (side);
}

void EqNodes::applyEqNodeChange (int side, int node, int field, int origin)
{
    const int stage = side % numStages;
    services.eqChanged();
    if (origin == ChangeOrigin::userEdit)
        services.markStageUserEdited (stage);
    makeStageEqEngine (side);
    slotPools.pushEqNodeLane (side, node, field);

    // Other origins end here, with the engine and the slot lane already brought up to date. A link
    // write therefore does not propagate again, which could otherwise bounce between linked
    // stages.
    if (origin != ChangeOrigin::userEdit && origin != ChangeOrigin::initial)
        return;
    // Edit marks are kept only for user edits made while at least two morph cells are filled.
    if (origin == ChangeOrigin::userEdit && services.filledMorphCells() > 1)
    {
        editMarks.markEdited (side, node, field);
    }

    if (!services.linksActive())
        return;
    // The byte tells the link writes made during propagateEdit whether to record motion on their
    // own sides. Dragging field 1 with audio running holds it at 1; a change of the type field, 3,
    // holds it at 0.
    const bool recordsMotion = origin == ChangeOrigin::userEdit && field >= gainField && field <= qField &&
                               banks[(size_t) side].gestureDepthOf (node) > 0 && services.audioIsRunning();
    const RecordMotionScope recordScope (recordMotionOnPropagation, recordsMotion);
    services.propagateEdit (side, node, field, banks[(size_t) side].load (node, field));
}

// Stores the value directly instead of going through eqNodeChanged, so this path adds no user or
// edit marks and does not push the value back to the slot lane.
void EqNodes::applyHostEqValue (int side, int node, int field, float value) noexcept
{
    if (!validSide (side) || !validNodeField (node, field))
        return;
    auto& bank = banks[(size_t) side];
    // The user's drag of the node wins over the host's lane.
    if (bank.gestureDepthOf (node) > 0)
        return;
    // Snapping comes before the comparison, so a host value that lands on the step already held
    // causes no engine work or propagation.
    const float snapped = fieldTable.snap (node, field, value);
    if (bank.load (node, field) == snapped)
        return;
    bank.store (node, field, snapped);
    services.eqChanged();
    ensureStageEqEngine (side);
    services.propagateHostValue (side, node, field, snapped);
}

//==============================================================================
// Setting, resetting and copying

void EqNodes::setEqNodeField (int side, int node, int field, float value, int mode)
{
    // A NaN compares unequal to everything and could pass the unchanged test below, so non-finite
    // values are refused at the start.
    if (!validSide (side) || node < 0 || node >= eqnode::numNodes || field < 0 || field >= eqnode::numFields ||
        !std::isfinite (value))
        return;
    const float snapped = fieldTable.snap (node, field, value);
    auto& bank = banks[(size_t) side];
    const float held = bank.load (node, field);
    if (snapped == held)
        return;
    // The held value is read before the store so that the motion carries both ends. The byte
    // stands in for a gesture on this side: the drag is on the source node.
    if (mode == ChangeOrigin::linkPropagation && recordMotionOnPropagation.load() != 0)
        services.recordMotion (side, node, field, held, snapped);
    bank.store (node, field, snapped);
    // A link write (mode 2) pushes the target's slot lane and goes no further.
    eqNodeChanged (side, node, field, mode);
}

// Each field goes through setEqNodeField as a user edit, so those that change also set marks and
// reach linked stages.
void EqNodes::resetEqNode (int side, int node)
{
    if (!validSide (side) || node < 0 || node >= eqnode::numNodes)
        return;
    const ProgrammaticChange programmatic;
    auto resetField = [&] (int field)
    { setEqNodeField (side, node, field, fieldTable.entry (node, field).defaultValue, ChangeOrigin::userEdit); };
    for (const int field : { gainField, typeField, enabledField })
        resetField (field);
    // Field 0 is already done and 3 and 10 are skipped, so this takes 1, 2, 4 to 9 and any field
    // after 10.
    for (int field = 1; field < eqnode::numFields; ++field)
        if (field != typeField && field != enabledField)
            resetField (field);
    // Released last, because the resets above still push values to the node's lanes.
    slotPools.eqPool().release (SlotPools::eqKey (side, node));
}

int EqNodes::resetEqNodes (int stage)
{
    if (stage < 0 || stage >= numStages)
        return 0;
    // Any field change reported on this thread during the reset reads as a user edit.
    const ChangeOrigin scope (ChangeOrigin::userEdit);
    int changed = 0;
    for (int side : { stage, stage + (int) numStages })
    {
        auto& bank = banks[(size_t) side];
        // A field counts when its value and its default differ after both are snapped, so a value
        // a hair off its default is no change.
        for (int node = 0; node < eqnode::numNodes; ++node)
            for (int field = 0; field < eqnode::numFields; ++field)
            {
                const float stored = bank.load (node, field);
                const float fallback = fieldTable.entry (node, field).defaultValue;
                if (stored != fallback &&
                    fieldTable.snap (node, field, stored) != fieldTable.snap (node, field, fallback))
                    ++changed;
            }
        bank.resetToDefaults();
    }
    services.eqChanged();
    publishEqNodeClaims (stage);
    return changed;
}

// Unlike resetEqNodes, this opens no user-edit scope and counts nothing. Claimed slots stay
// claimed and receive the default values.
void EqNodes::resetStageEqNodes (int stage)
{
    if (stage < 0 || stage >= numStages)
        return;
    for (const int side : { stage, stage + numStages })
        banks[(size_t) side].resetToDefaults();
    services.eqChanged();
    publishEqNodeClaims (stage);
}

void EqNodes::copyStageEqNodes (int from, int to)
{
    if (from < 0 || from >= numStages || to < 0 || to >= numStages || from == to)
        return;
    // Both sides are copied: from stage 2 to stage 5, bank 2 goes to 5, then numStages + 2 to
    // numStages + 5.
    for (const int offset : { 0, (int) numStages })
    {
        banks[(size_t) (to + offset)].copyValuesFrom (banks[(size_t) (from + offset)]);
        ensureStageEqEngine (to + offset);
    }
    services.eqChanged();
    publishEqNodeClaims (to);
}

// Brings the lanes in line after a bulk change that bypassed the per-field path. It makes and
// releases no claims: free slots and those of other stages are passed over.
void EqNodes::publishEqNodeClaims (int stage)
{
    if (stage < 0 || stage >= numStages)
        return;
    const auto claims = slotPools.eqPool().claims();
    for (int slot = 0; slot < slotPools.eqPool().slotCount(); ++slot)
    {
        const int key = claims.keys[(size_t) slot];
        if (key == pool::noClaim)
            continue;
        const int side = SlotPools::eqKeySide (key);
        const int node = SlotPools::eqKeyNode (key);
        if ((side != stage && side != stage + numStages) || node >= eqnode::numNodes)
            continue;
        // Bounded by both counts, so a pool with fewer lanes than a node has fields takes only the
        // first fields.
        for (int field = 0; field < eqnode::numFields && field < slotPools.eqPool().laneCount(); ++field)
            slotPools.eqPool().pushValue (slot, field, banks[(size_t) side].value (node, field));
    }
}

// Indexes out of range answer false and never reach the marks.
bool EqNodes::eqEditMark (int side, int node, int field) const noexcept
{
    return validSide (side) && validNodeField (node, field) && editMarks.isMarked (side, node, field);
}

} // namespace shaper
