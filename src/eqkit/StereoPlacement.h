#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace eqkit
{

// How a band sits on its stereo pair. Pure functions; any thread.

/** Cosine and sine of half the angle in degrees, exact at the four quarter turns 0, 90, 180, 270. */
std::pair<double, double> halfAngleCosSin (float angleDegrees) noexcept;

/** The cheapest exact processing of a placement (0-10) from the current angle, the two shaped
    channel gains and whether the band runs a second coefficient set; exact comparisons. */
std::uint8_t stereoModeCode (float angle, float firstGain, float secondGain, bool secondSet) noexcept;

/** The channel mask of a code: bit 0 first channel, bit 1 second; 255 both, 0 neither. */
std::uint8_t stereoModeMask (std::uint8_t code) noexcept;

/** Whether a code runs on the mid and side signals. */
bool stereoModeMidSide (std::uint8_t code) noexcept;

/** The frame matrix of a code in row order: the rotation (c, s; -s, c) for codes 1 and 10, fixed
    matrices for 4, 5, 7, 8 and 9, the identity otherwise. */
std::array<double, 4> stereoModeMatrix (std::uint8_t code, double cosine, double sine) noexcept;

} // namespace eqkit
