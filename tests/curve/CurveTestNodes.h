#pragma once

#include "curve/CurveModel.h"

#include <cmath>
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

inline bool curveIsFinite (const model::CurveModel& curve)
{
    for (const auto& n : curve.nodes)
    {
        const float values[] = { n.tension,   n.smooth,    n.hardness, n.tilt,       n.bendS,     n.bendEL,
                                 n.foldShape, n.foldCount, n.foldSpan, n.foldHeight, n.foldTaper, n.foldNodeTaper,
                                 n.shapeW0,   n.shapeW1,   n.x,        n.y,          n.skew,      n.squeeze };
        for (float v : values)
            if (!std::isfinite (v))
                return false;
    }
    return true;
}

} // namespace shaper::test
