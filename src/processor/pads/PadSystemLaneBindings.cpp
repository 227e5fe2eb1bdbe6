// Segment lane bindings of the pads: a "seg" pool slot whose segment carries its own segment pad
// routing drives, through its Bend X, Bend Y, Ctrl X and Ctrl Y lanes, the controls on that pad's
// four axes. Each binding is read under a sequence counter so that a half-written one is never used.

#include "processor/pads/PadSystem.h"

#include "processor/ShaperAudioProcessor.h"

#include "chain/algo/AlgoRegistry.h"
#include "state/SlotSections.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace shaper
{

namespace
{
    constexpr int keyLayerShift = 27;
    constexpr int keyStageShift = 28;
    constexpr std::uint32_t keyUidMask = (1u << keyLayerShift) - 1u;
    constexpr int axisLanes[4] = { 0, 1, 7, 8 };
    constexpr float pushTolerance = 1.0e-6f;
    constexpr float bendDeadZone = 0.02f;
    constexpr std::uint32_t openStep = 1;
    constexpr std::uint32_t closeStep = 255;
    constexpr std::uint64_t uidMask = 0xffffffffull;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    struct Key
    {
        int stage;
        int layer;
        std::uint32_t uid;
    };
    Key splitKey (int key) noexcept
    {
        const auto k = (std::uint32_t) key;
        return { (int) (k >> keyStageShift), (int) ((k >> keyLayerShift) & 1u), k & keyUidMask };
    }

    std::int32_t wordUid (std::uint64_t word) noexcept
    {
        return (std::int32_t) (std::uint32_t) (word & uidMask);
    }
    int wordAlgorithm (std::uint64_t word) noexcept
    {
        return (int) ((word >> 32) & 0x3ff) - 1;
    }
    int wordControl (std::uint64_t word) noexcept
    {
        return (int) ((word >> 42) & 0xf);
    }

    bool bipolarLane (int axis) noexcept
    {
        return axis < 2;
    }

    float positionOfLane (float laneValue, int axis) noexcept
    {
        return bipolarLane (axis) ? (laneValue + 1.0f) * 0.5f : laneValue;
    }

    float plainLaneValue (const juce::RangedAudioParameter* parameter) noexcept
    {
        if (parameter == nullptr)
            return nan;
        const auto& range = parameter->getNormalisableRange();
        return range.snapToLegalValue (range.convertFrom0to1 (std::clamp (parameter->getValue(), 0.0f, 1.0f)));
    }
} // namespace

pool::SlotPool& PadSystem::segmentPool() const noexcept
{
    return processor.pools().segmentPool();
}

float PadSystem::bindingLaneValue (const algo::AlgoParam& control, float value, int axis) noexcept
{
    const float range = control.max - control.min;
    const float u = range == 0.0f ? 0.0f : std::clamp ((value - control.min) / range, 0.0f, 1.0f);
    return bipolarLane (axis) ? 2.0f * u - 1.0f : u;
}

std::uint64_t PadSystem::packBindingWord (std::int32_t uid, int registryIndex, int control) noexcept
{
    const std::uint64_t word = ((std::uint64_t) (std::uint32_t) uid) |
                               (((std::uint64_t) (registryIndex + 1) & 0x3ffu) << 32) |
                               (((std::uint64_t) control & 0xfu) << 42);
    if (word == 0 || (word & uidMask) == 0 || ((word >> 32) & 0x3ffu) == 0)
        return 0;
    return word & ((1ull << 46) - 1ull);
}

bool PadSystem::isUsableBindingWord (std::uint64_t word) noexcept
{
    if (word == 0 || wordUid (word) == 0)
        return false;
    const auto view = algo::registry();
    const int index = wordAlgorithm (word);
    return index >= 0 && index < view.count && wordControl (word) < view[index].controlCount;
}

float PadSystem::liveControlValue (int stage, int layer, std::uint32_t uid, int control) const noexcept
{
    if (stage < 0 || stage >= numStages || (layer != 0 && layer != 1) || control < 0 || control > 7)
        return nan;
    const auto& table = padStages[(size_t) stage].live[(size_t) layer];
    const int n = table.find (uid);
    return n >= 0 ? table.value (n, control) : nan;
}

std::array<float, pool::segmentLaneCount>
PadSystem::readSlotLaneValues (int slot, int stage, int layer, const model::CurveModel& curve, int nodeIndex) const
{
    std::array<float, pool::segmentLaneCount> lanes;
    lanes.fill (nan);
    if (slot < 0 || slot >= laneBindingCount || nodeIndex < 0 || nodeIndex >= (int) curve.nodes.size())
        return lanes;
    const auto& binding = laneBindings[(size_t) slot];
    const bool custom = binding.custom.load();
    const auto& node = curve.nodes[(size_t) nodeIndex];
    lanes = StageModel::segmentLaneValues (node);
    if (!custom)
        return lanes;
    lanes[0] = lanes[1] = nan;
    const auto view = algo::registry();
    for (int axis = 0; axis < 4; ++axis)
    {
        const auto word = binding.words[(size_t) axis].load();
        if (!isUsableBindingWord (word))
            continue;
        const auto& desc = view[wordAlgorithm (word)];
        const auto& control = desc.controls[(size_t) wordControl (word)];
        float value = nan;
        if (wordUid (word) == -1)
            value = std::strcmp (desc.id, "bend.s") == 0    ? node.bendS
                    : std::strcmp (desc.id, "bend.el") == 0 ? node.bendEL
                                                            : node.foldCount;
        else
        {
            const auto uid = (std::uint32_t) wordUid (word);
            value = liveControlValue (stage, layer, uid, wordControl (word));
            if (std::isnan (value))
            {
                const int k = curve.opSlotIndex (uid);
                value = k >= 0 ? curve.opSlots[(size_t) k].values[wordControl (word)] : nan;
            }
        }
        if (std::isfinite (value))
            lanes[(size_t) axisLanes[axis]] = bindingLaneValue (control, value, axis);
    }
    return lanes;
}

void PadSystem::refreshLaneBinding (int slot)
{
    // 1.
    if (slot < 0 || slot >= laneBindingCount)
        return;
    auto& binding = laneBindings[(size_t) slot];

    // 2.
    const int key = slot < segmentPool().slotCount() ? segmentPool().keyOf (slot) : pool::noClaim;
    const auto parts = splitKey (key);
    if (key == pool::noClaim || parts.stage >= numStages)
    {
        binding.seq.fetch_add (openStep);
        for (auto& word : binding.words)
            word.store (0);
        binding.custom.store (false);
        binding.seq.fetch_add (closeStep, std::memory_order_release);
        return;
    }

    // 3.
    std::uint32_t rightUid = 0;
    const auto routing = slot::readSegmentSlot (processor.model().slotRoutingTree(), parts.stage, parts.uid, &rightUid);
    const bool custom = rightUid != 0 && !routing.isDefaultSegmentRouting();

    // 4.
    std::array<std::uint64_t, 4> words{};
    const auto& layerCurve = processor.stageArea().stage (parts.stage).layers[(size_t) parts.layer];
    const auto view = algo::registry();
    for (int axis = 0; custom && axis < 4; ++axis)
    {
        const auto assign = std::find_if (routing.main.assigns.begin(), routing.main.assigns.end(),
                                          [axis] (const slot::Assign& a) { return a.bound && a.axis == axis; });
        if (assign == routing.main.assigns.end())
            continue;
        const auto* instance = routing.findInstance (assign->inst);
        const auto* desc = instance != nullptr ? algo::find (instance->algoId.toRawUTF8()) : nullptr;
        if (desc == nullptr || assign->rank < 0 || assign->rank >= desc->controlCount)
            continue;
        std::int32_t uid = 0;
        if (desc->segmentRecipe != 0)
            uid = -1;
        else if (layerCurve.chain != nullptr)
        {
            chain::Op probe;
            probe.setAlgoId (instance->algoId.toRawUTF8());
            for (const auto& op : layerCurve.chain->ops)
                if (op.leftNodeUid == parts.uid && op.rightNodeUid == rightUid && op.instanceId == instance->uid &&
                    std::memcmp (op.algoId, probe.algoId, chain::Op::idLength) == 0)
                {
                    uid = (std::int32_t) op.uid;
                    break;
                }
        }
        if (uid != 0)
            words[(size_t) axis] = packBindingWord (uid, (int) (desc - view.data), assign->rank);
    }

    // 5.
    bool changed = custom != binding.custom.load();
    for (int axis = 0; axis < 4; ++axis)
        changed = changed || words[(size_t) axis] != binding.words[(size_t) axis].load();
    if (!changed)
        return;

    // 6.
    binding.seq.fetch_add (openStep);
    for (int axis = 0; axis < 4; ++axis)
        binding.words[(size_t) axis].store (words[(size_t) axis]);
    binding.custom.store (custom);
    const auto& edited = processor.model().curveForEdit (parts.stage, parts.layer);
    const auto values = readSlotLaneValues (slot, parts.stage, parts.layer, edited, edited.nodeIndexOfUid (parts.uid));
    for (int lane : axisLanes)
        if (std::isfinite (values[(size_t) lane]) && lane < segmentPool().laneCount())
        {
            segmentPool().pushValue (slot, lane, values[(size_t) lane]);
            segmentPool().lastValue (slot, lane) = values[(size_t) lane];
        }
    segmentPool().clearTouched (slot);
    binding.seq.fetch_add (closeStep, std::memory_order_release);
    // The slot's lane names may follow the new binding: the routing operations relabel at once,
    // the tick relabels after a binding that a claim refreshed.
    segLaneNamesStale.store (true);
    processor.pools().requestSegmentRelabel();
}

void PadSystem::refreshLaneBindingsOfStage (int stage)
{
    for (int slot = 0; slot < std::min (laneBindingCount, segmentPool().slotCount()); ++slot)
    {
        const int key = segmentPool().keyOf (slot);
        if (key != pool::noClaim && splitKey (key).stage == stage)
            refreshLaneBinding (slot);
    }
}

void PadSystem::pushBoundLanesOfStage (int stage)
{
    for (int slot = 0; slot < std::min (laneBindingCount, segmentPool().slotCount()); ++slot)
    {
        const int key = segmentPool().keyOf (slot);
        const auto parts = splitKey (key);
        if (key == pool::noClaim || parts.stage != stage || !laneBindings[(size_t) slot].custom.load())
            continue;
        // 1.
        if (processor.model().hostHoldsSlot (segmentPool(), slot))
            continue;
        // 2.
        const auto& curve = processor.model().curveForEdit (parts.stage, parts.layer);
        const int node = curve.nodeIndexOfUid (parts.uid);
        if (node < 0 || node >= (int) curve.nodes.size() - 1)
            continue;
        // 3.
        const auto values = readSlotLaneValues (slot, parts.stage, parts.layer, curve, node);
        for (int lane : axisLanes)
        {
            const float value = values[(size_t) lane];
            if (!std::isfinite (value) || lane >= segmentPool().laneCount())
                continue;
            if (std::abs (plainLaneValue (segmentPool().laneParameter (slot, lane)) - value) > pushTolerance)
            {
                segmentPool().pushValue (slot, lane, value);
                segmentPool().lastValue (slot, lane) = value;
            }
        }
    }
}

std::uint32_t PadSystem::mirrorControlToLanes (int stage, int layer, std::uint32_t uid, int control, float value)
{
    std::uint32_t mask = 0;
    const auto view = algo::registry();
    for (int slot = 0; slot < std::min (laneBindingCount, segmentPool().slotCount()); ++slot)
    {
        const int key = segmentPool().keyOf (slot);
        const auto parts = splitKey (key);
        auto& binding = laneBindings[(size_t) slot];
        if (key == pool::noClaim || parts.stage != stage || parts.layer != layer || !binding.custom.load())
            continue;
        for (int axis = 0; axis < 4; ++axis)
        {
            const auto word = binding.words[(size_t) axis].load();
            if (!isUsableBindingWord (word) || (std::uint32_t) wordUid (word) != uid || wordControl (word) != control)
                continue;
            const int lane = axisLanes[axis];
            const float laneValue =
                bindingLaneValue (view[wordAlgorithm (word)].controls[(size_t) wordControl (word)], value, axis);
            if ((mask & (1u << slot)) == 0)
            {
                binding.seq.fetch_add (openStep);
                mask |= 1u << slot;
            }
            if (lane < segmentPool().laneCount())
            {
                segmentPool().pushValue (slot, lane, laneValue);
                segmentPool().lastValue (slot, lane) = laneValue;
            }
            segmentPool().clearTouched (slot);
        }
    }
    return mask;
}

void PadSystem::endLaneBindingWrites (std::uint32_t mask)
{
    for (int slot = 0; slot < laneBindingCount; ++slot)
        if ((mask & (1u << slot)) != 0)
            laneBindings[(size_t) slot].seq.fetch_add (closeStep, std::memory_order_release);
}

bool PadSystem::copyLaneBinding (const LaneBinding& binding, LaneBindingSnapshot& snapshot) noexcept
{
    snapshot.valid = false;
    const auto begin = binding.seq.load (std::memory_order_acquire);
    if ((begin & 0xffu) != 0)
        return false;
    // Acquire loads keep the second sequence read after the fields (no fence: the thread
    // sanitizer cannot follow one).
    snapshot.custom = binding.custom.load (std::memory_order_acquire);
    for (int axis = 0; axis < 4; ++axis)
        snapshot.words[(size_t) axis] = binding.words[(size_t) axis].load (std::memory_order_acquire);
    snapshot.valid = binding.seq.load (std::memory_order_relaxed) == begin;
    return snapshot.valid;
}

bool PadSystem::boundOpControl (std::uint64_t word, std::uint32_t& uid, int& control) noexcept
{
    if (!isUsableBindingWord (word) || wordUid (word) <= 0)
        return false;
    uid = (std::uint32_t) wordUid (word);
    control = wordControl (word);
    return true;
}

PadSystem::LaneBindingSnapshot PadSystem::snapshotLaneBinding (int slot) const
{
    LaneBindingSnapshot snapshot;
    if (slot < 0 || slot >= laneBindingCount || slot >= segmentPool().slotCount() ||
        !copyLaneBinding (laneBindings[(size_t) slot], snapshot))
        return snapshot;
    snapshot.valid = false;

    const auto parts = splitKey (segmentPool().keyOf (slot));
    for (int axis = 0; axis < 4; ++axis)
    {
        const int lane = axisLanes[axis];
        snapshot.laneValues[(size_t) axis] =
            lane < segmentPool().laneCount() ? plainLaneValue (segmentPool().laneParameter (slot, lane)) : nan;
        const auto word = snapshot.words[(size_t) axis];
        snapshot.controlValues[(size_t) axis] =
            isUsableBindingWord (word) && wordUid (word) != -1
                ? instanceValue (parts.stage, parts.layer, (std::uint32_t) wordUid (word), wordControl (word))
                : nan;
    }
    snapshot.valid = true;
    return snapshot;
}

bool PadSystem::applyLanesToBinding (int slot, model::CurveModel& curve, const LaneBindingSnapshot& snapshot)
{
    if (!snapshot.valid || slot < 0 || slot >= segmentPool().slotCount())
        return false;
    const auto parts = splitKey (segmentPool().keyOf (slot));
    const int node = curve.nodeIndexOfUid (parts.uid);
    if (node < 0 || node >= (int) curve.nodes.size() - 1)
        return false;
    const auto view = algo::registry();
    bool changed = false;
    for (int axis = 0; axis < 4; ++axis)
    {
        const auto word = snapshot.words[(size_t) axis];
        const float laneValue = snapshot.laneValues[(size_t) axis];
        if (!isUsableBindingWord (word) || !std::isfinite (laneValue))
            continue;
        const auto& desc = view[wordAlgorithm (word)];
        const auto& control = desc.controls[(size_t) wordControl (word)];
        const float g = positionOfLane (laneValue, axis);
        if (wordUid (word) == -1)
        {
            const float t = control.fromNormalised (std::clamp (g, 0.0f, 1.0f));
            const auto& seg = curve.nodes[(size_t) node];
            const bool isS = std::strcmp (desc.id, "bend.s") == 0;
            if (isS || std::strcmp (desc.id, "bend.el") == 0)
            {
                float u = std::clamp (t, -1.0f, 1.0f);
                if (std::abs (u) < bendDeadZone)
                    u = 0.0f;
                const float current = isS ? seg.bendS : seg.bendEL;
                if (std::abs (u - current) > pushTolerance)
                {
                    curve.setSegmentBendFollow (node, isS ? u : seg.bendS, isS ? seg.bendEL : u);
                    changed = true;
                }
            }
            else if (wordControl (word) == 0 && std::abs (t - seg.foldCount) > pushTolerance)
            {
                curve.setSegmentFoldShapeFollow (node, seg.foldShape, t);
                changed = true;
            }
            continue;
        }
        const float current = snapshot.controlValues[(size_t) axis];
        if (control.matchesNormalised (g, current))
            continue;
        const float before = current;
        if (setInstanceControl (parts.stage, parts.layer, (std::uint32_t) wordUid (word), wordControl (word),
                                control.fromNormalised (g)))
            changed = changed || instanceValue (parts.stage, parts.layer, (std::uint32_t) wordUid (word),
                                                wordControl (word)) != before;
    }
    return changed;
}

juce::String PadSystem::boundLaneName (int claimKey, int lane, const juce::String& defaultName) const
{
    static const char* const axisNames[4] = { "X", "Y", "Ctrl X", "Ctrl Y" };
    int slot = -1;
    for (int s = 0; s < std::min (laneBindingCount, segmentPool().slotCount()); ++s)
        if (segmentPool().keyOf (s) == claimKey)
        {
            slot = s;
            break;
        }
    const int axis = lane == 0 ? 0 : lane == 1 ? 1 : lane == 7 ? 2 : lane == 8 ? 3 : -1;
    if (slot < 0 || axis < 0 || !laneBindings[(size_t) slot].custom.load())
        return defaultName;
    const auto word = laneBindings[(size_t) slot].words[(size_t) axis].load();
    if (!isUsableBindingWord (word))
        return axisNames[axis];
    const auto& desc = algo::registry()[wordAlgorithm (word)];
    const juce::String caption (desc.caption != nullptr ? desc.caption : "");
    const juce::String name (desc.controls[(size_t) wordControl (word)].name);
    return name == caption ? caption : caption + " " + name;
}

} // namespace shaper
