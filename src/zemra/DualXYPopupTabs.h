#pragma once

namespace zemra
{

// The face tabs of an XY control's pop-up: one tab per surface, MAIN and ALT of side A, then CTRL
// and CTRL+ALT of side B; two tabs (MAIN, CTRL) when side A has a single face. The full-size
// pop-up slides its highlight from tab to tab. Message thread.
namespace faceTabs
{
    /** Duration of the highlight's slide. */
    inline constexpr double slideMs = 120.0;
    /** A change of the lit tab this soon after the previous tab paint slides on from the previous
        target; after a longer pause the highlight starts where the new tab is. */
    inline constexpr double pauseMs = 250.0;

    /** 2 with a single-face side A, else 4. */
    constexpr int count (bool singleFaceA) noexcept
    {
        return singleFaceA ? 2 : 4;
    }
    /** The side (0 A, 1 B) of a tab among that many. */
    constexpr int sideOf (int tab, int tabCount) noexcept
    {
        return tabCount == 4 ? tab / 2 : tab;
    }
    /** The face (0 MAIN, 1 ALT) of a tab among that many. */
    constexpr int faceOf (int tab, int tabCount) noexcept
    {
        return tabCount == 4 ? tab % 2 : 0;
    }

    /** The slide's eased progress 0..1 after that many milliseconds: 1 - (1 - t)^3. */
    double easedSlide (double elapsedMs) noexcept;
} // namespace faceTabs

} // namespace zemra
