#pragma once

#include "curve/CurveNode.h"

#include <cmath>
#include <cstring>

namespace shaper::model
{

// Field-wise comparisons and checks of curve nodes (records with padding are never compared as raw
// memory). Pure functions, any thread.

inline bool sameFloatBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** Every field equal, floats bit for bit; the uid only when withUid. */
inline bool nodeFieldsEqual (const CurveNode& a, const CurveNode& b, bool withUid) noexcept
{
    const float fa[] = { a.tension, a.smooth, a.hardness, a.tilt, a.shapeW0, a.shapeW1, a.x, a.y, a.skew, a.squeeze };
    const float fb[] = { b.tension, b.smooth, b.hardness, b.tilt, b.shapeW0, b.shapeW1, b.x, b.y, b.skew, b.squeeze };
    return std::memcmp (fa, fb, sizeof (fa)) == 0 && a.continuousEquals (b) && a.count == b.count && a.type == b.type &&
           a.bypass == b.bypass && a.shapeRev == b.shapeRev && a.link == b.link && a.xlock == b.xlock &&
           a.shapeStay == b.shapeStay && (!withUid || a.uid == b.uid);
}

/** Every float field of the node is finite. */
inline bool nodeIsFinite (const CurveNode& n) noexcept
{
    const float values[] = {
        n.tension, n.smooth, n.hardness, n.tilt, n.shapeW0, n.shapeW1, n.x, n.y, n.skew, n.squeeze
    };
    for (float v : values)
        if (!std::isfinite (v))
            return false;
    return n.continuousIsFinite();
}

} // namespace shaper::model
