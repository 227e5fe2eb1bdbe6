#pragma once

#include "eqkit/SectionCoefficients.h"

#include <cstdint>

namespace eqkit
{

// The per-sample linear ramp of a band's section coefficients over one control interval: each
// slot walks from its current values by a fixed increment and lands exactly on its final values
// on the last step, so a glide settles on the very coefficients the design produced.
// [the engine's thread]; allocates nothing.

/** Starts a ramp of count slots toward next over interval samples (at least 1): final := next,
    increment := (next - current) / interval. False, and nothing written, when every slot of next
    already equals current (compared as floats; a NaN differs). */
bool beginCoefficientRamp (const SectionCoefficients* current, const SectionCoefficients* next,
                           SectionCoefficients* final, SectionCoefficients* increment, std::int32_t count,
                           std::int32_t interval) noexcept;

/** One sample of the ramp: current += increment, or current := final on the last step. */
void stepCoefficientRamp (SectionCoefficients* current, const SectionCoefficients* final,
                          const SectionCoefficients* increment, std::int32_t count, bool last) noexcept;

/** Whether two sections hold the same six values (a NaN differs). */
bool sameCoefficients (const SectionCoefficients& a, const SectionCoefficients& b) noexcept;

} // namespace eqkit
