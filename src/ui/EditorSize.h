#pragma once

namespace shaper::ui
{

// The editor window's size rules: design space 911 x 944, every other size derived in that
// proportion. Pure functions.

struct EditorSize
{
    int width = 0;
    int height = 0;
};

constexpr int designWidth = 911;
constexpr int designHeight = 944;
/** The design ratio width / height. */
constexpr double designRatio = (double) designWidth / (double) designHeight;
constexpr int maxEditorWidth = 2600;
constexpr int maxEditorHeight = 2694;
/** The minimum size when no display is known, and the screen assumed then. */
constexpr EditorSize noDisplayMinimumSize{ 455, 472 };
constexpr EditorSize noDisplayScreen{ 2560, 1400 };

/** The editor's size for an available area: the percent of its height, lowered until the width
    fits, kept within 1 to 1888 pixels high, rounded halves away from zero. */
EditorSize editorSizeFor (int availableWidth, int availableHeight, int percent) noexcept;

/** The smallest window for a display area: 40 percent of its height. */
EditorSize minimumEditorSize (int areaWidth, int areaHeight) noexcept;

/** A new editor's size: screenPercent 40-100 of the area, else scalePercent 75-200 of the design
    size, else 80 percent of the area. */
EditorSize initialEditorSize (int areaWidth, int areaHeight, int screenPercent, int scalePercent) noexcept;

/** The "Fit screen" size for an available area: editorSizeFor at 100 percent, then lowered one
    height step at a time while its rounded width or its height still exceeds the area. */
EditorSize fitEditorSizeWithin (int availableWidth, int availableHeight) noexcept;

/** The height for a width in the design proportion, halves to even (the window's own rounding). */
int editorHeightForWidth (int width) noexcept;

/** The width of a scale choice: percent of the design width in whole-number division. */
int scaledEditorWidth (int percent) noexcept;

} // namespace shaper::ui
