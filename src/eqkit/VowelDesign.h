#pragma once

#include "eqkit/SectionPlan.h"
#include "eqkit/TypeLimits.h"

#include <array>
#include <cstdint>

namespace eqkit
{

// A VowelBell band's seven analog sections and what they were built from: three formant bells
// (sections 0, 2, 4), the valley bells between them (1, 3), a low shelf (5) and a high shelf (6).
// A fixed-size value, built on the audio thread whenever the band's vowel inputs change.
struct VowelDesign
{
    static constexpr int numSections = 7;

    std::array<double, numSections> freq{};
    std::array<double, numSections> q{};
    std::array<double, numSections> gainDb{};
    std::array<double, 3> formantFreq{};
    std::array<double, 3> formantWidth{};
    std::array<double, 3> interaction{}; // dB the other two resonances lift each formant
    double qScale = 1.0;
    double floor = 0.0;
    double balance = 0.5;
    std::array<double, 2> merge{}; // how far F1/F2 and F2/F3 are merged, 0..1
    VowelOptions options;

    // The inputs, as given.
    double aux1 = 0.0;
    double aux2 = 0.0;
    double frequencyHz = 0.0;
    double inputQ = 0.0;
    double inputFloor = 0.0;
    double inputBalance = 0.0;
    double sampleRate = 0.0;
};

// The solved gains in dB of the three formant bells.
struct VowelSolve
{
    std::array<double, 3> gainDb{};
};

/** The seven sections of vowel positions aux1, aux2 moved by frequencyHz and q, with the vowel
    floor and balance (0..1, NaN 0). Pure; [audio thread; allocates nothing] */
VowelDesign buildVowelDesign (double aux1, double aux2, double frequencyHz, double q, double floor, double balance,
                              double sampleRate, const VowelOptions& options) noexcept;

/** The plan of a design at amount (0..1), with the solved formant gains when solved, the band's
    gain on the third formant's output scale, padded with skipped sections up to minimumCount.
    Pure; [audio thread; allocates nothing] */
SectionPlan planVowel (const VowelDesign& design, double amount, bool solved, const VowelSolve& solve, double gainDb,
                       std::int32_t minimumCount) noexcept;

/** 7 when the floor (at most 1) is above 0, else 5 (NaN 5). */
std::int32_t vowelSectionCount (double floor) noexcept;

/** The level in dB at frequencyHz of the design's section (bells 0-4, shelves 5 and 6) at
    gainDb instead of its own gain; exactly 0 at 0 dB. */
double vowelSectionLevelDb (const VowelDesign& design, int section, double gainDb, double frequencyHz) noexcept;

} // namespace eqkit
