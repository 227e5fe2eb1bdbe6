// The slot pools of an instance: their owners, the claim keys, the curve and EQ slot operations of
// the slot menus and the "SLOTPOOLS" part of the state tree.

#include "processor/pools/SlotPools.h"

#include "chain/TreeValues.h"
#include "engine/StageId.h"
#include "params/EqFieldTable.h"
#include "params/EqFields.h"
#include "params/ParamIds.h"
#include "params/PoolKind.h"
#include "state/StateTreeKeys.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    // Compared with PoolOwner::kind to tell which pool a callback belongs to.
    constexpr int eqPoolKind = 0;
    constexpr int nodePoolKind = 1;
    constexpr int segPoolKind = 2;
    // A claim key packs its target into 32 bits: the stage in bits 28 to 31, then bit 27 as the
    // layer for curve keys or the "pre" flag for EQ keys, and the node uid or node index below.
    // The two layouts share bit 27, so a key has meaning only together with its pool.
    constexpr int keyStageShift = 28;
    constexpr int keyLayerShift = 27;
    constexpr int keyPreBit = 1 << 27;
    constexpr int keyNodeMask = keyPreBit - 1;
    constexpr int eqSlotsClaimable = 16;
    const juce::Identifier poolsType{ "SLOTPOOLS" };

    // The separator is given as explicit UTF-8, because a juce::String built from a plain char
    // pointer expects ASCII. It is built on the first call and shared afterwards.
    const juce::String& dot()
    {
        static const juce::String text (juce::CharPointer_UTF8 (" \xc2\xb7 "));
        return text;
    }

    bool validSide (int side) noexcept
    {
        return side >= 0 && side < eqnode::numSides;
    }

    // The shift is done unsigned because a stage of 8 or more sets the sign bit. Stage 9 makes a
    // negative int, and a signed shift would give -7 where this gives 9.
    int keyStage (int key) noexcept
    {
        return (int) ((std::uint32_t) key >> keyStageShift);
    }

    int keyLayer (int key) noexcept
    {
        return (int) (((std::uint32_t) key >> keyLayerShift) & 1u);
    }

    // A result of 0 stands for "no node"; the curve functions below test for it before they look a
    // node up.
    std::uint32_t keyUid (int key) noexcept
    {
        return (std::uint32_t) key & model::CurveModel::maxNodeUid;
    }
} // namespace

// Each pool gets its own owner object, so one PoolOwner class can serve all three and branch on
// its kind.
SlotPools::SlotPools (SlotPoolServices& servicesToUse)
    : services (servicesToUse)
    , eq (pool::eqKind(), &eqOwner, eqfields::makeFieldSpecs())
    , node (pool::nodeKind(), &nodeOwner, pool::nodeLaneDescs())
    , segment (pool::segKind(), &segmentOwner, pool::segmentLaneDescs())
{
}

void SlotPools::bindParameters (juce::AudioProcessorValueTreeState& tree, const std::atomic<std::uint32_t>* touchClock)
{
    // Looks each identifier up in the tree itself; a caller with a quicker lookup can pass its own
    // finder to the other overload.
    bindParameters (tree, touchClock,
                    [&tree] (const juce::String& id) {
                        return pool::SlotPool::Found{ tree.getParameter (id), tree.getRawParameterValue (id) };
                    });
}

void SlotPools::bindParameters (juce::AudioProcessorValueTreeState& tree, const std::atomic<std::uint32_t>* touchClock,
                                const pool::SlotPool::Finder& find)
{
    eq.bindParameters (tree, find);
    node.bindParameters (tree, find);
    segment.bindParameters (tree, find);
    // The touch clock goes to the two curve pools; the EQ pool is bound without it.
    node.setTouchClock (touchClock);
    segment.setTouchClock (touchClock);
}

void SlotPools::unbindParameters()
{
    eq.unbindParameters();
    node.unbindParameters();
    segment.unbindParameters();
}

// The stage number is part of the key, so all three pools must swap together. If one were left
// out, its claims would go on naming the old stage position and reach the other stage's nodes.
void SlotPools::swapStageKeys (int stageA, int stageB)
{
    eq.swapStageKeys (stageA, stageB);
    node.swapStageKeys (stageA, stageB);
    segment.swapStageKeys (stageA, stageB);
}

//==============================================================================
// Pool owner

void SlotPools::PoolOwner::laneChanged (int, int, juce::AudioProcessorParameter*)
{
    if (kind == eqPoolKind)
        pools.services.eqLaneChanged();
    else
        pools.services.curveLaneChanged();
}

void SlotPools::PoolOwner::hostLaneValue (int key, int lane, float plainValue)
{
    // The stage sits in the same bits of EQ and curve keys, so this one call serves every pool.
    pools.services.claimedLaneEdited (keyStage (key));
    // Curve lanes are read where they are used; only EQ lanes write their claimant here.
    if (kind != eqPoolKind)
        return;
    pools.services.hostEqValue (eqKeySide (key), eqKeyNode (key), lane, plainValue);
}

juce::String SlotPools::PoolOwner::claimLabel (int key)
{
    if (kind == eqPoolKind)
        return eqClaimLabel (key);
    return pools.curveClaimLabel (kind == nodePoolKind, key);
}

void SlotPools::PoolOwner::pushClaimValues (int slot, int key)
{
    // The EQ branch passes just the slot, as pushEqClaimValues reads the key back from the pool.
    // The claim must already be entered there, or nothing is pushed; the curve branch works from
    // the key it is handed.
    if (kind == eqPoolKind)
        pools.pushEqClaimValues (slot);
    else
        pools.pushCurveClaimValues (kind == nodePoolKind, slot, key);
}

void SlotPools::PoolOwner::parameterInfoChanged()
{
    pools.services.parameterInfoChanged();
}

juce::String SlotPools::PoolOwner::laneNameFor (int key, int lane, const juce::String& defaultName)
{
    if (kind == segPoolKind)
        return pools.services.boundLaneName (key, lane, defaultName);
    return defaultName;
}

//==============================================================================
// Curve slots

int SlotPools::nodeClaimKey (int stage, int layer, std::uint32_t uid) noexcept
{
    // Stage and layer form one number above bit 27. Stage 3, layer 1, uid 5 gives (7 << 27) | 5,
    // or 0x38000005, from which keyStage reads 3, keyLayer 1 and keyUid 5.
    const auto owner = (std::uint32_t) (stage * 2 + layer) << keyLayerShift;
    return (int) (owner | (uid & model::CurveModel::maxNodeUid));
}

std::uint32_t SlotPools::nodeClaimUid (int key, int stage, int layer) noexcept
{
    const auto uid = (std::uint32_t) key & model::CurveModel::maxNodeUid;
    // Comparing everything from bit 27 up checks stage and layer in one step. A free slot or a
    // claim on another curve gives 0, the "no node" uid.
    if (key == pool::noClaim || ((std::uint32_t) key >> keyLayerShift) != (std::uint32_t) (stage * 2 + layer))
        return 0;
    return uid;
}

model::CurveModel& SlotPools::curveForClaim (int stage, int layer)
{
    // Out-of-range stages are clamped and any layer but 1 counts as 0, so a curve always comes
    // back. Callers that must reject a bad stage have to test it before calling.
    return services.claimedCurve (juce::jlimit (0, numStages - 1, stage), layer == 1 ? 1 : 0);
}

void SlotPools::assignCurveSlot (bool isNodePool, int stage, int nodeIndex, int layer, int slot)
{
    if (stage < 0 || stage >= numStages || (layer != 0 && layer != 1))
        return;
    const auto& curve = services.claimedCurve (stage, layer);
    if (nodeIndex < 0 || nodeIndex >= (int) curve.nodes.size())
        return;
    auto& slotPool = isNodePool ? node : segment;
    // The key holds the node's uid, not its index, so the claim stays with the node when others
    // are added or removed before it.
    const int key = nodeClaimKey (stage, layer, curve.nodes[(size_t) nodeIndex].uid);
    // A negative slot means "no slot" and gives up whatever claim the node has.
    if (slot < 0)
        slotPool.release (key);
    else
        slotPool.assign (key, slot);
}

int SlotPools::curveSlotOf (bool isNodePool, int stage, int nodeIndex, int layer)
{
    if (stage < 0 || stage >= numStages || (layer != 0 && layer != 1))
        return -1;
    const auto& curve = curveForClaim (stage, layer);
    if (nodeIndex < 0 || nodeIndex >= (int) curve.nodes.size())
        return -1;
    const auto& slotPool = isNodePool ? node : segment;
    const int key = nodeClaimKey (stage, layer, curve.nodes[(size_t) nodeIndex].uid);
    // The pool is searched by key; -1 tells the caller that the node holds no slot.
    for (int slot = 0; slot < slotPool.slotCount(); ++slot)
        if (slotPool.keyOf (slot) == key)
            return slot;
    return -1;
}

juce::String SlotPools::curveSlotLabel (bool isNodePool, int slot)
{
    const auto& slotPool = isNodePool ? node : segment;
    const int key = slotPool.keyOf (slot);
    // Slots count from 0 in code and from 1 in labels, so slot 0 reads "1".
    juce::String label = juce::String (slot + 1) + "   ";
    label += key == pool::noClaim ? juce::String ("free") : curveClaimLabel (isNodePool, key);
    if (slotPool.isLocked (slot))
        label += "   (locked)";
    return label;
}

juce::String SlotPools::curveClaimLabel (bool isNodePool, int key)
{
    const int stage = keyStage (key);
    // Four stage bits can hold values up to 15, so a key may name a stage that does not exist. It
    // must be caught here, because curveForClaim would clamp it and the label would name the wrong
    // curve.
    if (stage >= numStages)
        return "?";
    const int layer = keyLayer (key);
    juce::String label = stageLabel (stage) + (layer == 0 ? " A" : " B") + dot() + (isNodePool ? "node " : "seg ");
    const auto uid = keyUid (key);
    // The index is looked up from the uid at each call, so the label follows a node that has
    // moved. Index 2 shows as "node 3", while a uid no longer on the curve shows as "?".
    const int index = uid != 0 ? curveForClaim (stage, layer).nodeIndexOfUid (uid) : -1;
    return label + (index >= 0 ? juce::String (index + 1) : juce::String ("?"));
}

// A claim is alive while its stage exists, its uid is not 0 and the curve still has that node.
// dropStaleCurveClaims uses this as its test.
bool SlotPools::isCurveClaimAlive (int key)
{
    const int stage = keyStage (key);
    const auto uid = keyUid (key);
    if (stage >= numStages || uid == 0)
        return false;
    return services.curveHasNode (stage, keyLayer (key), uid);
}

void SlotPools::pushCurveClaimValues (bool isNodePool, int slot, int key)
{
    const int stage = keyStage (key);
    const auto uid = keyUid (key);
    if (stage >= numStages || uid == 0)
        return;
    const int layer = keyLayer (key);
    const auto& curve = curveForClaim (stage, layer);
    const int index = curve.nodeIndexOfUid (uid);
    // The node may have gone since the claim was made; the lanes then keep their values.
    if (index < 0)
        return;

    if (isNodePool)
    {
        const auto values = services.nodeSlotValues (curve.nodes[(size_t) index]);
        // The smaller count bounds the loop, so neither the pool's lanes nor the value array is
        // overrun if the two differ.
        for (int lane = 0; lane < std::min (node.laneCount(), pool::nodeLaneCount); ++lane)
        {
            node.pushValue (slot, lane, values[(size_t) lane]);
            // The lane's last value is set along with the push, so the two agree afterwards.
            node.lastValue (slot, lane) = values[(size_t) lane];
        }
        return;
    }

    const auto values = services.segmentSlotValues (slot, stage, layer, curve, index);
    for (int lane = 0; lane < std::min (segment.laneCount(), pool::segmentLaneCount); ++lane)
    {
        const float value = values[(size_t) lane];
        // A non-finite entry means there is no value for this lane. Skipping it leaves both the
        // parameter and its last value alone, and the remaining lanes are still pushed.
        if (!std::isfinite (value))
            continue;
        segment.pushValue (slot, lane, value);
        segment.lastValue (slot, lane) = value;
    }
}

void SlotPools::dropStaleCurveClaims()
{
    // The pool hands over stage, layer and uid separately; packing them into a key again lets the
    // one liveness test serve both curve pools.
    const auto alive = [this] (int stage, int layer, std::uint32_t uid)
    { return isCurveClaimAlive (nodeClaimKey (stage, layer, uid)); };
    node.dropStaleNodeClaims (alive);
    segment.dropStaleNodeClaims (alive);
}

// Compares each slot's present node index with the one remembered from the last call and refreshes
// a pool's names when any differ. If a node is inserted ahead of a claimed node at index 2, that
// node moves to 3 and its slot is marked, though its key is unchanged.
void SlotPools::refreshCurveSlotNodeIndexes()
{
    for (const bool isNodePool : { true, false })
    {
        auto& slotPool = isNodePool ? node : segment;
        auto& cached = curveSlotNodeIndexes[isNodePool ? 0 : 1];
        bool marked = false;
        // The second bound protects the remembered indexes, which are addressed by slot.
        for (int slot = 0; slot < slotPool.slotCount() && slot < pool::maxSlots; ++slot)
        {
            const int key = slotPool.keyOf (slot);
            // Stays -1 for a free slot, a uid of 0 or a stage out of range, and is also the result
            // for a node that has gone, so losing a node counts as a change too.
            int index = -1;
            if (key != pool::noClaim && keyUid (key) != 0 && keyStage (key) < numStages)
                index = curveForClaim (keyStage (key), keyLayer (key)).nodeIndexOfUid (keyUid (key));
            if (index != cached[(size_t) slot])
            {
                cached[(size_t) slot] = index;
                marked = true;
            }
        }
        // One refresh after the loop covers all of the pool's changed slots.
        if (marked)
            slotPool.refreshLiveNames();
    }
    // Segment names can also need a refresh when no index has moved, so this request is checked
    // apart from the loop.
    if (takeSegmentRelabel())
        segment.refreshLiveNames();
}

//==============================================================================
// EQ slots

int SlotPools::eqKey (int side, int node) noexcept
{
    // Sides from numStages upwards are the "pre" sides of the same stages. Side numStages + 2 with
    // node 4 becomes stage 2, the pre bit and 4, or 0x28000004. The side must not be negative;
    // assignEqSlot and eqSlotOf check it first.
    const int stage = side % numStages;
    return (stage << keyStageShift) | (side >= numStages ? keyPreBit : 0) | (node & keyNodeMask);
}

int SlotPools::eqKeySide (int key) noexcept
{
    // Undoes eqKey: the pre bit adds numStages back to the stage.
    return keyStage (key) + ((key & keyPreBit) != 0 ? numStages : 0);
}

int SlotPools::eqKeyNode (int key) noexcept
{
    return key & keyNodeMask;
}

juce::String SlotPools::eqClaimLabel (int key)
{
    const int stage = keyStage (key);
    if (stage >= numStages)
        return "?";
    return stageLabel (stage) + ((key & keyPreBit) != 0 ? " pre" : "") + dot() + "node " +
           juce::String ((key & keyNodeMask) + 1);
}

bool SlotPools::eqSlotClaim (int slot, int& side, int& nodeIndex) const noexcept
{
    // Slots past the claimable limit report no claim even if the pool has more. On false, side and
    // nodeIndex are left as the caller set them.
    if (slot < 0 || slot >= eqSlotsClaimable || slot >= eq.slotCount())
        return false;
    const int key = eq.keyOf (slot);
    if (key == pool::noClaim)
        return false;
    side = eqKeySide (key);
    nodeIndex = eqKeyNode (key);
    return true;
}

int SlotPools::eqSlotOf (int side, int nodeIndex) const noexcept
{
    if (!validSide (side) || nodeIndex < 0 || nodeIndex >= eqnode::numNodes)
        return -1;
    const int key = eqKey (side, nodeIndex);
    for (int slot = 0; slot < eq.slotCount(); ++slot)
        if (eq.keyOf (slot) == key)
            return slot;
    return -1;
}

void SlotPools::assignEqSlot (int side, int nodeIndex, int slot)
{
    if (!validSide (side) || nodeIndex < 0 || nodeIndex >= eqnode::numNodes)
        return;
    // As with curve slots, a negative slot releases the node's claim.
    if (slot < 0)
        eq.release (eqKey (side, nodeIndex));
    else
        eq.assign (eqKey (side, nodeIndex), slot);
}

juce::String SlotPools::eqSlotLabel (int slot)
{
    const int key = eq.keyOf (slot);
    juce::String label = juce::String (slot + 1) + "   ";
    label += key == pool::noClaim ? juce::String ("free") : eqClaimLabel (key);
    if (eq.isLocked (slot))
        label += "   (locked)";
    return label;
}

void SlotPools::pushEqClaimValues (int slot)
{
    int side = 0, nodeIndex = 0;
    // eqSlotClaim returns whatever the key encodes, without checking that such a side or node
    // exists, so the ranges are tested before the node is read.
    if (!eqSlotClaim (slot, side, nodeIndex) || !validSide (side) || nodeIndex >= eqnode::numNodes)
        return;
    // Lane numbers and field numbers are the same in the EQ pool, so one index serves both.
    for (int field = 0; field < eqnode::numFields && field < eq.laneCount(); ++field)
        eq.pushValue (slot, field, services.eqNodeValue (side, nodeIndex, field));
}

void SlotPools::pushEqNodeLane (int side, int nodeIndex, int field)
{
    // A node without a slot gives -1 and nothing is pushed, so callers need not check for a claim
    // first.
    const int slot = eqSlotOf (side, nodeIndex);
    if (slot >= 0 && field >= 0 && field < eq.laneCount())
        eq.pushValue (slot, field, services.eqNodeValue (side, nodeIndex, field));
}

//==============================================================================
// State

juce::ValueTree SlotPools::writeSlotPools() const
{
    juce::ValueTree tree (poolsType);
    for (const auto* slotPool : { &eq, &node, &segment })
    {
        auto written = slotPool->toTree();
        // A pool may have nothing to write; its invalid tree is left out.
        if (written.isValid())
            tree.appendChild (written, nullptr);
    }
    // With no pool written, an invalid tree is returned in place of an empty "SLOTPOOLS" node, so
    // callers should test isValid().
    return tree.getNumChildren() > 0 ? tree : juce::ValueTree();
}

void SlotPools::readSlotPools (const juce::ValueTree& state, bool keepLocked)
{
    // If the state has no such part, this tree is invalid and the search below finds no child.
    // fromTree then gets an invalid tree and its table is still installed, so old claims do not
    // simply remain.
    const auto pools = state.getChildWithName (poolsType);
    for (auto* slotPool : { &eq, &node, &segment })
    {
        juce::ValueTree found;
        for (const auto& child : pools)
            if (chain::readText (child[statekeys::poolKindKey]) == slotPool->getKind().id)
            {
                found = child;
                break;
            }
        auto table = slotPool->fromTree (found);

        if (keepLocked)
        {
            // The present claims are taken before setClaims replaces them, because locked slots
            // are merged from here into the loaded table.
            const auto current = slotPool->claims();
            for (int slot = 0; slot < slotPool->slotCount(); ++slot)
            {
                const int key = current.keys[(size_t) slot];
                // A slot that is locked but free has no claim to keep, so it takes what the loaded
                // table says.
                if (!current.locked[(size_t) slot] || key == pool::noClaim)
                    continue;
                // One key must not sit in two slots. If slot 2 is locked on a node that the loaded
                // table puts in slot 5, slot 5 is freed and slot 2 keeps the node, replacing
                // whatever was loaded there.
                for (int other = 0; other < slotPool->slotCount(); ++other)
                    if (other != slot && table.keys[(size_t) other] == key)
                    {
                        table.keys[(size_t) other] = pool::noClaim;
                        table.locked[(size_t) other] = false;
                        table.stamps[(size_t) other] = 0;
                    }
                table.keys[(size_t) slot] = key;
                table.stamps[(size_t) slot] = current.stamps[(size_t) slot];
                table.locked[(size_t) slot] = true;
            }
            // Stamps carried over may be newer than the loaded counter. With a kept stamp of 40
            // and a loaded nextStamp of 12, the counter rises to 41, so the next stamp given out
            // is above all those in the table.
            for (int slot = 0; slot < slotPool->slotCount(); ++slot)
                table.nextStamp = std::max (table.nextStamp, table.stamps[(size_t) slot] + 1);
        }
        // The table goes in as a whole once merging is done, so the pool does not hold a
        // half-merged set of claims.
        slotPool->setClaims (table);
    }
}

} // namespace shaper
