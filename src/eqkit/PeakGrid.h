#pragma once

#include "eqkit/VowelModel.h"

#include <array>

namespace eqkit
{

// The logarithmic frequency grid a formant pair's response peak is searched on, with the model's
// value cached per index: the model stays fixed over one pair search while only the pair's gains
// move, so it is evaluated once per index however many offsets are tried. Owned by the solve, on
// its stack; reset it (or build a new one) when the model changes.
struct PeakGrid
{
    static constexpr int numPoints = 23;

    // Index k lies at log frequency centre + (k - 9) fineStep between the breakpoints lo and hi and
    // continues in coarse steps outside them.
    double centre = 0.0;
    double fineStep = 0.0;
    double coarseStep = 0.0;
    int lo = 8;
    int hi = 14;

    // The window of the last search, grown from [lo, hi] while the maximum sat at an edge.
    int windowStart = 8;
    int windowEnd = 14;

    std::array<bool, numPoints> computed{};
    std::array<double, numPoints> freqHz{};
    std::array<double, numPoints> modelSq{};
    int modelEvaluations = 0; // cache fills so far

    /** The natural log of the frequency of index k. */
    double logFrequency (int k) const noexcept;
};

/** The peak in dB of the pair (gains gainADb and gainBDb, both raised by offsetDb and clamped to
    +-30 dB) times the model, over the grid with parabolic refinement of its two best local
    maxima. Fills the grid's cache on first use of an index. [audio thread; allocates nothing] */
double peakResponseDb (double gainADb, double gainBDb, double offsetDb, const VowelModel& model,
                       const FormantPair& pair, PeakGrid& grid) noexcept;

} // namespace eqkit
