#pragma once

#include "eqkit/DriveFilter.h"
#include "eqkit/SectionCoefficients.h"

#include <array>
#include <cstdint>

namespace eqkit
{

// A fixed-size copy of one band's filter as it was at a moment: its sections (both coefficient
// sets), its drive record, the channel audibility it was judged with and its structure codes.
// The engine keeps two for a band change and one per band for a recomputation of all bands.
// A plain value; [the engine's thread].
struct BandSnapshot
{
    std::array<SectionCoefficients, 10> sections{};
    DriveFilterRecord drive;
    std::int32_t sectionCount = 1;
    std::array<SectionCoefficients, 10> secondSet{};
    bool secondSetPresent = false;
    bool firstAudible = false;
    bool secondAudible = false;
    std::int32_t runningStructureCode = 0;
    std::uint8_t structureCode = 0;
    bool driveRecordPresent = false;
};

} // namespace eqkit
