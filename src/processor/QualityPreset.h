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

class ProcessorParameters;

// Keeps "quality" and its detail parameters in step: applies a chosen preset to the detail
// parameters (with the ceiling it allows), or turns "quality" into "Custom" when a detail parameter
// left the preset, and remembers the ceiling the user asked for apart from a preset's cap. Owned by
// the processor and run by its tick on the message thread; a state restore forgets what was applied.
class QualityPresetSync
{
public:
    /** [message thread] One pass of the tick: writes the parameters that differ. */
    void apply (ProcessorParameters& parameters);

    /** [message thread, or the restoring thread under the edit lock] Makes the next pass apply the
        current choice afresh, and notes the detail parameters as they stand: should one of them
        move before that pass (a host writing "osFactor" just before its "Custom"), the pass keeps
        the host's detail and turns "quality" into "Custom" rather than writing the row over it. */
    void forgetApplied (ProcessorParameters& parameters) noexcept;

private:
    static constexpr int notApplied = -2;

    struct Details
    {
        int osFactor = -1, hqFilter = -1, clampMode = -1, clampLimit = -1;
        bool clipAdaa = false, osHQ = false;

        bool operator== (const Details& other) const noexcept;
        bool operator!= (const Details& other) const noexcept { return !(*this == other); }
    };
    static Details readDetails (ProcessorParameters& parameters) noexcept;
    /** Whether the details hold row `quality` for the effective ceiling (the clamp settings count
        only while a ceiling is on). */
    static bool detailsMatch (const Details& details, int quality, int effectiveCeiling) noexcept;

    int lastAppliedQuality = notApplied;
    int lastAppliedCeiling = notApplied;
    int requestedCeiling = notApplied;
    Details detailsWhenForgotten;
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
