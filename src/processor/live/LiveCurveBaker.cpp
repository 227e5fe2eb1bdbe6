// The live curve update: once per block the audio thread gathers each
// stage layer's live controls (pad lanes, replayed hand moves, glides of the live control table),
// smooths them and hands the layer's curve player a request whose callbacks evaluate the audio-side
// copy of the curve per sample; once the values settle the copy is baked into a table and the
// player crossfades to it. Audio thread only; nothing here allocates, locks or waits.

#include "processor/live/LiveCurveBaker.h"

#include "processor/LiveControlTable.h"
#include "processor/StagePadLanes.h"
#include "processor/StageRecord.h"
#include "processor/TimedFrame.h"
#include "processor/bridge/CurveBridge.h"
#include "processor/motion/MotionCapture.h"
#include "processor/pads/PadSystem.h"

#include "chain/algo/WarpLanes.h"
#include "curve/BakeScratch.h"
#include "curve/ChainLowering.h"
#include "processor/CurveLayers.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    // Crossfade length, about 11 ms, that the calls of runLiveBake in this unit pass on; the
    // shorter fade below is for a request that starts evaluating live.
    constexpr float runSeconds = 1.0f / 90.0f;
    constexpr double requestFadeSeconds = 0.005;
    // A glide this short or shorter gets a smoothing factor of 1, which also keeps a glide of zero
    // out of the division in updateLiveCurves.
    constexpr float snapGlideSeconds = 0.0015f;
    // Measured in the control's own units, not as a fraction of its span. A difference no larger
    // than this is closed at once instead of being smoothed.
    constexpr float targetTolerance = 1.0e-6f;
    constexpr int maxBudget = 12;
    constexpr int budgetScale = 32;

    // Controls on these lanes change whole tables (folds, steps, slews, crushes, filters); they
    // are re-baked rather than composed per sample.
    constexpr int bakePathLanes[] = { warpLaneIndex ("wSyncFold"), warpLaneIndex ("wQuant"), warpLaneIndex ("wSlew"),
                                      warpLaneIndex ("wXCrush"),   warpLaneIndex ("wLp"),    warpLaneIndex ("wTSlew") };

    // Tells writeLiveValues where a transform lane's value goes. A lowered transform op has three
    // axes, each with its own source slot, so the slot is matched per axis and the parameter
    // number is not the control number: lane wXfR matches the slot of axis 1 and writes parameter
    // 2.
    struct TransformLane
    {
        int lane;
        int axis; // 0 stretch, 1 radial, 2 skew
        int param;
    };
    constexpr TransformLane transformLanes[] = {
        { warpLaneIndex ("wXfX"), 0, 0 },   { warpLaneIndex ("wXfY"), 0, 1 },     { warpLaneIndex ("wXfAnc"), 0, 5 },
        { warpLaneIndex ("wXfR"), 1, 2 },   { warpLaneIndex ("wXfRAnc"), 1, 6 },  { warpLaneIndex ("wXfSkX"), 2, 3 },
        { warpLaneIndex ("wXfSkY"), 2, 4 }, { warpLaneIndex ("wXfSkAnc"), 2, 7 },
    };

    // The flag alone is not enough: a control whose neutral holds the marker value counts as
    // having none. gatherLiveControls leaves out the controls for which this is true, so they are
    // not ramped per sample.
    bool hasExplicitNeutral (const algo::AlgoParam& control) noexcept
    {
        return control.hasNeutral != 0 && control.neutral != algo::AlgoParam::noNeutralMarker;
    }

    // Compares position only. An op slot can be given to another op, so a caller that carries
    // state from one block to the next must compare the uid as well.
    bool sameControl (const LiveControl& a, int opSlot, int control) noexcept
    {
        return a.opSlot == opSlot && a.control == control;
    }

    using GatherStamp = LiveBake::GatherStamp;
    // The stamp's arrays are indexed by op slot and by route number without further checks, so
    // their sizes must follow the model and the pad layout exactly.
    static_assert (GatherStamp::maxSlots == model::CurveModel::maxOpSlots);
    static_assert (GatherStamp::routeCount == padlane::numPads * padlane::numLanes);

    // A route number is pad times numLanes plus lane, within one layer. With 8 lanes to a pad,
    // route 19 is pad 2, lane 3.
    std::uint64_t laneRoute (const StagePadLanes& stageLanes, int layer, int route) noexcept
    {
        return stageLanes
            .lanes[(size_t) StagePadLanes::laneIndex (route / padlane::numLanes, layer, route % padlane::numLanes)]
            .route.load (std::memory_order_relaxed);
    }

    // Everything the gathering of a layer's controls reads, beside the controls themselves, is the
    // same as when the stamp was taken, and nothing rewrote the controls since: gathering again
    // would give the controls the layer has now, bit for bit.
    bool gatherInputsUnchanged (const GatherStamp& stamp, const LiveBake& bake, const LiveControlTable& table,
                                const StagePadLanes& stageLanes, bool lanesActive,
                                const model::CurveModel& copy) noexcept
    {
        // The single values are compared first because they are cheap and because they guard the
        // loops: a valid stamp has at most maxSlots op slots, so an equal count keeps the uid loop
        // inside slotUids. The request, bake and control counts catch a bake or an ineligible
        // block that emptied the list.
        if (!stamp.valid || bake.pending != 0 || stamp.tableSequence != table.readBegin() ||
            stamp.chain != copy.chain.get() || stamp.chainId != copy.chainId || stamp.opSlotCount != copy.opSlotCount ||
            stamp.lanesActive != lanesActive || stamp.requests != bake.requests || stamp.bakesRun != bake.bakesRun ||
            stamp.controlCount != bake.controlCount)
            return false;
        for (int i = 0; i < copy.opSlotCount; ++i)
            if (stamp.slotUids[(size_t) i] != copy.opSlots[(size_t) i].uid)
                return false;
        for (int route = 0; route < GatherStamp::routeCount; ++route)
            if (stamp.routes[(size_t) route] != laneRoute (stageLanes, bake.layer, route))
                return false;
        return true;
    }

    // Taken just before a gathering, so that a lane route or a table rebuild that moves while it
    // reads leaves the stamp with the older value and the next block gathers again. A table seen
    // mid-rebuild (its sequence odd) leaves the stamp invalid.
    void takeGatherStamp (GatherStamp& stamp, int layer, const LiveControlTable& table, const StagePadLanes& stageLanes,
                          bool lanesActive, const model::CurveModel& copy) noexcept
    {
        stamp.tableSequence = table.readBegin();
        // A count beyond maxSlots would write past slotUids, so such a copy gets an invalid stamp
        // and its layer gathers again each time it comes this far.
        stamp.valid = !LiveControlTable::isRebuilding (stamp.tableSequence) && copy.opSlotCount >= 0 &&
                      copy.opSlotCount <= GatherStamp::maxSlots;
        stamp.chain = copy.chain.get();
        stamp.chainId = copy.chainId;
        stamp.opSlotCount = copy.opSlotCount;
        stamp.lanesActive = lanesActive;
        // The uids and routes keep older values here, which does no harm because an invalid stamp
        // is refused before they are compared.
        if (!stamp.valid)
            return;
        for (int i = 0; i < copy.opSlotCount; ++i)
            stamp.slotUids[(size_t) i] = copy.opSlots[(size_t) i].uid;
        for (int route = 0; route < GatherStamp::routeCount; ++route)
            stamp.routes[(size_t) route] = laneRoute (stageLanes, layer, route);
    }

    // After the gathering: the counts that later rewrites of the controls change. A request under
    // way rewrites them every block, so its layer gathers every block.
    void completeGatherStamp (GatherStamp& stamp, const LiveBake& bake) noexcept
    {
        // This can clear the valid flag but not set it, so a stamp refused before the gathering
        // stays refused. The control count is stored after the gathering: if 3 controls were found
        // and the list is later emptied, 3 differs from 0 and the next check fails.
        stamp.valid = stamp.valid && bake.pending == 0;
        stamp.requests = bake.requests;
        stamp.bakesRun = bake.bakesRun;
        stamp.controlCount = bake.controlCount;
    }
} // namespace

LiveCurveBaker::LiveCurveBaker (LiveCurveServices& owningServices, StageArea& stageRecords, CurveBridge& curveBridge,
                                PadSystem& pads, MotionCapture& motionCapture)
    : services (owningServices)
    , stageArea (stageRecords)
    , bridge (curveBridge)
    , padSystem (pads)
    , motion (motionCapture)
{
}

// Decides whether a control may be ramped inside the lowered ops. A lane index outside the table
// is refused too, so a control with no warp lane is not gathered.
bool LiveCurveBaker::warpLaneComposedLive (int lane) noexcept
{
    if (lane < 0 || lane >= warpLaneCount)
        return false;
    return std::none_of (std::begin (bakePathLanes), std::end (bakePathLanes), [lane] (int l) { return l == lane; });
}

// The number of requests that may be pending at once across the stages and layers. It falls as
// oversampling rises, since the live evaluation runs per engine sample: a factor of 1 gives 32,
// held to 12; a factor of 4 gives 8; a factor of 64 gives 0, raised to 1.
int LiveCurveBaker::liveBakeBudget() const noexcept
{
    const int factor = std::max (1, services.oversamplingFactor());
    return std::clamp (budgetScale / factor, 1, maxBudget);
}

//==============================================================================
// The player's callbacks

float LiveCurveBaker::liveBakeValue (void* userData, float x)
{
    // The user data is the LiveBake that armLiveRequest registered, so that object must keep its
    // address while the player holds the request. The result depends on the ops as liveBakeAdvance
    // last wrote them, and the owner, stage and layer are set by updateLiveCurves before a request
    // is armed.
    auto& bake = *static_cast<LiveBake*> (userData);
    auto& copy = bake.owner->stageArea.stage (bake.stage).audio.audioModels[(size_t) bake.layer];
    return copy.evaluateTransfer (bake.ops, x, false, bake.edgeActive ? &bake.edge : nullptr);
}

// Moves the ramped controls on by one sample. With a rate of 1/4, a start of 0.2 and a goal of
// 0.6, the coefficients are a = -0.8, b = 1.2, d = 0, e = 0.2: step 2 gives c = 0.5 and a value of
// 0.4, step 4 gives 0.6, and later steps hold 0.6 because c stops at 1.
void LiveCurveBaker::liveBakeAdvance (void* userData, float)
{
    auto& bake = *static_cast<LiveBake*> (userData);
    ++bake.rampStep;
    const float c = std::min (bake.rampRate * (float) bake.rampStep, 1.0f);
    for (int i = 0; i < bake.controlCount; ++i)
    {
        auto& control = bake.controls[(size_t) i];
        // No lowered op carries this control, so there is nowhere to write; going on would index
        // the ops with -1.
        if (control.evalOp < 0)
            continue;
        const float v =
            std::clamp (((control.a * c + control.b) * c + control.d) * c + control.e, control.min, control.max);
        bake.ops.ops[control.evalOp].p[control.paramIndex] = v;
        // Kept so that the next block's ramp starts from the value last heard, even if the player
        // took fewer samples than the ramp was planned for.
        control.sampled = v;
    }
}

// Fills a flat array, the coarse points first and the fine points after them. After runLiveBake
// the finished table is copied; before it, lastBaked is null and each point is evaluated from the
// ops as they stand.
void LiveCurveBaker::liveBakeInto (void* userData, float* points)
{
    auto& bake = *static_cast<LiveBake*> (userData);
    if (bake.lastBaked != nullptr)
    {
        for (int i = 0; i < CurveTable::coarsePointCount; ++i)
            points[i] = bake.lastBaked->coarse[i];
        for (int j = 0; j < CurveTable::finePointCount; ++j)
            points[CurveTable::coarsePointCount + j] = bake.lastBaked->fine[j];
        return;
    }
    for (int i = 0; i < CurveTable::totalPointCount; ++i)
        points[i] = liveBakeValue (userData, CurveTable::pointInput (i));
}

void LiveCurveBaker::liveBakeAfter (void* userData, CurveTable& table)
{
    // The bake that ran carries the edge analysis; the snapshot takes it whole.
    auto& bake = *static_cast<LiveBake*> (userData);
    // Without a finished table the snapshot is left as the player made it.
    if (bake.lastBaked != nullptr)
        table = *bake.lastBaked;
}

//==============================================================================

bool LiveCurveBaker::runLiveBake (LiveBake& bake, float crossfadeSeconds, bool forced) noexcept
{
    // Returns true only when a table was published. A refusal leaves the request pending with its
    // controls, so a later block can try again. Forcing skips the limit per block only; the checks
    // for preallocation and for a free staging table still apply.
    auto& counters = bakeCounters;
    const auto countRefusal = [&]
    {
        counters.refused.fetch_add (1, std::memory_order_relaxed);
        ++bake.deferrals;
        return false;
    };
    if (!forced && counters.runThisBlock.load (std::memory_order_relaxed) >=
                       counters.allowedPerBlock.load (std::memory_order_relaxed))
        return countRefusal();

    auto& record = stageArea.stage (bake.stage);
    auto& audio = record.audio;
    auto& copy = audio.audioModels[(size_t) bake.layer];
    if (copy.needsPreallocation() || (bake.layer == layerB && audio.audioModels[layerA].needsPreallocation()))
    {
        // A bake that could grow a run cache never runs here.
        counters.refusedAllocating.fetch_add (1, std::memory_order_relaxed);
        return countRefusal();
    }
    auto& player = record.players[(size_t) bake.layer];
    // Claimed after the other checks: from here on there is no refusal, so a claimed table is
    // always baked and published.
    CurveTable* staging = player.acquireStagingTable();
    if (staging == nullptr)
        return countRefusal();

    const int run = counters.runThisBlock.fetch_add (1, std::memory_order_relaxed) + 1;
    if (run > counters.peakPerBlock.load (std::memory_order_relaxed))
        counters.peakPerBlock.store (run, std::memory_order_relaxed);
    counters.totalRun.fetch_add (1, std::memory_order_relaxed);
    if (bake.controlCount > 0 && bake.seenChainRevision != copy.chainId)
        counters.staleChain.fetch_add (1, std::memory_order_relaxed);

    // The copy takes the values it heads for, so the table is the copy's own bake of them.
    for (int i = 0; i < bake.controlCount; ++i)
    {
        // The list may be older than the copy's op slots, hence the range check. Values that
        // already agree are not written again.
        const auto& control = bake.controls[(size_t) i];
        if (control.opSlot >= 0 && control.opSlot < copy.opSlotCount &&
            copy.opSlots[(size_t) control.opSlot].values[control.control] != control.current)
            copy.setOpSlotControl (control.opSlot, control.control, control.current);
    }

    // The slot belongs to the table just acquired, so it has to be read before anything else
    // claims one from this player.
    const int slot = player.getLastClaimedSlot();
    copy.attachedScratch = bridge.bakeScratch();
    bridge.bakeLayerTable (bake.stage, bake.layer, *staging);
    player.getStagingBreakpoints (slot) = {};
    audio.audioAsymmetric[(size_t) bake.layer] = CurveBridge::isAsymmetric (*staging) ? 1 : 0;
    // Rebakes still waiting for this layer baked an older state of the same copy.
    bridge.cancelTimedFrames (bake.stage, bake.layer);
    audio.rebakePending[(size_t) bake.layer] = 0;
    player.publish (slot, false, crossfadeSeconds);
    player.takeOver();
    // Set before the player is told to bake, because liveBakeInto and liveBakeAfter copy this
    // table when it is present and would otherwise evaluate the curve point by point.
    bake.lastBaked = staging;
    if (player.getUnstartedRequest() == &bake.evaluator)
        player.cancelUnstartedRequest(); // never begun: the new table's own crossfade carries it
    else
        player.bakeLiveCurve (crossfadeSeconds);
    bridge.updateAnyStageAsymmetric();

    // Records that the current structure is baked, so liveLayerStep does not start slicing the
    // same state again. The higher bake count below also makes the gather stamp stale, and the
    // emptied control list is filled anew when the layer next gathers.
    bake.bakedHash = bake.structureHash;
    ++bake.bakesRun;
    bake.pending = 0;
    bake.controlCount = 0;
    bake.idleBlocks = 0;
    bake.lastReason = bake.reason;
    int pending = counters.pending.load (std::memory_order_relaxed);
    // Held at zero because updateLiveCurves may have reset the counter in the meantime.
    counters.pending.store (std::max (0, pending - 1), std::memory_order_relaxed);
    return true;
}

// Bakes the layer's present audio copy while it still matches the controls of the request. The
// model passed in is only compared with it, not baked. The bake is forced, so a block that has
// used up its allowance does not stop it.
void LiveCurveBaker::flushLiveBakeOnChainChange (int stage, int layer, const model::CurveModel& copy) noexcept
{
    if (stage < 0 || stage >= numStages || (layer != layerA && layer != layerB))
        return;
    auto& bake = liveBake (stage, layer);
    if (bake.pending == 0 || bake.seenChainRevision == copy.chainId)
        return;
    const auto& own = stageArea.stage (stage).audio.audioModels[(size_t) layer];
    const bool sameContent = own.chain != nullptr && copy.chain != nullptr &&
                             own.chain->ops.size() == copy.chain->ops.size() && own.opSlotCount == copy.opSlotCount;
    if (sameContent)
        return;
    bake.reason = LiveBake::chainChanged;
    runLiveBake (bake, runSeconds, true);
}

// Chooses the value a control heads for this block. The live table gives the base value; a lane
// that has moved since it was last seen can replace it, and otherwise the replayed motion is
// asked. Taking a lane value also writes it to the live table, so this call changes shared state.
float LiveCurveBaker::liveControlTarget (int stage, int layer, const LiveControl& control) noexcept
{
    auto& stageLanes = padSystem.stagePads (stage);
    auto& table = stageLanes.live[(size_t) layer];
    const float b = table.value (control.liveSlot, control.control);

    // As the lane poll: nothing is taken from the lanes while an edit may be half way through them.
    if (control.laneBinding >= 0 && control.laneBinding < padlane::lanesPerStage && padSystem.arePadLanesActive() &&
        !services.editInProgress())
    {
        auto& record = stageLanes.lanes[(size_t) control.laneBinding];
        const float d = record.raw != nullptr ? record.raw->load (std::memory_order_relaxed) : b;
        const auto route = padlane::LaneRoute::fromWord (record.route.load (std::memory_order_relaxed));
        // The lane's route may have been given to another control since the list was gathered, so
        // uid and control number are checked again. A lane that already stands for the table's
        // value brings nothing new and is passed over.
        if (record.raw != nullptr && d != record.seenAudio.load (std::memory_order_relaxed) &&
            route.uid == control.uid && route.control == control.control && !route.laneDenotes (d, b))
        {
            // A host move outranks the replay: while a motion is active and the host has not moved
            // the lane, the motion's value is returned and the lane is left unconsumed.
            const bool hostMoved = record.hostMoved.load (std::memory_order_relaxed) != 0;
            if (!hostMoved && motion.audioMotionActive (stage, layer, control.liveSlot, control.control))
                return motion.audioMotionValue (stage, layer, control.liveSlot, control.control, b);
            // The system's own write-back (equal to what it pushed) moves nothing.
            if (const auto* param = route.algoParam();
                param != nullptr && (hostMoved || d != record.pushed.load (std::memory_order_relaxed)))
            {
                // The lane holds a normalised value; it is converted to the control's range and
                // made legal before the table and the smoothing see it.
                const float v = param->legalise (param->fromNormalised (d));
                table.setValue (control.liveSlot, control.control, v);
                // Taken here, the value is seen by the audio side as if its poll had taken it: a
                // lane that moves on and comes back to what the last poll saw is a new move then.
                record.seenAudio.store (d, std::memory_order_relaxed);
                record.changed.store (1, std::memory_order_relaxed);
                // The hand or host has taken over, so the replay of this control must end, or it
                // would pull the value back in a later block.
                motion.dropAudioMotion (stage, layer, control.liveSlot, control.control);
                // As the poll's live write does: the model takes the value at its next sync even
                // when this block ran no engine step, so a save made then carries it.
                services.requestModelAndAudioSync();
                return v;
            }
        }
    }
    return motion.audioMotionValue (stage, layer, control.liveSlot, control.control, b);
}

//==============================================================================

bool LiveCurveBaker::liveLayerEligible (int stage, int layer) const noexcept
{
    // A stage whose curve comes from prepared tables (morph blend, frame-grid blending, saved
    // frames, a take-over still waiting) plays those, not a live bake of its own copy.
    const auto& record = stageArea.stage (stage);
    if (!services.cellExists (stage) || (layer == layerB && services.stageChanInd (stage) < 1.0f))
        return false;
    if (!services.stagePlaysOwnCurve (stage) || services.morphBlending())
        return false;
    if (record.audio.gridActive != 0 || record.audio.updateDeferred != 0)
        return false;
    // Only layer A gives way to saved frames. A missing bank counts as one with nothing saved.
    const FrameBank* bank = record.frames.currentBank;
    return !(layer == layerA && bank != nullptr && bank->anySaved != 0);
}

// Asked only before a settled request is baked out. runLiveBake cancels the layer's timed frames
// and clears its pending rebake, so waiting until none is left keeps it from discarding them.
bool LiveCurveBaker::liveLayerQuiet (int stage, int layer) const noexcept
{
    // Nothing else is on its way to the layer's player: no waiting timed frame, no rebake asked
    // for or scheduled, no hand-over not yet taken.
    const auto& audio = stageArea.stage (stage).audio;
    for (int k = 0; k < TimedFrame::perLayer; ++k)
        if (bridge.timedFrame (stage, layer, k).waiting != 0)
            return false;
    if (audio.rebakeRequested[(size_t) layer] != 0 || audio.rebakePending[(size_t) layer] != 0)
        return false;
    return !stageArea.stage (stage).players[(size_t) layer].hasPendingHandOver();
}

// Rebuilds the list in place from the live table, up to maxControls entries. The old list is
// copied first, because smoothing is carried over from it for controls with the same op slot,
// control number and uid.
void LiveCurveBaker::gatherLiveControls (LiveBake& bake, const model::CurveModel& copy) noexcept
{
    const auto& stageLanes = padSystem.stagePads (bake.stage);
    const auto& table = stageLanes.live[(size_t) bake.layer];
    std::array<LiveControl, LiveBake::maxControls> before = bake.controls;
    const int beforeCount = bake.controlCount;
    bake.controlCount = 0;
    const bool lanes = padSystem.arePadLanesActive();
    // The layer's lane routes, decoded once for all of its controls when the first one looks.
    std::array<padlane::LaneRoute, padlane::numPads * padlane::numLanes> routes;
    bool routesDecoded = false;

    for (int n = 0; n < LiveControlTable::slotCount && bake.controlCount < LiveBake::maxControls; ++n)
    {
        const auto* desc = table.descriptor (n);
        const auto uid = table.uid (n);
        if (desc == nullptr || uid == 0)
            continue;
        // The live table and the copy number their slots differently. A table slot with no
        // counterpart in this copy is skipped.
        const int opSlot = padSystem.liveSlotIndex (bake.stage, bake.layer, copy, n);
        if (opSlot < 0 || opSlot >= copy.opSlotCount)
            continue;
        const int count = std::min (desc->controlCount, 8);
        for (int c = 0; c < count && bake.controlCount < LiveBake::maxControls; ++c)
        {
            const auto& param = desc->controls[(size_t) c];
            const int lane = desc->laneCache[(size_t) c];
            if (hasExplicitNeutral (param) || !warpLaneComposedLive (lane))
                continue;
            const auto end = bake.controls.begin() + bake.controlCount;
            // Two table slots can lead to the same op slot. The first one is kept, since two
            // entries would ramp the same parameter against each other.
            if (std::any_of (bake.controls.begin(), end,
                             [&] (const LiveControl& l) { return sameControl (l, opSlot, c); }))
                continue;

            LiveControl control;
            control.opSlot = opSlot;
            control.control = c;
            control.liveSlot = n;
            control.warpLane = lane;
            control.param = &param;
            control.uid = uid;
            control.min = param.min;
            // Keeps the bounds in order, as std::clamp in liveBakeAdvance requires. A range of 2
            // to 1 becomes 2 to 2, with a span of 1 so that it is not zero.
            control.max = std::max (param.min, param.max);
            control.span = param.max > param.min ? param.max - param.min : 1.0f;
            // A new control starts from the value the copy holds, with a flat history, so it
            // counts as still until its target differs.
            control.current = copy.opSlots[(size_t) opSlot].values[c];
            control.history.fill (control.current);
            control.sampled = control.current;
            // A control already listed keeps its smoothing.
            for (int i = 0; i < beforeCount; ++i)
                if (sameControl (before[(size_t) i], opSlot, c) && before[(size_t) i].uid == uid)
                {
                    control.current = before[(size_t) i].current;
                    control.history = before[(size_t) i].history;
                    control.sampled = before[(size_t) i].sampled;
                }
            if (lanes && !routesDecoded)
            {
                for (int pad = 0; pad < padlane::numPads; ++pad)
                    for (int l = 0; l < padlane::numLanes; ++l)
                        routes[(size_t) (pad * padlane::numLanes + l)] = padlane::LaneRoute::fromWord (
                            stageLanes.lanes[(size_t) StagePadLanes::laneIndex (pad, bake.layer, l)].route.load (
                                std::memory_order_relaxed));
                routesDecoded = true;
            }
            if (lanes)
                for (int pad = 0; pad < padlane::numPads && control.laneBinding < 0; ++pad)
                    for (int l = 0; l < padlane::numLanes; ++l)
                    {
                        const auto& route = routes[(size_t) (pad * padlane::numLanes + l)];
                        if (route.uid == uid && route.control == c)
                        {
                            control.laneBinding = StagePadLanes::laneIndex (pad, bake.layer, l);
                            break;
                        }
                    }
            bake.controls[(size_t) bake.controlCount++] = control;
        }
    }
}

// Bakes at most partialStep points per call, so that the cost is spread over blocks: a table of
// 1300 points would take three calls, of 520, 520 and 260. A change of the structure hash starts
// it again from point 0, because slices of two different curves must not be joined.
void LiveCurveBaker::advancePartialBake (LiveBake& bake, model::CurveModel& copy) noexcept
{
    if (copy.needsPreallocation())
        return;
    if (bake.partialNext < 0 || bake.partialHash != bake.structureHash)
    {
        bake.partialNext = 0;
        bake.partialHash = bake.structureHash;
    }
    CurveTable& target = bridge.mixTable();
    const int from = bake.partialNext;
    const int to = std::min (from + LiveBake::partialStep, CurveTable::totalPointCount);
    copy.bakeRange (target, from, to, bridge.bakeScratch());
    // The mix table is shared scratch that another layer's step can overwrite before the next
    // slice, so the points are copied out at once.
    for (int i = from; i < to; ++i)
        bake.partial[(size_t) i] = target.point (i);
    bake.partialNext = to;
    if (to < CurveTable::totalPointCount)
        return;
    // The fine segment's two end points take the coarse values at the same inputs, so the segments
    // meet without a step. This waits for the last slice, as the points may come from different
    // slices.
    bake.partial[(size_t) (CurveTable::coarsePointCount + CurveTable::finePointAtFineStart)] =
        bake.partial[(size_t) CurveTable::coarsePointAtFineStart];
    bake.partial[(size_t) (CurveTable::coarsePointCount + CurveTable::finePointAtFineEnd)] =
        bake.partial[(size_t) CurveTable::coarsePointAtFineEnd];
    // From here the structure counts as baked, and liveLayerStep stops calling for more slices
    // until the hash moves.
    bake.bakedHash = bake.partialHash;
    bake.partialNext = -1;
}

// Finds the lowered op and parameter behind each control and puts the start of its ramp there. It
// must follow each lowering, because buildEvalOps renumbers the ops and overwrites the live
// values. A control without a match keeps -1 and is skipped by liveBakeAdvance.
void LiveCurveBaker::writeLiveValues (LiveBake& bake) noexcept
{
    for (int i = 0; i < bake.controlCount; ++i)
    {
        auto& control = bake.controls[(size_t) i];
        control.evalOp = -1;
        control.paramIndex = -1;
        const auto* transform = std::find_if (std::begin (transformLanes), std::end (transformLanes),
                                              [&] (const TransformLane& t) { return t.lane == control.warpLane; });
        for (int m = 0; m < bake.ops.opCount && control.evalOp < 0; ++m)
        {
            if (transform != std::end (transformLanes))
            {
                if (bake.ops.ops[m].kind == chain::Step::transform &&
                    bake.ops.axisSlot[m][transform->axis] == (std::uint8_t) control.opSlot)
                {
                    control.evalOp = m;
                    control.paramIndex = transform->param;
                }
            }
            else if (bake.ops.opSlot[m] == (std::uint8_t) control.opSlot)
            {
                control.evalOp = m;
                control.paramIndex = control.control;
            }
        }
        // The constant term is the ramp's value at c = 0, which is what the evaluation reads
        // before its first advance.
        if (control.evalOp >= 0)
            bake.ops.ops[control.evalOp].p[control.paramIndex] = control.e;
    }
}

// Lays a new ramp over the coming block. From 0.2 to 0.8 the difference is 0.6, so a = -1.2, b =
// 1.8, d = 0 and e = 0.2; the slope is zero at both ends, which joins one block's ramp to the next
// without a kink. With 512 engine samples the goal is reached at step 512.
void LiveCurveBaker::retargetLiveRequest (LiveBake& bake, int engineSamples) noexcept
{
    // Every block the running evaluation ramps on from where its last sample stood to the value
    // the smoothing reached, so that a long drag keeps moving the heard curve.
    bake.rampStep = 0;
    bake.rampRate = 1.0f / (float) std::max (1, engineSamples);
    for (int i = 0; i < bake.controlCount; ++i)
    {
        auto& control = bake.controls[(size_t) i];
        const float delta = control.current - control.sampled;
        control.a = -2.0f * delta;
        control.b = 3.0f * delta;
        control.d = 0.0f;
        control.e = control.sampled;
    }
    writeLiveValues (bake);
}

// Starts a live request for a layer that has none pending. The pending flag and the shared counter
// are raised together, and runLiveBake lowers both when it succeeds.
void LiveCurveBaker::armLiveRequest (LiveBake& bake, model::CurveModel& copy, int engineSamples) noexcept
{
    auto& player = stageArea.stage (bake.stage).players[(size_t) bake.layer];
    bake.evaluator.value = liveBakeValue;
    bake.evaluator.advance = liveBakeAdvance;
    bake.evaluator.bakeInto = liveBakeInto;
    bake.evaluator.afterBake = liveBakeAfter;
    bake.evaluator.userData = &bake;
    bake.pending = 1;
    bake.requestStamp = ++liveRequestCounter;
    ++bake.requests;
    bakeCounters.pending.fetch_add (1, std::memory_order_relaxed);
    // A table from an earlier run must not be copied for the new request; null makes liveBakeInto
    // evaluate the current ops.
    bake.lastBaked = nullptr;

    // Each control ramps smoothly from where the copy stands to its value over the block.
    for (int i = 0; i < bake.controlCount; ++i)
    {
        auto& control = bake.controls[(size_t) i];
        // The smoothing has run ahead of what is heard, so the first ramp starts from the copy's
        // value rather than from control.current.
        control.sampled = copy.opSlots[(size_t) control.opSlot].values[control.control];
    }
    // The ops have to be lowered first, since retargeting writes the ramp starts into them and the
    // soft edge below is centred on the result.
    model::buildEvalOps (copy, bake.ops, nullptr);
    retargetLiveRequest (bake, engineSamples);

    bake.edgeActive = false;
    if (bake.ops.softEdgePresent && !copy.tableIsIdentity())
    {
        bake.edge = makeSoftEdge (bake.ops.softEdgeParams[0], bake.ops.softEdgeParams[1]);
        bake.edgeActive = bake.edge.isActive();
        // Centred on the curve's outputs at inputs 1 and -1, evaluated with the values at the
        // start of the ramp. The edge then stays as it is for the rest of the request.
        if (bake.edgeActive)
            bake.edge.recentre (copy.evaluateSymmetric (bake.ops, 1.0f, false),
                                copy.evaluateSymmetric (bake.ops, -1.0f, false), bake.edge.highLevel,
                                bake.edge.lowLevel);
    }
    player.requestLiveBake (&bake.evaluator, (float) requestFadeSeconds);
}

// One block's work for one layer: let an idle layer go, retire a request that can no longer run,
// gather and smooth the controls, then start, retarget or finish the request. The order matters,
// because the later steps rely on the ops and op slot numbers checked earlier.
void LiveCurveBaker::liveLayerStep (int stage, int layer, bool engineSync, float k, int budget,
                                    int engineSamples) noexcept
{
    auto& bake = liveBake (stage, layer);
    auto& copy = stageArea.stage (stage).audio.audioModels[(size_t) layer];

    // 1.
    const std::uint8_t sync = engineSync ? 1 : 0;
    // The last test keeps the layer awake for one block after a sync. If a sync changes the curve
    // in block 10, the change has aged one block in block 11, where the first slice is baked;
    // partialNext then keeps the layer awake until the table is done.
    if (bake.pending == 0 && !engineSync && bake.partialNext < 0 && bake.controlCount == 0 && sync == bake.syncSeen)
        return;
    bake.syncSeen = sync;

    // 2.
    if (!liveLayerEligible (stage, layer))
    {
        if (bake.pending != 0)
        {
            bake.reason = LiveBake::ineligible;
            runLiveBake (bake, runSeconds, false);
        }
        bake.controlCount = 0;
        bake.partialNext = -1;
        return;
    }

    // 3.
    copy.attachedScratch = bridge.bakeScratch();
    // Lowers the copy again and notes the block in which its hash last changed. The hash comes
    // from the copy's own values, not from the smoothed ones, so a drag alone does not change it.
    // Live values in the ops are lost, so a running request must be retargeted afterwards.
    const auto rehash = [&]
    {
        model::buildEvalOps (copy, bake.ops, nullptr);
        const auto h = copy.evalHash (bake.ops);
        if (h != bake.structureHash)
        {
            bake.structureHash = h;
            bake.hashChangedAt = liveBlockCounter;
        }
        bake.hashCheckedAt = liveBlockCounter;
    };
    if (bake.pending == 0 && bake.seen != 0 && bake.controlCount == 0)
    {
        rehash();
        // Waiting one block keeps a curve that changes in each block from restarting its slices
        // over and over.
        if (bake.structureHash != bake.bakedHash && liveBlockCounter - bake.hashChangedAt >= 1)
            advancePartialBake (bake, copy);
        if (!engineSync)
            return;
    }
    bake.seen = 1;

    // 4.
    const int opCount = bake.ops.opCount;
    const int runCount = bake.ops.runCount;
    // The controls hold op slot numbers of the chain they were gathered from. Once the chain or
    // its slot count differs, those numbers may mean other ops, so the list is dropped even if the
    // bake is refused.
    if (bake.controlCount > 0 && (copy.opSlotCount != bake.seenOpSlotCount || copy.chainId != bake.seenChainRevision))
    {
        bake.reason = copy.chainId == bake.seenChainRevision ? LiveBake::controlsChanged : LiveBake::chainChanged;
        if (bake.pending != 0)
            runLiveBake (bake, runSeconds, false);
        bake.controlCount = 0;
    }

    // 5.
    bake.seenOpSlotCount = copy.opSlotCount;
    bake.seenChainRevision = copy.chainId;
    bake.seenOpCount = opCount;
    bake.seenRunCount = runCount;
    // A layer whose inputs have not moved keeps its controls: gathered again they would be the
    // same list, and the gathering is the larger part of a quiet layer's live-curve work.
    {
        const auto& stageLanes = padSystem.stagePads (stage);
        const auto& table = stageLanes.live[(size_t) layer];
        const bool lanesActive = padSystem.arePadLanesActive();
        if (!gatherInputsUnchanged (bake.gathered, bake, table, stageLanes, lanesActive, copy))
        {
            takeGatherStamp (bake.gathered, layer, table, stageLanes, lanesActive, copy);
            gatherLiveControls (bake, copy);
            completeGatherStamp (bake.gathered, bake);
        }
    }

    // 6.
    bool moving = false;
    for (int i = 0; i < bake.controlCount; ++i)
    {
        auto& control = bake.controls[(size_t) i];
        const float target = liveControlTarget (stage, layer, control);
        float v = target;
        if (std::abs (target - control.current) > targetTolerance)
        {
            const float step = control.current + (target - control.current) * k;
            // Near the target a step can be too small to change a float. Jumping to the target
            // then makes sure the glide ends. With k = 0.25, a move from 0 to 1 goes through 0.25
            // and 0.4375.
            v = step == control.current ? target : step;
        }
        control.current = v;
        std::rotate (control.history.begin(), control.history.begin() + 1, control.history.end());
        control.history.back() = v;
        // A control is still once its last four values are equal. If it lands on the target in
        // block n, it counts as moving through n + 2 and as still from n + 3.
        const bool still =
            std::all_of (control.history.begin(), control.history.end(), [v] (float h) { return h == v; });
        moving = moving || v != target || !still;
    }

    // 7.
    bool settled = false;
    // Settled here speaks of the curve's structure, not of the controls: they may still be gliding
    // while the structure is settled, and that is the state in which a request can be armed or
    // carried on.
    if (bake.pending != 0 || moving)
    {
        rehash();
        if (bake.pending != 0)
            settled = bake.structureHash == bake.bakedHash;
        else if (bake.structureHash == bake.bakedHash)
            settled = true;
        else if (liveBlockCounter - bake.hashChangedAt >= 1 && !copy.needsPreallocation())
        {
            // The runs the live evaluation reads are brought up to date once the change has aged.
            copy.refreshPipelineRuns (bake.ops, bake.ops.runCount - 1, false);
            settled = true;
        }
        if (settled)
            bake.partialNext = -1;
        else
            advancePartialBake (bake, copy);
    }

    // The ops were lowered afresh above: the running evaluation takes this block's values.
    if (bake.pending != 0 && settled)
        retargetLiveRequest (bake, engineSamples);

    // 8.
    if (bake.pending != 0 && !settled)
    {
        // The copy changed under the running request, so the request is ended with a bake of the
        // new state instead of being ramped further.
        bake.reason = LiveBake::stillMoving;
        runLiveBake (bake, runSeconds, false);
    }
    else if (bake.pending != 0)
    {
        if (moving)
            bake.idleBlocks = 0;
        else if (++bake.idleBlocks > 1 && liveLayerQuiet (stage, layer))
        {
            bake.reason = LiveBake::settled;
            runLiveBake (bake, runSeconds, false);
        }
    }
    else if (moving && settled && bake.controlCount > 0)
    {
        // With the budget used up nothing is lost: the controls keep smoothing, and the layer
        // tries again in the next block if it is still moving.
        if (bakeCounters.pending.load (std::memory_order_relaxed) < budget)
            armLiveRequest (bake, copy, engineSamples);
    }
}

// The entry point for a block. The backlog is reduced before the layers are stepped, so that room
// freed by it can be used for new requests in the same block.
void LiveCurveBaker::updateLiveCurves (int numSamples) noexcept
{
    // 1.
    const double rate = services.blockSampleRate();
    // Written as a negation so that a sample rate that is not a number is refused along with zero
    // and negative ones.
    if (bridge.bakeScratch() == nullptr || liveBakes == nullptr || !(rate > 0.0) || numSamples < 1)
        return;
    bakeCounters.runThisBlock.store (0, std::memory_order_relaxed);
    ++liveBlockCounter;
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer : { layerA, layerB })
        {
            auto& bake = liveBake (stage, layer);
            bake.owner = this;
            bake.stage = stage;
            bake.layer = layer;
        }

    // 2.
    const float glide = services.liveGlideSeconds();
    // The share of the remaining distance covered in one block, derived from its duration so that
    // the glide does not depend on the block size. 512 samples at 48 kHz last 10.7 ms; with a
    // glide of 20 ms that gives about 0.41.
    const float k = services.snapLiveControls() || glide <= snapGlideSeconds
                        ? 1.0f
                        : 1.0f - std::exp (-(float) (numSamples / rate) / glide);

    // 3.
    const int mode = services.interpolationMode();
    const int interp = mode < 0 ? 1 : std::clamp (mode, 0, 3);

    // 4.
    const int budget = liveBakeBudget();
    const int factor = std::max (1, services.oversamplingFactor());
    // The ramp is advanced per oversampled sample: a block of 128 at a factor of 4 needs 512 steps
    // to span it.
    const int engineSamples = std::max (1, numSamples * factor);

    // 5.
    while (bakeCounters.pending.load (std::memory_order_relaxed) > budget)
    {
        LiveBake* latest = nullptr;
        for (auto& bake : *liveBakes)
            if (bake.pending != 0 && (latest == nullptr || bake.requestStamp > latest->requestStamp))
                latest = &bake;
        if (latest == nullptr)
        {
            // The counter claims requests that no layer has. Resetting it ends a loop that would
            // otherwise find nothing to retire.
            bakeCounters.pending.store (0, std::memory_order_relaxed);
            break;
        }
        latest->reason = LiveBake::backlog;
        // A refused bake leaves the counter as it was, so the loop must stop here rather than try
        // the same request for ever.
        if (!runLiveBake (*latest, runSeconds, false))
            break;
    }

    // 6.
    for (int stage = 0; stage < numStages; ++stage)
    {
        // Taken once per stage and given to both layers; an exchange inside the layer loop would
        // let layer A consume the flag before layer B saw it.
        const bool sync = padSystem.stagePads (stage).engineSync.exchange (0) != 0;
        for (int layer : { layerA, layerB })
        {
            liveBake (stage, layer).interp = interp;
            liveLayerStep (stage, layer, sync, k, budget, engineSamples);
        }
    }

    // 7. A stage that renders nothing this block never begins its request.
    for (int stage = 0; stage < numStages; ++stage)
        if (!services.cellExists (stage))
            for (auto& player : stageArea.stage (stage).players)
                player.cancelUnstartedRequest();

    // 8.
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer : { layerA, layerB })
        {
            const auto& bake = liveBake (stage, layer);
            if (bake.pending != 0 && bake.controlCount > 0 &&
                bake.seenChainRevision != stageArea.stage (stage).audio.audioModels[(size_t) layer].chainId)
                bakeCounters.staleChain.fetch_add (1, std::memory_order_relaxed);
        }
}

// Finds where a curve lives by its address, not by its content, so a copy of a stage's curve is
// not found. A stage's ghost is reported as layer 0. When nothing matches, the two outputs keep
// the values the caller gave them.
bool LiveCurveBaker::curveStageLayer (const model::CurveModel& curve, int& stage, int& layer) const noexcept
{
    for (int s = 0; s < numStages; ++s)
    {
        const auto& record = stageArea.stage (s);
        for (int l = 0; l < 2; ++l)
            if (&record.layers[(size_t) l] == &curve)
            {
                stage = s;
                layer = l;
                return true;
            }
        if (services.stageGhost (s) == &curve)
        {
            stage = s;
            layer = 0;
            return true;
        }
    }
    return false;
}

} // namespace shaper
