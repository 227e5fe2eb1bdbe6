// Chain state of CurveModel: installing a chain with its value slots, the chain flags and kernel
// lists derived from it, lookups of ops and nodes by uid, and control and edge edits. Message
// thread, under the edit lock when the curve is a live stage layer. Chains are never changed in
// place: a structural edit builds a new chain and installs it.

#include "chain/AlgoRegistry.h"
#include "chain/algo/AlgoCatalogue.h"
#include "curve/CurveModel.h"
#include "curve/OpDefaults.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace shaper::model
{

namespace
{
    // Step kinds as they stand in the compiled program; scanChainFlags compares them with
    // step.kind, so they have to agree with the numbering of the compiled steps.
    constexpr std::uint8_t softEdgeKind = 16;
    constexpr std::uint8_t gammaKind = 3;
    constexpr std::uint8_t harmonicKind = 6;
    constexpr std::uint8_t lastLowKind = 11; // kinds up to here act per point, later ones on tables
    constexpr int maxSegmentTableOps = 4;    // table-wide processors that may sit on segments of one curve

    // The built-in warps, whose controls the chain evaluator reads directly.
    constexpr const char* builtinWarpIds[] = { "warp.sync",     "warp.xcrush", "xform.stretch", "xform.radial",
                                               "xform.skew",    "warp.gamma",  "warp.wiggle",   "warp.ripple",
                                               "warp.harmonic", "warp.bounce", "warp.comb",     "warp.quantize",
                                               "curve.lp",      "warp.coil",   "curve.rotate" };

    // setOpSlotControl rescans just the chain flags for an op that matches here, so an algorithm
    // belongs in the list only if no other derived state depends on its control values.
    bool isBuiltinWarp (const chain::Op& op) noexcept
    {
        return std::any_of (std::begin (builtinWarpIds), std::end (builtinWarpIds),
                            [&op] (const char* id) { return op.hasAlgoId (id); });
    }

    // Returns the lowest matching index when an algorithm occurs twice. The loop indexes ops
    // without a check, so limit must not exceed ops.size().
    std::uint8_t firstOpWithId (const std::vector<chain::Op>& ops, const char* id, int limit) noexcept
    {
        for (int i = 0; i < limit; ++i)
            if (ops[(size_t) i].hasAlgoId (id))
                return static_cast<std::uint8_t> (i);
        return CurveModel::noSlot;
    }
} // namespace

// A null chain installs the catalogue chain. The slots are refilled from the new ops, so control
// values that live only in the slots are lost unless the caller built the chain from
// opsWithLiveValues, as setOpEdge does.
void CurveModel::setChain (chain::ChainPtr newChain)
{
    auto next = newChain != nullptr ? std::move (newChain) : chain::catalogueChain();
    // Must run before the assignment below, because it compares the old ops with the new ones.
    // Reinstalling equal ops keeps the id.
    if (chain == nullptr || !chain::opsEqual (chain->ops, next->ops))
        chainId = nextChainId();
    chain = next;
    // The test is on the pointer: the shared catalogue chain reuses its ready program, while
    // another chain object is compiled even if its ops happen to be the same.
    program = chain == chain::catalogueChain() ? chain::catalogueProgram() : chain::compile (chain->ops);
    syncOpSlots();
}

// Slot i mirrors op i by position, and lookups and flag scans rely on that pairing. Ops past
// maxOpSlots get no slot and keep their values in the chain alone.
void CurveModel::syncOpSlots()
{
    // Clearing first keeps uids and values of a longer previous chain from surviving past the new
    // count.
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
        // The limit is n, not the op count, so a slot number found here refers to a filled slot.
        stretchSlot = firstOpWithId (chain->ops, "xform.stretch", n);
        radialSlot = firstOpWithId (chain->ops, "xform.radial", n);
        skewSlot = firstOpWithId (chain->ops, "xform.skew", n);
    }
    refreshDerived();
}

// Writes defaults into the slots and leaves the chain untouched, so chain->ops still holds the
// values it was installed with. An op for which chainOpDefaults returns false keeps its current
// values.
void CurveModel::resetOpControls()
{
    if (chain != nullptr)
    {
        const int n = std::min (opSlotCount, static_cast<int> (chain->ops.size()));
        for (int i = 0; i < n; ++i)
        {
            float defaults[8]{};
            if (chainOpDefaults (*chain, (size_t) i, defaults))
                std::copy (std::begin (defaults), std::end (defaults), std::begin (opSlots[(size_t) i].values));
        }
    }
    refreshDerived();
}

// Stores the value raw, without range or snapping; setAlgoControl and setOpControl do that first.
// False means either refused or unchanged, so it can't be read as an error.
bool CurveModel::setOpSlotControl (int slot, int control, float value)
{
    // The kernels of several controls take any finite value as it is; a NaN or an infinity
    // would reach them and the evaluation, so it is refused like every other setter refuses it.
    if (slot < 0 || slot >= opSlotCount || control < 0 || control > 7 || !std::isfinite (value))
        return false;
    auto& stored = opSlots[(size_t) slot].values[control];
    // An equal value stops here, which spares the rescan and leaves dirty as it was. 0.0 and -0.0
    // compare equal and count as no change.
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

// With duplicates the first op wins, so edits by algorithm id reach that one alone; setOpControl
// addresses the others by uid.
int CurveModel::opSlotOfAlgo (const char* algoId) const noexcept
{
    if (chain == nullptr || algoId == nullptr)
        return -1;
    // Built once outside the loop, so the id isn't prepared again for each op compared.
    const chain::Op::PaddedId id (algoId);
    const int n = std::min (opSlotCount, static_cast<int> (chain->ops.size()));
    for (int i = 0; i < n; ++i)
        if (chain->ops[(size_t) i].hasAlgoId (id))
            return i;
    return -1;
}

// Derives the flags from the compiled steps and the live slot values, so it must run after either
// changes. It takes two passes because the second needs the final softEdgeSlot.
void CurveModel::scanChainFlags()
{
    // Reset before the null check, so a curve without a program ends with its flags off and no
    // soft edge slot.
    lowOpActive = highOpActive = gammaHarmonicActive = false;
    softEdgeSlot = noSlot;
    if (program == nullptr)
        return;

    const int steps = std::clamp (program->stepCount, 0, chain::Program::maxSteps);
    for (int i = 0; i < steps; ++i)
    {
        const auto& step = program->steps[i];
        // The last soft edge step wins. With such steps reading slots 1 and 4, softEdgeSlot ends
        // as 4, and the step on slot 1 is handled like an ordinary one below.
        if (step.kind == softEdgeKind && step.valueOp >= 0 && step.valueOp < opSlotCount)
            softEdgeSlot = static_cast<std::uint8_t> (step.valueOp);
    }

    for (int i = 0; i < steps; ++i)
    {
        const auto& step = program->steps[i];
        if (step.valueOp < 0 || step.valueOp >= opSlotCount)
            continue;
        // The chosen soft edge is reported through softEdgeSlot and must not also raise
        // highOpActive, which its kind, 16, would otherwise do.
        if (step.kind == softEdgeKind && step.valueOp == softEdgeSlot)
            continue;
        const auto& values = opSlots[(size_t) step.valueOp].values;
        float params[8]{};
        // The return value decides whether the step counts as active; the prepared params
        // themselves are dropped.
        if (step.prepareParams (values, params))
        {
            if (step.kind <= lastLowKind)
                lowOpActive = true;
            else
                highOpActive = true;
        }
        // Tests the raw slot values and not the prepared ones, and does so even when prepareParams
        // returned false.
        if ((step.kind == gammaKind && values[0] != 0.0f) ||
            (step.kind == harmonicKind && (values[0] != 0.0f || values[1] != 0.0f)))
            gammaHarmonicActive = true;
    }
}

namespace
{
    /** The value of control i of descriptor d on this curve: its slot's value when the curve holds
        the algorithm, else the control's default. */
    float controlOnCurve (const CurveModel& curve, const algo::AlgoDesc& d, int slot, int i) noexcept
    {
        return slot >= 0 ? curve.opSlots[(size_t) slot].values[i] : d.controls[(size_t) i].def;
    }

    // A control whose mask bit is clear can't make an algorithm active. With mask 5 (binary 101),
    // controls 0 and 2 are compared and control 1 is ignored.
    bool differsFromNeutral (const algo::NeutralTable& neutral, int d, int i, float value) noexcept
    {
        // A NaN value differs from every neutral.
        return (neutral.masks[(size_t) d] & (1u << i)) != 0 && !(value == neutral.values[(size_t) d][(size_t) i]);
    }

    // The cast erases the signature, so a kernel must be cast back to its real type before the
    // call. collectConstantKernels picks the list by the same nodePositionKernel test, and the
    // list therefore tells which type that is.
    algo::ConstantKernelFunction constantKernelOf (const algo::AlgoDesc& d) noexcept
    {
        if (d.nodePositionKernel != nullptr)
            return reinterpret_cast<algo::ConstantKernelFunction> (d.nodePositionKernel);
        return reinterpret_cast<algo::ConstantKernelFunction> (d.valueKernel);
    }
} // namespace

// Walks the descriptors rather than the chain, so the lists come out in descriptor order whatever
// the order of the ops. An algorithm the curve lacks runs on its defaults and is listed only if
// one of them differs from neutral.
void CurveModel::collectGroupKernels (algo::GroupKernelLists& lists) const
{
    lists = algo::GroupKernelLists{};
    // Built on the first call and kept; row d belongs to descriptor d, so the descriptor order has
    // to stay fixed.
    static const algo::NeutralTable neutral = algo::neutralValueTable (algo::groupDescriptors());
    const algo::AlgoView group = algo::groupDescriptors();
    for (int d = 0; d < group.count && d < algo::NeutralTable::maxDescriptors; ++d)
    {
        const auto& desc = group[d];
        if (desc.tableKernel == nullptr && desc.nodeStateKernel == nullptr)
            continue;
        const int slot = opSlotOfAlgo (desc.id);
        float values[8]{};
        bool active = false;
        const int controls = std::clamp (desc.controlCount, 0, 8);
        for (int i = 0; i < controls; ++i)
        {
            values[i] = controlOnCurve (*this, desc, slot, i);
            // There is no early exit once a control is active, because the record needs the values
            // of the remaining controls too.
            active = differsFromNeutral (neutral, d, i, values[i]) || active;
        }
        if (!active)
            continue;

        algo::GroupKernel record;
        record.tableKernel = desc.tableKernel;
        // A descriptor with both kernels is recorded as a table kernel only, so it isn't applied
        // twice.
        record.nodeStateKernel = desc.tableKernel == nullptr ? desc.nodeStateKernel : nullptr;
        std::copy (std::begin (values), std::end (values), std::begin (record.values));
        if (desc.tableKernel != nullptr)
        {
            if (lists.tableCount < 8)
                lists.table[lists.tableCount++] = record;
        }
        else if (lists.nodeCount < 8)
            lists.node[lists.nodeCount++] = record;
    }
}

// Follows the same walk as collectGroupKernels, but a record carries six controls and each
// descriptor may prepare its block before it is stored.
void CurveModel::collectConstantKernels (algo::ConstantKernelLists& lists) const
{
    lists = algo::ConstantKernelLists{};
    static const algo::NeutralTable neutral = algo::neutralValueTable (algo::constantDescriptorsView());
    const algo::AlgoView constants = algo::constantDescriptorsView();
    constexpr int constantControls = 6;
    for (int d = 0; d < constants.count && d < algo::NeutralTable::maxDescriptors; ++d)
    {
        const auto& desc = constants[d];
        if (desc.nodePositionKernel == nullptr && desc.valueKernel == nullptr)
            continue;
        const int slot = opSlotOfAlgo (desc.id);
        float block[8]{};
        bool active = false;
        const int controls = std::clamp (desc.controlCount, 0, constantControls);
        for (int i = 0; i < controls; ++i)
        {
            block[i] = controlOnCurve (*this, desc, slot, i);
            active = differsFromNeutral (neutral, d, i, block[i]) || active;
        }
        if (!active)
            continue;
        // Runs after the neutral test, since the neutral values describe the raw controls and
        // prepare works on the block itself.
        if (desc.prepare != nullptr)
            desc.prepare (block);

        algo::ConstantKernel record;
        record.kernel = constantKernelOf (desc);
        std::copy (block, block + constantControls, std::begin (record.values));
        if (desc.nodePositionKernel != nullptr)
        {
            // The limits differ: four position kernels and eight value kernels, taken in
            // descriptor order.
            if (lists.positionCount < 4)
                lists.position[lists.positionCount++] = record;
        }
        else if (lists.valueCount < 8)
            lists.value[lists.valueCount++] = record;
    }
}

// Takes the value unclamped. An algorithm the curve lacks gives slot -1, which setOpSlotControl
// refuses.
bool CurveModel::setAlgoValue (const char* algoId, int control, float value)
{
    return setOpSlotControl (opSlotOfAlgo (algoId), control, value);
}

float CurveModel::algoValue (const char* algoId, int control, float fallback) const noexcept
{
    const int slot = opSlotOfAlgo (algoId);
    if (slot < 0 || control < 0 || control > 7)
        return fallback;
    return opSlots[(size_t) slot].values[control];
}

// Checks every op that has a slot, so a second copy of an algorithm counts even when the first is
// inactive. For the noise entries control 1 decides: with it at 0.0, a raised control 0 doesn't
// count.
bool CurveModel::hasActiveAudioRateAlgo() const noexcept
{
    struct AudioRateAlgo
    {
        const char* id;
        int control;
        float inactive;
    };
    static constexpr AudioRateAlgo audioRate[] = {
        { "warp.sub", 0, 0.0f }, { "noise.breath", 1, 0.0f }, { "noise.jitter", 1, 0.0f }, { "noise.erode", 1, 0.0f }
    };
    if (chain == nullptr)
        return false;
    const int n = std::min (opSlotCount, static_cast<int> (chain->ops.size()));
    for (int i = 0; i < n; ++i)
        for (const auto& algo : audioRate)
            if (chain->ops[(size_t) i].hasAlgoId (algo.id) && opSlots[(size_t) i].values[algo.control] != algo.inactive)
                return true;
    return false;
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

// The uids may come in either order: nodes at indices 5 and 2 give x0 from index 2 and x1 from
// index 5. Positions come from evalPos, not from the nodes. A span of zero or negative width
// returns false, though x0 and x1 are then already written.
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

// An op inside the installed chain is resolved by its position, which works even for uid 0 or a
// repeated uid. A copy held elsewhere is found by uid.
int CurveModel::opValueSlot (const chain::Op* op) const noexcept
{
    if (op == nullptr)
        return -1;
    if (chain != nullptr && !chain->ops.empty())
    {
        const auto* first = chain->ops.data();
        const auto* end = first + chain->ops.size();
        // The std function objects give a total order even for unrelated pointers, which the plain
        // operators don't guarantee. The subtraction below is valid only once op is known to lie
        // in this array.
        if (std::less_equal<const chain::Op*>() (first, op) && std::less<const chain::Op*>() (op, end))
        {
            const auto position = static_cast<int> (op - first);
            return position < opSlotCount ? position : -1;
        }
    }
    return opSlotIndex (op->uid);
}

// Prefers the live slot value and falls back to the one stored in op. An unknown algorithm has no
// control count to check against, so any of its eight values can be read.
float CurveModel::opControlValue (const chain::Op& op, int control) const noexcept
{
    if (control < 0 || control > 7)
        return 0.0f;
    if (const auto* desc = algo::find (op.algoId); desc != nullptr && control >= desc->controlCount)
        return 0.0f;
    const int slot = opValueSlot (&op);
    return slot >= 0 ? opSlots[(size_t) slot].values[control] : op.values[control];
}

// The chain keeps the values it was installed with while edits go to the slots; this merges the
// two into a copy. Ops without a slot keep their chain values.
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

// Counts ops that are both node-bound and table-wide; unknown algorithms take no place. Three such
// ops leave 1 free, and five give 0 rather than -1.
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
    // Clamps first so that snap receives a value in range: with a range of 0 to 1, 1.7 reaches
    // snap as 1.0.
    float clampAndSnap (const algo::AlgoParam& param, float value) noexcept
    {
        const float clamped = value < param.min ? param.min : std::min (value, param.max);
        return param.snap (clamped);
    }
} // namespace

// True means the control exists and the value was accepted, even if the slot already held it; this
// is why the result of setOpSlotControl is ignored.
bool CurveModel::setAlgoControl (const char* algoId, int control, float value)
{
    const int slot = opSlotOfAlgo (algoId);
    if (slot < 0)
        return false;
    // A slot was found, so chain is not null here.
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
    // The pointer refers into chain->ops, so the slot follows from the op's position. An op past
    // the slot limit gives -1 and is refused.
    const int slot = opValueSlot (&*found);
    if (slot < 0)
        return false;
    setOpSlotControl (slot, control, clampAndSnap (desc->controls[(size_t) control], value));
    return true;
}

// The edge width has no slot, so changing it takes a new chain. Only node-bound ops qualify.
bool CurveModel::setOpEdge (std::uint32_t opUid, float width)
{
    if (opUid == 0 || !std::isfinite (width))
        return false;
    // Starts from the live values because setChain refills the slots from the ops; a plain copy of
    // chain->ops would undo control edits made since the last install.
    auto ops = opsWithLiveValues();
    const auto found = std::find_if (ops.begin(), ops.end(),
                                     [opUid] (const chain::Op& op) { return op.uid == opUid && op.isNodeBound(); });
    if (found == ops.end())
        return false;
    constexpr float maxEdgeWidth = 0.5f;
    // Out-of-range widths are limited, not refused: 0.8 becomes 0.5 and -0.1 becomes 0.
    found->edge = std::clamp (width, 0.0f, maxEdgeWidth);
    setChain (chain::makeChain (std::move (ops)));
    return true;
}

// Runs over the whole nodes container instead of stopping at nodeCount().
void CurveModel::clearNodeLinks()
{
    for (auto& node : nodes)
        node.link = 0;
}

} // namespace shaper::model
