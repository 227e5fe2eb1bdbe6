#pragma once

#include "eqkit/BandParams.h"
#include "eqkit/BandSettings.h"
#include "eqkit/SectionCoefficients.h"

#include <cstdint>

namespace eqkit
{

/** The family of a filter type, the grouping a type change is judged by: 0 bells and shelves
    (0, 1, 2, 8), 1 low and high pass (3, 4), 2 notch and band pass (5, 6), 3 VowelBell (15),
    4 all-pass and drive types (7, 12, 13, 14), 5 every other value. Pure; any thread. */
std::uint8_t typeFamily (std::uint32_t type) noexcept;

/** An angle in degrees brought into [0, 360). NaN and infinities give 0; magnitudes of 2^20 and
    above are first reduced by the floating remainder, so a huge angle costs no long loop. Pure;
    any thread. */
float wrapDegrees (float angle) noexcept;

/** Whether two stored settings design the same band: equal effective type, blend type, structure,
    phase and reserved bytes, and bit-equal floats (0 and -0 differ, equal NaNs match). `on` is not
    compared. Pure; any thread. */
bool settingsEqual (const BandParams& a, const BandParams& b) noexcept;

/** Whether a channel of a band is heard at amount (the band's weight times the channel's link):
    above 0 for the types whose effect fades with the amount (0-6, 8, 15), at least 0.5 for the
    others, which switch rather than fade. Pure; any thread. */
bool channelAudible (std::int32_t effectiveType, float amount) noexcept;

/** Whether one ring angle describes every band that places its channels apart: over the bands
    that are on and whose two channel amounts (weight x linka, weight x linkb) differ, for the
    switching types also falling on different sides of 0.5, all ring angles (reduced into
    [0, 360)) are equal. True when there is no such band. Reads stored settings (effective type in
    the type slot). Pure; any thread. */
bool ringAnglesAgree (const BandParams* stored, std::int32_t count) noexcept;
bool ringAnglesAgree (const BandSettings* bands, std::int32_t count) noexcept;

/** Whether a section passes its input through unchanged in the given structure whatever its state
    holds: output weights exactly 1, 0, 0, and for Tdf2 also no feedback (a1 = a2 = 0), because a
    Tdf2 section's state feeds back through a1 and a2 into every later output. Pure; any thread. */
bool isIdentitySection (std::int32_t structure, const SectionCoefficients& section) noexcept;

} // namespace eqkit
