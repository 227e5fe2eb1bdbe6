// The live control tables of the pads' model: per stage layer the table through which controls
// move without a re-bake, rebuilt on the message thread under its sequence counter and glided into
// the curve's op slots by the engine synchronisation (on the audio thread in mode 2).

#include "processor/pads/PadSystem.h"

#include "processor/ShaperAudioProcessor.h"

#include "chain/Fnv1a.h"
#include "chain/algo/AlgoRegistry.h"
#include "processor/CurveLayers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>

namespace shaper
{

namespace
{
    constexpr float liveStepThreshold = 0.0015f;
    constexpr float glideTolerance = 1.0e-6f;
    constexpr int warpLaneCount = 28;
    constexpr int maxLatchSteps = 4;
    constexpr float fadeDoneWeight = 0.001f;
    constexpr std::uint64_t settledGlideSeed = 0x5e771edull;

    // The live slot whose uid and algorithm the curve carries (see liveSlotIndex). The id is padded
    // once per slot rather than once per comparison.
    int resolveLiveSlot (std::uint32_t uid, const algo::AlgoDesc* desc, bool first, int n,
                         const model::CurveModel& curve) noexcept
    {
        if (uid == 0 || desc == nullptr || curve.chain == nullptr)
            return -1;
        const auto& ops = curve.chain->ops;
        const chain::Op::PaddedId id (desc->id);
        const auto carries = [&] (int k) { return k >= 0 && k < (int) ops.size() && ops[(size_t) k].hasAlgoId (id); };
        if (n < curve.opSlotCount && curve.opSlots[(size_t) n].uid == uid && carries (n))
            return n;
        const int k = curve.opSlotIndex (uid);
        if (carries (k))
            return k;
        return first ? curve.opSlotOfAlgo (desc->id) : -1;
    }
} // namespace

//==============================================================================
// Control classes: blend codes, the live predicate and the latch's seed steps (beside the glide
// that runs on the audio side, which asks them for every control)

bool PadSystem::hasExplicitNeutral (const algo::AlgoParam& control) noexcept
{
    return control.hasNeutral != 0 && control.neutral != algo::AlgoParam::noNeutralMarker;
}

std::uint16_t PadSystem::controlBlendCode (const algo::AlgoDesc& desc, int control) noexcept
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

bool PadSystem::controlRunsLive (const algo::AlgoDesc& desc, int control) const noexcept
{
    if (control < 0 || control >= std::min (desc.controlCount, 8) || !desc.isLaneControl (control))
        return false;
    const auto& param = desc.controls[(size_t) control];
    if (!hasExplicitNeutral (param) || param.kind == algo::ControlKind::continuous)
        return true;
    return !processor.model().edits().constructionGuard && services.curveSmoothingSeconds() > liveStepThreshold;
}

std::uint32_t PadSystem::latchStep (float seed) noexcept
{
    const auto s = (std::uint32_t) std::clamp (seed, 0.0f, 65535.0f);
    return (s * 25173u + 13849u) & 0xffffu;
}

bool PadSystem::isLatch (const algo::AlgoDesc& desc) noexcept
{
    static const auto* latch = algo::find ("noise.latch");
    return latch != nullptr && desc.valueKernel != nullptr && desc.valueKernel == latch->valueKernel;
}

//==============================================================================
// Live slots

int PadSystem::liveSlotIndex (int stage, int layer, const model::CurveModel& curve, int n) const noexcept
{
    if (!isStageId (stage) || (layer != layerA && layer != layerB) || n < 0 || n >= LiveControlTable::slotCount)
        return -1;
    const auto& table = stagePads (stage).live[(size_t) layer];
    return resolveLiveSlot (table.uid (n), table.descriptor (n), table.isFirst (n), n, curve);
}

//==============================================================================
// The live control tables

void PadSystem::remapStageLanes (int stage, bool keepValues)
{
    if (!isStageId (stage))
        return;
    auto& stageLanes = stagePads (stage);
    for (int layer : { layerA, layerB })
    {
        auto& table = stageLanes.live[(size_t) layer];
        const auto& curve = processor.stageArea().stage (stage).layers[(size_t) layer];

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
        int used = 0;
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
                if (was >= 0 && (keepValues || padLaneHoldsControl (stage, layer, g, i)))
                    v = oldValues[(size_t) was][(size_t) i];
                table.setValue (n, i, v);
            }

            // 5.
            table.descriptors[(size_t) n].store (desc, std::memory_order_release);
            table.firstOfAlgorithm[(size_t) n].store (first ? 1 : 0, std::memory_order_release);
            table.uids[(size_t) n].store (g, std::memory_order_release);
            if (g != 0 || desc != nullptr || first)
                used = n + 1;
        }
        table.slotsInUse.store (used, std::memory_order_release);
        table.endRebuild();
    }
}

bool PadSystem::ResolvedLiveSlots::sameCurve (const model::CurveModel& c) const noexcept
{
    const auto* cChain = c.chain.get();
    if (chain != cChain || chainId != c.chainId || opSlotCount != c.opSlotCount ||
        (cChain != nullptr && (ops != cChain->ops.data() || opCount != cChain->ops.size())))
        return false;
    for (int i = 0, count = std::clamp (c.opSlotCount, 0, model::CurveModel::maxOpSlots); i < count; ++i)
        if (slotUids[(size_t) i] != c.opSlots[(size_t) i].uid)
            return false;
    return true;
}

void PadSystem::ResolvedLiveSlots::resolve (const model::CurveModel& c) noexcept
{
    const auto* cChain = c.chain.get();
    chain = cChain;
    ops = cChain != nullptr ? cChain->ops.data() : nullptr;
    opCount = cChain != nullptr ? cChain->ops.size() : 0;
    chainId = c.chainId;
    opSlotCount = c.opSlotCount;
    const int slots = std::clamp (c.opSlotCount, 0, model::CurveModel::maxOpSlots);
    for (int i = 0; i < slots; ++i)
        slotUids[(size_t) i] = c.opSlots[(size_t) i].uid;

    for (int n = 0; n < slotCount; ++n)
    {
        const auto* desc = descs[(size_t) n];
        const int h = resolveLiveSlot (uids[(size_t) n], desc, first[(size_t) n], n, c);
        curveSlot[(size_t) n] = (std::int16_t) h;
        codes[(size_t) n] = {};
        if (h >= 0)
            for (int i = 0, count = std::min (8, desc->controlCount); i < count; ++i)
                codes[(size_t) n][(size_t) i] = controlBlendCode (*desc, i);
    }
    valid = true;
}

int PadSystem::readLiveValues (const LiveControlTable& table, ResolvedLiveSlots& resolved,
                               const model::CurveModel& curve, LiveValues& values, std::uint32_t& sequence) noexcept
{
    // A whole copy of the table, or nothing: mid-rebuild the curve keeps last step's values. The
    // slots are worked out again only when the table's slots or the curve's ops moved, and only
    // the values of the slots the curve carries are copied.
    sequence = table.readBegin();
    if (LiveControlTable::isRebuilding (sequence))
        return -1;
    // Only the slots in use are read: past them the table's slots are empty, and so are the
    // resolution's past the count it last noted, so the walk covers the larger of the two.
    const int used = std::clamp (table.usedSlots(), 0, LiveControlTable::slotCount);
    const int walked = std::max (used, resolved.slotsWalked);
    bool same = resolved.valid && resolved.sameCurve (curve);
    for (int n = 0; n < walked; ++n)
    {
        const bool inUse = n < used;
        const auto uid = inUse ? table.uid (n) : 0u;
        const auto* desc = inUse ? table.descriptor (n) : nullptr;
        const bool first = inUse && table.isFirst (n);
        same = same && uid == resolved.uids[(size_t) n] && desc == resolved.descs[(size_t) n] &&
               first == resolved.first[(size_t) n];
        resolved.uids[(size_t) n] = uid;
        resolved.descs[(size_t) n] = desc;
        resolved.first[(size_t) n] = first;
    }
    resolved.slotsWalked = used;
    if (!same)
        resolved.resolve (curve);
    // An empty slot resolves to no op of the curve, so every slot the curve carries is in use.
    for (int n = 0; n < used; ++n)
        if (resolved.curveSlot[(size_t) n] >= 0)
            for (int i = 0, count = std::min (8, resolved.descs[(size_t) n]->controlCount); i < count; ++i)
                values[(size_t) n][(size_t) i] = table.value (n, i);
    return table.isUnchangedSince (sequence) ? used : -1;
}

std::uint64_t PadSystem::liveCurveHash (const model::CurveModel& curve) noexcept
{
    const auto* cChain = curve.chain.get();
    Fnv1a hash{ settledGlideSeed };
    hash.mixHalves (static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (cChain)));
    hash.mixHalves (static_cast<std::uint64_t> (
        reinterpret_cast<std::uintptr_t> (cChain != nullptr ? cChain->ops.data() : nullptr)));
    hash.mixHalves (static_cast<std::uint64_t> (cChain != nullptr ? cChain->ops.size() : 0));
    hash.mixHalves (curve.chainId);
    hash.mix (static_cast<std::uint32_t> (curve.opSlotCount));
    // The rendering thread hashes every stage layer's slots at each engine step. One running hash
    // over them all is one long chain of dependent multiplies; a lane per control value (the uid
    // riding with the first) keeps eight short chains in flight, folded together at the end.
    constexpr int lanes = (int) std::size (model::OpSlot{}.values);
    std::array<std::uint64_t, lanes> lane;
    lane.fill (settledGlideSeed);
    for (int i = 0, count = std::clamp (curve.opSlotCount, 0, model::CurveModel::maxOpSlots); i < count; ++i)
    {
        const auto& slot = curve.opSlots[(size_t) i];
        lane[0] = Fnv1a::fold (lane[0], slot.uid);
        for (int v = 0; v < lanes; ++v)
            lane[(size_t) v] = Fnv1a::fold (lane[(size_t) v], Fnv1a::bitsOf (slot.values[v]));
    }
    // Folded in lane order, so values that trade places between controls hash apart.
    for (const auto l : lane)
        hash.mixHalves (l);
    return hash.h;
}

namespace
{
    // Glides the op slot's controls towards their live values (a moving control towards its motion's
    // target) and writes every control of a blend group in which one moved, so that a group's
    // controls change together. Crossfaded controls are only noted in fadeSet: their fade is a step
    // of its own.
    template <typename MotionTarget>
    bool glideSlotControls (model::CurveModel& curve, int h, int count, const std::array<std::uint16_t, 8>& codes,
                            bool carriesUid, const std::array<float, 8>& live, float d, MotionTarget&& motionTarget,
                            std::uint8_t& fadeSet, bool& steppedChange) noexcept
    {
        const float* g = curve.opSlots[(size_t) h].values;
        std::array<float, 8> next{};
        std::copy (g, g + 8, next.begin());
        std::uint32_t changedGroups = 0;
        for (int i = 0; i < count; ++i)
        {
            if (codes[(size_t) i] == 0)
                continue;
            const float held = live[(size_t) i];
            const float was = g[i];
            const int mode = codes[(size_t) i] & 0xff;
            if (mode == 0)
            {
                const float target = motionTarget (i, held);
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

            if (carriesUid && mode != 4 && next[(size_t) i] != was)
            {
                changedGroups |= 1u << ((codes[(size_t) i] >> 8) & 31);
                if (mode == 3 && d >= 1.0f)
                    steppedChange = true;
            }
        }
        bool any = false;
        for (int i = 0; i < count; ++i)
            if (codes[(size_t) i] != 0 && (codes[(size_t) i] & 0xff) != 4 &&
                (changedGroups & (1u << ((codes[(size_t) i] >> 8) & 31))) != 0)
                any = curve.setOpSlotControl (h, i, next[(size_t) i]) || any;
        return any;
    }

    // Crossfaded controls: the weight sits just after the controls, the parked values after it. A
    // fade under way runs its weight down to 0; a new live value parks the old ones and starts one.
    bool fadeCrossfadeControls (model::CurveModel& curve, int h, int count, std::uint8_t fadeSet,
                                const std::array<float, 8>& live, float d, bool& steppedChange) noexcept
    {
        const int fades = __builtin_popcount (fadeSet);
        if (fades <= 0 || count + fades >= 8)
            return false;
        const float* g = curve.opSlots[(size_t) h].values;
        const int weightSlot = count;
        const float w = g[weightSlot];
        bool pending = false;
        for (int i = 0; i < count; ++i)
            pending = pending || (((fadeSet >> i) & 1u) != 0 && live[(size_t) i] != g[i]);
        bool any = false;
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
        return any;
    }
} // namespace

bool PadSystem::seedLatch (int stage, int layer, int n, model::CurveModel& curve, int h, int count, float latchBefore,
                           std::array<float, 8>& live, bool seedGlide) noexcept
{
    const float* g = curve.opSlots[(size_t) h].values;
    bool any = false;
    bool seeded = false;
    if (seedGlide && latchBefore != 0.0f && g[1] == 0.0f)
    {
        const float seed = (float) latchStep (g[2]);
        any = curve.setOpSlotControl (h, 2, seed) || any;
        stagePads (stage).live[(size_t) layer].setValue (n, 2, seed);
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
    return any;
}

bool PadSystem::applyLiveControls (int stage, int layer, model::CurveModel& curve, float d, bool& steppedChange,
                                   bool seedGlide) noexcept
{
    if (!isStageId (stage) || (layer != layerA && layer != layerB))
        return false;

    // The thread does not change within the call: which side's motions apply, and whose
    // resolution of the slots is used, are asked once.
    auto& motion = processor.motion();
    const bool renderingSide = services.onRenderingThread();
    auto& resolved = resolvedLive[(size_t) stage][(size_t) layer][renderingSide ? 1 : 0];
    const auto& table = stagePads (stage).live[(size_t) layer];

    // The rendering thread skips a glide whose inputs are those of its last one that changed
    // nothing. Without a motion on the stage every target is the live value itself.
    std::uint32_t factorBits = 0;
    std::memcpy (&factorBits, &d, sizeof factorBits);
    SettledLiveGlide* settled = renderingSide && !seedGlide && !motion.motionInFlight (stage)
                                    ? &settledLive[(size_t) stage][(size_t) layer]
                                    : nullptr;
    const std::uint32_t valueWrites = table.valueWriteCount();
    if (settled != nullptr && settled->valid && settled->curve == &curve && settled->factorBits == factorBits &&
        settled->sequence == table.readBegin() && settled->valueWrites == valueWrites &&
        settled->curveHash == liveCurveHash (curve) && table.isUnchangedSince (settled->sequence))
        return false;

    LiveValues values;
    std::uint32_t sequence = 0;
    const int used = readLiveValues (table, resolved, curve, values, sequence);
    if (renderingSide)
        settledLive[(size_t) stage][(size_t) layer].valid = false;
    if (used < 0)
        return false;

    bool any = false;
    bool stepped = false;
    for (int n = 0; n < used; ++n)
    {
        const int h = resolved.curveSlot[(size_t) n];
        if (h < 0)
            continue;
        const auto* desc = resolved.descs[(size_t) n];
        const auto uid = resolved.uids[(size_t) n];
        auto& live = values[(size_t) n];
        const float* g = curve.opSlots[(size_t) h].values;
        const int count = std::min (8, desc->controlCount);
        const float latchBefore = g[1];

        // The motion of the live slot, on this thread's side (as motionValue reads it).
        const auto motionTarget = [&] (int i, float held)
        {
            return renderingSide ? motion.audioValue (stage, layer, n, i, uid, held)
                                 : motion.messageValue (stage, layer, n, i, uid, held);
        };
        std::uint8_t fadeSet = 0;
        any = glideSlotControls (curve, h, count, resolved.codes[(size_t) n], uid != 0, live, d, motionTarget, fadeSet,
                                 stepped) ||
              any;

        // The grain's seed follows its live value while the grain is off.
        if (desc == grainDesc && g[0] == 0.0f && count > 2 && live[2] != g[2])
            any = curve.setOpSlotControl (h, 2, live[2]) || any;

        if (isLatch (*desc) && count > 2)
            any = seedLatch (stage, layer, n, curve, h, count, latchBefore, live, seedGlide) || any;

        any = fadeCrossfadeControls (curve, h, count, fadeSet, live, d, stepped) || any;
    }
    steppedChange = steppedChange || stepped;

    // Nothing changed, and no motion queued meanwhile (only this thread takes the queue): the
    // same inputs change nothing next time either. The curve is as it was, so its hash now is
    // the hash of what was read.
    if (settled != nullptr && !any && !stepped && !motion.motionInFlight (stage))
    {
        settled->curve = &curve;
        settled->sequence = sequence;
        settled->factorBits = factorBits;
        settled->valueWrites = valueWrites;
        settled->curveHash = liveCurveHash (curve);
        settled->valid = true;
    }
    return any;
}

} // namespace shaper
