#pragma once

#include "curve/CurveModel.h"
#include "curve/CurveNodeCompare.h"

#include <initializer_list>
#include <vector>

namespace shaper::test
{

// Builds node lists for curve tests: one node per (x, y) pair, every other field at its default.
inline std::vector<model::CurveNode> nodesAt (std::initializer_list<std::pair<float, float>> points)
{
    std::vector<model::CurveNode> list;
    for (const auto& [x, y] : points)
    {
        model::CurveNode node;
        node.x = x;
        node.y = y;
        list.push_back (node);
    }
    return list;
}

/** One node at (x, y) with the given smooth, every other field at its default. */
inline model::CurveNode makeNode (float x, float y, float smooth = 0.0f)
{
    model::CurveNode node;
    node.x = x;
    node.y = y;
    node.smooth = smooth;
    return node;
}

inline bool curveIsFinite (const model::CurveModel& curve)
{
    for (const auto& n : curve.nodes)
        if (!model::nodeIsFinite (n))
            return false;
    return true;
}

} // namespace shaper::test
