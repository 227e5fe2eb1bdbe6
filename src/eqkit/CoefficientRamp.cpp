/*
 * Moves a band's coefficients to a new design in equal steps per sample. beginCoefficientRamp
 * fills the target and increment arrays, then the caller runs stepCoefficientRamp once per sample
 * and passes last on the closing one. After a false return those arrays still hold their earlier
 * contents, so they must not be stepped.
 */
#include "eqkit/CoefficientRamp.h"

#include <algorithm>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace eqkit
{

bool sameCoefficients (const SectionCoefficients& a, const SectionCoefficients& b) noexcept
{
    return a.c0 == b.c0 && a.c1 == b.c1 && a.c2 == b.c2 && a.c3 == b.c3 && a.c4 == b.c4 && a.c5 == b.c5;
}

bool beginCoefficientRamp (const SectionCoefficients* current, const SectionCoefficients* next,
                           SectionCoefficients* final, SectionCoefficients* increment, std::int32_t count,
                           std::int32_t interval) noexcept
{
    bool changed = false;
    for (std::int32_t i = 0; i < count && !changed; ++i)
        changed = !sameCoefficients (current[i], next[i]);
    if (!changed)
        return false;

    // Going from 0.2 to 0.6 over 4 samples gives steps of 0.1. An interval of 0 or less counts as
    // 1, which avoids a division by zero.
    const float perStep = 1.0f / (float) std::max (1, interval);
    for (std::int32_t i = 0; i < count; ++i)
    {
        const SectionCoefficients& c = current[i];
        const SectionCoefficients& n = next[i];
        final[i] = n;
        increment[i] = { (n.c0 - c.c0) * perStep, (n.c1 - c.c1) * perStep, (n.c2 - c.c2) * perStep,
                         (n.c3 - c.c3) * perStep, (n.c4 - c.c4) * perStep, (n.c5 - c.c5) * perStep };
    }
    return true;
}

void stepCoefficientRamp (SectionCoefficients* current, const SectionCoefficients* final,
                          const SectionCoefficients* increment, std::int32_t count, bool last) noexcept
{
    if (last)
    {
        // Copying the target discards the rounding error gathered by the additions.
        std::copy (final, final + std::max (0, count), current);
        return;
    }
    // The sections' six values lie back to back, so the ramp is one run of additions over them,
    // four at a time; each value takes exactly the one addition of the per-section step.
    static_assert (sizeof (SectionCoefficients) == 6 * sizeof (float));
    float* values = &current[0].c0;
    const float* steps = &increment[0].c0;
    const std::int32_t n = 6 * std::max (0, count);
    std::int32_t k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= n; k += 4)
        _mm_storeu_ps (values + k, _mm_add_ps (_mm_loadu_ps (values + k), _mm_loadu_ps (steps + k)));
#endif
    // Takes what the vector loop leaves: 3 slots are 18 values, 16 in vectors and 2 here. Without
    // SSE2 it handles them all.
    for (; k < n; ++k)
        values[k] += steps[k];
}

} // namespace eqkit
