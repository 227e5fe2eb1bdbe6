#pragma once

#include "engine/BusFilterPair.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace shaper
{

// The band-split state of one grid column: its four crossover sections, the band count they were
// reset for, the two crossovers (smoothed as natural logarithms), the bus filter pairs and the
// band-count crossfade. Lives in the column's block; prepared on the message thread, updated by
// the renderer on the audio thread. The fade request is the one field other threads raise.
class ColumnSplit
{
public:
    static constexpr int maxBands = 3;
    static constexpr float lowestCrossoverHz = 20.0f;
    static constexpr float crossoverLimitOfRate = 0.45f;
    // The glide takes one step per this many samples at the internal rate.
    static constexpr int glideInterval = 32;
    // A cut-off this close to its target (in natural-log units) stops moving.
    static constexpr float glideSettledLog = 1.0e-5f;

    // Where a band-count pass leaves the column for this block.
    struct BandPass
    {
        int renderedCount = 1;
        bool fading = false;
    };

    /** [message thread] Every section gets (rate, max(1, block), 2 channels) and a cleared state;
        the crossfade is stopped at one band; bus pairs cleared. */
    void prepare (double sampleRate, int blockSize);

    /** [audio thread] Clears every filter state (sections and bus pairs), keeping the settings. */
    void resetFilters() noexcept;

    /** [audio thread] One block's band-count step for the requested count: reverses a running
        fade when the old count comes back, starts a fade when allowed (fade request, or primed
        splitters without legacy smoothing), else switches at once. Returns the count to render
        with; bumps the revision when a fade starts. */
    BandPass updateBandCount (int requested, bool primed, bool legacySmoothing, std::atomic<int>& revision) noexcept;

    /** [audio thread] Resets the sections when the count differs from the one they were reset for. */
    void resetSectionsFor (int bandCount) noexcept;

    /** [audio thread] Crossover targets for this block from the two parameter values at the
        internal rate; jumps to them (sections included) when not initialised yet. */
    void updateCrossovers (int bandCount, float xover1Hz, float xover2Hz, double internalRate) noexcept;

    /** [audio thread] One glide step, due at every sample index that is a multiple of
        glideInterval: each cut-off still further than glideSettledLog from its target moves the
        coefficient's share of the way (in logs) and retunes its sections. A settled cut-off is
        left just short of its target, never set onto it. */
    void glideCrossovers (int bandCount, float coefficient) noexcept;

    /** The first and second crossover a band count gives: x1 from xover1 in 20..0.45 fs; x2 = x1
        for two bands, else at least 1.1 x1 and xover2 when that is higher. */
    static std::array<float, 2> crossoverTargetsHz (int bandCount, float xover1Hz, float xover2Hz,
                                                    double internalRate) noexcept;

    /** Rows (0-based) that stay live while fading out of a layout with `from` bands. */
    bool keepsRowAlive (int row) const noexcept { return fading && fromCount >= 2 && row >= maxBands - fromCount; }

    juce::dsp::LinkwitzRileyFilter<float> splitLow, splitHigh, allpassLow, allpassTop;
    std::array<BusFilterPair, 2> busPairs2;
    std::array<BusFilterPair, 3> busPairs3;
    std::array<int, maxBands> holdCounters{};

    // Band-count crossfade.
    bool fading = false;
    int fromCount = 1;
    int toCount = 1;
    float fadePosition = 0.0f;
    std::atomic<std::uint8_t> fadeRequest{ 0 };
    int currentCount = 1;

    int sectionsResetFor = 1;
    std::array<float, 2> targetLog{};
    std::array<float, 2> currentLog{};
    std::array<float, 2> crossoverHz{ 1000.0f, 1000.0f };
    bool crossoversInitialised = false;
    bool snapSecondCrossover = false;

private:
    void startFade (int requested, std::atomic<int>& revision) noexcept;
};

} // namespace shaper
