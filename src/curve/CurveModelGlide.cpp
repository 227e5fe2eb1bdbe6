// Glides of CurveModel: node positions, the six evaluation mirrors, segment rest values and recipe
// crossfades step toward the edited nodes; snaps, transfers between curves and the settled test.
// Message thread under the edit lock (the processor's tick on the audio thread while rendering
// offline); nothing here allocates.

#include "curve/CurveModel.h"
#include "curve/CurveNodeCompare.h"
#include "curve/SegmentValue.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{

namespace
{
    constexpr float positionTolerance = 1.0e-6f;
    constexpr float mirrorTolerance = 1.0e-6f;
    constexpr float restTolerance = 1.0e-4f;

    // One value toward its target; true when the value changed.
    bool approach (float& value, float target, float rate, float tolerance) noexcept
    {
        if (value == target)
            return false;
        const float next = value + rate * (target - value);
        // Landing exactly on the target matters because later tests use plain equality. The next
        // == value case catches a step too small for float precision, which would otherwise never
        // finish. At rate 0.25 a value going from 0 to 1 passes 0.25 and 0.4375 and snaps once it
        // is within the tolerance.
        if (rate >= 1.0f || std::abs (target - value) <= tolerance || next == value)
            value = target;
        else
            value = next;
        return true;
    }

    // One value toward its target the short way around a ring of size m; true when it changed.
    bool approachAroundRing (float& value, float target, float rate, float m) noexcept
    {
        if (value == target)
            return false;
        const float current = value;
        float jump = target - current;
        // The jump is folded to at most half the ring, which takes both values to lie within one
        // ring. With m = 8, going from 7 to 1 gives -6, which becomes +2; at rate 0.5 the value
        // reaches 8 and wraps to 0. A jump of exactly half the ring is left as it is.
        if (jump > m * 0.5f)
            jump -= m;
        else if (jump < -m * 0.5f)
            jump += m;
        float next = std::fmod (current + rate * jump, m);
        // fmod keeps the sign of its dividend, so a step below zero comes back negative and is
        // shifted up by one ring.
        if (next < 0.0f)
            next += m;
        if (!(next < m))
            next = 0.0f; // a tiny negative step can round up onto m itself
        value = (rate >= 1.0f || std::abs (jump) <= restTolerance || next == current) ? target : next;
        return true;
    }

    // This is a cap, not a replacement: with slowRate 0.1 a rate of 0.5 becomes 0.1, while 0.05
    // stays. Even a rate of 1 is held down, so a slow or crossing segment does not jump unless
    // slowRate allows it.
    float modeRate (const SegmentGlide& glide, float rate, float slowRate) noexcept
    {
        if (glide.mode != SegmentGlide::modeNormal && rate > slowRate)
            return slowRate;
        return rate;
    }

    bool sameDiscrete (const SegmentGlide& glide, const SegmentRecipe& recipe) noexcept
    {
        return sameFloatBits (glide.prevTension, recipe.tension) && sameFloatBits (glide.prevShapeW0, recipe.shapeW0) &&
               sameFloatBits (glide.prevShapeW1, recipe.shapeW1) && glide.prevType == recipe.type &&
               glide.prevCount == static_cast<std::uint8_t> (recipe.count) && glide.prevShapeRev == recipe.shapeRev;
    }

    bool containsUid (const std::uint32_t* uids, int count, std::uint32_t uid) noexcept
    {
        for (int i = 0; i < count && uids != nullptr; ++i)
            if (uids[i] == uid)
                return true;
        return false;
    }

    /** A segment glide at rest on the node's recipe values, everything else at its default. */
    SegmentGlide settledGlide (const CurveNode& node) noexcept
    {
        SegmentGlide glide{};
        glide.copyContinuousFrom (node);
        return glide;
    }
} // namespace

// Runs one tick in a fixed order: positions, mirrors, re-sorting, node states, then segment values
// and crossfades. Returns true and sets dirty when something changed. Nodes past maxNodes have no
// cache entry and are skipped.
bool CurveModel::advanceGlide (float rate, const GlideTarget* overrides, int overrideCount, float slowRate)
{
    bool moved = false;
    const int cached = std::min (nodeCount(), maxNodes);
    for (int i = 0; i < cached; ++i)
    {
        const auto& node = nodes[(size_t) i];
        float gx = node.x;
        float gy = node.y;
        // An override replaces the target for this tick without editing the node; the first entry
        // with the node's uid wins.
        for (int o = 0; o < overrideCount && overrides != nullptr; ++o)
            if (overrides[o].uid == node.uid)
            {
                gx = overrides[o].x;
                gy = overrides[o].y;
                break;
            }

        auto& pos = glidePos[(size_t) i];
        auto& glide = segGlide[(size_t) i];
        // Positions slow down in crossing mode alone. In slow mode they keep the full rate while
        // modeRate holds back the mirrors and rest values.
        const float r = glide.mode == SegmentGlide::modeCrossing && rate > slowRate ? slowRate : rate;
        if (std::abs (gx - pos.x) <= positionTolerance && std::abs (gy - pos.y) <= positionTolerance)
        {
            // Arrival ends the crossing, but the segment stays slow until advanceSegmentGlides
            // finds its mirrors, rest values and crossfade settled.
            if (glide.mode == SegmentGlide::modeCrossing)
                glide.mode = SegmentGlide::modeSlow;
            if (pos.x != gx || pos.y != gy)
            {
                pos = { gx, gy };
                moved = true;
            }
        }
        else
        {
            pos.x += r * (gx - pos.x);
            pos.y += r * (gy - pos.y);
            moved = true;
        }
    }

    // Called on its own rather than behind "moved ||", which would skip the mirrors whenever a
    // position had moved.
    if (glideMirrors (rate, slowRate))
        moved = true;

    const int exchanges = resortGlidePositions (false);
    if (exchanges > 0 || moved)
    {
        // The re-sort comes first, so the states are rebuilt from the new order. The result of the
        // segment step is ignored because this tick already reports a change.
        refreshAllNodeStates();
        advanceSegmentGlides (rate, slowRate);
        dirty = true;
        return true;
    }

    if (advanceSegmentGlides (rate, slowRate))
    {
        dirty = true;
        return true;
    }
    return false;
}

bool CurveModel::glideMirrors (float rate, float slowRate)
{
    bool changed = false;
    // Skew, squeeze and bypass take the smaller rate in every mode, whereas smooth, hardness and
    // tilt slow down only while the segment is slow or crossing.
    const float smaller = std::min (rate, slowRate);
    const int cached = std::min (nodeCount(), maxNodes);
    for (int i = 0; i < cached; ++i)
    {
        const auto& node = nodes[(size_t) i];
        const auto k = (size_t) i;
        const float r = modeRate (segGlide[k], rate, slowRate);
        changed |= approach (mirSmooth[k], node.smooth, r, mirrorTolerance);
        changed |= approach (mirHardness[k], node.hardness, r, mirrorTolerance);
        changed |= approach (mirTilt[k], node.tilt, r, mirrorTolerance);
        changed |= approach (mirSkew[k], node.skew, smaller, mirrorTolerance);
        changed |= approach (mirSqueeze[k], node.squeeze, smaller, mirrorTolerance);
        changed |= approach (mirBypass[k], node.bypass != 0 ? 1.0f : 0.0f, smaller, mirrorTolerance);
    }
    return changed;
}

bool CurveModel::advanceSegmentGlides (float rate, float slowRate)
{
    bool changed = false;
    const float m = static_cast<float> (foldRingSize());
    const int cached = std::min (nodeCount(), maxNodes);
    for (int i = 0; i < cached; ++i)
    {
        const auto& node = nodes[(size_t) i];
        auto& glide = segGlide[(size_t) i];
        const float r = modeRate (glide, rate, slowRate);

        // Glide and node are read through the same member pointer, so the table alone decides
        // which fields move and whether they go straight or around the ring.
        for (const auto& field : continuousFields)
        {
            float& value = glide.*field.member;
            const float target = node.*field.member;
            if (field.glide == FieldGlide::linear)
                changed |= approach (value, target, r, restTolerance);
            else
                changed |= approachAroundRing (value, target, r, m);
        }

        // blend falls from 1 to 0 as the previous recipe fades out: at r = 0.25 it goes 1, 0.75,
        // 0.5625. It must end at exactly 0, because zero is the mark of no crossfade.
        if (glide.blend != 0.0f)
        {
            float next = glide.blend - r * glide.blend;
            if (r >= 1.0f || std::abs (glide.blend) <= restTolerance || next == glide.blend)
                next = 0.0f;
            glide.blend = next;
            changed = true;
        }

        // Exact comparison works here because approach lands on its target. Within advanceGlide
        // the mirrors have already stepped, so the values tested are those of this tick.
        if (glide.mode == SegmentGlide::modeSlow && glide.blend == 0.0f)
        {
            const auto k = (size_t) i;
            const bool mirrorsSettled = mirSmooth[k] == node.smooth && mirHardness[k] == node.hardness &&
                                        mirTilt[k] == node.tilt && mirSkew[k] == node.skew &&
                                        mirSqueeze[k] == node.squeeze &&
                                        mirBypass[k] == (node.bypass != 0 ? 1.0f : 0.0f);
            const bool restSettled = glide.continuousValuesEqual (node);
            if (mirrorsSettled && restSettled)
                glide.mode = SegmentGlide::modeNormal;
        }
    }

    // Recounted over all cached segments, so the flag drops once the last crossfade has ended.
    segBlendActive = false;
    for (int i = 0; i < cached; ++i)
        segBlendActive = segBlendActive || segGlide[(size_t) i].blend != 0.0f;
    return changed;
}

// Expects the node to hold the edited recipe already and previous to be its state before the edit.
void CurveModel::beginRecipeBlend (int i, const CurveNode& previous)
{
    if (i < 0 || i >= maxNodes || i >= nodeCount())
        return;

    auto& glide = segGlide[(size_t) i];
    const auto& now = nodes[(size_t) i];

    if (glide.blend == 0.0f)
    {
        glide.storePrevious (previous);
        glide.blend = 1.0f;
    }
    else if (sameDiscrete (glide, now))
    {
        // Crossing back before the crossfade finished: run it the other way.
        glide.blend = 1.0f - glide.blend;
        // For example, 0.3 becomes 0.7 when an edit returns to the recipe being faded out. The
        // recipe just left becomes the one to fade, so both keep their weights.
        glide.storePrevious (previous);
    }
    else if (glide.blend < 0.5f)
    {
        // A third recipe that arrives late in a fade, say at 0.3, restarts it from the recipe just
        // left. At 0.5 or more the running fade goes on from the older recipe, now toward the new
        // one.
        glide.blend = 1.0f;
        glide.storePrevious (previous);
    }

    if (glide.blend != 0.0f)
    {
        // An edit that touched nothing but continuous fields needs no crossfade; those values
        // glide by themselves.
        if (sameDiscrete (glide, now))
            glide.blend = 0.0f;
        else
            segBlendActive = true;
    }

    if (glide.mode == SegmentGlide::modeNormal)
        glide.mode = SegmentGlide::modeSlow;
}

// Zero and unknown uids are skipped. With recipesOnly the position and mirrors go on gliding while
// the rest values jump. dirty is set even if no uid matched.
void CurveModel::snapGlide (const std::uint32_t* uids, int count, bool recipesOnly)
{
    for (int u = 0; u < count && uids != nullptr; ++u)
    {
        if (uids[u] == 0)
            continue;
        const int j = nodeIndexOfUid (uids[u]);
        if (j < 0 || j >= maxNodes)
            continue;

        if (recipesOnly)
        {
            segGlide[(size_t) j] = settledGlide (nodes[(size_t) j]);
        }
        else
        {
            snapNodeCachesTo (j);
        }
        refreshNodeState (j);
    }
    dirty = true;
}

void CurveModel::snapSegmentGlide (int i)
{
    if (i < 0 || i >= nodeCount() || i >= maxNodes)
        return;
    ++restRevision;
    segGlide[(size_t) i] = settledGlide (nodes[(size_t) i]);
}

void CurveModel::snapSegmentGlides()
{
    for (int i = 0; i < maxNodes; ++i)
        snapSegmentGlide (i);
}

void CurveModel::syncMirrors()
{
    ++restRevision;
    const int cached = std::min (nodeCount(), maxNodes);
    for (int i = 0; i < cached; ++i)
        snapNodeCachesTo (i);
    for (int i = 0; i < cached; ++i)
        snapSegmentGlide (i);
    // A separate last pass, so that each refresh finds the caches and segment glides of all nodes
    // snapped, neighbours included.
    for (int i = 0; i < cached; ++i)
        refreshNodeState (i);
}

void CurveModel::copySegmentGlide (int i, const CurveModel& other, int j)
{
    if (i < 0 || j < 0 || i >= nodeCount() || j >= other.nodeCount() || i >= maxNodes || j >= maxNodes)
        return;
    segGlide[(size_t) i] = other.segGlide[(size_t) j];
    // The flag covers the whole curve, so it can come on although the copied segment has no
    // crossfade; the next advanceSegmentGlides recounts it.
    segBlendActive = segBlendActive || other.segBlendActive;
}

void CurveModel::adoptStateFrom (const CurveModel& other, const AdoptSelection& selection)
{
    if (!selection.slotsOnly)
    {
        const int cached = std::min (nodeCount(), maxNodes);
        for (int i = 0; i < cached; ++i)
        {
            auto& node = nodes[(size_t) i];
            if (node.uid == 0)
                continue;
            const int b = other.nodeIndexOfUid (node.uid);
            if (b < 0 || b >= maxNodes)
                continue;

            if (selection.copyCaches)
                copyNodeCachesAt (other, b, i);

            if (selection.copyValues)
            {
                const auto& source = other.nodes[(size_t) b];
                if (containsUid (selection.uidsA, selection.countA, node.uid))
                    node.copyPositionAndShapingFrom (source);
                if (containsUid (selection.uidsB, selection.countB, node.uid))
                    node.copyContinuousFrom (source);
            }
        }
    }

    // Copied positions can break the order of the nodes, so it is restored before the glide
    // positions are sorted and the states refreshed.
    restoreNodeOrder();
    if (!selection.slotsOnly)
        resortGlidePositions (true);

    bool valuesChanged = false;
    if (selection.slotMasks != nullptr)
    {
        for (int k = 0; k < opSlotCount; ++k)
        {
            const auto mask = selection.slotMasks[k];
            if (mask == 0)
                continue;

            int match = -1;
            // A slot without a uid is paired by index, but only when both curves hold the very
            // same chain object, where index k means the same op.
            const auto uid = opSlots[(size_t) k].uid;
            if (uid != 0)
                match = other.opSlotIndex (uid);
            else if (chain != nullptr && chain == other.chain && other.opSlotCount > k)
                match = k;
            if (match < 0)
                continue;

            auto& mine = opSlots[(size_t) k];
            const auto& theirs = other.opSlots[(size_t) match];
            // Bit v selects value v: a mask of 5 copies values 0 and 2. Values that already match
            // do not count as a change, which spares the refreshDerived call below.
            for (int v = 0; v < 8; ++v)
                if ((mask & (1u << v)) != 0 && !sameFloatBits (mine.values[v], theirs.values[v]))
                {
                    mine.values[v] = theirs.values[v];
                    valuesChanged = true;
                }
        }
    }

    if (selection.copySymmetry)
    {
        symW = other.symW;
        qcColl = other.qcColl;
    }

    if (valuesChanged)
        refreshDerived();
    else
        refreshAllNodeStates();
    dirty = true;
}

// Covers rest values and crossfades only; positions and mirrors may still be moving when this
// returns true.
bool CurveModel::segmentGlidesSettled() const noexcept
{
    const int cached = std::min (nodeCount(), maxNodes);
    for (int i = 0; i < cached; ++i)
    {
        const auto& node = nodes[(size_t) i];
        const auto& glide = segGlide[(size_t) i];
        // Compared as values: a NaN never counts as settled.
        const bool same = glide.continuousValuesEqual (node);
        if (!same || glide.blend != 0.0f)
            return false;
    }
    return true;
}

SegmentRecipe CurveModel::previousRecipe (int i) const noexcept
{
    // Segment i lies between nodes i and i + 1, so four nodes give the indices 0 to 2, and the
    // last node yields a default recipe.
    if (i < 0 || i >= std::min (nodeCount() - 1, maxNodes))
        return {};
    return previousRecipeVariant (*this, i, effectiveRecipe (*this, i));
}

} // namespace shaper::model
