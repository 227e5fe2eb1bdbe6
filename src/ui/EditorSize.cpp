#include "ui/EditorSize.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{

namespace
{
    constexpr double designWidth = 911.0;
    constexpr double designHeight = 944.0;
    constexpr int maxHeight = 1888;
} // namespace

EditorSize editorSizeFor (int availableWidth, int availableHeight, int percent) noexcept
{
    int height = (int) std::floor ((double) availableHeight * (double) percent / 100.0);
    const int widestHeight = (int) std::floor ((double) availableWidth * designHeight / designWidth);
    height = std::clamp (std::min (height, widestHeight), 1, maxHeight);
    return { (int) std::lround ((double) height * designWidth / designHeight), height };
}

} // namespace shaper::ui
