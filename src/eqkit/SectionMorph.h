#pragma once

#include "eqkit/MorphPath.h"
#include "eqkit/SectionCoefficients.h"

namespace eqkit
{

// The cutoff and damping of the shapes a morph passes between its two ends.
struct MorphMiddle
{
    double g = 1.0;
    double k = 1.0;
};

/** A section that exists at one end of a blend only, faded by amount b (0..1) from itself toward the
    identity (startExists) or from the identity toward itself. A section that does not decode
    switches from start to end at 0.5. Pure; any thread, allocates nothing. */
SectionCoefficients fadeSection (const SectionCoefficients& start, const SectionCoefficients& end, bool startExists,
                                 double b) noexcept;

/** The section at amount b (0..1) along the path's waypoints from start to end, walked at even
    speed through the section point space; either end failing to decode switches at 0.5. A path
    count outside 2..8 counts as 2. Pure; any thread, allocates nothing. */
SectionCoefficients morphSection (const MorphPath& path, const SectionCoefficients& start,
                                  const SectionCoefficients& end, bool startIsBell, bool endIsBell,
                                  const MorphMiddle& middle, double b) noexcept;

} // namespace eqkit
