#pragma once

#include "eqkit/SectionDesign.h"

#include <array>
#include <cstdint>

namespace eqkit
{

// How many sections a band's slope takes and how each is set: up to ten SectionSpec records and
// the slope the plan delivers (the band's slope readout). A fixed-size value that callers copy;
// planning is pure and allocates nothing. [any thread, the audio thread included]
struct SectionPlan
{
    static constexpr int maxSections = 10;

    std::int32_t count = 1;
    std::array<SectionSpec, maxSections> sections{};
    double nominalSlope = 12.0;
    double measuredSlope = 12.041199826559248; // 40 log10 2
    bool lastSectionFull = true;
    double cutoffWeight = 1.0;

    /** planSections, padded with skipped copies of the last section up to minimumCount (not for
        the drive filters). */
    void build (std::int32_t kind, double frequencyHz, double q, double gainDb, double slope, double sampleRate,
                std::int32_t minimumCount) noexcept;
};

// The section count rule: the order in second-order sections and the sections it takes.
struct SectionCount
{
    double order = 1.0;
    std::int32_t count = 1;
    bool gentleShelf = false;
};

SectionPlan planSections (std::int32_t kind, double frequencyHz, double q, double gainDb, double slope,
                          double sampleRate) noexcept;

SectionCount sectionCount (std::int32_t kind, double gainDb, double slope) noexcept;

/** The slope within the kind's lower limit (1.5 shelves, 0 cuts and band pass, 12 others) and 96. */
double clampSlope (std::int32_t kind, double slope) noexcept;

/** ceil (x - 1e-12) within 1..10. */
std::int32_t clampSectionCount (double x) noexcept;

/** The Q of section i (from 1) of a Butterworth cascade of order n (n may be fractional). */
double butterworthQ (int i, double n) noexcept;

/** The plan's analog response in dB at frequencyHz, for planning only. */
double planResponseDb (const SectionPlan& plan, std::int32_t kind, double frequencyHz) noexcept;

/** planResponseDb with every section frequency moved by octaves. */
double planResponseDbShifted (const SectionPlan& plan, std::int32_t kind, double frequencyHz, double octaves) noexcept;

/** The response at frequencyHz of the integer-order Butterworth cascade of order n. */
double prototypeCutoffDb (std::int32_t kind, int n, double frequencyHz, double q) noexcept;

/** The analog magnitude of one shelf section of linear gain at frequencyHz. */
double shelfSectionMagnitude (const SectionSpec& section, std::int32_t kind, double linearGain,
                              double frequencyHz) noexcept;

} // namespace eqkit
