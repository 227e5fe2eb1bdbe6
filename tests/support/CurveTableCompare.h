#pragma once

#include "chain/CurveTable.h"
#include "curve/CurveModel.h"

#include <cstring>

namespace shaper::test
{

/** Both sections of two tables hold the same bits. */
inline bool sameTable (const CurveTable& a, const CurveTable& b)
{
    return std::memcmp (a.coarse, b.coarse, sizeof (a.coarse)) == 0 &&
           std::memcmp (a.fine, b.fine, sizeof (a.fine)) == 0;
}

/** The table a curve bakes to, baked from a copy so that the curve itself stays untouched. */
inline CurveTable bakeOf (const model::CurveModel& curve)
{
    model::CurveModel copy (curve);
    CurveTable table;
    CurveTable::makeBlank (table);
    copy.bake (table, nullptr);
    return table;
}

} // namespace shaper::test
