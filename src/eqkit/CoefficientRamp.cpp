#include "eqkit/CoefficientRamp.h"

#include <algorithm>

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
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (last)
        {
            current[i] = final[i];
            continue;
        }
        SectionCoefficients& c = current[i];
        const SectionCoefficients& d = increment[i];
        c.c0 += d.c0;
        c.c1 += d.c1;
        c.c2 += d.c2;
        c.c3 += d.c3;
        c.c4 += d.c4;
        c.c5 += d.c5;
    }
}

} // namespace eqkit
