#pragma once

#include "curve/CurveModel.h"

#include <cmath>
#include <vector>

namespace shaper::bench
{

// 32-node curves for the node-evaluation benchmarks, built on the benchmark's thread. Every
// interior node is rounded, tilted and skewed and every segment folded (whole or fading in) through
// split-shape windows, with negative fold heights that need the overshoot fit; the squeezed variant
// adds squeeze on every interior node. Both take the scoped evaluation's full path. The whole-fold
// variant has whole folds over full windows and no squeeze, which takes the fast path with the
// cached fold corners.
constexpr int plainFoldedVariant = 0;
constexpr int squeezedFoldedVariant = 1;
constexpr int wholeFoldVariant = 2;

inline void buildFoldedBenchCurve (model::CurveModel& curve, int variant)
{
    std::vector<model::CurveNode> nodes;
    const int n = model::CurveModel::maxNodes;
    for (int k = 0; k < n; ++k)
    {
        model::CurveNode node;
        node.x = -1.0f + 2.0f * static_cast<float> (k) / static_cast<float> (n - 1);
        node.y = 0.8f * std::sin (static_cast<float> (k) * 0.7f);
        node.smooth = 0.6f;
        node.tilt = 0.35f;
        node.skew = 0.6f;
        node.squeeze = variant == squeezedFoldedVariant ? 0.7f : 0.5f;
        node.hardness = 0.3f;
        node.foldShape = 1.5f;
        node.foldSpan = 0.75f;
        if (variant == wholeFoldVariant)
            node.foldCount = 3.0f;
        else
        {
            node.bendEL = 0.3f;
            node.foldCount = k % 3 == 0 ? 0.6f : 3.5f;
            node.foldHeight = k % 2 == 0 ? -0.8f : 0.9f;
            node.foldTaper = 0.2f;
            if (k % 2 == 0)
                node.shapeW1 = 0.5f;
            else
                node.shapeW0 = 0.5f;
        }
        nodes.push_back (node);
    }
    curve.setNodes (std::move (nodes));
}

} // namespace shaper::bench
