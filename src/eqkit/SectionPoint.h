#pragma once

#include "eqkit/SectionCoefficients.h"

namespace eqkit
{

// One state-variable section as a shape: its gains at high frequencies, at the cutoff and at low
// frequencies, its prewarped cutoff g and its damping k. The space the type blend morphs sections
// through; a plain value, any thread. Any point with all three gains 1 is the identity section.
struct SectionPoint
{
    double high = 1.0;
    double centre = 1.0;
    double low = 1.0;
    double g = 1.0;
    double k = 1.0;
};

/** Reads an Svf section as a point; false (point untouched) when the section has no positive
    finite cutoff and damping or its centre or low gain is not finite. Pure; any thread. */
bool decodeSection (const SectionCoefficients& section, SectionPoint& point) noexcept;

/** The Svf section of a point. Pure; any thread. */
SectionCoefficients encodeSection (const SectionPoint& point) noexcept;

/** The gains linearly from a to b, cutoff and damping geometrically, at fraction t. Pure. */
SectionPoint lerpSectionPoint (const SectionPoint& a, const SectionPoint& b, double t) noexcept;

} // namespace eqkit
