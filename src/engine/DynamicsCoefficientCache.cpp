#include "engine/DynamicsCoefficientCache.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

double DynamicsCoefficientCache::coefficientOf (float ms, double rate) noexcept
{
    if (!(ms > 0.0f))
        return 0.0;
    // The floor of one sample keeps the coefficient at exp (-1) or below for very short times.
    return std::exp (-1.0 / std::max (1.0, (double) ms * 0.001 * rate));
}

void DynamicsCoefficientCache::coefficients (float timeMs, float atkMs, double rate, double& releaseMul,
                                             double& attackCoef) noexcept
{
    if (!(timeMs == cachedTimeMs && atkMs == cachedAtkMs && rate == cachedRate))
    {
        cachedTimeMs = timeMs;
        cachedAtkMs = atkMs;
        cachedRate = rate;
        cachedReleaseMul = coefficientOf (timeMs, rate);
        cachedAttackCoef = coefficientOf (atkMs, rate);
    }
    releaseMul = cachedReleaseMul;
    attackCoef = cachedAttackCoef;
}

} // namespace shaper
