#include "chain/algo/AlgoParam.h"

#include "chain/algo/KernelMath.h"
#include "chain/algo/WarpLanes.h"

namespace shaper::algo
{

bool AlgoParam::neutralIfAny (float& out) const noexcept
{
    if (hasNeutral != 0)
    {
        if (neutral == noNeutralMarker)
            return false;

        out = neutral;
        return true;
    }

    const int lane = warpLaneIndex (laneKey);

    if (lane < 0)
        return false;

    out = warpLaneNeutral[(std::size_t) lane];
    return true;
}

bool AlgoParam::hasNeutralValue() const noexcept
{
    float unused = 0.0f;
    return neutralIfAny (unused);
}

float AlgoParam::snap (float value) const noexcept
{
    if (kind == ControlKind::toggle)
        return value >= (min + max) / 2.0f ? max : min;

    if (kind != ControlKind::stepped || steps <= 0 || !(min < max))
        return value;

    const double step = ((double) max - (double) min) / steps;
    const double k = kernelmath::roundHalfEven (((double) value - min) / step);
    return (float) (min + k * step);
}

float AlgoParam::neutralValue() const noexcept
{
    float value = def;
    neutralIfAny (value);
    return value;
}

} // namespace shaper::algo
