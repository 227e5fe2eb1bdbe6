#pragma once

#include "chain/CurvePlayer.h"
#include "chain/CurveTable.h"
#include "chain/algo/AlgoParam.h"
#include "curve/EvalOps.h"
#include "curve/SoftEdge.h"

#include <array>
#include <cstdint>

namespace shaper
{

class LiveCurveBaker;

/*  One algorithm control that moves on the audio thread without a message-side re-bake: where it
    sits in the layer's curve and in its lowered ops, and the smoothing of its value. */
struct LiveControl
{
    std::int32_t opSlot = -1;
    std::int32_t control = -1;
    std::int32_t liveSlot = -1;
    std::int32_t warpLane = -1;
    const algo::AlgoParam* param = nullptr;
    std::uint32_t uid = 0;
    float current = 0.0f;
    float min = 0.0f, max = 1.0f, span = 1.0f;
    float timeConstant = 0.008f;
    std::array<float, 4> history{};
    /** Pad lane routed to this control: side x 8 + pad x 16 + lane, -1 for none. */
    std::int32_t laneBinding = -1;
    /** The lowered op that carries the value and its parameter number; -1 until resolved. */
    std::int32_t evalOp = -1;
    std::int32_t paramIndex = -1;
    /** The per-sample ramp of the request: a c^3 + b c^2 + d c + e over c = min (k x step, 1). */
    float a = 0.0f, b = 0.0f, d = 0.0f, e = 0.0f;
    /** The value the live evaluation reached at its last sample. */
    float sampled = 0.0f;
};

/*  The live-bake state of one stage layer: a pending request to the layer's curve player, the
    controls gathered from the live control table, the structure hashes that decide when the
    curve has settled, the time-sliced partial table and the callbacks the player runs. Audio
    thread only; preallocated with the processor and never resized. */
struct LiveBake
{
    static constexpr int maxControls = 24;
    static constexpr int partialStep = 520;

    enum Reason : std::int32_t
    {
        none = 0,
        controlsChanged = 1,
        changedWhileIdle = 2,
        ineligible = 3,
        stillMoving = 4,
        settled = 5,
        backlog = 6,
        chainChanged = 7
    };

    std::uint8_t pending = 0;
    std::int32_t reason = none;
    std::int32_t lastReason = none;
    std::uint64_t requestStamp = 0;

    std::int32_t bakesRun = 0;
    std::int32_t requests = 0;
    std::int32_t deferrals = 0;
    std::int32_t idleBlocks = 0;

    // The callbacks handed to the player, with their context.
    CurvePlayer::LiveEvaluator evaluator;
    LiveCurveBaker* owner = nullptr;
    std::int32_t stage = 0;
    std::int32_t layer = 0;
    std::int32_t interp = CurveTable::linear;
    std::int32_t rampStep = 0;
    float rampRate = 1.0f;

    std::array<LiveControl, maxControls> controls{};
    std::int32_t controlCount = 0;

    std::uint64_t structureHash = 0;
    std::uint64_t bakedHash = 0;
    std::int64_t hashChangedAt = -1;
    std::int64_t hashCheckedAt = -1;

    std::array<float, CurveTable::totalPointCount> partial{};
    std::int32_t partialNext = -1;
    std::uint64_t partialHash = 0;

    std::int32_t seenOpSlotCount = -1;
    std::uint64_t seenChainRevision = 0;
    std::int32_t seenOpCount = -1;
    std::int32_t seenRunCount = -1;
    std::uint8_t seen = 0;
    std::uint8_t syncSeen = 0;

    SoftEdge edge;
    bool edgeActive = false;

    /** The copy's lowered ops with the live values written in; what the live evaluation reads. */
    model::EvalOps ops;
    /** The table the last run baked, copied into the player's snapshot. */
    const CurveTable* lastBaked = nullptr;

    /*  What the last gathering of the controls read, so that a block whose inputs have not moved
        keeps the controls it has rather than gathering them again:
        the live table's rebuild count, the copy's chain and op slot uids, the pad-lane switch and
        the layer's lane routes, and the request and bake counts and the control count that tell
        whether anything else rewrote the controls since. Compared field by field, never hashed. */
    struct GatherStamp
    {
        static constexpr int maxSlots = 112;
        static constexpr int routeCount = 40;

        bool valid = false;
        std::uint32_t tableSequence = 0;
        const void* chain = nullptr;
        std::uint64_t chainId = 0;
        std::int32_t opSlotCount = -1;
        bool lanesActive = false;
        std::int32_t requests = 0;
        std::int32_t bakesRun = 0;
        std::int32_t controlCount = 0;
        std::array<std::uint32_t, maxSlots> slotUids{};
        std::array<std::uint64_t, routeCount> routes{};
    };
    GatherStamp gathered;
};

} // namespace shaper
