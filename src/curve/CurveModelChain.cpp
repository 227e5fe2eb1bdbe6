// Chain state of CurveModel: installing a chain with its value slots, the chain flags and kernel
// lists derived from it, lookups of ops and nodes by uid, and control and edge edits. Message
// thread, under the edit lock when the curve is a live stage layer. Chains are never changed in
// place: a structural edit builds a new chain and installs it.

#include "chain/AlgoRegistry.h"
#include "curve/CurveModel.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace shaper::model
{

namespace
{
    constexpr std::uint8_t softEdgeKind = 16;
    constexpr std::uint8_t gammaKind = 3;
    constexpr std::uint8_t harmonicKind = 6;
    constexpr int maxSegmentTableOps = 4; // table-wide processors that may sit on segments of one curve

    // The built-in warps, whose controls the chain evaluator reads directly.
    constexpr const char* builtinWarpIds[] = { "warp.sync",     "warp.xcrush", "xform.stretch", "xform.radial",
                                               "xform.skew",    "warp.gamma",  "warp.wiggle",   "warp.ripple",
                                               "warp.harmonic", "warp.bounce", "warp.comb",     "warp.quantize",
                                               "curve.lp",      "warp.coil",   "curve.rotate" };

    bool isBuiltinWarp (const chain::Op& op) noexcept
    {
        return std::any_of (std::begin (builtinWarpIds), std::end (builtinWarpIds),
                            [&op] (const char* id) { return op.hasAlgoId (id); });
    }

    std::uint8_t firstOpWithId (const std::vector<chain::Op>& ops, const char* id, int limit) noexcept
    {
        for (int i = 0; i < limit; ++i)
            if (ops[(size_t) i].hasAlgoId (id))
                return static_cast<std::uint8_t> (i);
        return CurveModel::noSlot;
    }
} // namespace

void CurveModel::setChain (chain::ChainPtr newChain)
{
    auto next = newChain != nullptr ? std::move (newChain) : chain::catalogueChain();
    if (chain == nullptr || !chain::opsEqual (chain->ops, next->ops))
        chainId = nextChainId();
    chain = next;
    program = chain == chain::catalogueChain() ? chain::catalogueProgram() : chain::compile (chain->ops);
    syncOpSlots();
}

void CurveModel::syncOpSlots()
{
    opSlots = {};
    opSlotCount = 0;
    stretchSlot = radialSlot = skewSlot = noSlot;
    if (chain != nullptr)
    {
        const int n = std::min (static_cast<int> (chain->ops.size()), maxOpSlots);
        for (int i = 0; i < n; ++i)
        {
            const auto& op = chain->ops[(size_t) i];
            opSlots[(size_t) i].uid = op.uid;
            std::copy (std::begin (op.values), std::end (op.values), std::begin (opSlots[(size_t) i].values));
        }
        opSlotCount = n;
        stretchSlot = firstOpWithId (chain->ops, "xform.stretch", n);
        radialSlot = firstOpWithId (chain->ops, "xform.radial", n);
        skewSlot = firstOpWithId (chain->ops, "xform.skew", n);
    }
    refreshDerived();
}

void CurveModel::resetOpControls()
{
    if (chain != nullptr)
    {
        const int n = std::min (opSlotCount, static_cast<int> (chain->ops.size()));
        for (int i = 0; i < n; ++i)
        {
            float defaults[8]{};
            if (algo::defaultControlValues (chain->ops[(size_t) i].algoId, defaults))
                std::copy (std::begin (defaults), std::end (defaults), std::begin (opSlots[(size_t) i].values));
        }
    }
    refreshDerived();
}

bool CurveModel::setOpSlotControl (int slot, int control, float value)
{
    if (slot < 0 || slot >= opSlotCount || control < 0 || control > 7)
        return false;
    auto& stored = opSlots[(size_t) slot].values[control];
    if (stored == value)
        return false;
    stored = value;

    const bool builtin =
        chain != nullptr && slot < static_cast<int> (chain->ops.size()) && isBuiltinWarp (chain->ops[(size_t) slot]);
    if (builtin)
        scanChainFlags();
    else
        refreshDerived();
    dirty = true;
    return true;
}

int CurveModel::opSlotOfAlgo (const char* algoId) const noexcept
{
    if (chain == nullptr || algoId == nullptr)
        return -1;
    const int n = std::min (opSlotCount, static_cast<int> (chain->ops.size()));
    for (int i = 0; i < n; ++i)
        if (chain->ops[(size_t) i].hasAlgoId (algoId))
            return i;
    return -1;
}

void CurveModel::scanChainFlags()
{
    lowOpActive = highOpActive = gammaHarmonicActive = false;
    softEdgeSlot = noSlot;
    if (program == nullptr)
        return;

    const int steps = std::clamp (program->stepCount, 0, chain::Program::maxSteps);
    for (int i = 0; i < steps; ++i)
    {
        const auto& step = program->steps[i];
        if (step.kind == softEdgeKind && step.valueOp >= 0 && step.valueOp < opSlotCount)
            softEdgeSlot = static_cast<std::uint8_t> (step.valueOp);
    }

    // Which steps depart from identity is decided by the steps' own prepare rules, which come with
    // the chain compiler; here only the rules that read raw controls apply.
    for (int i = 0; i < steps; ++i)
    {
        const auto& step = program->steps[i];
        if (step.valueOp < 0 || step.valueOp >= opSlotCount)
            continue;
        if (step.kind == softEdgeKind && step.valueOp == softEdgeSlot)
            continue;
        const auto& values = opSlots[(size_t) step.valueOp].values;
        if ((step.kind == gammaKind && values[0] != 0.0f) ||
            (step.kind == harmonicKind && (values[0] != 0.0f || values[1] != 0.0f)))
            gammaHarmonicActive = true;
    }
}

void CurveModel::collectGroupKernels (algo::GroupKernelLists& lists) const
{
    // Only registered group algorithms whose controls are off neutral are listed; with no group
    // algorithm registered the lists stay empty.
    lists = algo::GroupKernelLists{};
}

void CurveModel::collectConstantKernels (algo::ConstantKernelLists& lists) const
{
    lists = algo::ConstantKernelLists{};
}

//==================================================================================================
// Lookups

int CurveModel::nodeIndexOfUid (std::uint32_t uid) const noexcept
{
    if (uid == 0)
        return -1;
    for (int i = 0; i < nodeCount(); ++i)
        if (nodes[(size_t) i].uid == uid)
            return i;
    return -1;
}

bool CurveModel::nodeSpanX (std::uint32_t uidA, std::uint32_t uidB, float& x0, float& x1) const noexcept
{
    const int a = nodeIndexOfUid (uidA);
    const int b = nodeIndexOfUid (uidB);
    if (a < 0 || b < 0 || a == b || a >= maxNodes || b >= maxNodes)
        return false;
    x0 = evalPos[(size_t) std::min (a, b)].x;
    x1 = evalPos[(size_t) std::max (a, b)].x;
    return x0 < x1;
}

int CurveModel::opSlotIndex (std::uint32_t opUid) const noexcept
{
    if (opUid == 0)
        return -1;
    for (int i = 0; i < opSlotCount; ++i)
        if (opSlots[(size_t) i].uid == opUid)
            return i;
    return -1;
}

int CurveModel::opValueSlot (const chain::Op* op) const noexcept
{
    if (op == nullptr)
        return -1;
    if (chain != nullptr && !chain->ops.empty())
    {
        const auto* first = chain->ops.data();
        const auto* end = first + chain->ops.size();
        if (std::less_equal<const chain::Op*>() (first, op) && std::less<const chain::Op*>() (op, end))
        {
            const auto position = static_cast<int> (op - first);
            return position < opSlotCount ? position : -1;
        }
    }
    return opSlotIndex (op->uid);
}

float CurveModel::opControlValue (const chain::Op& op, int control) const noexcept
{
    if (control < 0 || control > 7)
        return 0.0f;
    if (const auto* desc = algo::find (op.algoId); desc != nullptr && control >= desc->controlCount)
        return 0.0f;
    const int slot = opValueSlot (&op);
    return slot >= 0 ? opSlots[(size_t) slot].values[control] : op.values[control];
}

std::vector<chain::Op> CurveModel::opsWithLiveValues() const
{
    if (chain == nullptr)
        return {};
    std::vector<chain::Op> ops (chain->ops);
    const size_t live = std::min (static_cast<size_t> (opSlotCount), ops.size());
    for (size_t i = 0; i < live; ++i)
        std::copy (std::begin (opSlots[i].values), std::end (opSlots[i].values), std::begin (ops[i].values));
    return ops;
}

int CurveModel::freeSegmentSlots() const noexcept
{
    if (chain == nullptr)
        return maxSegmentTableOps;
    int used = 0;
    for (const auto& op : chain->ops)
        if (op.isNodeBound())
            if (const auto* desc = algo::find (op.algoId);
                desc != nullptr && desc->placement == algo::AlgoDesc::placementTableWide)
                ++used;
    return std::max (0, maxSegmentTableOps - used);
}

bool CurveModel::hasUnknownOps() const noexcept
{
    return chain != nullptr && std::any_of (chain->ops.begin(), chain->ops.end(),
                                            [] (const chain::Op& op) { return algo::find (op.algoId) == nullptr; });
}

//==================================================================================================
// Control and edge edits

namespace
{
    float clampAndSnap (const algo::AlgoParam& param, float value) noexcept
    {
        const float clamped = value < param.min ? param.min : std::min (value, param.max);
        return param.snap (clamped);
    }
} // namespace

bool CurveModel::setAlgoControl (const char* algoId, int control, float value)
{
    const int slot = opSlotOfAlgo (algoId);
    if (slot < 0)
        return false;
    const auto* desc = algo::find (chain->ops[(size_t) slot].algoId);
    if (desc == nullptr || control < 0 || control >= desc->controlCount || !std::isfinite (value))
        return false;
    setOpSlotControl (slot, control, clampAndSnap (desc->controls[(size_t) control], value));
    return true;
}

bool CurveModel::setOpControl (std::uint32_t opUid, int control, float value)
{
    if (chain == nullptr || opUid == 0)
        return false;
    const auto found =
        std::find_if (chain->ops.begin(), chain->ops.end(), [opUid] (const chain::Op& op) { return op.uid == opUid; });
    if (found == chain->ops.end())
        return false;
    const auto* desc = algo::find (found->algoId);
    if (desc == nullptr || control < 0 || control >= desc->controlCount || !std::isfinite (value))
        return false;
    const int slot = opValueSlot (&*found);
    if (slot < 0)
        return false;
    setOpSlotControl (slot, control, clampAndSnap (desc->controls[(size_t) control], value));
    return true;
}

bool CurveModel::setOpEdge (std::uint32_t opUid, float width)
{
    if (opUid == 0 || !std::isfinite (width))
        return false;
    auto ops = opsWithLiveValues();
    const auto found = std::find_if (ops.begin(), ops.end(),
                                     [opUid] (const chain::Op& op) { return op.uid == opUid && op.isNodeBound(); });
    if (found == ops.end())
        return false;
    constexpr float maxEdgeWidth = 0.5f;
    found->edge = std::clamp (width, 0.0f, maxEdgeWidth);
    setChain (chain::makeChain (std::move (ops)));
    return true;
}

void CurveModel::clearNodeLinks()
{
    for (auto& node : nodes)
        node.link = 0;
}

} // namespace shaper::model
