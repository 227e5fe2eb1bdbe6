#pragma once

#include <array>

namespace shaper
{

// One row of the quality table: the detail settings a "quality" preset stands for and the highest
// output ceiling it allows. The clamp limit applies only while the effective ceiling is "Hard";
// below it the limit is "Bypass". Constant data, read on the message thread by the tick.
struct QualityPreset
{
    int osFactor;
    bool clipAdaa;
    bool osHQ;
    int hqFilter;
    int clampMode;
    int clampLimit;
    int highestCeiling;

    static constexpr int numPresets = 8;
    static constexpr int custom = 8;

    /** The row of a preset 0..7; only valid for isPreset. */
    static const QualityPreset& row (int quality) noexcept;
    static constexpr bool isPreset (int quality) noexcept { return quality >= 0 && quality < numPresets; }
};

namespace choice
{
    // Choice indices of the quality-related parameters, in their layout order.
    enum OsFactor
    {
        osOff = 0,
        os2x,
        os4x,
        os8x,
        os16x,
        os32x,
        os64x
    };
    enum ClampMode
    {
        clampOff = 0,
        clampAdaa,
        clampOs4,
        clampOs4Aa,
        clampOs8,
        clampOs8Aa,
        clampOs16,
        clampOs16Aa,
        clampOs8Lin,
        clampOs16Lin,
        clampOs2,
        clampOs2Aa
    };
    enum ClampLimit
    {
        limitHard = 0,
        limitBypass,
        limitLim,
        limitLimLa16,
        limitLimLa32
    };
    enum HqFilter
    {
        filterCheap = 0,
        filterSteep,
        filterDeeper,
        filterRateA,
        filterRateB,
        filterRateD
    };
    enum Ceiling
    {
        ceilingOff = 0,
        ceilingSoft,
        ceilingHard
    };
} // namespace choice

} // namespace shaper
