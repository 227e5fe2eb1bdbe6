// The pad routings of the pads' model: the stages' chains rebuilt from the routing tree, pad swaps
// and copies, segment routings and fold rings, and the single instance controls with their seed
// rules (the live path through the live control tables, else the curve path with a commit).

#include "processor/pads/PadSystem.h"

#include "processor/ShaperAudioProcessor.h"

#include "chain/PadOps.h"
#include "chain/algo/AlgoRegistry.h"
#include "params/ChangeOrigin.h"
#include "processor/CurveLayers.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace shaper
{

namespace
{
    // Largest gap between the current and the swapped curve at one sample point that
    // padSwapChangesCurve still treats as no change.
    constexpr float swapTolerance = 1.0e-4f;
    // An odd count, so the grid hits both ends and the centre: with the step of 2/512 used below,
    // j = 0 is -1, j = 256 is 0 and j = 512 is +1. The 512 there has to stay one less than this.
    constexpr int previewPoints = 513;
    // Answer of the value getters when the request names no existing control. It compares unequal
    // to everything, itself included, so callers need std::isnan.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    // Compares by content, so two separately built chains with equal ops and ranges count as the
    // same. A null chain differs from any chain but another null one.
    bool chainsDiffer (const chain::ChainPtr& a, const chain::ChainPtr& b) noexcept
    {
        if (a == b)
            return false;
        if (a == nullptr || b == nullptr)
            return true;
        if (!chain::opsEqual (a->ops, b->ops))
            return true;
        // Indexes b with a's length, which relies on opsEqual having turned down lists of
        // different length.
        for (size_t i = 0; i < a->ops.size(); ++i)
            if (std::memcmp (a->ops[i].ranges, b->ops[i].ranges, sizeof (a->ops[i].ranges)) != 0)
                return true;
        return false;
    }

    // Writes the routings in bank order, which keeps each pad's position in the list equal to its
    // index.
    juce::ValueTree padBankList (const slot::PadBank& bank)
    {
        juce::Array<slot::Slot> list;
        for (const auto& routing : bank)
            list.add (routing);
        return slot::writeSlotList (list);
    }
} // namespace

void PadSystem::findGrainDescriptor()
{
    // setInstanceControl recognises this algorithm by comparing descriptor pointers with the one
    // cached here, so its reroll rule depends on this having run.
    grainDesc = algo::find ("noise.grain");
}

//==============================================================================
// Routing application

void PadSystem::applyAllPadRoutings()
{
    // Held across the loop so that all stages are rebuilt from one state of the tree.
    // reapplyStageRouting takes the lock again on the same thread, so it has to be re-entrant.
    const ShaperAudioProcessor::EditLock lock (processor);
    for (int stage = 0; stage < numStages; ++stage)
        reapplyStageRouting (stage, false, 0);
}

// Rebuilds the chains of both layers from the tree's bank for this stage. The result tells whether
// the chains changed; lanes, routes and bindings are brought up to date either way.
bool PadSystem::reapplyStageRouting (int stage, bool keepValues, std::uint32_t padMask)
{
    if (!isStageId (stage))
        return false;
    const ShaperAudioProcessor::EditLock lock (processor);
    auto& record = processor.stageArea().stage (stage);
    const auto bank = slot::readStageSlots (processor.model().slotRoutingTree(), stage);
    const bool changed = record.layers[layerA].applyChainPair (record.layers[layerB], bank, padMask);
    // The pair is applied in one call with one result, so both curves are flagged together.
    if (changed)
        record.curveDirty = { true, true };
    remapStageLanes (stage, keepValues);
    syncLaneRoutes (stage);
    refreshLaneBindingsOfStage (stage);
    if (takeSegLaneNamesStale())
        processor.pools().segmentPool().refreshLiveNames();
    return changed;
}

bool PadSystem::setStageRoutingTree (int stage, const juce::ValueTree& tree, std::uint32_t padMask)
{
    // A section for a stage that does not exist would be saved with the state: refused.
    if (!isStageId (stage))
        return false;
    const ShaperAudioProcessor::EditLock lock (processor);
    // Taken before the rebuild so the result can be judged by content. A rebuild that ends in an
    // equal chain returns false, even if the tree was rewritten; only layer A is compared.
    const auto before = processor.stageArea().stage (stage).layers[layerA].chain;
    processor.model().setSlotRoutingTree (slot::replaceStageSlots (processor.model().slotRoutingTree(), stage, tree));
    reapplyStageRouting (stage, true, padMask);
    return chainsDiffer (before, processor.stageArea().stage (stage).layers[layerA].chain);
}

// Replaces only the plugin's part of the routing tree and rebuilds no stage chain. Returns false,
// with nothing stored, when the new tree is equivalent to the old one.
bool PadSystem::setPluginRoutings (const juce::ValueTree& list)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    const auto before = processor.model().slotRoutingTree();
    const auto after = slot::replacePluginSlots (before, list);
    // Validity is compared first: two invalid trees count as equal, one valid and one invalid as a
    // change, and the contents are compared only when both are valid.
    if (before.isValid() == after.isValid() && (!after.isValid() || before.isEquivalentTo (after)))
        return false;
    processor.model().setSlotRoutingTree (after);
    return true;
}

juce::ValueTree PadSystem::stageRoutingTree (int stage) const
{
    return isStageId (stage) ? slot::stageSlotsTree (processor.model().slotRoutingTree(), stage) : juce::ValueTree();
}

slot::Slot PadSystem::segmentRouting (int stage, std::uint32_t leftUid, std::uint32_t rightUid, bool* onAlt) const
{
    // A segment is looked up by its left node alone; the right uid plays no part in reading,
    // though setSegmentRouting needs both.
    juce::ignoreUnused (rightUid);
    if (onAlt != nullptr)
        *onAlt = false;
    return slot::readSegmentSlot (processor.model().slotRoutingTree(), stage, leftUid);
}

// Stores the routing in the tree first, then syncs both layers. The tree is written even if no op
// changes, so false can also mean that only the tree was touched.
bool PadSystem::setSegmentRouting (int stage, std::uint32_t leftUid, std::uint32_t rightUid, const slot::Slot& routing)
{
    if (!isStageId (stage) || leftUid == 0 || rightUid == 0)
        return false;
    const ShaperAudioProcessor::EditLock lock (processor);
    processor.model().setSlotRoutingTree (
        slot::replaceSegmentSlot (processor.model().slotRoutingTree(), stage, leftUid, rightUid, routing));
    auto& record = processor.stageArea().stage (stage);
    bool changed = record.layers[layerA].syncSegmentOps (leftUid, rightUid, routing);
    // The call stands left of the || on purpose: with the operands the other way round, a change
    // in layer A would short-circuit it and leave layer B unsynced.
    changed = record.layers[layerB].syncSegmentOps (leftUid, rightUid, routing) || changed;
    if (changed)
    {
        remapStageLanes (stage, true);
        processor.curveBridge().glideStageCurves (stage);
    }
    refreshLaneBindingsOfStage (stage);
    if (processor.pools().takeSegmentRelabel())
        processor.pools().segmentPool().refreshLiveNames();
    return changed;
}

// Moves the edge of one node-bound op in a single layer, then remaps the stage's lanes. False
// means bad arguments, no such op, or an edge already in place.
bool PadSystem::reapplyStageLanes (int stage, int layer, std::uint32_t opUid, float edge)
{
    if (!isStageId (stage) || (layer != layerA && layer != layerB) || opUid == 0 || !std::isfinite (edge))
        return false;
    const ShaperAudioProcessor::EditLock lock (processor);
    auto& curve = processor.stageArea().stage (stage).layers[(size_t) layer];
    if (curve.chain == nullptr)
        return false;
    const auto found = std::find_if (curve.chain->ops.begin(), curve.chain->ops.end(),
                                     [opUid] (const chain::Op& op) { return op.uid == opUid && op.isNodeBound(); });
    // Compares with the clamped request: asking for 0.8 when the edge is already 0.5 counts as no
    // change and skips the remap and the glide.
    if (found == curve.chain->ops.end() || found->edge == std::clamp (edge, 0.0f, 0.5f))
        return false;
    if (!curve.setOpEdge (opUid, edge))
        return false;
    remapStageLanes (stage, true);
    processor.curveBridge().glideStageCurves (stage);
    return true;
}

bool PadSystem::setStageFoldRing (int stage, const std::vector<std::uint8_t>& shapeIds)
{
    if (!isStageId (stage) || shapeIds.empty())
        return false;
    const ShaperAudioProcessor::EditLock lock (processor);
    // Surplus shapes are cut off, so an overlong list is shortened rather than refused; an empty
    // one was refused above.
    const auto count = std::min (shapeIds.size(), (size_t) model::CurveModel::maxFoldShapes);
    const std::vector<std::uint8_t> ring (shapeIds.begin(), shapeIds.begin() + (std::ptrdiff_t) count);
    auto& record = processor.stageArea().stage (stage);
    bool changed = false;
    // Covers both record layers and the editable curve of layer A. A curve that already holds the
    // ring is skipped and not marked dirty.
    for (auto* curve :
         { &record.layers[layerA], &record.layers[layerB], &processor.model().curveForEdit (stage, layerA) })
        if (curve->foldBank != ring)
        {
            curve->foldBank.assign (ring.begin(), ring.end());
            curve->dirty = true;
            changed = true;
        }
    if (!changed)
        return false;
    // Layer B is flagged by hand because the commit below names layer A only.
    record.curveDirty[layerB] = true;
    processor.model().commitCurveEdit (stage, layerA, -1.0f);
    return true;
}

//==============================================================================
// Pad operations

bool PadSystem::swapPads (int stage, int a, int b)
{
    if (!isStageId (stage) || !isWarpPad (a) || !isWarpPad (b) || a == b)
        return false;
    const ShaperAudioProcessor::EditLock lock (processor);
    auto bank = slot::readStageSlots (processor.model().slotRoutingTree(), stage);
    std::swap (bank[(size_t) a], bank[(size_t) b]);
    // The first swap moved the ids along with the contents; this one returns them, so an id stays
    // with its pad. From a = {1, X} and b = {2, Y} the result is a = {1, Y} and b = {2, X}.
    std::swap (bank[(size_t) a].id, bank[(size_t) b].id);
    auto& record = processor.stageArea().stage (stage);
    // Done before the rebuild, so that reapplyStageRouting meets layers already in the same pad
    // order as the swapped bank.
    record.layers[layerA].swapPadSlots (a, b);
    record.layers[layerB].swapPadSlots (a, b);
    processor.model().setSlotRoutingTree (
        slot::replaceStageSlots (processor.model().slotRoutingTree(), stage, padBankList (bank)));
    reapplyStageRouting (stage, true, 0);
    for (int side : { layerA, layerB })
    {
        beginPadGesture (stage, side);
        endPadGesture (stage, side);
    }
    processor.curveBridge().glideStageCurves (stage);
    processor.links().propagatePadRouting (stage);
    return true;
}

// Copies pad a's routing and control values onto pad b. The values are remembered first, because
// the rebuild from the tree comes between reading them and writing them to b's new ops.
bool PadSystem::copyPad (int stage, int a, int b)
{
    if (!isStageId (stage) || !isWarpPad (a) || !isWarpPad (b) || a == b)
        return false;
    const ShaperAudioProcessor::EditLock lock (processor);
    auto& record = processor.stageArea().stage (stage);

    // 1.
    struct Remembered
    {
        std::int32_t instanceId;
        // A copy by value, since the chain it comes from may be replaced by the rebuild before its
        // algoId is compared in step 4.
        chain::Op probe;
        std::array<std::array<float, 8>, 2> values;
    };
    std::vector<Remembered> remembered;
    // Layer A's chain decides which ops are remembered; the values are then fetched per layer
    // through the op's uid.
    if (record.layers[layerA].chain != nullptr)
        for (const auto& op : record.layers[layerA].chain->ops)
        {
            if (op.padSlot != a)
                continue;
            Remembered r{ op.instanceId, op, {} };
            for (int layer : { layerA, layerB })
            {
                const auto& curve = record.layers[(size_t) layer];
                const int slot = curve.opSlotIndex (op.uid);
                // An op without a value slot in this layer is remembered as zeros.
                for (int i = 0; i < 8; ++i)
                    r.values[(size_t) layer][(size_t) i] = slot >= 0 ? curve.opSlots[(size_t) slot].values[i] : 0.0f;
            }
            remembered.push_back (r);
        }

    // 2.
    auto bank = slot::readStageSlots (processor.model().slotRoutingTree(), stage);
    // Pad b takes over everything from a except its id, as in swapPads.
    const auto identity = bank[(size_t) b].id;
    bank[(size_t) b] = bank[(size_t) a];
    bank[(size_t) b].id = identity;
    processor.model().setSlotRoutingTree (
        slot::replaceStageSlots (processor.model().slotRoutingTree(), stage, padBankList (bank)));

    // 3.
    reapplyStageRouting (stage, true, 1u << b);
    beginPadGesture (stage, layerA);
    beginPadGesture (stage, layerB);

    // 4.
    for (int layer : { layerA, layerB })
    {
        auto& curve = record.layers[(size_t) layer];
        if (curve.chain == nullptr)
            continue;
        const auto& ops = curve.chain->ops;
        for (size_t k = 0; k < ops.size(); ++k)
        {
            if (ops[k].padSlot != b)
                continue;
            // The instance id tells apart several ops on the pad, and the algorithm id must agree
            // too. An op without a match keeps the values the rebuild gave it.
            const auto from =
                std::find_if (remembered.begin(), remembered.end(),
                              [&] (const Remembered& r) {
                                  return r.instanceId == ops[k].instanceId &&
                                         std::memcmp (r.probe.algoId, ops[k].algoId, chain::Op::idLength) == 0;
                              });
            const auto* desc = algo::find (ops[k].algoId);
            if (from == remembered.end() || desc == nullptr)
                continue;
            const int slot = curve.opValueSlot (&ops[k]);
            for (int i = 0; i < std::min (desc->controlCount, 8); ++i)
                curve.setOpSlotControl (slot, i, from->values[(size_t) layer][(size_t) i]);
        }
    }

    // 5.
    remapStageLanes (stage, false);
    processor.curveBridge().glideStageCurves (stage);
    endPadGesture (stage, layerA);
    endPadGesture (stage, layerB);
    processor.links().propagatePadRouting (stage);
    return true;
}

// Tries the swap in a scratch buffer and compares it with the current curve point by point,
// stopping at the first visible difference.
bool PadSystem::padSwapChangesCurve (int stage, int a, int b)
{
    if (!isStageId (stage) || !isWarpPad (a) || !isWarpPad (b) || a == b)
        return false;
    const ShaperAudioProcessor::EditLock lock (processor);
    std::vector<float> swapped ((size_t) previewPoints);
    for (int layer : { layerA, layerB })
    {
        // Layer B counts only while the stage's channel amount is above zero; written as a negated
        // test, it also skips the layer for NaN.
        if (layer == layerB && !(services.stageChanInd (stage) > 0.0f))
            continue;
        auto& curve = processor.stageArea().stage (stage).layers[(size_t) layer];
        model::previewSlotSwap (curve, a, b, swapped.data());
        for (int j = 0; j < previewPoints; ++j)
            if (std::abs (swapped[(size_t) j] - curve.evaluate (-1.0f + 2.0f * (float) j / 512.0f)) > swapTolerance)
                return true;
    }
    return false;
}

//==============================================================================
// Instance controls

float PadSystem::algoControlValue (int stage, int layer, const char* algoId, int control)
{
    const auto* desc = algoId != nullptr ? algo::find (algoId) : nullptr;
    if (desc == nullptr || control < 0 || control >= desc->controlCount || !isStageId (stage) ||
        (layer != layerA && layer != layerB))
        return nan;
    const auto& curve = processor.stageArea().stage (stage).layers[(size_t) layer];
    const int slot = curve.opSlotOfAlgo (algoId);
    // Without an instance of the algorithm in this layer the descriptor's default is returned,
    // while a bad request gives NaN.
    if (slot < 0)
        return desc->controls[(size_t) control].def;
    return instanceValue (stage, layer, curve.opSlots[(size_t) slot].uid, control);
}

float PadSystem::instanceValue (int stage, int layer, std::uint32_t uid, int control) const
{
    if (uid == 0 || control < 0 || control > 7 || !isStageId (stage) || (layer != layerA && layer != layerB))
        return nan;
    const auto& curve = processor.stageArea().stage (stage).layers[(size_t) layer];
    const int n = curve.opSlotIndex (uid);
    if (n < 0)
        return nan;
    const auto& table = stagePads (stage).live[(size_t) layer];
    // The live table is indexed by slot, so its value counts only if the slot still carries this
    // uid; otherwise the curve's stored value is used.
    return table.uid (n) == uid ? table.value (n, control) : curve.opSlots[(size_t) n].values[control];
}

bool PadSystem::setAlgoControl (int stage, int layer, const char* algoId, int control, float value)
{
    if (!isStageId (stage) || (layer != layerA && layer != layerB) || algoId == nullptr)
        return false;
    // Held from the lookup through the nested call, so the uid found here still belongs to the
    // same op when the value is set.
    const ShaperAudioProcessor::EditLock lock (processor);
    auto& curve = processor.model().curveForEdit (stage, layer);
    const int slot = curve.opSlotOfAlgo (algoId);
    return slot >= 0 && setInstanceControl (stage, layer, curve.opSlots[(size_t) slot].uid, control, value);
}

// Sets one control of one op, either in the live table alone or in the curve with a commit. True
// means the request was accepted, even if the value was already in place.
bool PadSystem::setInstanceControl (int stage, int layer, std::uint32_t uid, int control, float value)
{
    if (!isStageId (stage) || (layer != layerA && layer != layerB) || uid == 0 || !std::isfinite (value))
        return false;
    const ShaperAudioProcessor::EditLock lock (processor);

    // 1.
    auto& curve = processor.model().curveForEdit (stage, layer);
    if (curve.chain == nullptr)
        return false;
    const auto& ops = curve.chain->ops;
    const auto op = std::find_if (ops.begin(), ops.end(), [uid] (const chain::Op& o) { return o.uid == uid; });
    const auto* desc = op != ops.end() ? algo::find (op->algoId) : nullptr;
    const int n = op != ops.end() ? curve.opValueSlot (&*op) : -1;
    if (desc == nullptr || control < 0 || control >= std::min (desc->controlCount, 8) || n < 0)
        return false;

    // 2.
    const auto& param = desc->controls[(size_t) control];
    const float v = param.snap (std::clamp (value, param.min, param.max));
    // The mask is handed to endLaneBindingWrites on both paths below; a new early return after
    // this line would have to do the same.
    const auto mask = mirrorControlToLanes (stage, layer, uid, control, v);
    auto& table = stagePads (stage).live[(size_t) layer];
    auto& state = processor.model().edits().stages[(size_t) stage];
    const bool originScope = ChangeOrigin::isActiveOnThisThread();
    // A reroll needs the message thread and either no origin scope or a scope whose current origin
    // is 0.
    const bool mayReroll = services.onMessageThread() && !(originScope && ChangeOrigin::current() != 0);
    // nextInt excludes its bound, hence the + 1: a maximum of 99 gives 0 to 99. It reads
    // controls[2], so it may only be called where isGrain has checked the count.
    const auto reroll = [&] { return (float) rerollRandom.nextInt ((int) desc->controls[2].max + 1); };
    const bool isGrain = desc == grainDesc && desc->controlCount > 2;
    const std::uint16_t code = controlBlendCode (*desc, control);

    // 3. Live path.
    if (code != 0 && controlRunsLive (*desc, control) && n < LiveControlTable::slotCount && table.uid (n) == uid)
    {
        processor.model().markStageUserEdited (stage);
        const float c = param.legalise (v);
        // Read before the table is written, as the motion record needs both the old and the new
        // value.
        const float old = table.value (n, control);
        if (handOnCount (stage, layer) >= 1 && processor.audioIsRunning() && !originScope && (code & 0xff) == 0)
            processor.motion().recordMotion ({ stage, layer, n, control, uid, old, c, old, c });
        else if (!services.renderingOffline())
            processor.motion().cancelMotion (stage, layer, n, control);
        // Only the step from non-zero to 0 rerolls control 2; setting 0 again keeps it. The test
        // reads the old value, so it must precede the write of c.
        if (isGrain && control == 0 && c == 0.0f && table.value (n, 0) != 0.0f && mayReroll)
            table.setValue (n, 2, reroll());
        table.setValue (n, control, c);
        endLaneBindingWrites (mask);
        services.requestModelAndAudioSync();
        stagePads (stage).engineSync.store (1);
        // This path leaves the curve's stored values as they were, so a write-back is requested,
        // except inside an origin scope.
        if (!originScope)
        {
            state.writeBackForced.store (true);
            state.writeBackPending.store (true);
        }
        return true;
    }

    // 4. Curve path.
    const bool carried = n < LiveControlTable::slotCount && table.uid (n) == uid;
    // instanceValue prefers the table when the uid matches, so the table must follow or it would
    // keep returning the old value.
    if (carried)
        table.setValue (n, control, v);
    endLaneBindingWrites (mask);
    auto& values = curve.opSlots[(size_t) n].values;
    // When control 1 of a latch drops from non-zero to 0, control 2 is replaced by its own
    // latchStep. values refers to the curve's slot, so this must run before control 1 is stored.
    if (isLatch (*desc) && control == 1 && v == 0.0f && values[1] != 0.0f && desc->controlCount > 2)
    {
        const float seed = (float) latchStep (values[2]);
        curve.setOpSlotControl (n, 2, seed);
        if (carried)
            table.setValue (n, 2, seed);
    }
    // The same reroll rule as on the live path, judged here by the curve's old value and therefore
    // also ahead of the write below.
    if (isGrain && control == 0 && v == 0.0f && values[0] != 0.0f && mayReroll)
        curve.setOpSlotControl (n, 2, reroll());
    // Commits only if setOpSlotControl reports a change; a control with an explicit neutral passes
    // the curve smoothing time along.
    if (curve.setOpSlotControl (n, control, v))
        processor.model().commitCurveEdit (stage, layer,
                                           hasExplicitNeutral (param) ? services.curveSmoothingSeconds() : -1.0f);
    return true;
}

} // namespace shaper
