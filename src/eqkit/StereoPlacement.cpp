/*
 * Turns a band's stereo angle and channel gains into a small code, and the code into a channel
 * mask, a mid/side flag and a frame matrix. Codes 2 to 5 are the first gain alone at 0, 90, 180
 * and 270 degrees, and 6 to 9 the second gain alone; the mask, flag and matrix tables all depend
 * on that numbering and must change with it.
 */
#include "eqkit/StereoPlacement.h"

#include <cmath>

namespace eqkit
{

namespace
{
    constexpr double halfSqrt2 = 0.7071067811865476;
    constexpr double pi = 3.14159265358979323846;
} // namespace

std::pair<double, double> halfAngleCosSin (float angle) noexcept
{
    // The quarter turns are returned as constants because std::cos of a rounded pi/2 gives a tiny
    // nonzero value instead of 0.
    if (angle == 0.0f)
        return { 1.0, 0.0 };
    if (angle == 90.0f)
        return { halfSqrt2, halfSqrt2 };
    if (angle == 180.0f)
        return { 0.0, 1.0 };
    // Half of 270 is 135 degrees, hence the negative cosine.
    if (angle == 270.0f)
        return { -halfSqrt2, halfSqrt2 };
    const double half = (double) angle * 0.5 * pi / 180.0;
    return { std::cos (half), std::sin (half) };
}

std::uint8_t stereoModeCode (float angle, float a, float b, bool secondSet) noexcept
{
    if (a == 1.0f && b == 1.0f)
        return secondSet ? 0 : 1;
    if (a == 0.0f && b == 0.0f)
        return 10;
    const auto quarter = [angle] (std::uint8_t base) -> std::uint8_t
    {
        if (angle == 0.0f)
            return base;
        if (angle == 90.0f)
            return (std::uint8_t) (base + 1);
        if (angle == 180.0f)
            return (std::uint8_t) (base + 2);
        if (angle == 270.0f)
            return (std::uint8_t) (base + 3);
        // Any other angle has no shortcut and falls back to the general code 0.
        return 0;
    };
    if (a == 1.0f && b == 0.0f)
        return quarter (2);
    // For example, gains 0 and 1 at 90 degrees give 6 + 1 = 7.
    if (a == 0.0f && b == 1.0f)
        return quarter (6);
    return 0;
}

std::uint8_t stereoModeMask (std::uint8_t code) noexcept
{
    switch (code)
    {
    case 10:
        return 0;
    case 2:
    case 3:
    case 8:
    case 9:
        return 1;
    case 4:
    case 5:
    case 6:
    case 7:
        return 2;
    // Codes 0 and 1 land here and need both channels.
    default:
        return 255;
    }
}

bool stereoModeMidSide (std::uint8_t code) noexcept
{
    return code == 3 || code == 5 || code == 7 || code == 9;
}

std::array<double, 4> stereoModeMatrix (std::uint8_t code, double c, double s) noexcept
{
    switch (code)
    {
    case 1:
    case 10:
        return { c, s, -s, c };
    case 4:
        return { 0.0, 1.0, 0.0, 0.0 };
    case 5:
        return { 0.0, -1.0, 0.0, 0.0 };
    case 7:
        // At 90 degrees the second frame axis is (right - left), the negated side signal, hence
        // the -1.
        return { 1.0, 0.0, 0.0, -1.0 };
    case 8:
        return { 0.0, 1.0, -1.0, 0.0 };
    case 9:
        return { 0.0, -1.0, -1.0, 0.0 };
    default:
        return { 1.0, 0.0, 0.0, 1.0 };
    }
}

} // namespace eqkit
