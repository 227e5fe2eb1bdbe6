#include "params/LaneRoute.h"

#include "chain/algo/AlgoRegistry.h"

#include <cstddef>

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

} // namespace shaper::padlane
