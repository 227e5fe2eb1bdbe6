// Pad routings of ShaperAudioProcessor: chains rebuilt from the routing tree, pad swaps and copies,
// segment routings and fold rings, single instance controls with their seed rules, and the live
// control tables through which controls move without a re-bake.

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
    constexpr float minimumStageGlide = 0.03f;
    constexpr float liveStepThreshold = 0.0015f;
    constexpr float glideTolerance = 1.0e-6f;
    constexpr float swapTolerance = 1.0e-4f;
    constexpr int previewPoints = 513;
    constexpr int warpLaneCount = 28;
    constexpr int maxLatchSteps = 4;
    constexpr float fadeDoneWeight = 0.001f;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    bool isStage (int stage) noexcept
    {
        return stage >= 0 && stage < numStages;
    }

    bool hasExplicitNeutral (const algo::AlgoParam& control) noexcept
    {
        return control.hasNeutral != 0 && control.neutral != algo::AlgoParam::noNeutralMarker;
    }

    std::uint32_t latchStep (float seed) noexcept
    {
        const auto s = (std::uint32_t) std::clamp (seed, 0.0f, 65535.0f);
        return (s * 25173u + 13849u) & 0xffffu;
    }

    const algo::AlgoDesc* latchDescriptor() noexcept
    {
        static const auto* latch = algo::find ("noise.latch");
        return latch;
    }

    bool isLatch (const algo::AlgoDesc& desc) noexcept
    {
        const auto* latch = latchDescriptor();
        return latch != nullptr && desc.valueKernel != nullptr && desc.valueKernel == latch->valueKernel;
    }

    bool chainsDiffer (const chain::ChainPtr& a, const chain::ChainPtr& b) noexcept
    {
        if (a == b)
            return false;
        if (a == nullptr || b == nullptr)
            return true;
        if (!chain::opsEqual (a->ops, b->ops))
            return true;
        for (size_t i = 0; i < a->ops.size(); ++i)
            if (std::memcmp (a->ops[i].ranges, b->ops[i].ranges, sizeof (a->ops[i].ranges)) != 0)
                return true;
        return false;
    }

    juce::ValueTree padBankList (const slot::PadBank& bank)
    {
        juce::Array<slot::Slot> list;
        for (const auto& routing : bank)
            list.add (routing);
        return slot::writeSlotList (list);
    }

    // The live slot whose uid and algorithm the curve carries (see liveSlotIndex).
    int resolveLiveSlot (std::uint32_t uid, const algo::AlgoDesc* desc, bool first, int n,
                         const model::CurveModel& curve) noexcept
    {
        if (uid == 0 || desc == nullptr || curve.chain == nullptr)
            return -1;
        const auto& chain = *curve.chain;
        if (n < curve.opSlotCount && curve.opSlots[(size_t) n].uid == uid && chain::opHasId (chain, n, desc->id))
            return n;
        const int k = curve.opSlotIndex (uid);
        if (k >= 0 && chain::opHasId (chain, k, desc->id))
            return k;
        return first ? curve.opSlotOfAlgo (desc->id) : -1;
    }
} // namespace

//==============================================================================
// Routing application

void ShaperAudioProcessor::applyAllPadRoutings()
{
    const EditLock lock (*this);
    for (int stage = 0; stage < numStages; ++stage)
        reapplyStageRouting (stage, false, 0);
}

bool ShaperAudioProcessor::reapplyStageRouting (int stage, bool keepValues, std::uint32_t padMask)
{
    if (!isStage (stage))
        return false;
    const EditLock lock (*this);
    auto& record = stageArea.stage (stage);
    const auto bank = slot::readStageSlots (slotRoutingTree, stage);
    const bool changed = record.layers[layerA].applyChainPair (record.layers[layerB], bank, padMask);
    if (changed)
        record.curveDirty = { true, true };
    remapStageLanes (stage, keepValues);
    pads().syncLaneRoutes (stage);
    pads().refreshLaneBindingsOfStage (stage);
    if (pads().takeSegLaneNamesStale())
        slotPools.segmentPool().refreshLiveNames();
    return changed;
}

bool ShaperAudioProcessor::setStageRoutingTree (int stage, const juce::ValueTree& tree, std::uint32_t padMask)
{
    // A section for a stage that does not exist would be saved with the state: refused.
    if (!isStage (stage))
        return false;
    const EditLock lock (*this);
    const auto before = stageArea.stage (stage).layers[layerA].chain;
    slotRoutingTree = slot::replaceStageSlots (slotRoutingTree, stage, tree);
    reapplyStageRouting (stage, true, padMask);
    return chainsDiffer (before, stageArea.stage (stage).layers[layerA].chain);
}

juce::ValueTree ShaperAudioProcessor::stageRoutingTree (int stage) const
{
    return isStage (stage) ? slot::stageSlotsTree (slotRoutingTree, stage) : juce::ValueTree();
}

slot::Slot ShaperAudioProcessor::segmentRouting (int stage, std::uint32_t leftUid, std::uint32_t rightUid,
                                                 bool* onAlt) const
{
    juce::ignoreUnused (rightUid);
    if (onAlt != nullptr)
        *onAlt = false;
    return slot::readSegmentSlot (slotRoutingTree, stage, leftUid);
}

bool ShaperAudioProcessor::setSegmentRouting (int stage, std::uint32_t leftUid, std::uint32_t rightUid,
                                              const slot::Slot& routing)
{
    if (!isStage (stage) || leftUid == 0 || rightUid == 0)
        return false;
    const EditLock lock (*this);
    slotRoutingTree = slot::replaceSegmentSlot (slotRoutingTree, stage, leftUid, rightUid, routing);
    auto& record = stageArea.stage (stage);
    bool changed = record.layers[layerA].syncSegmentOps (leftUid, rightUid, routing);
    changed = record.layers[layerB].syncSegmentOps (leftUid, rightUid, routing) || changed;
    if (changed)
    {
        remapStageLanes (stage, true);
        glideStageCurves (stage);
    }
    pads().refreshLaneBindingsOfStage (stage);
    if (slotPools.takeSegmentRelabel())
        slotPools.segmentPool().refreshLiveNames();
    return changed;
}

bool ShaperAudioProcessor::reapplyStageLanes (int stage, int layer, std::uint32_t opUid, float edge)
{
    if (!isStage (stage) || (layer != layerA && layer != layerB) || opUid == 0 || !std::isfinite (edge))
        return false;
    const EditLock lock (*this);
    auto& curve = stageArea.stage (stage).layers[(size_t) layer];
    if (curve.chain == nullptr)
        return false;
    const auto found = std::find_if (curve.chain->ops.begin(), curve.chain->ops.end(),
                                     [opUid] (const chain::Op& op) { return op.uid == opUid && op.isNodeBound(); });
    if (found == curve.chain->ops.end() || found->edge == std::clamp (edge, 0.0f, 0.5f))
        return false;
    if (!curve.setOpEdge (opUid, edge))
        return false;
    remapStageLanes (stage, true);
    glideStageCurves (stage);
    return true;
}

bool ShaperAudioProcessor::setStageFoldRing (int stage, const std::vector<std::uint8_t>& shapeIds)
{
    if (!isStage (stage) || shapeIds.empty())
        return false;
    const EditLock lock (*this);
    const auto count = std::min (shapeIds.size(), (size_t) model::CurveModel::maxFoldShapes);
    const std::vector<std::uint8_t> ring (shapeIds.begin(), shapeIds.begin() + (std::ptrdiff_t) count);
    auto& record = stageArea.stage (stage);
    bool changed = false;
    for (auto* curve : { &record.layers[layerA], &record.layers[layerB], &curveForEdit (stage, layerA) })
        if (curve->foldBank != ring)
        {
            curve->foldBank.assign (ring.begin(), ring.end());
            curve->dirty = true;
            changed = true;
        }
    if (!changed)
        return false;
    record.curveDirty[layerB] = true;
    commitCurveEdit (stage, layerA, -1.0f);
    return true;
}

//==============================================================================
// Pad operations

bool ShaperAudioProcessor::swapPads (int stage, int a, int b)
{
    if (!isStage (stage) || !isWarpPad (a) || !isWarpPad (b) || a == b)
        return false;
    const EditLock lock (*this);
    auto bank = slot::readStageSlots (slotRoutingTree, stage);
    std::swap (bank[(size_t) a], bank[(size_t) b]);
    std::swap (bank[(size_t) a].id, bank[(size_t) b].id);
    auto& record = stageArea.stage (stage);
    record.layers[layerA].swapPadSlots (a, b);
    record.layers[layerB].swapPadSlots (a, b);
    slotRoutingTree = slot::replaceStageSlots (slotRoutingTree, stage, padBankList (bank));
    reapplyStageRouting (stage, true, 0);
    for (int side : { layerA, layerB })
    {
        pads().beginPadGesture (stage, side);
        pads().endPadGesture (stage, side);
    }
    glideStageCurves (stage);
    linkManager.propagatePadRouting (stage);
    return true;
}

bool ShaperAudioProcessor::copyPad (int stage, int a, int b)
{
    if (!isStage (stage) || !isWarpPad (a) || !isWarpPad (b) || a == b)
        return false;
    const EditLock lock (*this);
    auto& record = stageArea.stage (stage);

    // 1.
    struct Remembered
    {
        std::int32_t instanceId;
        chain::Op probe;
        std::array<std::array<float, 8>, 2> values;
    };
    std::vector<Remembered> remembered;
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
                for (int i = 0; i < 8; ++i)
                    r.values[(size_t) layer][(size_t) i] = slot >= 0 ? curve.opSlots[(size_t) slot].values[i] : 0.0f;
            }
            remembered.push_back (r);
        }

    // 2.
    auto bank = slot::readStageSlots (slotRoutingTree, stage);
    const auto identity = bank[(size_t) b].id;
    bank[(size_t) b] = bank[(size_t) a];
    bank[(size_t) b].id = identity;
    slotRoutingTree = slot::replaceStageSlots (slotRoutingTree, stage, padBankList (bank));

    // 3.
    reapplyStageRouting (stage, true, 1u << b);
    pads().beginPadGesture (stage, layerA);
    pads().beginPadGesture (stage, layerB);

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
    glideStageCurves (stage);
    pads().endPadGesture (stage, layerA);
    pads().endPadGesture (stage, layerB);
    linkManager.propagatePadRouting (stage);
    return true;
}

bool ShaperAudioProcessor::padSwapChangesCurve (int stage, int a, int b)
{
    if (!isStage (stage) || !isWarpPad (a) || !isWarpPad (b) || a == b)
        return false;
    const EditLock lock (*this);
    std::vector<float> swapped ((size_t) previewPoints);
    for (int layer : { layerA, layerB })
    {
        if (layer == layerB && !(stageChanInd (stage) > 0.0f))
            continue;
        auto& curve = stageArea.stage (stage).layers[(size_t) layer];
        model::previewSlotSwap (curve, a, b, swapped.data());
        for (int j = 0; j < previewPoints; ++j)
            if (std::abs (swapped[(size_t) j] - curve.evaluate (-1.0f + 2.0f * (float) j / 512.0f)) > swapTolerance)
                return true;
    }
    return false;
}

//==============================================================================
// Instance controls

float ShaperAudioProcessor::algoControlValue (int stage, int layer, const char* algoId, int control)
{
    const auto* desc = algoId != nullptr ? algo::find (algoId) : nullptr;
    if (desc == nullptr || control < 0 || control >= desc->controlCount || !isStage (stage) ||
        (layer != layerA && layer != layerB))
        return nan;
    const auto& curve = stageArea.stage (stage).layers[(size_t) layer];
    const int slot = curve.opSlotOfAlgo (algoId);
    if (slot < 0)
        return desc->controls[(size_t) control].def;
    return instanceValue (stage, layer, curve.opSlots[(size_t) slot].uid, control);
}

float ShaperAudioProcessor::instanceValue (int stage, int layer, std::uint32_t uid, int control) const
{
    if (uid == 0 || control < 0 || control > 7 || !isStage (stage) || (layer != layerA && layer != layerB))
        return nan;
    const auto& curve = stageArea.stage (stage).layers[(size_t) layer];
    const int n = curve.opSlotIndex (uid);
    if (n < 0)
        return nan;
    const auto& table = pads().stagePads (stage).live[(size_t) layer];
    return table.uid (n) == uid ? table.value (n, control) : curve.opSlots[(size_t) n].values[control];
}

bool ShaperAudioProcessor::setAlgoControl (int stage, int layer, const char* algoId, int control, float value)
{
    if (!isStage (stage) || (layer != layerA && layer != layerB) || algoId == nullptr)
        return false;
    const EditLock lock (*this);
    auto& curve = curveForEdit (stage, layer);
    const int slot = curve.opSlotOfAlgo (algoId);
    return slot >= 0 && setInstanceControl (stage, layer, curve.opSlots[(size_t) slot].uid, control, value);
}

std::uint16_t ShaperAudioProcessor::controlBlendCode (const algo::AlgoDesc& desc, int control) noexcept
{
    static constexpr std::uint8_t laneGroups[warpLaneCount] = { 1, 1, 2, 2, 3,  4,  5,  5,  5,  5,  5,  6,  7,  7,
                                                                8, 8, 9, 9, 10, 11, 12, 13, 13, 14, 15, 15, 15, 16 };
    if (control < 0 || control >= std::min (desc.controlCount, 8))
        return 0;
    const auto& param = desc.controls[(size_t) control];
    const int lane = hasExplicitNeutral (param) ? -1 : desc.laneCache[(size_t) control];
    if (lane >= 0 && lane < warpLaneCount)
        return (std::uint16_t) ((laneGroups[lane] << 8) | (lane == 1 ? 3 : 0));
    if (!desc.isLaneControl (control))
        return 0;
    const int mode = param.reseed != 0 ? 4 : param.kind != algo::ControlKind::continuous ? 3 : 0;
    return (std::uint16_t) (((20 + control) << 8) | mode);
}

bool ShaperAudioProcessor::controlRunsLive (const algo::AlgoDesc& desc, int control) const noexcept
{
    if (control < 0 || control >= std::min (desc.controlCount, 8) || !desc.isLaneControl (control))
        return false;
    const auto& param = desc.controls[(size_t) control];
    if (!hasExplicitNeutral (param) || param.kind == algo::ControlKind::continuous)
        return true;
    return !curveEdits.constructionGuard &&
           syncedParameterSeconds (cachedParameters.smoothMs, 10.0f, cachedParameters.smoothSync) > liveStepThreshold;
}

int ShaperAudioProcessor::liveSlotIndex (int stage, int layer, const model::CurveModel& curve, int n) const noexcept
{
    if (!isStage (stage) || (layer != layerA && layer != layerB) || n < 0 || n >= LiveControlTable::slotCount)
        return -1;
    const auto& table = pads().stagePads (stage).live[(size_t) layer];
    return resolveLiveSlot (table.uid (n), table.descriptor (n), table.isFirst (n), n, curve);
}

bool ShaperAudioProcessor::isOpOfAlgo (const chain::Chain& chain, int n, const char* algoId) noexcept
{
    return chain::opHasId (chain, n, algoId);
}

bool ShaperAudioProcessor::setInstanceControl (int stage, int layer, std::uint32_t uid, int control, float value)
{
    if (!isStage (stage) || (layer != layerA && layer != layerB) || uid == 0 || !std::isfinite (value))
        return false;
    const EditLock lock (*this);

    // 1.
    auto& curve = curveForEdit (stage, layer);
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
    const auto mask = pads().mirrorControlToLanes (stage, layer, uid, control, v);
    auto& table = pads().stagePads (stage).live[(size_t) layer];
    auto& state = curveEdits.stages[(size_t) stage];
    const bool originScope = ChangeOrigin::isActiveOnThisThread();
    const bool mayReroll = onMessageThread() && !(originScope && ChangeOrigin::current() != 0);
    const auto reroll = [&] { return (float) padRandom.nextInt ((int) desc->controls[2].max + 1); };
    const bool isGrain = desc == grainDescriptor && desc->controlCount > 2;
    const std::uint16_t code = controlBlendCode (*desc, control);

    // 3. Live path.
    if (code != 0 && controlRunsLive (*desc, control) && n < LiveControlTable::slotCount && table.uid (n) == uid)
    {
        markStageUserEdited (stage);
        const float c = param.legalise (v);
        const float old = table.value (n, control);
        if (pads().handOnCount (stage, layer) >= 1 && audioIsRunning() && !originScope && (code & 0xff) == 0)
            recordMotion ({ stage, layer, n, control, uid, old, c, old, c });
        else if (!nonRealtime.load())
            cancelMotion (stage, layer, n, control);
        if (isGrain && control == 0 && c == 0.0f && table.value (n, 0) != 0.0f && mayReroll)
            table.setValue (n, 2, reroll());
        table.setValue (n, control, c);
        pads().endLaneBindingWrites (mask);
        changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
        pads().stagePads (stage).engineSync.store (1);
        if (!originScope)
        {
            state.writeBackForced.store (true);
            state.writeBackPending.store (true);
        }
        return true;
    }

    // 4. Curve path.
    const bool carried = n < LiveControlTable::slotCount && table.uid (n) == uid;
    if (carried)
        table.setValue (n, control, v);
    pads().endLaneBindingWrites (mask);
    auto& values = curve.opSlots[(size_t) n].values;
    if (isLatch (*desc) && control == 1 && v == 0.0f && values[1] != 0.0f && desc->controlCount > 2)
    {
        const float seed = (float) latchStep (values[2]);
        curve.setOpSlotControl (n, 2, seed);
        if (carried)
            table.setValue (n, 2, seed);
    }
    if (isGrain && control == 0 && v == 0.0f && values[0] != 0.0f && mayReroll)
        curve.setOpSlotControl (n, 2, reroll());
    if (curve.setOpSlotControl (n, control, v))
        commitCurveEdit (stage, layer,
                         hasExplicitNeutral (param)
                             ? syncedParameterSeconds (cachedParameters.smoothMs, 10.0f, cachedParameters.smoothSync)
                             : -1.0f);
    return true;
}

//==============================================================================
// Glides and the live control tables

void ShaperAudioProcessor::setStageGlideTime (int stage, float seconds)
{
    if (!isStage (stage) || !(seconds >= minimumStageGlide))
        return;
    auto& state = curveEdits.stages[(size_t) stage];
    for (int layer : { layerA, layerB })
    {
        state.pendingGlide[(size_t) layer].store (seconds);
        state.glideCounter[(size_t) layer].fetch_add (1, std::memory_order_release);
    }
}

void ShaperAudioProcessor::glideStageCurves (int stage)
{
    if (!isStage (stage))
        return;
    stageArea.stage (stage).curveDirty = { true, true };
    const float t = syncedParameterSeconds (cachedParameters.smoothMs, 10.0f, cachedParameters.smoothSync);
    if (t >= minimumStageGlide)
        setStageGlideTime (stage, t);
    publishCurves (t);
}

void ShaperAudioProcessor::remapStageLanes (int stage, bool keepValues)
{
    if (!isStage (stage))
        return;
    auto& stageLanes = pads().stagePads (stage);
    for (int layer : { layerA, layerB })
    {
        auto& table = stageLanes.live[(size_t) layer];
        const auto& curve = stageArea.stage (stage).layers[(size_t) layer];

        // 1.
        std::array<std::uint32_t, LiveControlTable::slotCount> oldUids{};
        std::array<std::array<float, 8>, LiveControlTable::slotCount> oldValues{};
        for (int n = 0; n < LiveControlTable::slotCount; ++n)
        {
            oldUids[(size_t) n] = table.uid (n);
            for (int i = 0; i < 8; ++i)
                oldValues[(size_t) n][(size_t) i] = table.value (n, i);
        }
        const auto oldIndex = [&] (std::uint32_t g)
        {
            for (int n = 0; n < LiveControlTable::slotCount; ++n)
                if (g != 0 && oldUids[(size_t) n] == g)
                    return n;
            return -1;
        };

        table.beginRebuild();
        const int chainLength = curve.chain != nullptr ? (int) curve.chain->ops.size() : 0;
        for (int n = 0; n < LiveControlTable::slotCount; ++n)
        {
            // 2.
            const bool present = n < curve.opSlotCount && n < chainLength;
            const std::uint32_t g = present ? curve.opSlots[(size_t) n].uid : 0;

            // 3.
            const algo::AlgoDesc* desc = nullptr;
            bool first = false;
            if (present)
            {
                const auto& op = curve.chain->ops[(size_t) n];
                desc = g != 0 ? algo::find (op.algoId) : nullptr;
                first = std::none_of (curve.chain->ops.begin(), curve.chain->ops.begin() + n,
                                      [&] (const chain::Op& other)
                                      { return std::memcmp (other.algoId, op.algoId, chain::Op::idLength) == 0; });
            }

            // 4.
            const int was = oldIndex (g);
            for (int i = 0; i < 8; ++i)
            {
                float v = present ? curve.opSlots[(size_t) n].values[i] : 0.0f;
                if (was >= 0 && (keepValues || pads().padLaneHoldsControl (stage, layer, g, i)))
                    v = oldValues[(size_t) was][(size_t) i];
                table.setValue (n, i, v);
            }

            // 5.
            table.descriptors[(size_t) n].store (desc, std::memory_order_release);
            table.firstOfAlgorithm[(size_t) n].store (first ? 1 : 0, std::memory_order_release);
            table.uids[(size_t) n].store (g, std::memory_order_release);
        }
        table.endRebuild();
    }
}

bool ShaperAudioProcessor::applyLiveControls (int stage, int layer, model::CurveModel& curve, float d,
                                              bool& steppedChange, bool seedGlide) noexcept
{
    if (!isStage (stage) || (layer != layerA && layer != layerB))
        return false;
    const auto& table = pads().stagePads (stage).live[(size_t) layer];

    // A whole copy of the table, or nothing: mid-rebuild the curve keeps last step's values.
    struct Copy
    {
        std::array<std::uint32_t, LiveControlTable::slotCount> uids;
        std::array<const algo::AlgoDesc*, LiveControlTable::slotCount> descs;
        std::array<bool, LiveControlTable::slotCount> first;
        std::array<std::array<float, 8>, LiveControlTable::slotCount> values;
    } copy;
    const auto sequence = table.readBegin();
    if (LiveControlTable::isRebuilding (sequence))
        return false;
    for (int n = 0; n < LiveControlTable::slotCount; ++n)
    {
        copy.uids[(size_t) n] = table.uid (n);
        copy.descs[(size_t) n] = table.descriptor (n);
        copy.first[(size_t) n] = table.isFirst (n);
        for (int i = 0; i < 8; ++i)
            copy.values[(size_t) n][(size_t) i] = table.value (n, i);
    }
    if (!table.isUnchangedSince (sequence))
        return false;

    bool any = false;
    for (int n = 0; n < LiveControlTable::slotCount; ++n)
    {
        const auto* desc = copy.descs[(size_t) n];
        const int h = resolveLiveSlot (copy.uids[(size_t) n], desc, copy.first[(size_t) n], n, curve);
        if (desc == nullptr || h < 0)
            continue;
        auto& live = copy.values[(size_t) n];
        const float* g = curve.opSlots[(size_t) h].values;
        const int count = std::min (8, desc->controlCount);

        // 1.
        std::array<float, 8> next{};
        std::copy (g, g + 8, next.begin());
        std::uint32_t changedGroups = 0;
        std::array<std::uint16_t, 8> codes{};
        std::uint8_t fadeSet = 0;
        for (int i = 0; i < count; ++i)
        {
            codes[(size_t) i] = controlBlendCode (*desc, i);
            if (codes[(size_t) i] == 0)
                continue;
            const float held = live[(size_t) i];
            const float was = g[i];
            const int mode = codes[(size_t) i] & 0xff;
            if (mode == 0)
            {
                const float target = motionValue (stage, layer, n, i, held);
                if (std::abs (target - was) > glideTolerance)
                {
                    const float step = was + (target - was) * d;
                    next[(size_t) i] = step == was ? target : step;
                }
                else
                {
                    // Within the tolerance the glide lands on its target; stopping short would
                    // leave the curve forever a hair away from the value the user set.
                    next[(size_t) i] = target;
                }
            }
            else if (mode == 3)
            {
                if (d < 1.0f && std::abs (held - was) > glideTolerance)
                {
                    const float step = was + (held - was) * d;
                    next[(size_t) i] = step == was ? held : step;
                }
                else
                    next[(size_t) i] = held;
            }
            else if (mode == 4)
                fadeSet = (std::uint8_t) (fadeSet | (1u << i));

            // 2.
            if (copy.uids[(size_t) n] != 0 && mode != 4 && next[(size_t) i] != was)
            {
                changedGroups |= 1u << ((codes[(size_t) i] >> 8) & 31);
                if (mode == 3 && d >= 1.0f)
                    steppedChange = true;
            }
        }
        const float latchBefore = g[1];
        for (int i = 0; i < count; ++i)
            if (codes[(size_t) i] != 0 && (codes[(size_t) i] & 0xff) != 4 &&
                (changedGroups & (1u << ((codes[(size_t) i] >> 8) & 31))) != 0)
                any = curve.setOpSlotControl (h, i, next[(size_t) i]) || any;

        // 3.
        if (desc == grainDescriptor && g[0] == 0.0f && count > 2 && live[2] != g[2])
            any = curve.setOpSlotControl (h, 2, live[2]) || any;

        // 4.
        if (isLatch (*desc) && count > 2)
        {
            bool seeded = false;
            if (seedGlide && latchBefore != 0.0f && g[1] == 0.0f)
            {
                const float seed = (float) latchStep (g[2]);
                any = curve.setOpSlotControl (h, 2, seed) || any;
                pads().stagePads (stage).live[(size_t) layer].setValue (n, 2, seed);
                live[2] = seed;
                seeded = true;
            }
            else if (!seedGlide && live[2] != g[2])
            {
                float s = g[2];
                for (int step = 0; step < maxLatchSteps && !seeded; ++step)
                {
                    s = (float) latchStep (s);
                    seeded = s == live[2];
                }
                if (seeded)
                    any = curve.setOpSlotControl (h, 2, live[2]) || any;
            }
            if (seeded && count + 2 <= 8)
                for (int k = count; k < count + 2; ++k)
                    if (g[k] != 0.0f)
                        any = curve.setOpSlotControl (h, k, 0.0f) || any;
        }

        // 5. Crossfade controls: the weight sits just after the controls, the parked values after it.
        const int fades = __builtin_popcount (fadeSet);
        if (fades > 0 && count + fades < 8)
        {
            const int weightSlot = count;
            const float w = g[weightSlot];
            bool pending = false;
            for (int i = 0; i < count; ++i)
                pending = pending || (((fadeSet >> i) & 1u) != 0 && live[(size_t) i] != g[i]);
            if (w > 0.0f && !(w <= fadeDoneWeight && pending))
            {
                float weight = w + (0.0f - w) * d;
                if (std::abs (weight) <= glideTolerance || weight == w)
                    weight = 0.0f;
                any = curve.setOpSlotControl (h, weightSlot, weight) || any;
                if (weight == 0.0f)
                    for (int k = 0; k < fades; ++k)
                        any = curve.setOpSlotControl (h, weightSlot + 1 + k, 0.0f) || any;
            }
            else if (pending)
            {
                if (d >= 1.0f)
                    steppedChange = true;
                int park = weightSlot + 1;
                for (int i = 0; i < count; ++i)
                {
                    if (((fadeSet >> i) & 1u) == 0)
                        continue;
                    any = curve.setOpSlotControl (h, park++, d >= 1.0f ? 0.0f : g[i]) || any;
                    any = curve.setOpSlotControl (h, i, live[(size_t) i]) || any;
                }
                any = curve.setOpSlotControl (h, weightSlot, d >= 1.0f ? 0.0f : 1.0f - d) || any;
            }
        }
    }
    return any;
}

} // namespace shaper
