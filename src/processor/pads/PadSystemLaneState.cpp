// The pad lanes across a save and a restore, the pads' part of the state tree. The packed parameter block leaves the
// lanes out (a bound lane is only a view of its control, which the curves carry), so a state keeps the values of the
// unbound lanes in a "LANEVALS" child of its own, which older readers skip. On a full load a bound lane shows its
// loaded control and an unbound one takes its saved value.

#include "processor/pads/PadSystem.h"

#include "processor/ShaperAudioProcessor.h"

#include "params/ProgrammaticChange.h"
#include "state/StateTreeKeys.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    using namespace statekeys;

    constexpr int laneCount = numStages * padlane::lanesPerStage;

    bool isLaneValue (const juce::var& value) noexcept
    {
        if (!value.isDouble() && !value.isInt() && !value.isInt64())
            return false;
        const double v = (double) value;
        return std::isfinite (v) && v >= 0.0 && v <= 1.0;
    }

    float defaultOf (const padlane::LaneParam& parameter) noexcept
    {
        return static_cast<const juce::AudioProcessorParameter&> (parameter).getDefaultValue();
    }
} // namespace

juce::ValueTree PadSystem::writeLaneValues() const
{
    // Written even when empty: a state that has the child says every unbound lane not listed is at
    // its default, where one without it (from before the child) leaves the lanes as they are.
    if (!arePadLanesActive())
        return {};
    juce::ValueTree tree (laneValuesType);
    for (int stage = 0; stage < numStages; ++stage)
        for (const auto& record : stagePads (stage).lanes)
        {
            if (record.parameter == nullptr || record.raw == nullptr ||
                padlane::LaneRoute::fromWord (record.route.load (std::memory_order_relaxed)).isComplete())
                continue;
            const float value = record.raw->load (std::memory_order_relaxed);
            if (value == defaultOf (*record.parameter))
                continue;
            juce::ValueTree entry (laneValueType);
            entry.setProperty (parameterIdKey, record.parameter->paramID, nullptr);
            entry.setProperty (parameterValueKey, (double) value, nullptr);
            tree.appendChild (entry, nullptr);
        }
    return tree;
}

std::optional<std::vector<float>> PadSystem::readLaneValues (const juce::ValueTree& root) const
{
    const auto tree = root.getChildWithName (laneValuesType);
    if (!tree.isValid() || !arePadLanesActive())
        return std::nullopt;

    // A lane appears at most once and nothing else appears, or the child is refused whole and the
    // lanes load as from a state without it.
    std::vector<float> values ((size_t) laneCount);
    std::vector<bool> seen ((size_t) laneCount, false);
    for (int stage = 0; stage < numStages; ++stage)
        for (int index = 0; index < padlane::lanesPerStage; ++index)
            if (const auto* parameter = stagePads (stage).lanes[(size_t) index].parameter)
                values[(size_t) (stage * padlane::lanesPerStage + index)] = defaultOf (*parameter);
    if (tree.getNumChildren() > laneCount || tree.getNumProperties() != 0)
        return std::nullopt;
    for (const auto& entry : tree)
    {
        const auto& id = entry[parameterIdKey];
        int stage = -1, pad = -1, side = -1, lane = -1;
        if (!entry.hasType (laneValueType) || entry.getNumChildren() != 0 || entry.getNumProperties() != 2 ||
            !id.isString() || !padlane::parseLaneParamId (id.toString(), stage, pad, side, lane) ||
            padlane::laneParamId (stage, pad, side, lane) != id.toString() || !isLaneValue (entry[parameterValueKey]))
            return std::nullopt;
        const auto at = (size_t) (stage * padlane::lanesPerStage + StagePadLanes::laneIndex (pad, side, lane));
        if (seen[at])
            return std::nullopt;
        seen[at] = true;
        values[at] = (float) (double) entry[parameterValueKey];
    }
    return values;
}

void PadSystem::appendLaneParameters (juce::ValueTree& state, const std::optional<std::vector<float>>& saved)
{
    // The framework resets a parameter that the new state has no child for, so every lane gets
    // one: its saved value, or (from a state that kept none) the value it holds now.
    if (!arePadLanesActive())
        return;
    for (int stage = 0; stage < numStages; ++stage)
        for (int index = 0; index < padlane::lanesPerStage; ++index)
        {
            auto& record = stagePads (stage).lanes[(size_t) index];
            if (record.parameter == nullptr)
                continue;
            const float value = saved.has_value()       ? (*saved)[(size_t) (stage * padlane::lanesPerStage + index)]
                                : record.raw != nullptr ? record.raw->load (std::memory_order_relaxed)
                                                        : 0.0f;
            juce::ValueTree child (parameterChildType);
            child.setProperty (parameterIdKey, record.parameter->paramID, nullptr);
            child.setProperty (parameterValueKey, (double) value, nullptr);
            state.appendChild (child, nullptr);
            // A host move made before the load says nothing about the loaded controls.
            record.hostMoved.store (0, std::memory_order_relaxed);
        }
}

void PadSystem::showLoadedControlsInLanes()
{
    if (!arePadLanesActive())
        return;
    for (int stage = 0; stage < numStages; ++stage)
        for (int pad = 0; pad < padlane::numPads; ++pad)
            for (int side = 0; side < padlane::numSides; ++side)
                for (int lane = 0; lane < padlane::numLanes; ++lane)
                {
                    auto& record = stagePads (stage).lanes[(size_t) StagePadLanes::laneIndex (pad, side, lane)];
                    if (record.parameter == nullptr || record.raw == nullptr)
                        continue;
                    float value = record.raw->load (std::memory_order_relaxed);
                    const auto route = padlane::LaneRoute::fromWord (record.route.load (std::memory_order_relaxed));
                    const auto* control = route.algoParam();
                    if (route.isComplete() && control != nullptr)
                    {
                        const float u = routedControlValue (stage, side, route, 0);
                        if (std::isfinite (u) && !route.laneDenotes (value, u))
                        {
                            value = control->rangeFraction (u);
                            const ProgrammaticChange programmatic;
                            static_cast<juce::AudioProcessorParameter*> (record.parameter)->setValue (value);
                            record.parameter->sendValueChangedMessageToListeners (value);
                        }
                    }
                    // Neither poll takes what the load put there for a move of the lane.
                    record.seenModel.store (value, std::memory_order_relaxed);
                    record.seenAudio.store (value, std::memory_order_relaxed);
                    record.pushed.store (value, std::memory_order_relaxed);
                    record.hostMoved.store (0, std::memory_order_relaxed);
                }
}

template <typename Visit>
void PadSystem::forEachLaneControlToSettle (int stage, int layer, const model::CurveModel& curve, Visit&& visit) const
{
    // What a bound control's saved value is, where the layer's curve may not hold it yet: a host
    // write that no poll has taken, or, for a control that runs live and that the host moved in the
    // last two seconds of blocks, the live table's value that the curve is still gliding towards or
    // has not taken. Otherwise the curve is the control's value.
    // While layer A plays a blend of saved frames the lanes do not drive its curve (the rule the
    // lanes themselves follow), so nothing of theirs is settled into it either.
    if (!arePadLanesActive() || (layer == 0 && !processor.model().shouldApplyLanes (stage, false)))
        return;
    const auto& table = stagePads (stage).live[(size_t) layer];
    const auto now = (std::int32_t) services.audioBlockCount();
    const auto recent = recentHostBlocks();
    for (int pad = 0; pad < padlane::numPads; ++pad)
        for (int lane = 0; lane < padlane::numLanes; ++lane)
        {
            const auto& record = stagePads (stage).lanes[(size_t) StagePadLanes::laneIndex (pad, layer, lane)];
            const auto route = padlane::LaneRoute::fromWord (record.route.load (std::memory_order_relaxed));
            const auto* desc = route.algoDesc();
            const auto* control = route.algoParam();
            if (record.raw == nullptr || !route.isComplete() || desc == nullptr || control == nullptr)
                continue;
            const int slot = curve.opSlotIndex (route.uid);
            if (slot < 0)
                continue;
            const bool hostMovedLately = record.hostMoved.load (std::memory_order_relaxed) != 0 &&
                                         now - record.hostStamp.load (std::memory_order_relaxed) < recent;
            const bool live = controlRunsLive (*desc, route.control) && slot < LiveControlTable::slotCount &&
                              table.uid (slot) == route.uid;
            const float c = record.raw->load (std::memory_order_relaxed);
            float value = curve.opSlots[(size_t) slot].values[route.control];
            if (c != record.seenModel.load (std::memory_order_relaxed))
                value = live ? control->legalise (control->fromNormalised (c)) : control->fromNormalised (c);
            else if (live && hostMovedLately)
                value = table.value (slot, route.control);
            if (value != curve.opSlots[(size_t) slot].values[route.control])
                visit (slot, route.control, value);
        }
}

bool PadSystem::hasLaneControlsToSettle (int stage, int layer) const noexcept
{
    bool any = false;
    forEachLaneControlToSettle (stage, layer, *processor.stateCodec().stageCurve (stage, layer),
                                [&] (int, int, float) { any = true; });
    return any;
}

void PadSystem::settleLaneControls (int stage, int layer, model::CurveModel& copy) const
{
    // The state carries the value the control heads for, so a restore sounds as this instance
    // will once its glides end, and its lanes read back what the host gave them.
    forEachLaneControlToSettle (
        stage, layer, copy, [&] (int slot, int control, float value) { copy.setOpSlotControl (slot, control, value); });
}

template <typename Visit>
void PadSystem::forEachLiveControlToCarry (int stage, int layer, const model::CurveModel& curve, Visit&& visit) const
{
    if (!isStageId (stage) || (layer != 0 && layer != 1))
        return;
    const auto& table = stagePads (stage).live[(size_t) layer];
    for (int n = 0; n < LiveControlTable::slotCount; ++n)
    {
        const auto uid = table.uid (n);
        const auto* desc = table.descriptor (n);
        const int slot = uid != 0 && desc != nullptr ? curve.opSlotIndex (uid) : -1;
        if (slot < 0)
            continue;
        for (int control = 0, count = std::min (LiveControlTable::controlCount, desc->controlCount); control < count;
             ++control)
        {
            const float value = table.value (n, control);
            if (desc->isLaneControl (control) && value != curve.opSlots[(size_t) slot].values[control])
                visit (slot, control, value);
        }
    }
}

bool PadSystem::carryLiveControls (int stage, int layer, model::CurveModel& copy) const
{
    bool any = false;
    forEachLiveControlToCarry (stage, layer, copy,
                               [&] (int slot, int control, float value)
                               {
                                   copy.setOpSlotControl (slot, control, value);
                                   any = true;
                               });
    return any;
}

bool PadSystem::hasLiveControlsToCarry (int stage, int layer, const model::CurveModel& curve) const
{
    bool any = false;
    forEachLiveControlToCarry (stage, layer, curve, [&] (int, int, float) { any = true; });
    return any;
}

} // namespace shaper
