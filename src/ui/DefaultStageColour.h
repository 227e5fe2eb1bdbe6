#pragma once

#include "engine/StageId.h"

#include <array>
#include <cstdint>

namespace shaper::ui
{

/** The colour (ARGB) of a stage's place in the grid, for stages without a colour of their own:
    each column has its own hue, darkening from row 1 to row 3. Anything but a stage is grey. */
inline std::uint32_t defaultStageColour (int stage) noexcept
{
    static constexpr std::array<std::array<std::uint32_t, numRows>, numColumns> byCell{ {
        { 0xffff6b66u, 0xffd1443fu, 0xffa32824u },
        { 0xfffffa66u, 0xffd1cc3fu, 0xffa39f24u },
        { 0xff66ffb2u, 0xff3fd188u, 0xff24a364u },
        { 0xffb866ffu, 0xff8d3fd1u, 0xff6824a3u },
    } };
    if (!isStageId (stage))
        return 0xff8a9199u;
    return byCell[(size_t) stageColumnIndex (stage)][(size_t) stageRowIndex (stage)];
}

} // namespace shaper::ui
