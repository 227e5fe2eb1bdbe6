/*
 * Packs a lane's route into a single word and back, and resolves its indices against the algorithm
 * registry. The lookups build on each other: algoDesc checks the algorithm index, algoParam then
 * checks the control index against that descriptor, and laneDenotes uses the control found to
 * compare a lane value with a plain value.
 */
#include "params/LaneRoute.h"

#include "chain/algo/AlgoRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace shaper::padlane
{

namespace
{
    constexpr int algorithmShift = 32;
    constexpr int controlShift = 42;
    constexpr std::uint64_t algorithmMask = 0x3FF;
    constexpr std::uint64_t controlMask = 0xF;
    constexpr std::uint64_t uidMask = 0xFFFFFFFF;
} // namespace

std::uint64_t LaneRoute::toWord() const noexcept
{
    if (!isComplete())
        return 0;

    // The added 1 tells algorithm 0 apart from an empty field: algorithm 0 is stored as 1, and
    // fromWord subtracts it again. The masks leave room for algorithm indices up to 1022 and
    // control indices up to 15.
    return (std::uint64_t) uid | ((((std::uint64_t) algorithm + 1) & algorithmMask) << algorithmShift) |
           (((std::uint64_t) control & controlMask) << controlShift);
}

LaneRoute LaneRoute::fromWord (std::uint64_t word) noexcept
{
    const auto uid = (std::uint32_t) (word & uidMask);
    const auto algorithmField = (std::int32_t) ((word >> algorithmShift) & algorithmMask);

    if (uid == 0 || algorithmField < 1)
        return {};

    return { uid, algorithmField - 1, (std::int32_t) ((word >> controlShift) & controlMask) };
}

const algo::AlgoDesc* LaneRoute::algoDesc() const noexcept
{
    const auto view = algo::registry();
    return algorithm >= 0 && algorithm < view.count ? &view[algorithm] : nullptr;
}

const algo::AlgoParam* LaneRoute::algoParam() const noexcept
{
    const auto* desc = algoDesc();
    if (desc == nullptr || control < 0 || control >= desc->controlCount)
        return nullptr;
    return &desc->controls[(std::size_t) control];
}

bool LaneRoute::laneDenotes (float c, float v) const noexcept
{
    const auto* param = algoParam();
    if (param == nullptr || !std::isfinite (v))
        return false;
    if (param->matchesNormalised (c, v))
        return true;
    // Here c is normalised and v is plain, so c is converted before both pass through the same
    // rounding. On the "wQuant" lane, plain values 7.6 and 8.2 both become 8 and therefore match.
    return laneCompareValue (*param, param->fromNormalised (c)) == laneCompareValue (*param, v);
}

float LaneRoute::laneCompareValue (const algo::AlgoParam& control, float x) noexcept
{
    const bool explicitNeutral = control.hasNeutral != 0 && control.neutral != algo::AlgoParam::noNeutralMarker;
    if (explicitNeutral || control.laneKey == nullptr)
        return x;
    if (std::strcmp (control.laneKey, "wQuant") == 0)
        return std::clamp (std::round (x), 0.0f, 31.0f);
    if (std::strcmp (control.laneKey, "wXCrush") == 0)
    {
        // For example, 1.4 rounds to 1 and becomes 0, while 1.6 becomes 2.
        const float r = std::round (x);
        return r <= 1.0f ? 0.0f : r;
    }
    return x;
}

} // namespace shaper::padlane
