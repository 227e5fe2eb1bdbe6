// Shape hash, derived evaluation state and the node-state cache of CurveModel: what tells caches
// that a curve's shape changed, what every edit rebuilds, and the per-node values that evaluation
// reads per point. Edits run on the message thread under the edit lock; shapeHash and the cache
// reads run on the thread that evaluates the curve.

#include "chain/Fnv1a.h"
#include "curve/CornerGeometry.h"
#include "curve/CurveModel.h"
#include "curve/CurveNodeCompare.h"
#include "curve/NodeShaping.h"
#include "curve/ShapeRuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shaper::model
{

namespace
{
    constexpr std::uint64_t shapeHashSeed = 0xc4bd2b91554cf799ull;
    constexpr std::uint32_t minusOneBits = 0xbf800000u; // -1.0f, the fixed left end of the input range
    constexpr std::uint32_t noNodeIndex = 0xffffffffu;

    // Tags that keep optional fields apart in the hash.
    constexpr std::uint32_t tagTilt = 0x7471;
    constexpr std::uint32_t tagSkew = 0x736b;
    constexpr std::uint32_t tagSqueeze = 0x7371;
    constexpr std::uint32_t tagBypass = 0x7462;
    constexpr std::uint32_t tagMirrorTilt = 0x7472;
    constexpr std::uint32_t tagMirrorSkew = 0x736c;
    constexpr std::uint32_t tagMirrorSqueeze = 0x7372;
    constexpr std::uint32_t tagMirrorBypass = 0x7463;

    constexpr float fullRoundingSmooth = 0.75f; // smooth from which a corner rounds fully
    constexpr float tiltRoundingScale = 0.3f;   // a tilted node rounds by up to 0.15

    // NaN compares unequal to 0.5, so it counts as off neutral and is mixed into the hash instead
    // of being dropped.
    bool differsFromHalf (float v) noexcept
    {
        return !(v == 0.5f);
    }
} // namespace

// The result depends on the order of the mix calls, so moving or adding one changes the hash of
// existing curves. Optional fields go in only when they are off neutral, behind a tag of their
// own: without the tags, a tilt of 0.3 alone and a skew of 0.3 alone would feed the same sequence.
std::uint64_t CurveModel::shapeHash() const noexcept
{
    Fnv1a hash{ shapeHashSeed };
    hash.mix (symW);
    hash.mix (minusOneBits);
    hash.mix (static_cast<std::uint32_t> (nodes.size()));

    for (int i = 0; i < nodeCount(); ++i)
    {
        const auto& n = nodes[(size_t) i];
        hash.mix (n.x);
        hash.mix (n.y);
        hash.mix (static_cast<std::uint32_t> (n.type));
        hash.mix (n.tension);
        hash.mix (static_cast<std::uint32_t> (n.count));
        hash.mix (n.smooth);
        hash.mix (static_cast<std::uint32_t> (n.link));
        if (differsFromHalf (n.hardness))
            hash.mix (n.hardness);
        if (differsFromHalf (n.tilt))
        {
            hash.mix (tagTilt);
            hash.mix (n.tilt);
        }
        if (differsFromHalf (n.skew))
        {
            hash.mix (tagSkew);
            hash.mix (n.skew);
        }
        if (differsFromHalf (n.squeeze))
        {
            hash.mix (tagSqueeze);
            hash.mix (n.squeeze);
        }
        if (n.bypass != 0)
        {
            hash.mix (tagBypass);
            hash.mix (static_cast<std::uint32_t> (n.bypass));
        }
        hash.mix (static_cast<std::uint32_t> (n.xlock));
        mixContinuousFields (hash, n, FieldHashing::always);
        mixContinuousFields (hash, n, FieldHashing::unlessDefault);
        hash.mix (n.shapeW0);
        hash.mix (n.shapeW1);
        hash.mix (static_cast<std::uint32_t> (n.shapeRev));

        // The caches hold maxNodes entries, so a node past that limit contributes its own fields
        // only.
        if (i >= maxNodes)
            continue;
        const auto k = (size_t) i;
        // These are the positions after the glide and the node-state kernels. Mixing them in
        // changes the hash when a glide or a kernel moves a point while the node's own x and y
        // stay put.
        hash.mix (evalPos[k].x);
        hash.mix (evalPos[k].y);

        // Outside a morph refreshNodeState copies the node's fields into the mirrors, so they add
        // nothing. During a morph each mirror that has drifted from its node is mixed in, as
        // evaluation reads the mirror.
        if (morphing)
        {
            if (!sameFloatBits (mirSmooth[k], n.smooth))
                hash.mix (mirSmooth[k]);
            if (!sameFloatBits (mirHardness[k], n.hardness))
                hash.mix (mirHardness[k]);
            if (!sameFloatBits (mirTilt[k], n.tilt))
            {
                hash.mix (tagMirrorTilt);
                hash.mix (mirTilt[k]);
            }
            if (!sameFloatBits (mirSkew[k], n.skew))
            {
                hash.mix (tagMirrorSkew);
                hash.mix (mirSkew[k]);
            }
            if (!sameFloatBits (mirSqueeze[k], n.squeeze))
            {
                hash.mix (tagMirrorSqueeze);
                hash.mix (mirSqueeze[k]);
            }
            // The mirror is a 0 to 1 amount while the node stores a mode from 0 to 2, so the mode
            // is reduced to on or off before the bits are compared.
            if (!sameFloatBits (mirBypass[k], n.bypass != 0 ? 1.0f : 0.0f))
            {
                hash.mix (tagMirrorBypass);
                hash.mix (mirBypass[k]);
            }
        }

        const auto& g = segGlide[k];
        mixContinuousFields (hash, g, FieldHashing::always);
        mixContinuousFields (hash, g, FieldHashing::unlessDefault);
        // With a blend of zero the previous recipe no longer shows, so its leftover values must
        // not make two equal shapes hash differently.
        if (g.blend != 0.0f)
        {
            hash.mix (g.blend);
            hash.mix (g.prevTension);
            hash.mix (g.prevShapeW0);
            hash.mix (g.prevShapeW1);
            hash.mix (static_cast<std::uint32_t> (g.prevType));
            // The count is narrowed to eight signed bits and then sign-extended, so a stored 200
            // enters the hash as -56.
            hash.mix (static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<std::int8_t> (g.prevCount))));
            hash.mix (static_cast<std::uint32_t> (g.prevShapeRev));
        }
    }

    hash.mix (static_cast<std::uint32_t> (foldBank.size()));
    for (auto id : foldBank)
        hash.mix (static_cast<std::uint32_t> (id));

    hash.mix (static_cast<std::uint32_t> (baseRevision));

    if (pointWarpCount > 0)
        hash.mixHalves (algo::hashKernelList (pointWarps.data(), std::min (pointWarpCount, maxPointWarps)));

    if (kernelLists.positionCount > 0 || kernelLists.valueCount > 0)
        hash.mixHalves (kernelLists.hash());

    // Nodes bound to a segment enter as indices, not as uids, so two curves of the same shape hash
    // alike even if their uids differ. An unbound side (uid 0) and a uid that no longer resolves
    // both become noNodeIndex.
    if (program != nullptr)
    {
        const int bound = std::clamp (program->segmentCount, 0, chain::Program::maxSegments);
        hash.mix (static_cast<std::uint32_t> (bound));
        for (int b = 0; b < bound; ++b)
        {
            const auto& seg = program->segments[b];
            const int left = seg.leftNodeUid != 0 ? nodeIndexOfUid (seg.leftNodeUid) : -1;
            const int right = seg.rightNodeUid != 0 ? nodeIndexOfUid (seg.rightNodeUid) : -1;
            hash.mix (static_cast<std::uint32_t> (seg.step.kind));
            hash.mix (static_cast<std::uint32_t> (seg.step.axisBits));
            hash.mix (left >= 0 ? static_cast<std::uint32_t> (left) : noNodeIndex);
            hash.mix (right >= 0 ? static_cast<std::uint32_t> (right) : noNodeIndex);
            hash.mix (seg.edge);
            hash.mix (static_cast<std::uint32_t> (seg.opClass));
            // The values come from the live slot, so turning a control changes the hash without a
            // new program. A slot number outside the range adds nothing.
            const int slot = seg.step.valueOp;
            if (slot >= 0 && slot < opSlotCount)
                for (float v : opSlots[(size_t) slot].values)
                    hash.mix (v);
        }
    }

    // Zero is never returned: a hash that comes out as 0 is reported as 1.
    return hash.h != 0 ? hash.h : 1;
}

// Rebuilds in dependency order: the warp list first, then the constant kernels and chain flags,
// and the node states last, because refreshNodeState runs the kernels gathered in pointWarps.
// Refreshing the nodes earlier would evaluate them with an empty or partial list.
void CurveModel::refreshDerived()
{
    pointWarpCount = 0;
    pointWarps = {};
    collectGroupKernels (groupKernels);
    // The group's active node-state kernels come first; the program adds those of algorithms the
    // chain holds more than once.
    for (int g = 0; g < groupKernels.nodeCount && pointWarpCount < maxPointWarps; ++g)
        pointWarps[(size_t) pointWarpCount++] = groupKernels.node[g];

    if (program != nullptr)
    {
        const int entries = std::clamp (program->nodeStateCount, 0, chain::Program::maxNodeStates);
        for (int e = 0; e < entries && pointWarpCount < maxPointWarps; ++e)
        {
            const auto& entry = program->nodeStates[e];
            // An opIndex of 255 means no slot; it becomes -1 and the entry is skipped by the range
            // check.
            const int slot = entry.opIndex == 255 ? -1 : static_cast<int> (entry.opIndex);
            if (slot < 0 || slot >= opSlotCount)
                continue;
            const auto& values = opSlots[(size_t) slot].values;
            bool offNeutral = false;
            // Bit j of neutralMask selects value j for the comparison. With a mask of binary 101
            // only values 0 and 2 are compared, and one of them off its neutral value is enough to
            // keep the kernel. An entry with an empty mask is never added.
            for (int j = 0; j < 8 && !offNeutral; ++j)
                offNeutral = (entry.neutralMask & (1u << j)) != 0 && !(values[j] == entry.neutralValues[j]);
            if (!offNeutral)
                continue;
            auto& warp = pointWarps[(size_t) pointWarpCount++];
            warp.tableKernel = nullptr;
            warp.nodeStateKernel = entry.kernel;
            std::copy (std::begin (values), std::end (values), std::begin (warp.values));
            // The warp is also appended to the group's list while that has room for eight entries;
            // past that it stays in pointWarps alone.
            if (groupKernels.nodeCount < 8)
                groupKernels.node[groupKernels.nodeCount++] = warp;
        }
    }

    collectConstantKernels (kernelLists);
    scanChainFlags();
    refreshAllNodeStates();
    dirty = true;
}

void CurveModel::dropNodeBoundOps()
{
    if (chain == nullptr)
        return;
    const auto& ops = chain->ops;
    // Leaves early when no op is node-bound, so an unaffected chain is not rebuilt and installed
    // again.
    if (std::none_of (ops.begin(), ops.end(), [] (const chain::Op& op) { return op.isNodeBound(); }))
        return;

    // Each surviving op carries the live values of its own slot, the one of its position in the
    // old chain, so that installing the shorter chain keeps every control where it was.
    std::vector<chain::Op> kept;
    kept.reserve (ops.size());
    for (size_t k = 0; k < ops.size(); ++k)
    {
        if (ops[k].isNodeBound())
            continue;
        kept.push_back (ops[k]);
        // Ops beyond opSlotCount have no live slot and keep the values stored in the chain.
        if (k < static_cast<size_t> (opSlotCount))
            std::copy (std::begin (opSlots[k].values), std::end (opSlots[k].values), std::begin (kept.back().values));
    }

    setChain (chain::makeChain (std::move (kept)));
}

// Repairs node-bound ops whose uids no longer match a node, by taking the uids of the nodes at the
// op's stored indices. Ops that still resolve are left as they are, even if their stored indices
// now point elsewhere.
void CurveModel::rebindNodeOps()
{
    if (chain == nullptr)
        return;
    const auto& ops = chain->ops;

    auto resolves = [this] (const chain::Op& op)
    { return nodeIndexOfUid (op.leftNodeUid) >= 0 && nodeIndexOfUid (op.rightNodeUid) >= 0; };

    // Only an unresolved op with both indices recorded justifies installing a new chain.
    const bool needed =
        std::any_of (ops.begin(), ops.end(),
                     [&] (const chain::Op& op)
                     { return op.isNodeBound() && !resolves (op) && op.leftNodeIndex >= 0 && op.rightNodeIndex >= 0; });
    if (!needed)
        return;

    std::vector<chain::Op> copy (ops);
    const size_t live = std::min (static_cast<size_t> (opSlotCount), copy.size());
    // Copies the live control values into the ops first; otherwise setChain would receive the
    // values from when the old chain was made.
    for (size_t k = 0; k < live; ++k)
        std::copy (std::begin (opSlots[k].values), std::end (opSlots[k].values), std::begin (copy[k].values));

    for (auto& op : copy)
    {
        if (!op.isNodeBound() || resolves (op))
            continue;
        const int left = op.leftNodeIndex;
        const int right = op.rightNodeIndex;
        // The pair must be in order and inside the node list. An op that fails this keeps its old
        // uids and stays unresolved.
        if (0 <= left && left < right && right < nodeCount())
        {
            op.leftNodeUid = nodes[(size_t) left].uid;
            op.rightNodeUid = nodes[(size_t) right].uid;
        }
    }
    setChain (chain::makeChain (std::move (copy)));
}

//==================================================================================================
// Node-state cache

float CurveModel::bypassPulled (float mirrorValue, int i) const noexcept
{
    // Moves the value towards neutral by the bypass amount: a mirror of 0.9 with a bypass of 0.5
    // gives 0.9 - 0.4 * 0.5 = 0.7. The early returns keep both ends exact, which matters because
    // callers test the result against 0.5 with plain equality.
    const float b = mirBypass[(size_t) i];
    if (b <= 0.0f)
        return mirrorValue;
    if (b >= 1.0f)
        return 0.5f;
    return mirrorValue + (0.5f - mirrorValue) * b;
}

float CurveModel::effectiveTilt (int i) const noexcept
{
    return i >= 0 && i < maxNodes ? bypassPulled (mirTilt[(size_t) i], i) : 0.5f;
}

float CurveModel::effectiveSkew (int i) const noexcept
{
    return i >= 0 && i < maxNodes ? bypassPulled (mirSkew[(size_t) i], i) : 0.5f;
}

float CurveModel::effectiveSqueeze (int i) const noexcept
{
    return i >= 0 && i < maxNodes ? bypassPulled (mirSqueeze[(size_t) i], i) : 0.5f;
}

// Recomputes everything evaluation reads for one node, from glidePos, the mirrors and pointWarps.
// Those must be up to date before the call; the node itself is not changed. An index without a
// node or a cache entry is ignored.
void CurveModel::refreshNodeState (int i)
{
    if (i < 0 || i >= nodeCount() || i >= maxNodes)
        return;

    const auto k = (size_t) i;
    const auto& node = nodes[k];
    if (!morphing)
    {
        mirSmooth[k] = node.smooth;
        mirHardness[k] = node.hardness;
        mirTilt[k] = node.tilt;
        mirSkew[k] = node.skew;
        mirSqueeze[k] = node.squeeze;
        mirBypass[k] = node.bypass != 0 ? 1.0f : 0.0f;
    }

    algo::NodeState state{ glidePos[k].x, glidePos[k].y, mirSmooth[k] };
    const int warps = std::clamp (pointWarpCount, 0, maxPointWarps);
    // The kernels run in list order, each on the state left by the one before, so the order of
    // pointWarps affects the result. Entries without a node-state kernel are skipped.
    for (int w = 0; w < warps; ++w)
        if (pointWarps[(size_t) w].nodeStateKernel != nullptr)
            pointWarps[(size_t) w].nodeStateKernel (state, pointWarps[(size_t) w].values);
    evalPos[k] = { state.x, state.y };
    float s = state.smooth;

    // Bypass pulls the smooth towards 1, not towards 0.5 as it does for the knobs: 0.2 at half
    // bypass becomes 0.6.
    const float b = mirBypass[k];
    if (b >= 1.0f)
        s = 1.0f;
    else if (b > 0.0f)
        s = s + (1.0f - s) * b;
    effSmooth[k] = s;

    const float t = effectiveTilt (i);
    // A smooth of 0.3 gives a weight of 0.4, and 0.75 or more gives 1. Tilt then sets a lower
    // bound, so a sharp corner with a tilt of 1 still gets 0.3 * 0.5 = 0.15 while a smoother one
    // keeps its larger weight.
    float weight = std::min (s, fullRoundingSmooth) / fullRoundingSmooth;
    if (t != 0.5f)
        weight = std::max (weight, tiltRoundingScale * std::abs (t - 0.5f));

    const float skewValue = effectiveSkew (i);
    if (skewValue == 0.5f)
    {
        roundLeft[k] = weight;
        roundRight[k] = weight;
    }
    else
    {
        // Skew shifts rounding from one side to the other. With q at 0.5 and a weight of 0.8 the
        // left side gets 0.4 and the right side 1.2, which is capped at 1.
        const float q = knobToSigned (skewValue);
        roundLeft[k] = std::min ((1.0f - q) * weight, 1.0f);
        roundRight[k] = std::min ((1.0f + q) * weight, 1.0f);
    }

    // One bit per node, so maxNodes must not exceed the bits of an unsigned int. The bit is
    // cleared as well as set, since the node may have lost its squeeze or become an end node.
    const auto bit = 1u << i;
    if (isInterior (i) && effectiveSqueeze (i) != 0.5f)
        squeezeMask |= bit;
    else
        squeezeMask &= ~bit;

    // The check at the top guarantees at least one node, so the subtraction cannot wrap. During
    // refreshAllNodeStates the last mirror may still be old in the early passes; the pass for the
    // last node settles the flag.
    const auto last = (size_t) std::min (nodeCount(), maxNodes) - 1;
    endTiltActive = !nodes.empty() && (mirTilt[0] != 0.5f || mirTilt[last] != 0.5f);
}

void CurveModel::refreshAllNodeStates()
{
    const int cached = std::min (nodeCount(), maxNodes);
    for (int i = 0; i < cached; ++i)
        refreshNodeState (i);
}

bool CurveModel::segmentFoldActive (int s) const noexcept
{
    if (s < 0 || s >= nodeCount() - 1 || s >= maxNodes)
        return false;
    const auto& glide = segGlide[(size_t) s];
    if (!(glide.foldCount > 0.0f))
        return false;
    // While a recipe blend runs, the window is taken from the recipe being left, not from the one
    // now stored in the node.
    const bool previous = segBlendActive && glide.blend != 0.0f;
    const float w0 = previous ? glide.prevShapeW0 : nodes[(size_t) s].shapeW0;
    const float w1 = previous ? glide.prevShapeW1 : nodes[(size_t) s].shapeW1;
    return w0 != 0.0f || w1 != 1.0f;
}

bool CurveModel::edgeSegmentOffCentre (int s) const noexcept
{
    if (!endTiltActive || nodes.empty())
        return false;
    const int last = std::min (nodeCount(), maxNodes) - 1;
    // With two nodes the only segment is both first and last, so a centred first node must fall
    // through to the test of the last one.
    if (s == 0 && mirTilt[0] != 0.5f)
        return true;
    return s == nodeCount() - 2 && mirTilt[(size_t) last] != 0.5f;
}

// Returns the slope of the last segment at its right end, turned by the last node's tilt and
// limited to 0 to 1. A result of -1 lies outside that range and means there is no slope to use:
// fewer than two nodes, a neutral tilt or a value that is not finite.
float CurveModel::lastNodeSlope()
{
    const int n = nodeCount();
    if (n < 2 || nodes.back().tilt == 0.5f)
        return -1.0f;
    const auto last = static_cast<size_t> (n - 1);
    const float slope = rotateSlope (segmentSlope (*this, n - 2, evalPos[last].x), mirTilt[last]);
    return std::isfinite (slope) ? std::clamp (slope, 0.0f, 1.0f) : -1.0f;
}

} // namespace shaper::model
