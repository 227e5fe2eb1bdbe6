#pragma once

#include "eqkit/BandParams.h"

#include <cstdint>

namespace eqkit
{

// A band's stored settings as the engine keeps them: the checked fields of the last BandParams
// with the effective type in the type slot, and the primary type the caller asked for.
struct BandSettings
{
    BandParams stored;
    std::int32_t primaryType = 0;
};

/** Stores incoming settings field by field; a field that fails its test keeps its value while the
    rest applies. Types and the blend type must be 0-63, the structure 0-7, the phase 0; floats
    must be finite: the ring angle is wrapped into [0, 360), links and weight clamp to 0..1, gain to
    -30..30 dB and blend to 0..1, the others are taken as they are (the designs limit them).
    The reserved bytes and `on` are always copied. Then the type slot := the effective type.
    [the engine's thread]; allocates nothing. */
void storeBandSettings (BandSettings& band, const BandParams& incoming) noexcept;

} // namespace eqkit
