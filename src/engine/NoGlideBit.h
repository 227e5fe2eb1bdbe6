#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace shaper
{

// The bits of a stage's no-glide mask: which of its parameters change at once instead of gliding.
// The stage model owns the masks (one atomic byte per stage); the audio side reads them once per
// block and the state writes them as parameter identifiers. Pure and allocation-free, any thread.
enum class NoGlideBit : std::uint8_t
{
    drive = 0,
    outputGain,
    channelAngle,
    channelSeparation,
    symmetryWarp,
    quadrantCollapse
};

inline constexpr int noGlideBitCount = 6;

/** Every bit a mask may carry; anything above them is dropped on the way in. */
inline constexpr std::uint8_t everyNoGlideBit = (std::uint8_t) ((1u << noGlideBitCount) - 1u);

/** The bit of the mask index (0 to noGlideBitCount - 1), in the saved order. */
constexpr NoGlideBit noGlideBitAt (int index) noexcept
{
    return static_cast<NoGlideBit> (index);
}

constexpr std::uint8_t noGlideBitMask (NoGlideBit bit) noexcept
{
    return (std::uint8_t) (1u << static_cast<unsigned> (bit));
}

constexpr bool hasNoGlideBit (std::uint8_t mask, NoGlideBit bit) noexcept
{
    return (mask & noGlideBitMask (bit)) != 0;
}

/** The parameter-identifier suffix a bit stands for, after the stage prefix ("c2r1_drive"); the
    saved state lists marks by these, so they never change. */
constexpr const char* noGlideSuffix (NoGlideBit bit) noexcept
{
    constexpr std::array<const char*, noGlideBitCount> suffixes{ "drive",   "outGain", "chanAng",
                                                                 "chanSep", "symWarp", "qcCollapse" };
    return suffixes[static_cast<std::size_t> (bit)];
}

} // namespace shaper
