/*
 * Derives editor sizes in the design proportion from an available area or a scale percent. The
 * area-based sizes go through editorSizeFor, which settles the height first and takes the width
 * from it; a scale choice works the other way, from width to height.
 */
#include "ui/EditorSize.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{

namespace
{
    constexpr double maxHeight = 1888.0;
    constexpr int minimumPercent = 40;
    constexpr int fallbackPercent = 80;

    int roundAway (double value) noexcept
    {
        return (int) std::round (value);
    }
} // namespace

EditorSize editorSizeFor (int availableWidth, int availableHeight, int percent) noexcept
{
    double height = (double) availableHeight * (double) percent / 100.0;
    if (height * designRatio > (double) availableWidth)
        height = (double) availableWidth / designRatio;
    // The width comes from the rounded height, so the pair stays in proportion. An 800 by 1000
    // area at 100 percent is limited by width: 828.98 rounds to 829, which gives width 800.
    const int rounded = roundAway (std::clamp (height, 1.0, maxHeight));
    return { roundAway ((double) rounded * designRatio), rounded };
}

EditorSize minimumEditorSize (int areaWidth, int areaHeight) noexcept
{
    return editorSizeFor (areaWidth, areaHeight, minimumPercent);
}

EditorSize initialEditorSize (int areaWidth, int areaHeight, int screenPercent, int scalePercent) noexcept
{
    if (screenPercent >= 40 && screenPercent <= 100)
        return editorSizeFor (areaWidth, areaHeight, screenPercent);
    // An out-of-range percent is not clamped but passes the choice on. A valid scale ignores the
    // area, so its result may exceed the display.
    if (scalePercent < 75 || scalePercent > 200)
        return editorSizeFor (areaWidth, areaHeight, fallbackPercent);
    const int width = scaledEditorWidth (scalePercent);
    return { width, roundAway ((double) width / designRatio) };
}

EditorSize fitEditorSizeWithin (int availableWidth, int availableHeight) noexcept
{
    auto size = editorSizeFor (availableWidth, availableHeight, 100);
    // An empty area still gives 1 by 1.
    while (size.height > 1 && (size.width > availableWidth || size.height > availableHeight))
    {
        --size.height;
        size.width = roundAway ((double) size.height * designRatio);
    }
    return size;
}

int editorHeightForWidth (int width) noexcept
{
    return (int) std::nearbyint ((double) width / designRatio);
}

int scaledEditorWidth (int percent) noexcept
{
    // Multiplying first keeps the fraction until the end: 75 percent gives 68325 / 100 = 683.
    return percent * designWidth / 100;
}

} // namespace shaper::ui
