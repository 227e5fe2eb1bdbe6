// Node and segment editing of CurveModel: setters with their clamps and snaps, moves with the
// crossing rules, insert and remove with recipe splitting, whole-list replacement, the mirror seed
// of symmetric curves and the fold-shape ring. Message thread, under the processor's edit lock.

#include "curve/CrossingCounters.h"
#include "curve/CurveModel.h"
#include "curve/CurveNodeCompare.h"
#include "curve/NodeShaping.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace shaper::model
{

namespace
{
    constexpr float splitWidthFloor = SegmentRecipe::minimumSplitWidth;
    constexpr float mirrorMatchTolerance = 1.0e-6f;

    // Selects the field in setNodeShaping, which takes it as a plain int.
    enum NodeShapingField
    {
        fieldSmooth,
        fieldHardness,
        fieldTilt,
        fieldSkew,
        fieldSqueeze
    };

    bool finite (float a) noexcept
    {
        return std::isfinite (a);
    }

    bool finite (float a, float b) noexcept
    {
        return std::isfinite (a) && std::isfinite (b);
    }

    // Exchanges the fields that travel with a node whose segment recipe stays in place.
    void swapNodeOwnFields (CurveNode& a, CurveNode& b) noexcept
    {
        std::swap (a.x, b.x);
        std::swap (a.y, b.y);
        std::swap (a.smooth, b.smooth);
        std::swap (a.hardness, b.hardness);
        std::swap (a.tilt, b.tilt);
        std::swap (a.skew, b.skew);
        std::swap (a.squeeze, b.squeeze);
        std::swap (a.bypass, b.bypass);
        std::swap (a.link, b.link);
        std::swap (a.xlock, b.xlock);
        // The uid travels with the node, so lookups by uid find it at its new index. Type,
        // tension, count and the shape window are left out on purpose, as they belong to the
        // segment that stays in place.
        std::swap (a.uid, b.uid);
    }
} // namespace

// The ring has at least one position, so wrapping a fold shape and limiting a span work with an
// empty bank too.
int CurveModel::foldRingSize() const noexcept
{
    return foldBank.size() < 2 ? 1 : static_cast<int> (foldBank.size());
}

// Tells a setter whether to write the evaluated copy (mirror or segment glide) along with the
// node. With unlessMorphing the copy is left alone during a morph, so the edit does not make the
// gliding value jump.
bool CurveModel::writesRest (Follow follow) const noexcept
{
    return follow == Follow::always || (follow == Follow::unlessMorphing && !morphing);
}

//==================================================================================================
// Per-node setters

bool CurveModel::setNodeShaping (int i, float value, bool interiorOnly, int field, Follow follow)
{
    // Rejected input returns before anything is written, so a false result means the node, the
    // mirrors and the dirty flag are as they were.
    if (i < 0 || i >= nodeCount() || (interiorOnly && !isInterior (i)) || !finite (value))
        return false;

    auto& node = nodes[(size_t) i];
    const bool writeMirror = writesRest (follow);
    const auto k = (size_t) i;

    switch (field)
    {
    case fieldSmooth:
    {
        const float v = std::clamp (value, 0.0f, 1.0f);
        // Small values snap to exactly 0, so a nearly closed control gives a truly sharp corner.
        node.smooth = v < smoothSnapBelow ? 0.0f : v;
        if (writeMirror)
            mirSmooth[k] = node.smooth;
        break;
    }
    case fieldHardness:
        node.hardness = snapKnob (value);
        if (writeMirror)
            mirHardness[k] = node.hardness;
        break;
    case fieldTilt:
        node.tilt = snapKnob (value);
        if (writeMirror)
            mirTilt[k] = node.tilt;
        break;
    case fieldSkew:
        node.skew = snapKnob (value);
        if (writeMirror)
            mirSkew[k] = node.skew;
        break;
    case fieldSqueeze:
    // An unknown field number is treated as squeeze.
    default:
        node.squeeze = snapKnob (value);
        if (writeMirror)
            mirSqueeze[k] = node.squeeze;
        break;
    }

    // Outside a morph this copies the node's fields into the mirrors anyway. During one it reads
    // the mirrors as they stand, so a write that skipped the mirror changes the node but not yet
    // the evaluated shape.
    refreshNodeState (i);
    dirty = true;
    return true;
}

bool CurveModel::setNodeBypassImpl (int i, int value, Follow follow)
{
    if (!isInterior (i))
        return false;
    auto& node = nodes[(size_t) i];
    // The node keeps the mode, limited to 0 to 2, while the mirror only knows off and on: a value
    // of 5 is stored as 2 and mirrored as 1.
    node.bypass = static_cast<std::uint8_t> (std::clamp (value, 0, 2));
    if (writesRest (follow))
        mirBypass[(size_t) i] = node.bypass != 0 ? 1.0f : 0.0f;
    refreshNodeState (i);
    dirty = true;
    return true;
}

bool CurveModel::setNodeSmooth (int i, float v)
{
    return setNodeShaping (i, v, true, fieldSmooth, Follow::always);
}
bool CurveModel::setNodeHardness (int i, float v)
{
    return setNodeShaping (i, v, true, fieldHardness, Follow::always);
}
bool CurveModel::setNodeTilt (int i, float v)
{
    // Unlike the other shaping fields, tilt is accepted on end nodes, where it feeds endTiltActive
    // and lastNodeSlope.
    return setNodeShaping (i, v, false, fieldTilt, Follow::always);
}
bool CurveModel::setNodeSkew (int i, float v)
{
    return setNodeShaping (i, v, true, fieldSkew, Follow::always);
}
bool CurveModel::setNodeSqueeze (int i, float v)
{
    return setNodeShaping (i, v, true, fieldSqueeze, Follow::always);
}
bool CurveModel::setNodeBypass (int i, int v)
{
    return setNodeBypassImpl (i, v, Follow::always);
}

// The Follow variants store the value in the node but leave the mirror to the morph while one is
// running. Outside a morph they act like the plain setters above.
bool CurveModel::setNodeSmoothFollow (int i, float v)
{
    return setNodeShaping (i, v, true, fieldSmooth, Follow::unlessMorphing);
}
bool CurveModel::setNodeHardnessFollow (int i, float v)
{
    return setNodeShaping (i, v, true, fieldHardness, Follow::unlessMorphing);
}
bool CurveModel::setNodeTiltFollow (int i, float v)
{
    return setNodeShaping (i, v, false, fieldTilt, Follow::unlessMorphing);
}
bool CurveModel::setNodeSkewFollow (int i, float v)
{
    return setNodeShaping (i, v, true, fieldSkew, Follow::unlessMorphing);
}
bool CurveModel::setNodeSqueezeFollow (int i, float v)
{
    return setNodeShaping (i, v, true, fieldSqueeze, Follow::unlessMorphing);
}
bool CurveModel::setNodeBypassFollow (int i, int v)
{
    return setNodeBypassImpl (i, v, Follow::unlessMorphing);
}

// Works on the list it is given, not on the curve's own nodes, so it neither marks the curve dirty
// nor refreshes a cache.
void CurveModel::setNodeXLock (std::vector<CurveNode>& nodeList, int i, bool flag)
{
    if (i >= 0 && i < static_cast<int> (nodeList.size()))
        nodeList[(size_t) i].xlock = flag ? 1 : 0;
}

// The flag does not alter the shape by itself; it decides in swapAdjacentNodes whether segment
// recipes stay in place when two nodes cross.
void CurveModel::setNodeShapeStay (int i, bool flag)
{
    if (i >= 0 && i < nodeCount())
        nodes[(size_t) i].shapeStay = flag ? 1 : 0;
}

void CurveModel::setNodeLink (int i, int linkId)
{
    if (i >= 0 && i < nodeCount())
        nodes[(size_t) i].link = linkId;
}

// Returns 0 when no node is linked, so the result plus one is an id that no node uses yet.
int CurveModel::maxNodeLink() const noexcept
{
    int largest = 0;
    for (const auto& node : nodes)
        largest = std::max (largest, static_cast<int> (node.link));
    return largest;
}

// Link id 0 stands for no link and never matches. When several nodes share an id, the one with the
// lowest index is returned.
int CurveModel::nodeWithLink (int linkId) const noexcept
{
    if (linkId == 0)
        return -1;
    for (int i = 0; i < nodeCount(); ++i)
        if (nodes[(size_t) i].link == linkId)
            return i;
    return -1;
}

//==================================================================================================
// Per-segment setters

float CurveModel::setSegmentBendImpl (int s, float bendS, float bendEL, Follow follow)
{
    // The flag is set before the checks, so a rejected call marks the curve dirty too. The fold
    // setters below do the same.
    dirty = true;
    if (s < 0 || s >= nodeCount() - 1)
        return bendS;
    // The result depends on the path: an index without a segment hands bendS back, input that is
    // not finite gives -1, and a stored edit gives the size of the clamped bendEL.
    if (!finite (bendS, bendEL))
        return -1.0f;

    auto& node = nodes[(size_t) s];
    const float clampedEL = std::clamp (bendEL, -1.0f, 1.0f);
    node.bendS = snapBend (bendS);
    node.bendEL = snapBend (bendEL);
    // The glide values and restRevision change together here and in the fold setters; a write to
    // the node alone leaves the revision as it was.
    if (writesRest (follow))
    {
        segGlide[(size_t) s].bendS = node.bendS;
        segGlide[(size_t) s].bendEL = node.bendEL;
        ++restRevision;
    }
    // Taken from the clamped value before snapping, so it can differ slightly from the size of the
    // stored bendEL.
    return std::abs (clampedEL);
}

bool CurveModel::setSegmentFoldShapeImpl (int s, float shape, float count, Follow follow)
{
    dirty = true;
    if (s < 0 || s >= nodeCount() - 1 || !finite (shape, count))
        return false;

    auto& node = nodes[(size_t) s];
    // The shape is a position on the fold ring, so it wraps instead of stopping at an end. The
    // ring size comes from foldBank, which therefore has to be set before shapes are written.
    node.foldShape = wrapFoldShape (shape, foldRingSize());
    node.foldCount = std::clamp (count, 0.0f, maxFoldCount);
    if (writesRest (follow))
    {
        segGlide[(size_t) s].foldShape = node.foldShape;
        segGlide[(size_t) s].foldCount = node.foldCount;
        ++restRevision;
    }
    return true;
}

bool CurveModel::setSegmentFoldSpanImpl (int s, float span, Follow follow)
{
    dirty = true;
    if (s < 0 || s >= nodeCount() - 1 || !finite (span))
        return false;

    // A span may cover at most one full turn in either direction: with four shapes in the bank it
    // is limited to -4 to 4.
    const auto m = static_cast<float> (foldRingSize());
    auto& node = nodes[(size_t) s];
    node.foldSpan = std::clamp (span, -m, m);
    if (writesRest (follow))
    {
        segGlide[(size_t) s].foldSpan = node.foldSpan;
        ++restRevision;
    }
    return true;
}

bool CurveModel::setSegmentFoldHeightTaperImpl (int s, float height, float taper, Follow follow)
{
    dirty = true;
    if (s < 0 || s >= nodeCount() - 1 || !finite (height, taper))
        return false;

    auto& node = nodes[(size_t) s];
    node.foldHeight = std::clamp (height, -1.0f, 1.0f);
    node.foldTaper = std::clamp (taper, -1.0f, 1.0f);
    if (writesRest (follow))
    {
        segGlide[(size_t) s].foldHeight = node.foldHeight;
        segGlide[(size_t) s].foldTaper = node.foldTaper;
        ++restRevision;
    }
    return true;
}

bool CurveModel::setSegmentNodeTaperImpl (int s, float taper, Follow follow)
{
    dirty = true;
    if (s < 0 || s >= nodeCount() - 1 || !finite (taper))
        return false;

    auto& node = nodes[(size_t) s];
    // This taper runs from 0 to 1, unlike foldTaper, which is signed.
    node.foldNodeTaper = std::clamp (taper, 0.0f, 1.0f);
    if (writesRest (follow))
    {
        segGlide[(size_t) s].foldNodeTaper = node.foldNodeTaper;
        ++restRevision;
    }
    return true;
}

bool CurveModel::setSegmentTension (int s, float tension)
{
    if (s < 0 || s >= nodeCount() - 1 || !finite (tension))
        return false;
    nodes[(size_t) s].tension = clampTension (tension);
    return true;
}

bool CurveModel::setSegmentType (int s, int segmentType, float tension, int segmentCount)
{
    if (s < 0 || s >= nodeCount() - 1 || !finite (tension))
        return false;
    auto& node = nodes[(size_t) s];
    node.type = static_cast<std::uint8_t> (segmentType);
    node.tension = clampTension (tension);
    // A count of zero or less is stored as 1, so a segment has at least one repetition, and large
    // counts stop at maxSegmentCount.
    node.count = segmentCount > 0 ? std::min (segmentCount, maxSegmentCount) : 1;
    return true;
}

//==================================================================================================
// Node list operations

bool CurveModel::setNodePosition (int i, float x, float y)
{
    if (i < 0 || i >= nodeCount() || !finite (x, y))
        return false;

    auto& node = nodes[(size_t) i];
    // End nodes accept a new y but keep their x, so the curve's outer limits stay fixed.
    node.y = std::clamp (y, -1.0f, 1.0f);
    dirty = true;
    if (isInterior (i))
    {
        // Neighbours closer than two margins leave no room: the node keeps its x rather than
        // being pushed past a neighbour (or past an end node).
        const float lo = nodes[(size_t) i - 1].x + nodeGapMargin;
        const float hi = nodes[(size_t) i + 1].x - nodeGapMargin;
        if (hi >= lo)
            node.x = x < lo ? lo : std::min (x, hi);
    }
    // Has to come before refreshNodeState, which starts from glidePos. During a morph the glide
    // position is left alone and the node's new place is only a target.
    if (!morphing)
        glidePos[(size_t) i] = { node.x, node.y };
    refreshNodeState (i);
    return true;
}

// Unlike setNodePosition, this lets a node pass its neighbours and returns the index where it ends
// up, so the caller must go on with that index. An index out of range comes back unchanged, and a
// position that is not finite gives -1.
int CurveModel::moveNode (int i, float x, float y)
{
    if (i < 0 || i >= nodeCount())
        return i;
    if (!finite (x, y))
        return -1;

    auto& node = nodes[(size_t) i];
    node.y = std::clamp (y, -1.0f, 1.0f);
    dirty = true;
    if (isInterior (i))
    {
        const float first = nodes.front().x + nodeGapMargin;
        const float last = nodes.back().x - nodeGapMargin;
        // Only the end nodes limit the move, each with one margin.
        const float e = x < first ? first : std::min (x, last);

        const float lo = nodes[(size_t) i - 1].x + nodeGapMargin;
        const float hi = nodes[(size_t) i + 1].x - nodeGapMargin;
        if (hi >= lo)
        {
            // This is where the neighbour clamp of setNodePosition would have put the node. With
            // neighbours at 0.2 and 0.6 and a target of 0.8, it stops one margin short of 0.6
            // while e stays at 0.8. The difference is only counted and traced; it does not affect
            // the move.
            const float h = x < lo ? lo : std::min (x, hi);
            if (h != e)
            {
                divergeCounter().fetch_add (1);
                traceCrossing ("diverge", i, nodeCount(), x);
            }
        }
        node.x = e;
    }
    if (!morphing)
        glidePos[(size_t) i] = { node.x, node.y };

    const int n = reorderNode (i);
    refreshNodeState (n);
    return n;
}

// Moves one interior node, by swaps with its neighbours, to the place its x calls for and returns
// its new index. The other nodes must already be in order. For x values -1, 0.5, 0.2, 1 and i = 1,
// one swap brings the node to index 2.
int CurveModel::reorderNode (int i)
{
    const int count = nodeCount();
    if (!isInterior (i))
        return i;

    int c = i;
    int swapsMade = 0;
    // The loop bounds keep the first and last node out of the swaps. The strict comparison leaves
    // nodes at the same x in their current order.
    while (c > 1 && nodes[(size_t) c - 1].x > nodes[(size_t) c].x)
    {
        swapAdjacentNodes (c - 1);
        --c;
        ++swapsMade;
    }
    while (c < count - 2 && nodes[(size_t) c].x > nodes[(size_t) c + 1].x)
    {
        swapAdjacentNodes (c);
        ++c;
        ++swapsMade;
    }

    if (c != i)
    {
        swapCounter().fetch_add (static_cast<std::uint64_t> (swapsMade));
        traceCrossing ("swap", i, count, nodes[(size_t) c].x);
        dirty = true;
        // Each node between the old and the new index has shifted by one, so the whole range is
        // updated, not just the moved node.
        const int lo = std::min (i, c);
        const int hi = std::max (i, c);
        if (!morphing)
            for (int k = lo; k <= hi; ++k)
            {
                // The caches are addressed by index and are not moved by the swaps, so outside a
                // morph they are reloaded from the nodes now at those places. During a morph they
                // keep their values and glide on from there.
                snapNodeCachesTo (k);
                snapSegmentGlide (k);
            }
        for (int k = lo; k <= hi; ++k)
            refreshNodeState (k);
    }
    return c;
}

// Loads the glide position and mirrors from the node but not the values derived from them;
// refreshNodeState has to follow.
void CurveModel::snapNodeCachesTo (int i) noexcept
{
    if (i < 0 || i >= nodeCount() || i >= maxNodes)
        return;
    const auto& node = nodes[(size_t) i];
    const auto k = (size_t) i;
    glidePos[k] = { node.x, node.y };
    mirSmooth[k] = node.smooth;
    mirHardness[k] = node.hardness;
    mirTilt[k] = node.tilt;
    mirSkew[k] = node.skew;
    mirSqueeze[k] = node.squeeze;
    mirBypass[k] = node.bypass != 0 ? 1.0f : 0.0f;
}

void CurveModel::swapAdjacentNodes (int i)
{
    if (i < 0 || i + 1 >= nodeCount())
        return;

    auto& a = nodes[(size_t) i];
    auto& b = nodes[(size_t) i + 1];
    const bool glideThrough = morphing && !crossSnapEnabled();

    if (a.shapeStay != 0 && b.shapeStay != 0)
    {
        // When both nodes ask for their shape to stay, only the points trade places and each
        // segment recipe remains at its index. In a morph that glides through crossings both
        // segments are marked as crossing.
        swapNodeOwnFields (a, b);
        if (glideThrough)
        {
            segGlide[(size_t) i].mode = SegmentGlide::modeCrossing;
            if (i + 1 < maxNodes)
                segGlide[(size_t) i + 1].mode = SegmentGlide::modeCrossing;
        }
        return;
    }

    // The copies are taken before the swap because each blend has to start from the recipe that
    // was at that index until now.
    const CurveNode oldA = a;
    const CurveNode oldB = b;
    std::swap (a, b);
    if (glideThrough)
    {
        beginRecipeBlend (i, oldA);
        beginRecipeBlend (i + 1, oldB);
    }
}

// Expects an index the caller has checked. The position comes from newX, already limited by the
// caller, and not from node.x. The caller also has to call refreshNodeState afterwards.
bool CurveModel::overwriteNode (int i, const CurveNode& node, float newX)
{
    auto& target = nodes[(size_t) i];
    const bool changed = newX != target.x || node.y != target.y || node.type != target.type ||
                         node.tension != target.tension || node.count != target.count || node.smooth != target.smooth ||
                         node.hardness != target.hardness || node.tilt != target.tilt || node.skew != target.skew ||
                         node.squeeze != target.squeeze || node.bypass != target.bypass || node.link != target.link ||
                         node.xlock != target.xlock;

    // The slot keeps its uid whatever the incoming node carries, so chain ops bound to it by uid
    // still resolve.
    const auto keptUid = target.uid;
    target = node;
    target.uid = keptUid;
    target.x = newX;

    if (changed)
    {
        dirty = true;
        if (!morphing)
        {
            // Outside a morph the glide position and segment glide jump to the new node, as
            // nothing is there to move them gradually.
            glidePos[(size_t) i] = { target.x, target.y };
            snapSegmentGlide (i);
        }
    }
    return changed;
}

bool CurveModel::replaceNode (int i, const CurveNode& node, int& newIndex)
{
    // Set before the checks, so the caller gets its own index back when the call is refused. A
    // false result covers both a refusal and a node that compared as unchanged.
    newIndex = i;
    if (i < 0 || i >= nodeCount() || !nodeIsFinite (node))
        return false;

    float newX = nodes[(size_t) i].x;
    if (isInterior (i))
    {
        const float first = nodes.front().x + nodeGapMargin;
        const float last = nodes.back().x - nodeGapMargin;
        // The node may pass its neighbours here, limited only by the ends; reorderNode then finds
        // its place and may change the index.
        newX = node.x < first ? first : std::min (node.x, last);
    }

    const bool changed = overwriteNode (i, node, newX);
    const int n = reorderNode (i);
    newIndex = n;
    refreshNodeState (n);
    return changed;
}

// The counterpart of replaceNode that keeps the index: x is held between the neighbours, so no
// reordering is needed. If they leave no room, or the node is an end node, it keeps its present x
// and takes the other fields.
bool CurveModel::replaceNodeClamped (int i, const CurveNode& node)
{
    if (i < 0 || i >= nodeCount() || !nodeIsFinite (node))
        return false;

    float newX = nodes[(size_t) i].x;
    if (isInterior (i))
    {
        const float lo = nodes[(size_t) i - 1].x + nodeGapMargin;
        const float hi = nodes[(size_t) i + 1].x - nodeGapMargin;
        if (hi >= lo)
            newX = std::clamp (node.x, lo, hi);
    }

    const bool changed = overwriteNode (i, node, newX);
    refreshNodeState (i);
    return changed;
}

int CurveModel::insertNode (float x, float y)
{
    // A full list or a position that is not finite gives -1 and leaves the curve untouched.
    if (nodeCount() >= maxNodes || !finite (x, y))
        return -1;

    x = std::clamp (x, -1.0f, 1.0f);
    y = std::clamp (y, -1.0f, 1.0f);

    int p = 0;
    // Stops at the first node lying further right, so a new node goes after any node at the same
    // x: inserting 0 into -1, 0, 1 gives index 2.
    while (p < nodeCount() && !(nodes[(size_t) p].x > x))
        ++p;

    CurveNode fresh;
    fresh.x = x;
    fresh.y = y;

    if (p > 0)
    {
        auto& left = nodes[(size_t) p - 1];
        // A node stores the recipe of the segment to its right, so the new node takes over the
        // type, count and tension of the segment it divides.
        fresh.type = left.type;
        fresh.count = left.count;
        fresh.tension = left.tension;

        if (p < nodeCount() && left.isShaped (true))
        {
            // The floor prevents a division by zero when the two nodes share an x. For a segment
            // from 0 to 0.5 and an x of 0.125, t is 0.25.
            const float width = std::max (splitWidthFloor, nodes[(size_t) p].x - left.x);
            const float t = std::clamp ((x - left.x) / width, 0.0f, 1.0f);
            // The part right of the new point gets its own share of the shape window, so that the
            // two halves together can draw the former segment. removeNode relies on these matching
            // windows to join them again.
            const SegmentRecipe right = left.splitAt (t);
            fresh.copyContinuousFrom (right);
            fresh.shapeRev = right.shapeRev;
            fresh.shapeW0 = right.shapeW0;
            fresh.shapeW1 = right.shapeW1;
        }
    }

    // Each later node moves up one index, so the caches, which go by index, are synchronised
    // afterwards.
    nodes.insert (nodes.begin() + p, fresh);
    ensureNodeUids();
    dirty = true;
    syncMirrors();
    return p;
}

void CurveModel::removeNode (int i)
{
    if (!isInterior (i))
        return;

    auto& left = nodes[(size_t) i - 1];
    const auto& right = nodes[(size_t) i];
    const bool reversed = left.shapeRev != 0;
    // Checks that the two windows are adjacent pieces of one shape. Forward, 0 to 0.4 meets 0.4 to
    // 1. Reversed, the left segment holds the upper piece, so 0.6 to 1 on the left meets 0 to 0.6
    // on the right. The comparison is exact, so edited windows usually do not join.
    const bool windowsMeet = reversed ? right.shapeW1 == left.shapeW0 : left.shapeW1 == right.shapeW0;
    const bool oneRecipe = windowsMeet && left.shapeRev == right.shapeRev && left.type == right.type &&
                           left.tension == right.tension && left.count == right.count && left.continuousEquals (right);
    const bool nothingToJoin = left.shapeW0 == 0.0f && left.shapeW1 == 1.0f && right.shapeW1 == 1.0f;
    if (oneRecipe && !nothingToJoin)
    {
        // Only the edge that touched the removed segment moves: in both cases above the left
        // window becomes 0 to 1. If the recipes differ, the left one is kept as it is and spans
        // the wider gap.
        if (reversed)
            left.shapeW0 = right.shapeW0;
        else
            left.shapeW1 = right.shapeW1;
    }

    // The erase comes last because left and right refer to elements of this list.
    nodes.erase (nodes.begin() + i);
    dirty = true;
    syncMirrors();
}

bool CurveModel::setNodes (std::vector<CurveNode>&& nodeList)
{
    // The caller's list is emptied by the move even when the call then returns false. The curve
    // itself changes only after the size and each node have been checked, so a refused list leaves
    // it as it was.
    std::vector<CurveNode> list (std::move (nodeList));
    const auto count = list.size();
    if (count < static_cast<size_t> (minNodes) || count > static_cast<size_t> (maxNodes))
        return false;
    for (const auto& node : list)
        if (!nodeIsFinite (node))
            return false;

    // Copy into the reserved storage rather than adopting the list's buffer.
    nodes.assign (list.begin(), list.end());
    ensureNodeUids();
    dirty = true;
    ++loadRevision;
    syncMirrors();
    return true;
}

// An insertion sort over the interior nodes: when index j is reached, the ones before it are
// already in order, which is what reorderNode expects. The end nodes never move.
void CurveModel::restoreNodeOrder()
{
    for (int j = 2; j <= nodeCount() - 2; ++j)
        if (nodes[(size_t) j - 1].x > nodes[(size_t) j].x)
            reorderNode (j);
}

// Sorts the caches by glide x and leaves the node list alone, so that positions in mid-glide still
// run from left to right. Returns the number of exchanges. A last index below 3 means at most one
// interior node, so there is nothing to sort.
int CurveModel::resortGlidePositions (bool withSegments)
{
    const int b = std::min (nodeCount(), maxNodes) - 1;
    if (b < 3)
        return 0;

    int exchanges = 0;
    for (int k = 2; k <= b - 1; ++k)
        for (int j = k; j > 1 && glidePos[(size_t) j].x < glidePos[(size_t) j - 1].x; --j)
        {
            swapNodeCaches (j, j - 1, withSegments);
            ++exchanges;
        }

    if (exchanges > 0)
    {
        dirty = true;
        // The swaps move only glide positions, mirrors and, if asked, segment glides, so the
        // derived values have to be recomputed for the new order.
        refreshAllNodeStates();
    }
    return exchanges;
}

// withSegments decides whether the segment glide travels with the node or stays at its index. The
// derived values are not exchanged, so the caller has to refresh them.
void CurveModel::swapNodeCaches (int i, int j, bool withSegments)
{
    if (i < 0 || j < 0 || i >= maxNodes || j >= maxNodes)
        return;
    const auto a = (size_t) i;
    const auto b = (size_t) j;
    std::swap (glidePos[a], glidePos[b]);
    std::swap (mirSmooth[a], mirSmooth[b]);
    std::swap (mirHardness[a], mirHardness[b]);
    std::swap (mirTilt[a], mirTilt[b]);
    std::swap (mirSkew[a], mirSkew[b]);
    std::swap (mirSqueeze[a], mirSqueeze[b]);
    std::swap (mirBypass[a], mirBypass[b]);
    if (withSegments)
        std::swap (segGlide[a], segGlide[b]);
}

/** Takes the glide, segment-glide and mirror caches of other's node `from` for node `to`; both
    indices are checked by the caller. */
void CurveModel::copyNodeCachesAt (const CurveModel& other, int from, int to) noexcept
{
    const auto k = (size_t) to;
    const auto s = (size_t) from;
    glidePos[k] = other.glidePos[s];
    segGlide[k] = other.segGlide[s];
    mirSmooth[k] = other.mirSmooth[s];
    mirHardness[k] = other.mirHardness[s];
    mirTilt[k] = other.mirTilt[s];
    mirSkew[k] = other.mirSkew[s];
    mirSqueeze[k] = other.mirSqueeze[s];
    mirBypass[k] = other.mirBypass[s];
    // An active blend on either side keeps the flag on, since a copied segment glide may still be
    // in the middle of one.
    segBlendActive = segBlendActive || other.segBlendActive;
}

void CurveModel::copyNodeFrom (const CurveModel& other, std::uint32_t uid)
{
    if (uid == 0)
        return;
    // The same uid can sit at different indices in the two curves, so each side is looked up
    // separately. A uid missing from either one leaves this curve unchanged.
    const int a = nodeIndexOfUid (uid);
    const int b = other.nodeIndexOfUid (uid);
    if (a < 0 || b < 0 || a >= maxNodes || b >= maxNodes)
        return;

    auto& node = nodes[(size_t) a];
    const auto& source = other.nodes[(size_t) b];
    node.copyPositionAndShapingFrom (source);

    restoreNodeOrder();
    // Sorting may have moved the node, so its index is looked up again. The caches are copied
    // after the sort because reorderNode may reload them from the nodes.
    const int c = nodeIndexOfUid (uid);
    if (c < 0 || c >= maxNodes)
        return;

    copyNodeCachesAt (other, b, c);
    refreshNodeState (c);
    dirty = true;
    // At a different index than in the source, the copied glide position may be out of order with
    // its neighbours, so the caches are sorted too.
    if (b != c)
        resortGlidePositions (true);
}

void CurveModel::copySegmentRecipeFrom (const CurveModel& other, std::uint32_t uid)
{
    const int a = nodeIndexOfUid (uid);
    const int b = other.nodeIndexOfUid (uid);
    if (a < 0 || b < 0 || a >= maxNodes || b >= maxNodes)
        return;
    nodes[(size_t) a].copyContinuousFrom (other.nodes[(size_t) b]);
    // The glide is copied together with the recipe, so the segment continues from the same
    // intermediate state as in the other curve.
    segGlide[(size_t) a] = other.segGlide[(size_t) b];
    dirty = true;
}

// Replaces the left half with a point reflection of the right half through the origin, at most
// once until symSeed is cleared. Returns true only when the node list was rebuilt.
bool CurveModel::mirrorRightHalf()
{
    if (symSeed)
        return false;

    int positive = 0;
    int zeros = 0;
    for (const auto& node : nodes)
    {
        if (node.x > 0.0f)
            ++positive;
        else if (node.x == 0.0f)
            ++zeros;
    }
    // Three nodes right of zero and one at zero need 1 + 2 * 3 = 7 places. If the result would not
    // fit, or there is nothing to reflect, the seed counts as done and the nodes stay as they are.
    if (positive == 0 || zeros + 2 * positive > maxNodes)
    {
        symSeed = true;
        return false;
    }

    // Fixed local storage: the seed never allocates beyond the reserved node list.
    std::array<CurveNode, maxNodes> pos{};
    int p = 0;
    const CurveNode* zero = nullptr;
    for (const auto& node : nodes)
    {
        if (node.x > 0.0f)
            pos[(size_t) p++] = node;
        else if (node.x == 0.0f)
            zero = &node;
    }

    std::array<CurveNode, maxNodes> built{};
    int count = 0;
    // Runs from the outermost node inwards so that the reflected x values rise: 0.3 and 1 become
    // -1 and -0.3.
    for (int k = positive - 1; k >= 0; --k)
    {
        const auto& source = pos[(size_t) k];
        CurveNode mirror; // a neutral recipe, as a freshly inserted node has
        mirror.x = -source.x;
        mirror.y = -source.y;
        // Left and right trade places under the reflection, so a skew of 0.7 becomes 0.3. The
        // other shaping values have no side and are copied.
        mirror.skew = 1.0f - source.skew;
        mirror.smooth = source.smooth;
        mirror.hardness = source.hardness;
        mirror.tilt = source.tilt;
        mirror.squeeze = source.squeeze;
        mirror.bypass = source.bypass;
        mirror.xlock = source.xlock;
        mirror.link = 0;
        mirror.shapeStay = 0;

        // The segment right of a reflected node corresponds to the one left of its source, whose
        // recipe is stored in the node before it. For the innermost node that is the node at zero;
        // without one, the segment across the centre keeps the neutral recipe.
        const CurveNode* recipeSource = k > 0 ? &pos[(size_t) k - 1] : zero;
        if (recipeSource != nullptr)
        {
            mirror.tension = recipeSource->tension;
            mirror.count = recipeSource->count;
            mirror.type = recipeSource->type;
            mirror.copyContinuousFrom (*recipeSource);
            mirror.shapeW0 = recipeSource->shapeW0;
            mirror.shapeW1 = recipeSource->shapeW1;
            // The mirrored segment runs the other way, so a shaped recipe is drawn reversed.
            const bool shaped = std::abs (recipeSource->bendS) > SegmentRecipe::shapedBendThreshold ||
                                std::abs (recipeSource->bendEL) > SegmentRecipe::shapedBendThreshold ||
                                recipeSource->foldCount > 0.0f || recipeSource->type != 0 ||
                                recipeSource->tension != 0.0f || recipeSource->shapeW0 != 0.0f ||
                                recipeSource->shapeW1 != 1.0f;
            // A source that is already reversed becomes forward again, and an unshaped recipe is
            // not marked, as its direction makes no difference.
            mirror.shapeRev = shaped ? (recipeSource->shapeRev != 0 ? 0 : 1) : 0;
        }

        // A left node already at the reflected position passes on its uid, so whatever is bound to
        // it by uid still finds it. Otherwise the 0 leaves the choice of a uid to ensureNodeUids.
        mirror.uid = 0;
        for (const auto& node : nodes)
            if (node.x < 0.0f && std::abs (node.x - mirror.x) <= mirrorMatchTolerance)
            {
                mirror.uid = node.uid;
                break;
            }
        built[(size_t) count++] = mirror;
    }
    if (zero != nullptr)
        built[(size_t) count++] = *zero;
    for (int k = 0; k < positive; ++k)
        built[(size_t) count++] = pos[(size_t) k];

    // Everything needed from the old list has been copied into built by now, including the node at
    // zero.
    nodes.assign (built.begin(), built.begin() + count);
    ensureNodeUids();
    symSeed = true;
    dirty = true;
    syncMirrors();
    return true;
}

void CurveModel::setFoldBank (const std::uint8_t* ids, int count)
{
    std::uint8_t collected[maxFoldShapes]{};
    int n = 0;
    // Ids outside the known range are skipped, duplicates are kept, and collecting stops when the
    // bank is full. A null pointer, or a list with no valid id, selects the default bank.
    for (int i = 0; i < count && ids != nullptr && n < maxFoldShapes; ++i)
        if (ids[i] < foldShapeIdCount)
            collected[n++] = ids[i];

    const std::uint8_t* source = n == 0 ? defaultFoldBank : collected;
    const int size = n == 0 ? defaultFoldBankSize : n;
    // The bank size is also the size of the fold ring. Fold shapes and spans already stored in the
    // nodes are not wrapped or limited again here.
    foldBank.resize ((size_t) size); // within the reserved ring capacity
    for (int i = 0; i < size; ++i)
        foldBank[(size_t) i] = source[i];
}

} // namespace shaper::model
