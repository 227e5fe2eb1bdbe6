#pragma once

#include "chain/CurveTable.h"

namespace shaper
{

/** The straight line as a table, made at static initialisation and never changed: empty frame-grid
    cells fade toward it. */
extern const CurveTable identityCurveTable;

} // namespace shaper
