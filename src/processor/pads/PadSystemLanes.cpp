// The pad lanes of the pads' model: 80 host lanes per stage routed to algorithm controls on the
// pads' axes. Host moves are noted by the lane listeners, applied by the polls of the engine
// synchronisation and the user's control values are written back into the lanes.

#include "processor/pads/PadSystem.h"

#include "processor/ShaperAudioProcessor.h"

#include "chain/algo/AlgoRegistry.h"
#include "params/DeferredHostWrites.h"
#include "params/ProgrammaticChange.h"
#include "processor/CurveLayers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shaper
{

namespace
{
    // Selects the audio side's copies: seenAudio, the slot lookup in the live table and
    // audioModels. Other modes work on the message side's records. There, 0 writes the live table
    // at once, while 1 may leave that write to the audio poll.
    constexpr int audioMode = 2;
    // NaN compares unequal to any float. Stored as a lane's seen value it makes the next poll look
    // at that lane again, and returned as a control value it means there is none, which the
    // write-back filters out with isfinite.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    bool isLaneAddress (int stage, int pad, int side, int lane) noexcept
    {
        return isStageId (stage) && pad >= 0 && pad < padlane::numPads && (side == 0 || side == 1) && lane >= 0 &&
               lane < padlane::numLanes;
    }

    juce::String routeText (const padlane::LaneRoute& route)
    {
        const auto* desc = route.algoDesc();
        const auto* control = route.algoParam();
        // An empty text means the lane has nothing to show, and syncLaneRoutes then clears the
        // live name. Equal caption and name are given once: "Drive" and "Drive" make "Drive",
        // while "Fold" and "Amount" make "Fold Amount".
        if (!route.isComplete() || desc == nullptr || control == nullptr)
            return {};
        const juce::String caption (desc->caption != nullptr ? desc->caption : "");
        const juce::String name (control->name != nullptr ? control->name : "");
        return caption == name ? caption : caption + " " + name;
    }
} // namespace

//==============================================================================
// Binding

void PadSystem::bindLaneParameters()
{
    // beginPadGesture lists a lane's parameter at most once, so room for one entry per lane of the
    // stages means its push_back does not have to reallocate.
    padGestures.reserve ((size_t) (numStages * padlane::lanesPerStage));
    for (int stage = 0; stage < numStages; ++stage)
        for (int index = 0; index < padlane::lanesPerStage; ++index)
        {
            auto& record = padStages[(size_t) stage].lanes[(size_t) index];
            // Cleared before the search below, so a lane for which no parameter is found stays
            // null. The later functions test for that null and skip the lane.
            record.parameter = nullptr;
            record.raw = nullptr;
            auto& listener = padLaneListeners[(size_t) stage][(size_t) index];
            listener.pads = this;
            listener.stage = stage;
        }

    // The lanes are found in the host's flat list, which is the tree's own parameters: each lane's
    // identifier names its address (the identifier facts hold it, parsed), so no identifier is built
    // or searched for.
    const auto& flat = processor.getParameters();
    const auto& facts = processor.parameterSet().idFacts();
    for (int index = 0; index < flat.size(); ++index)
    {
        const auto& fact = facts.at (index);
        if (!fact.laneAddress)
            continue;
        auto* parameter = dynamic_cast<padlane::LaneParam*> (flat[index]);
        if (parameter == nullptr)
            continue;
        auto& record = padStages[(size_t) fact.laneStage]
                           .lanes[(size_t) StagePadLanes::laneIndex (fact.lanePad, fact.laneSide, fact.lane)];
        record.parameter = parameter;
        record.raw = processor.parameterSet().treeRawValues().at (index);
    }

    for (int stage = 0; stage < numStages; ++stage)
        for (int index = 0; index < padlane::lanesPerStage; ++index)
        {
            auto& record = padStages[(size_t) stage].lanes[(size_t) index];
            const float now = record.raw != nullptr ? record.raw->load() : 0.0f;
            // Both sides start from the value the lane holds now, so the first poll does not take
            // the initial value for a move. The listener is added only after this seeding.
            record.seenModel.store (now);
            record.seenAudio.store (now);
            if (record.parameter != nullptr)
                record.parameter->addListener (&padLaneListeners[(size_t) stage][(size_t) index]);
        }
    // Raised last, once the pointers, the seen values and the listeners are in place, because the
    // lookups, polls and syncs return early while the lanes are inactive.
    padLanesActive.store (1);
}

void PadSystem::unbindLaneParameters()
{
    // The exchange lets only the first call after a bind remove the listeners; a repeated call
    // finds 0 and does nothing.
    if (padLanesActive.exchange (0) == 0)
        return;
    for (int stage = 0; stage < numStages; ++stage)
        for (int index = 0; index < padlane::lanesPerStage; ++index)
            if (auto* parameter = padStages[(size_t) stage].lanes[(size_t) index].parameter)
                parameter->removeListener (&padLaneListeners[(size_t) stage][(size_t) index]);
}

const PadLaneRecord* PadSystem::laneRecord (int stage, int pad, int side, int lane) const noexcept
{
    if (!arePadLanesActive() || !isLaneAddress (stage, pad, side, lane))
        return nullptr;
    return &padStages[(size_t) stage].lanes[(size_t) StagePadLanes::laneIndex (pad, side, lane)];
}

padlane::LaneRoute PadSystem::laneRoute (int stage, int pad, int side, int lane) const noexcept
{
    const auto* record = laneRecord (stage, pad, side, lane);
    // The route word is stored even for a lane without a parameter, so the parameter is tested
    // here to report such a lane as unrouted.
    if (record == nullptr || record->parameter == nullptr)
        return {};
    return padlane::LaneRoute::fromWord (record->route.load (std::memory_order_relaxed));
}

padlane::LaneParam* PadSystem::laneParameter (int stage, int pad, int side, int lane) const noexcept
{
    const auto* record = laneRecord (stage, pad, side, lane);
    return record != nullptr ? record->parameter : nullptr;
}

std::int32_t PadSystem::recentHostBlocks() const noexcept
{
    const double rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
    // The number of host blocks that fill about two seconds, rounded up: at 48000 Hz and 512
    // samples, 96000 / 512 = 187.5 gives 188. A block size of 0 counts as 1, which avoids a
    // division by zero.
    return (std::int32_t) std::ceil (2.0 * rate / (double) std::max (1, processor.getBlockSize()));
}

// Tells whether the host moved a lane routed to this control within the last two seconds or so.
// remapStageLanes asks it when it rebuilds a live table: a control held this way keeps its old
// live value instead of taking the curve's. A uid of 0 marks an empty slot and matches nothing.
bool PadSystem::padLaneHoldsControl (int stage, int side, std::uint32_t uid, int control) const
{
    if (!arePadLanesActive() || uid == 0 || !isStageId (stage) || (side != 0 && side != 1))
        return false;
    const auto now = (std::int32_t) services.audioBlockCount();
    const auto recent = recentHostBlocks();
    for (int pad = 0; pad < padlane::numPads; ++pad)
        for (int lane = 0; lane < padlane::numLanes; ++lane)
        {
            const auto& record = padStages[(size_t) stage].lanes[(size_t) StagePadLanes::laneIndex (pad, side, lane)];
            const auto route = padlane::LaneRoute::fromWord (record.route.load (std::memory_order_relaxed));
            // hostMoved alone is not enough, since it stays set after the host has stopped. The
            // stamp's age in blocks is what lets the hold run out.
            if (route.uid == uid && route.algorithm >= 0 && route.control == control &&
                record.hostMoved.load (std::memory_order_relaxed) != 0 &&
                now - record.hostStamp.load (std::memory_order_relaxed) < recent)
                return true;
        }
    return false;
}

//==============================================================================
// Routes

void PadSystem::syncLaneRoutes (int stage)
{
    if (!arePadLanesActive() || !isStageId (stage))
        return;
    // Layer A's chain alone decides the routes. The loop over the sides below gives the same route
    // to both, and a stage without a chain leaves its lanes unrouted.
    const auto& curve = processor.stageArea().stage (stage).layers[layerA];
    const auto registry = algo::registry();
    bool anyChanged = false;
    for (int pad = 0; pad < padlane::numPads; ++pad)
        for (int lane = 0; lane < padlane::numLanes; ++lane)
        {
            // 1.
            padlane::LaneRoute route;
            if (curve.chain != nullptr)
                for (const auto& op : curve.chain->ops)
                {
                    // Bit number lane of the mask says whether the op offers a control there: a
                    // mask of binary 101 covers lanes 0 and 2. The first op that matches pad and
                    // lane ends the search, even when its algorithm is unknown or its rank is out
                    // of range, and the lane then stays unrouted.
                    if (op.padSlot != pad || ((op.laneMask >> lane) & 1u) == 0)
                        continue;
                    const auto* desc = algo::find (op.algoId);
                    const int control = op.laneRank[lane];
                    // The algorithm is kept as its index in the registry, worked out by pointer
                    // difference, so desc has to point into the registry's own table.
                    if (desc != nullptr && control >= 0 && control < desc->controlCount)
                        route = { op.uid, (std::int32_t) (desc - registry.data), control };
                    break;
                }
            // The whole route is packed into one word so that readers on other threads load it in
            // a single atomic read and cannot see a uid with another route's control. It is
            // unpacked again here so that the name and the control come from what those readers
            // will decode.
            const auto word = route.toWord();
            const auto resolved = padlane::LaneRoute::fromWord (word);

            // 2., 3.
            for (int side : { layerA, layerB })
            {
                auto& record = padStages[(size_t) stage].lanes[(size_t) StagePadLanes::laneIndex (pad, side, lane)];
                // An unchanged word leaves the parameter's control and name as they are, so
                // repeated syncs of the same chain do not make the host refresh its names.
                if (record.route.load (std::memory_order_relaxed) == word)
                    continue;
                record.route.store (word, std::memory_order_relaxed);
                anyChanged = true;
                if (record.parameter == nullptr)
                    continue;
                record.parameter->setRoutedControl (resolved.algoParam());
                const auto text = routeText (resolved);
                record.parameter->setLiveName (
                    text.isEmpty() ? juce::String() : padlane::laneParamName (stage, pad, side, lane) + " " + text);
            }
        }

    // 4.
    processor.model().edits().stages[(size_t) stage].writeBackPending.store (true);
    if (anyChanged)
        laneNamesChanged.store (1);
}

//==============================================================================
// Host changes and the polls

void PadSystem::PadLaneListener::parameterValueChanged (int parameterIndex, float)
{
    // Only notes the change and asks for a sync; the polls on both sides read the value later. The
    // listener knows its stage but not its lane, so the record is found by the parameter's index.
    if (pads == nullptr || !isStageId (stage))
        return;
    auto& processor = pads->processor;
    auto& lanes = pads->padStages[(size_t) stage];
    // The write-back sets lanes under a ProgrammaticChange. Without this test its own writes would
    // be stamped as host moves and would then hold the lanes against the user's next values. The
    // dirty flags below are raised in either case.
    if (!ProgrammaticChange::isActive())
        for (auto& record : lanes.lanes)
            if (record.parameter != nullptr && record.parameter->getParameterIndex() == parameterIndex)
            {
                record.hostStamp.store ((std::int32_t) pads->services.audioBlockCount(), std::memory_order_relaxed);
                record.hostMoved.store (1, std::memory_order_relaxed);
                break;
            }
    auto& state = processor.model().edits().stages[(size_t) stage];
    state.lanesDirtyModel.store (true);
    state.lanesDirtyAudio.store (true);
    lanes.engineSync.store (1);
    pads->services.requestModelAndAudioSync();
}

// Finds the lanes whose raw value differs from the one this side last saw and applies them to
// their controls. The result, also merged into changed, is true only when a curve was edited; a
// move that went into a live table alone does not count.
bool PadSystem::pollLaneValues (int stage, bool layerAWritable, bool& changed, int mode) noexcept
{
    if (!arePadLanesActive() || !isStageId (stage))
        return false;
    auto& pads = padStages[(size_t) stage];
    const bool audio = mode == audioMode;

    // An edit in progress (a state restore among them) may be half way through the lanes, their
    // routes and the controls they denote: the audio side takes nothing from them until it is done,
    // so a load's own lane writes are never taken for host moves, and retries at the next block.
    if (audio && services.editInProgress())
    {
        processor.model().edits().stages[(size_t) stage].lanesDirtyAudio.store (true);
        return false;
    }

    // The audio side leaves a table alone while the message thread rebuilds it, and retries.
    std::array<std::uint32_t, 2> sequences{};
    if (audio)
        for (int side : { layerA, layerB })
        {
            // The sequence numbers are kept until after the loop, where they show whether a
            // rebuild overlapped the writes made in it.
            sequences[(size_t) side] = pads.live[(size_t) side].readBegin();
            if (LiveControlTable::isRebuilding (sequences[(size_t) side]))
            {
                processor.model().edits().stages[(size_t) stage].lanesDirtyAudio.store (true);
                return false;
            }
        }

    bool any = false;
    for (int pad = 0; pad < padlane::numPads; ++pad)
        for (int side : { layerA, layerB })
            for (int lane = 0; lane < padlane::numLanes; ++lane)
            {
                // 1., 2.
                auto& record = pads.lanes[(size_t) StagePadLanes::laneIndex (pad, side, lane)];
                if (record.raw == nullptr)
                    continue;
                const float c = record.raw->load (std::memory_order_relaxed);
                // Each side has its own seen value, so a move taken by the message side is still
                // found by the audio side, and the other way round.
                auto& seen = audio ? record.seenAudio : record.seenModel;
                if (seen.load (std::memory_order_relaxed) == c)
                    continue;
                seen.store (c, std::memory_order_relaxed);

                // 3.
                const auto route = padlane::LaneRoute::fromWord (record.route.load (std::memory_order_relaxed));
                const bool routed = route.isComplete();
                // The control already stands where the lane points, so there is nothing to apply.
                // The lane is marked as seen by then and is not examined again until its value
                // changes.
                if (routed && route.laneDenotes (c, routedControlValue (stage, side, route, mode)))
                    continue;

                // 4.
                const bool hostMoved = record.hostMoved.load (std::memory_order_relaxed) != 0;
                // This is the write-back's own value coming round to the audio side. Applying it
                // could pull a control back to an older value while the user is still moving it.
                if (audio && !hostMoved && c == record.pushed.load (std::memory_order_relaxed))
                    continue;
                // While a motion of the user's is running on the control, a lane value that did
                // not come from the host gives way to it. A host move goes through, and
                // applyLaneValue then drops the motion.
                if (audio && routed && !hostMoved)
                {
                    const int n = pads.live[(size_t) side].find (route.uid);
                    if (n >= 0 && processor.motion().audioMotionActive (stage, side, n, route.control))
                        continue;
                }

                // 5.
                record.changed.store (1, std::memory_order_relaxed);
                if (routed)
                {
                    bool moved = false;
                    applyLaneValue (stage, side, route, c, layerAWritable, moved, mode);
                    any = any || moved;
                }
            }

    if (audio)
        for (int side : { layerA, layerB })
            if (!pads.live[(size_t) side].isUnchangedSince (sequences[(size_t) side]))
            {
                // A rebuild began meanwhile: what was written may be gone, so the next poll looks again.
                for (auto& record : pads.lanes)
                    record.seenAudio.store (nan, std::memory_order_relaxed);
                processor.model().edits().stages[(size_t) stage].lanesDirtyAudio.store (true);
                break;
            }

    // 6.
    changed = changed || any;
    return any;
}

// Carries one lane value to its control by one of two ways. A control that runs live is written
// into the live table, from where applyLiveControls glides it into the curve; another one is set
// in the curve itself, which then needs a new bake. Only the second way sets changed.
void PadSystem::applyLaneValue (int stage, int side, const padlane::LaneRoute& route, float laneValue,
                                bool layerAWritable, bool& changed, int mode) noexcept
{
    // 1.
    const auto* desc = route.algoDesc();
    const auto* control = route.algoParam();
    if (desc == nullptr || control == nullptr || !isStageId (stage) || (side != layerA && side != layerB))
        return;
    const float v = control->fromNormalised (laneValue);

    // 2.
    auto& record = processor.stageArea().stage (stage);
    auto& table = padStages[(size_t) stage].live[(size_t) side];
    // A host write made while no audio flows has no audio poll to take it into the live table, and
    // the write-back would hand the host the old value: the model's poll writes it there itself.
    const bool onAudioThread = services.onRenderingThread();
    // In mode 1, with audio flowing and the call off the rendering thread, the live table is left
    // to the audio poll, which sees the same lane value through seenAudio.
    const bool direct =
        mode == audioMode || mode == 0 || (mode == 1 && (onAudioThread || !processor.audioBlocksFlowing()));
    // Both lookups give an index that fits the live table, because remapStageLanes fills table
    // slot n from op slot n of the layer's curve.
    const int n = mode == audioMode ? table.find (route.uid) : record.layers[(size_t) side].opSlotIndex (route.uid);
    if (n < 0 || n >= LiveControlTable::slotCount)
        return;

    // 3.
    if (controlRunsLive (*desc, route.control) && table.uid (n) == route.uid)
    {
        if (direct)
            table.setValue (n, route.control, control->legalise (v));
        // A motion still running would supply the glide's target in place of the table's value,
        // and the host's move would have no effect.
        if (mode == audioMode)
            processor.motion().dropAudioMotion (stage, side, n, route.control);
        services.requestModelAndAudioSync();
        return;
    }

    // 4.
    if (side == layerA && !layerAWritable)
        return;
    auto& curve =
        mode == audioMode ? record.audio.audioModels[(size_t) side] : processor.model().curveForEdit (stage, side);
    // The curve being edited may hold the op at another index than the table does. The first
    // lookup matches uid and algorithm, the fallback the uid alone.
    int slot = liveSlotIndex (stage, side, curve, n);
    if (slot < 0)
        slot = curve.opSlotIndex (route.uid);
    // When the set reports no change, the function ends without a dirty flag, a bake request or a
    // raised changed.
    if (slot < 0 || !curve.setOpSlotControl (slot, route.control, v))
        return;
    if (direct && table.uid (n) == route.uid)
        table.setValue (n, route.control, v);
    // The audio side asks for a bake of its own model, while the message side marks the layer
    // dirty. In mode 1 an edit of layer B raises no flag here, so the caller learns of it through
    // changed alone.
    if (mode == audioMode)
        record.audio.rebakeRequested[(size_t) side] = 1;
    else if (mode == 0)
        record.curveDirty[(size_t) side] = true;
    else if (side == layerA)
        record.curveDirty[layerA] = true;
    if (side == layerA && mode != audioMode)
    {
        auto& state = processor.model().edits().stages[(size_t) stage];
        if (state.ghost != nullptr)
            ++state.ghostRevision;
    }
    changed = true;
}

// Reads what the control stands at, as seen from one side: the live table first if the control
// runs live, then that side's curve, then the control's default if the op is not found. NaN is
// returned only for a route or an address that cannot be resolved.
float PadSystem::routedControlValue (int stage, int side, const padlane::LaneRoute& route, int mode) noexcept
{
    // 1.
    const auto* desc = route.algoDesc();
    const auto* control = route.algoParam();
    if (desc == nullptr || control == nullptr || !isStageId (stage) || (side != layerA && side != layerB))
        return nan;
    auto& record = processor.stageArea().stage (stage);
    const auto& table = padStages[(size_t) stage].live[(size_t) side];
    const bool live = controlRunsLive (*desc, route.control);

    // 2.
    if (mode == audioMode)
    {
        const int n = table.find (route.uid);
        if (n >= 0 && live)
            return table.value (n, route.control);
        const auto& curve = record.audio.audioModels[(size_t) side];
        const int k = curve.opSlotIndex (route.uid);
        return k >= 0 ? curve.opSlots[(size_t) k].values[route.control] : control->def;
    }

    // 3.
    const auto& own = record.layers[(size_t) side];
    const int k = own.opSlotIndex (route.uid);
    if (k < 0)
        return control->def;
    // remapStageLanes may not have caught up with the curve's slots, so the table's value counts
    // only if its slot carries the same uid. Otherwise the curves below answer.
    if (live && k < LiveControlTable::slotCount && table.uid (k) == route.uid)
        return table.value (k, route.control);
    // The curve under edit comes before the layer's own, since an edit made by applyLaneValue on
    // the message side goes into that curve.
    const auto& edited = processor.model().curveForEdit (stage, side);
    const int e = liveSlotIndex (stage, side, edited, k);
    if (e >= 0)
        return edited.opSlots[(size_t) e].values[route.control];
    return own.opSlots[(size_t) k].values[route.control];
}

//==============================================================================
// Write-back and gestures

void PadSystem::syncPadLanes()
{
    if (!arePadLanesActive())
        return;

    // 1.
    const bool flowing = processor.audioBlocksFlowing();
    const auto now = (std::int32_t) services.audioBlockCount();
    const auto recent = recentHostBlocks();

    for (int stage = 0; stage < numStages; ++stage)
    {
        // 2.
        auto& state = processor.model().edits().stages[(size_t) stage];
        // The request is cleared before the lanes are read, so one that arrives during the walk
        // stays set for the next call.
        if (!state.writeBackPending.exchange (false))
            continue;
        const bool forced = state.writeBackForced.exchange (false);
        if (flowing && !forced)
        {
            state.writeBackPending.store (true);
            continue;
        }

        // 3.
        bool retry = false;
        auto& stagePads = padStages[(size_t) stage];
        for (int pad = 0; pad < padlane::numPads; ++pad)
            for (int side : { layerA, layerB })
                for (int lane = 0; lane < padlane::numLanes; ++lane)
                {
                    auto& record = stagePads.lanes[(size_t) StagePadLanes::laneIndex (pad, side, lane)];
                    const auto route = padlane::LaneRoute::fromWord (record.route.load (std::memory_order_relaxed));
                    const auto* control = route.algoParam();
                    if (!route.isComplete() || control == nullptr || record.parameter == nullptr ||
                        record.raw == nullptr)
                        continue;
                    const float current = record.raw->load (std::memory_order_relaxed);
                    // The lane holds a value that a poll has yet to take, possibly a host move.
                    // Writing now would lose it, so the stage is tried again.
                    if (current != record.seenModel.load (std::memory_order_relaxed) ||
                        (flowing && current != record.seenAudio.load (std::memory_order_relaxed)))
                    {
                        retry = true;
                        continue;
                    }

                    // 4.
                    float u = routedControlValue (stage, side, route, 0);
                    if (flowing)
                    {
                        const int n = stagePads.live[(size_t) side].find (route.uid);
                        if (n >= 0)
                        {
                            const float audible = stagePads.live[(size_t) side].value (n, route.control);
                            // The audio side replays the hand's last moves a few ms behind. A
                            // gesture that ends before the replay lands would leave the lane on an
                            // in-between value for good, so the forced write waits for it.
                            if (forced && std::isfinite (u) && audible != u)
                            {
                                retry = true;
                                continue;
                            }
                            u = audible;
                        }
                    }
                    if (!std::isfinite (u))
                        continue;

                    // 5.
                    if (flowing && record.hostMoved.load (std::memory_order_relaxed) != 0 &&
                        now - record.hostStamp.load (std::memory_order_relaxed) < recent && endingGesture.load() == 0)
                    {
                        const bool held =
                            std::any_of (padGestures.begin(), padGestures.end(),
                                         [&] (const PadGesture& g) { return g.parameter == record.parameter; });
                        if (!held)
                            continue;
                    }

                    // 6.
                    if (route.laneDenotes (current, u))
                        continue;

                    // 7.
                    const float normalised = control->rangeFraction (u);
                    if (flowing)
                        laneWriteBacks.fetch_add (1, std::memory_order_relaxed);
                    // Both values are stored before the host is told, because the notification
                    // raises the dirty flags through the listener. The message side's poll then
                    // finds the lane already seen, and the audio side recognises the value by
                    // pushed.
                    record.seenModel.store (normalised, std::memory_order_relaxed);
                    record.pushed.store (normalised, std::memory_order_relaxed);
                    const ProgrammaticChange programmatic;
                    setValueNotifyingHostOrDefer (*record.parameter, normalised);
                }

        // 8.
        pushBoundLanesOfStage (stage);
        // A forced write that has to wait stays forced: while audio flows an unforced one would
        // wait for the audio to stop, leaving the lanes behind the model until then.
        if (retry && forced)
            state.writeBackForced.store (true);
        if (retry)
            state.writeBackPending.store (true);
    }

    // 9.
    if (laneNamesChanged.exchange (0) != 0)
    {
        // Off the message thread the flag is put back, so a later call on that thread makes the
        // report.
        if (services.onMessageThread())
            processor.reportParameterInfoChanged();
        else
            laneNamesChanged.store (1);
    }
}

void PadSystem::beginPadGesture (int stage, int side)
{
    if (!isStageId (stage) || (side != layerA && side != layerB))
        return;
    ++gesturesBegun;
    // Counted even while the lanes are inactive, because endPadGesture lowers the count without
    // looking at that state.
    padStages[(size_t) stage].handOn[(size_t) side].fetch_add (1);
    if (!arePadLanesActive())
        return;
    for (int pad = 0; pad < padlane::numPads; ++pad)
        for (int lane = 0; lane < padlane::numLanes; ++lane)
        {
            auto& record = padStages[(size_t) stage].lanes[(size_t) StagePadLanes::laneIndex (pad, side, lane)];
            if (record.parameter == nullptr ||
                !padlane::LaneRoute::fromWord (record.route.load (std::memory_order_relaxed)).isComplete())
                continue;
            // A second begin on the same layer, before the first has ended, must not open another
            // host gesture for a parameter that already has one.
            const bool listed = std::any_of (padGestures.begin(), padGestures.end(),
                                             [&] (const PadGesture& g) { return g.parameter == record.parameter; });
            if (listed)
                continue;
            // The user's hand takes over from the host here: with the mark cleared,
            // padLaneHoldsControl no longer reports the lane as held until the host moves it
            // again.
            record.hostMoved.store (0, std::memory_order_relaxed);
            padGestures.push_back ({ stage, (std::uint8_t) side, record.parameter });
            changeGestureOrDefer (*record.parameter, true);
        }
}

void PadSystem::endPadGesture (int stage, int side)
{
    if (!isStageId (stage) || (side != layerA && side != layerB))
        return;

    // 1.
    auto& count = padStages[(size_t) stage].handOn[(size_t) side];
    int previous = count.load();
    // Lowers the count but stops at 0, so an end without a begin does not make it negative. A
    // failed exchange reloads previous, and the test against 0 is then made on the fresh value.
    while (previous > 0 && !count.compare_exchange_weak (previous, previous - 1))
    {
    }

    // 2.
    auto& state = processor.model().edits().stages[(size_t) stage];
    // Set before the pending flag because syncPadLanes reads them the other way round: a sync that
    // sees this request pending also sees that it is forced.
    state.writeBackForced.store (true);
    state.writeBackPending.store (true);
    endingGesture.store (1);
    // The final values are written while the host's gestures are still open, so a write that goes
    // through at once falls inside the gesture. The gestures are closed only in the loop below.
    syncPadLanes();
    endingGesture.store (0);

    // 3.
    for (auto it = padGestures.begin(); it != padGestures.end();)
    {
        if (it->stage == stage && it->side == side)
        {
            changeGestureOrDefer (*it->parameter, false);
            // The erase returns the entry after the removed one, so this branch must not advance
            // the iterator as well, or an entry would be skipped.
            it = padGestures.erase (it);
        }
        else
            ++it;
    }
}

} // namespace shaper
