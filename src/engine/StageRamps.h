#pragma once

#include "engine/LinearRamp.h"
#include "engine/TwoPoleSmoother.h"

namespace shaper
{

// The smoothers of one stage that the kernel moves: drive and output gain in decibels, the
// over-slope amount, and the linear fades and mix on top of them. Kept in the stage record.
struct StageRamps
{
    TwoPoleSmoother drive, output, overSlope;
    LinearRamp driveFade, outputFade, mix;

    StageRamps() noexcept { overSlope.decibels = false; }

    bool atRest() const noexcept
    {
        return !drive.isMoving() && !output.isMoving() && !overSlope.isMoving() && !driveFade.isRamping() &&
               !outputFade.isRamping() && !mix.isRamping();
    }
};

} // namespace shaper
