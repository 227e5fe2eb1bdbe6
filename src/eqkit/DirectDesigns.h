#pragma once

#include "eqkit/DriveFilter.h"
#include "eqkit/SectionCoefficients.h"

#include <cstdint>

namespace eqkit
{

// Closed-form band designs: one one-pole section (OnePole layout: c0 G, c3 input weight, c4
// low-pass weight), one cookbook biquad (Tdf2 layout normalised by a0) and the record of a drive
// filter. Pure functions in double precision that store floats; a sample rate below 1 or NaN
// counts as 48000. [any thread, the audio thread included; allocate nothing]

/** Types 1 low shelf, 2 high shelf, 3 low pass, 4 high pass and 8 tilt shelf; any other type, and
    a shelf at exactly 0 dB, is the identity. A NaN gain counts as 0. */
SectionCoefficients designOnePoleSection (std::int32_t type, double frequencyHz, double gainDb,
                                          double sampleRate) noexcept;

/** Types 0 to 7 (Bell .. Allpass); a bell or shelf at exactly 0 dB and any type above 7 is the
    identity. Q is clamped to 0.025 .. 40, a NaN gain counts as 0. */
SectionCoefficients designBiquadSection (std::int32_t type, double frequencyHz, double q, double gainDb,
                                         double sampleRate) noexcept;

/** The record of mode 0 Diode, 1 SallenKey or 2 Transistor, engaged. */
DriveFilterRecord designDriveFilter (std::int32_t mode, double frequencyHz, double q, double driveDb, double gainDb,
                                     double sampleRate) noexcept;

} // namespace eqkit
