/*
 * Resets sixteen consecutive tables to the identity; the caller guarantees that many.
 */
#include "chain/FrameSet.h"

namespace shaper
{

void resetFrameTables (CurveTable* tables) noexcept
{
    for (int k = 0; k < framesPerSet; ++k)
        CurveTable::makeBlankIdentity (tables[k]);
}

} // namespace shaper
