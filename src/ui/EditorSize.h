#pragma once

namespace shaper::ui
{

struct EditorSize
{
    int width = 0;
    int height = 0;
};

/** The editor's size for an available area: the percent of its height, lowered until the width
    (design aspect 911 x 944) fits, kept within 1 to 1888 pixels high. */
EditorSize editorSizeFor (int availableWidth, int availableHeight, int percent) noexcept;

} // namespace shaper::ui
