#pragma once

#include "curve/CurveNode.h"

#include <vector>

namespace shaper::model
{

/** A curve's node list with a fitted stroke merged in; fits is false above 32 nodes (the list is
    still returned, and the caller does not install it). */
struct SplicedNodes
{
    std::vector<CurveNode> nodes;
    bool fits = false;
};

/** Merges the list fitted to a drawn stroke into the curve's nodes: nodes left and right of the
    stroke stay, the fitted nodes replace those between its ends, and a stroke end inside a segment
    splits it there first. xLo/xHi are the stroke's first and last sample x, yLo/yHi the curve's
    node-curve heights there before the stroke. Pure; [message thread]. */
SplicedNodes spliceStrokeNodes (const std::vector<CurveNode>& curveNodes, const std::vector<CurveNode>& fitted,
                                float xLo, float yLo, float xHi, float yHi);

} // namespace shaper::model
