#pragma once

#include "curve/CurveModel.h"

namespace shaper::model
{

// Maps points between node space and the plane the editor draws: the point warps, the stored base
// table's level and the x/y transform ops stand between the two. The inverse solves through the
// point warps with a regularised Gauss-Newton iteration. [message thread]
//
// w is the per-point value the warps may read: a node's smooth, 0.5 for a node about to be
// inserted, 0 for a point on the node curve.

using DisplayPoint = CurveModel::Point;

/** The base table's level is composed: the curve has a base table and the baked-level switch is off. */
bool baseLevelOn (const CurveModel& curve) noexcept;
/** y with the base table's level composed at x (y itself when the base level is off). */
float composeBaseLevel (const CurveModel& curve, float x, float y) noexcept;

DisplayPoint nodeToDisplay (const CurveModel& curve, float x, float y, float w) noexcept;
/** The node-space point that maps to (X, Y); the solve through the warps starts at the given node's
    position when one is given (index, -1 for none). Always finite. */
DisplayPoint displayToNode (const CurveModel& curve, float X, float Y, float w, int startNode = -1) noexcept;

/** Some transform, point warp or the base level moves points between the two spaces. */
bool hasDisplayMapping (const CurveModel& curve) noexcept;
/** Some point warp moves one of three fixed test points. */
bool pointWarpsMove (const CurveModel& curve) noexcept;

/** Inserts a node at a display point; its index or -1. */
int insertNodeAtDisplay (CurveModel& curve, float X, float Y);
/** Inserts a node on the drawn curve where it is displayed at X; its index or -1. */
int insertNodeAtDisplayX (CurveModel& curve, float X);
/** The node-space x passed to insertNodeOnCurve for display x (X itself without a transform). */
float nodeXAtDisplayX (CurveModel& curve, float X);

/** Where node i is displayed; (0, 0) for an index outside the node list. */
DisplayPoint nodeDisplayPosition (const CurveModel& curve, int i) noexcept;
/** displayToNode with node i's smooth as w and its position as the start of the solve. */
DisplayPoint displayToNodeFor (const CurveModel& curve, float X, float Y, int i) noexcept;

} // namespace shaper::model
