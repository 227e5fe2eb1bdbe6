#pragma once

#include "eqkit/SectionDesign.h"

#include <array>
#include <cstdint>

namespace eqkit
{

// A cut's cutoff weight depends on its kind, its whole order and its Q alone, not on its
// frequency: a band that replans every step of a frequency glide keeps the last one here and
// works it out again only when one of the three changes. Plain data that the band's owner keeps.
struct CutoffWeightMemo
{
    std::int32_t kind = -1;
    int order = -1;
    double q = 0.0;
    double weight = 1.0;
};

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
                std::int32_t minimumCount, CutoffWeightMemo* memo = nullptr) noexcept;
};

// The section count rule: the order in second-order sections and the sections it takes.
struct SectionCount
{
    double order = 1.0;
    std::int32_t count = 1;
    bool gentleShelf = false;
};

/** The plan of one band; memo, when given, is read for the cutoff weight and updated. */
SectionPlan planSections (std::int32_t kind, double frequencyHz, double q, double gainDb, double slope,
                          double sampleRate, CutoffWeightMemo* memo = nullptr) noexcept;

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
