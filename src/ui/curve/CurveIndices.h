#pragma once

#include "curve/CurveModel.h"

namespace shaper::ui
{

// Index checks the curve editor's handlers share: a node or segment index taken from an event or a
// remembered choice is checked against the curve as it stands now. Message thread.

/** A node between the two end nodes. */
inline bool isInnerNode (const model::CurveModel* curve, int i) noexcept
{
    return curve != nullptr && i > 0 && i < (int) curve->nodes.size() - 1;
}

inline bool isNodeIndex (const model::CurveModel* curve, int i) noexcept
{
    return curve != nullptr && i >= 0 && i < (int) curve->nodes.size();
}

inline bool isSegmentIndex (const model::CurveModel* curve, int s) noexcept
{
    return curve != nullptr && s >= 0 && s < (int) curve->nodes.size() - 1;
}

} // namespace shaper::ui
