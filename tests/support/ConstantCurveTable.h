#pragma once

#include "chain/CurveTable.h"

namespace shaper::test
{

// A table whose every point holds one constant, standing for a saved frame's bake.
inline CurveTable constantTable (float value)
{
    CurveTable table;
    CurveTable::makeBlank (table);
    for (int i = 0; i < CurveTable::totalPointCount; ++i)
        table.point (i) = value;
    table.setFlagWord (CurveTable::flagFineValid);
    table.identity = false;
    return table;
}

} // namespace shaper::test
