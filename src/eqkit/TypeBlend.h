#pragma once

#include "eqkit/SectionCoefficients.h"
#include "eqkit/SectionPlan.h"

#include <cstdint>

namespace eqkit
{

// What a band's blend toward a second filter type is computed from: its own (effective) type and
// plan, its blend type and amount, and the values both designs share. A plain value.
struct TypeBlend
{
    std::int32_t ownType = bellKind;
    std::int32_t blendType = bellKind;
    double frequencyHz = 1000.0;
    double q = 0.7071067811865476;
    double gainDb = 0.0;
    double slope = 12.0;
    std::int32_t phase = 0; // the only phase mode; the plans have no other
    double sampleRate = 48000.0;
    double amount = 0.0; // 0 the own sections, 1 the blend type's (NaN counts as 0)

    /** Both types at most 7 and different. */
    bool isActive() const noexcept;
};

/** Moves the first sectionCount (at most 10) of the band's own sections toward the blend type's
    design: along the pair's morph path where both designs have the section, faded to or from the
    identity where only one has it. Writes sectionsOut (which may be sectionsIn) and returns true;
    returns false and writes nothing when the blend is inactive, the amount is not above 0 or the
    count is not above 0. slopeReadout, when given, receives the blend plan's measured slope at
    amounts of 0.5 and above. [audio thread; allocates nothing] */
bool blendBandSections (const TypeBlend& blend, const SectionPlan& ownPlan, int sectionCount,
                        const SectionCoefficients* sectionsIn, SectionCoefficients* sectionsOut,
                        double* slopeReadout = nullptr) noexcept;

} // namespace eqkit
