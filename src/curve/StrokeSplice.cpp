/*
 * Merges a fitted stroke into a curve's node list. The curve is copied, split at both stroke ends,
 * and rebuilt as the nodes before the left end, the left node, the remaining fitted nodes, the
 * right node and the rest. Fitted end nodes that coincide with a kept node, or take over a curve
 * end, are not inserted a second time.
 */
#include "curve/StrokeSplice.h"

#include "curve/CurveModel.h"

#include <algorithm>
#include <utility>

namespace shaper::model
{

namespace
{
    // Narrower segments are not split; it also keeps the division by width away from zero.
    constexpr float minSplitWidth = 1e-5f;
    constexpr float boundaryShare = 0.001f; // an end this close to a node lands on it

    /** The fields that travel with a segment when a stroke end takes over its start node. */
    void copySegmentRecipe (CurveNode& to, const CurveNode& from) noexcept
    {
        // Position, smooth, link, xlock and shapeStay are left out, so the target node keeps its
        // own.
        to.type = from.type;
        to.tension = from.tension;
        to.count = from.count;
        to.copyContinuousFrom (from);
        to.shapeW0 = from.shapeW0;
        to.shapeW1 = from.shapeW1;
        to.shapeRev = from.shapeRev;
    }

    void resetSegmentRecipe (CurveNode& node) noexcept
    {
        const CurveNode defaults;
        node.type = 0;
        node.tension = 0.0f;
        node.count = 4;
        node.copyContinuousFrom (defaults);
        node.shapeW0 = 0.0f;
        node.shapeW1 = 1.0f;
        node.shapeRev = 0;
        node.shapeStay = 0;
    }

    /** Splits the list at (x, y) as a node insertion would; the index of the node at x. */
    int splitAt (std::vector<CurveNode>& list, float x, float y)
    {
        const int last = (int) list.size() - 1;
        if (x <= list.front().x)
            return 0;
        if (x >= list.back().x)
            return last;
        // First node strictly right of x. The two early returns ensure that it and its left
        // neighbour exist.
        const int b = (int) (std::upper_bound (list.begin(), list.end(), x,
                                               [] (float v, const CurveNode& n) { return v < n.x; }) -
                             list.begin());
        const int a = b - 1;
        const float width = list[(size_t) b].x - list[(size_t) a].x;
        if (width <= minSplitWidth)
            return a;
        const float t = (x - list[(size_t) a].x) / width;
        if (t < boundaryShare)
            return a;
        if (t > 1.0f - boundaryShare)
            return b;

        CurveNode& left = list[(size_t) a];
        CurveNode inserted;
        inserted.x = x;
        inserted.y = y;
        inserted.smooth = 0.0f;
        copySegmentRecipe (inserted, left);
        // Both halves together must show the shape window the segment had. Window 0 to 1 cut at t
        // = 0.25 gives the left 0 to 0.25 and the new node 0.25 to 1; reversed, the left gets 0.75
        // to 1 and the new node 0 to 0.75.
        const float w0 = left.shapeW0, w1 = left.shapeW1;
        if (left.shapeRev == 0)
        {
            const float cut = w0 + (w1 - w0) * t;
            left.shapeW1 = cut;
            inserted.shapeW0 = cut;
            inserted.shapeW1 = w1;
        }
        else
        {
            const float cut = w0 + (1.0f - t) * (w1 - w0);
            inserted.shapeW0 = w0;
            inserted.shapeW1 = cut;
            left.shapeW0 = cut;
        }
        list.insert (list.begin() + b, inserted);
        return b;
    }
} // namespace

SplicedNodes spliceStrokeNodes (const std::vector<CurveNode>& curveNodes, const std::vector<CurveNode>& fitted,
                                float xLo, float yLo, float xHi, float yHi)
{
    const auto fitsCurve = [] (const std::vector<CurveNode>& list)
    { return list.size() <= size_t (CurveModel::maxNodes); };
    if (fitted.empty() || curveNodes.size() < 2)
        return { curveNodes, fitsCurve (curveNodes) };

    // A stroke drawn right to left is turned round, each height staying with its x.
    if (xLo > xHi)
    {
        std::swap (xLo, xHi);
        std::swap (yLo, yHi);
    }
    xLo = std::clamp (xLo, -1.0f, 1.0f);
    xHi = std::clamp (xHi, -1.0f, 1.0f);

    std::vector<CurveNode> work = curveNodes;
    // The left end goes first: as xHi is not below xLo, the second split inserts after iL and
    // leaves that index valid.
    const int iL = splitAt (work, xLo, yLo);
    int iR = splitAt (work, xHi, yHi);
    const int last = (int) work.size() - 1;
    // Both ends can land on one node; the right end then moves to the next, if there is one.
    if (iR <= iL)
        iR = std::min (iL + 1, last);

    size_t firstFitted = 0, endFitted = fitted.size();
    SplicedNodes result;
    result.nodes.assign (work.begin(), work.begin() + iL);

    CurveNode left = work[(size_t) iL];
    const CurveNode& firstFit = fitted.front();
    // At the curve's start the fitted node takes over, but the old x, link and xlock stay.
    if (iL == 0)
    {
        CurveNode boundary = firstFit;
        boundary.x = left.x;
        boundary.link = left.link;
        boundary.xlock = left.xlock;
        left = boundary;
        firstFitted = 1;
    }
    else if (left.x == firstFit.x && left.y == firstFit.y)
    {
        copySegmentRecipe (left, firstFit);
        left.shapeStay = firstFit.shapeStay;
        firstFitted = 1;
    }
    else
    {
        // The old curve steps to the stroke's first value at xLo.
        resetSegmentRecipe (left);
    }
    result.nodes.push_back (left);

    // Outside the curve's end this node keeps its own recipe, because it starts the untouched
    // segment to the right.
    CurveNode right = work[(size_t) iR];
    const CurveNode& lastFit = fitted.back();
    if (iR == last)
    {
        CurveNode boundary = lastFit;
        boundary.x = right.x;
        boundary.link = right.link;
        boundary.xlock = right.xlock;
        right = boundary;
        // A single fitted node may already be used on the left; the test keeps the range from
        // turning negative.
        if (endFitted > firstFitted)
            --endFitted;
    }
    else if (right.x == lastFit.x && right.y == lastFit.y && endFitted > firstFitted)
    {
        --endFitted;
    }

    result.nodes.insert (result.nodes.end(), fitted.begin() + std::ptrdiff_t (firstFitted),
                         fitted.begin() + std::ptrdiff_t (endFitted));
    result.nodes.push_back (right);
    result.nodes.insert (result.nodes.end(), work.begin() + iR + 1, work.end());
    result.fits = fitsCurve (result.nodes);
    return result;
}

} // namespace shaper::model
