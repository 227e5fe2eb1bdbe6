/*
 * Finds the bell gains that bring each formant to its target once the other sections are counted
 * in. Relaxation first solves the three bells against a fixed background of valleys and shelves.
 * Where formants merge, solveFormantPair then pulls the pair together and shifts both gains by one
 * offset until their joint peak fits. Pair solves read the remaining bell's gain from the shared
 * VowelSolve, so it must hold usable gains before the first pair is solved.
 */
#include "eqkit/VowelGainSolve.h"

#include "eqkit/PeakGrid.h"
#include "eqkit/VowelModel.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{
namespace
{
    constexpr double gainLimitDb = 30.0;
    constexpr double toleranceDb = 0.001;
    constexpr int maxRelaxationPasses = 4;
    const double quarterOctave = std::pow (2.0, 0.25);

    double clampGain (double db) noexcept
    {
        return std::clamp (db, -gainLimitDb, gainLimitDb);
    }

    double target (const VowelDesign& d, double amount, int formant) noexcept
    {
        return amount * d.gainDb[(size_t) (2 * formant)];
    }

    // How far a formant may be driven above its target: little when a neighbour sits so close that
    // raising this bell mostly lifts the other one.
    double headroomDb (double ratio) noexcept
    {
        // Between the two limits the headroom grows with the logarithm of the ratio: at about
        // 1.093 it is 6 dB, at about 1.192 it is 33 dB and at 1.3 it is 60 dB.
        if (ratio >= 1.3)
            return 60.0;
        if (ratio <= 1.3 / quarterOctave)
            return 6.0;
        return 6.0 + 54.0 * std::log (ratio * quarterOctave / 1.3) / std::log (quarterOctave);
    }

    // Only neighbours by index count, so the outer formants have one and the middle one has two.
    // The larger frequency is divided by the smaller, so the result is at least 1 whichever way
    // they are ordered.
    double neighbourRatio (const VowelDesign& d, int formant) noexcept
    {
        double smallest = HUGE_VAL;
        for (const int other : { formant - 1, formant + 1 })
        {
            if (other < 0 || other > 2)
                continue;
            const double a = d.formantFreq[(size_t) formant];
            const double b = d.formantFreq[(size_t) other];
            smallest = std::min (smallest, std::max (a, b) / std::min (a, b));
        }
        return smallest;
    }

    struct Relaxation
    {
        std::array<double, 3> targetDb{};
        std::array<double, 3> backgroundDb{};
        std::array<double, 3> capDb{};

        // The new gain of a formant against the background and the other two bells' gains.
        double update (const VowelDesign& d, int i, const std::array<double, 3>& gains) const noexcept
        {
            // The gain is whatever the target still lacks: with a target of 18 dB, a background of
            // -4 dB and 7 dB from the other bells, the result is 15 dB before the cap.
            double level = backgroundDb[(size_t) i];
            const double f = d.formantFreq[(size_t) i];
            for (int j = 0; j < 3; ++j)
                if (j != i)
                    level += vowelSectionLevelDb (d, 2 * j, gains[(size_t) j], f);
            return std::max (-gainLimitDb, std::min (capDb[(size_t) i], targetDb[(size_t) i] - level));
        }
    };

} // namespace

double solveFormantPair (const VowelDesign& d, double amount, int pair, double merge,
                         std::array<double, 3>& workingGains, bool usePrevious, double previousOffset,
                         VowelSolve& solve) noexcept
{
    const int a = pair;
    const int b = pair + 1;
    const int third = pair == 0 ? 2 : 0;
    const double pairTarget = std::max (target (d, amount, a), target (d, amount, b));

    // Each gain keeps 1 - merge of its distance from the mean: gains of 12 and 6 dB at merge 0.5
    // become 10.5 and 7.5 dB, and at merge 1 both become 9 dB.
    const double mean = 0.5 * (workingGains[(size_t) a] + workingGains[(size_t) b]);
    const double ma = mean + (workingGains[(size_t) a] - mean) * (1.0 - merge);
    const double mb = mean + (workingGains[(size_t) b] - mean) * (1.0 - merge);

    VowelModel model;
    for (int i = 0; i < VowelModel::numSections; ++i)
    {
        model.freqQ[(size_t) i] = d.freq[(size_t) i];
        model.freqQ[(size_t) (VowelModel::numSections + i)] = d.q[(size_t) i];
        double db = amount * d.gainDb[(size_t) i];
        // The pair's own bells are left flat in the model because their gains are passed to
        // peakResponseDb separately with the offset. The third bell uses its current solved gain,
        // not its target.
        if (i == 2 * a || i == 2 * b)
            db = 0.0;
        else if (i == 2 * third)
            db = solve.gainDb[(size_t) third];
        model.gainFactor[(size_t) i] = db == 0.0 ? 1.0 : std::pow (10.0, db / 40.0);
    }
    const FormantPair formants{ 2 * a, 2 * b, 1.0, 1.0 };

    const double fa = d.freq[(size_t) (2 * a)];
    const double fb = d.freq[(size_t) (2 * b)];
    PeakGrid grid;
    // The grid works in log frequency from the lower formant, with a fine step of a quarter of the
    // gap. Coinciding formants make that step 0, and the coarse step then stays at 1/24 octave.
    grid.centre = std::log (std::min (fa, fb));
    grid.fineStep = (std::log (std::max (fa, fb)) - std::log (std::min (fa, fb))) / 4.0;
    grid.coarseStep = std::max (grid.fineStep, std::log (2.0) / 24.0);
    grid.lo = grid.fineStep > 0.0 ? 8 : 9;
    grid.hi = grid.fineStep > 0.0 ? 14 : 9;
    const auto peak = [&] (double x) { return peakResponseDb (ma, mb, x, model, formants, grid); };

    const double p0 = peak (0.0);
    // A partial merge moves the joint peak only part of the way: a peak of 20 dB with a target of
    // 16 dB and merge 0.25 aims at 19 dB.
    const double aim = p0 + merge * (pairTarget - p0);
    const double e0 = p0 - aim;
    double offset = 0.0;
    if (std::abs (e0) > toleranceDb)
    {
        // The far end is where both gains have reached the limit: for 12 and 8 dB it is -42 when
        // the peak is too high and 22 when it is too low.
        const double xe = e0 >= 0.0 ? -gainLimitDb - std::max (ma, mb) : gainLimitDb - std::min (ma, mb);
        const double ee = xe == 0.0 ? e0 : peak (xe) - aim;
        // Without a sign change the aim cannot be bracketed within the gain limits, so the far end
        // is used as it is.
        if ((e0 < 0.0 && ee <= 0.0) || (e0 > 0.0 && ee >= 0.0))
            offset = xe;
        else
        {
            const RootBracket bracket = e0 >= 0.0 ? RootBracket{ 0.0, e0, xe, ee } : RootBracket{ xe, ee, 0.0, e0 };
            // The first guess assumes that the joint peak moves 1.5 dB per dB of offset, so an
            // error of 3 dB starts at -2. A start outside the bracket is replaced inside
            // illinoisRoot.
            const double start = usePrevious && previousOffset != 0.0 ? previousOffset : e0 / -1.5;
            // Starting from the better end means that a search which runs out of evaluations is
            // never worse than either end.
            const bool zeroIsBest = std::abs (e0) <= std::abs (ee);
            offset = illinoisRoot ([&] (double x) { return peak (x) - aim; }, bracket, start, zeroIsBest ? 0.0 : xe,
                                   zeroIsBest ? e0 : ee);
        }
    }

    // Each gain is clamped by itself, so the returned offset can be larger than the change a gain
    // really made.
    workingGains[(size_t) a] = solve.gainDb[(size_t) a] = clampGain (ma + offset);
    workingGains[(size_t) b] = solve.gainDb[(size_t) b] = clampGain (mb + offset);
    return offset;
}

VowelSolve solveVowelGains (const VowelDesign& d, double amount) noexcept
{
    Relaxation r;
    std::array<double, 3> gains{};
    for (int i = 0; i < 3; ++i)
    {
        const auto n = (size_t) i;
        const double f = d.formantFreq[n];
        r.targetDb[n] = target (d, amount, i);
        double background = 0.0;
        // Valleys and shelves do not depend on the bell gains, so their level is summed once per
        // formant. With the floor at 0 the shelves have 0 dB and add nothing, which matches the
        // five section plan.
        for (const int section : { 1, 3, 5, 6 })
            background += vowelSectionLevelDb (d, section, amount * d.gainDb[(size_t) section], f);
        r.backgroundDb[n] = background;
        r.capDb[n] = std::min (r.targetDb[n] + headroomDb (neighbourRatio (d, i)), gainLimitDb);
        gains[n] = std::max (-gainLimitDb, std::min (r.capDb[n], r.targetDb[n] - background));
    }

    double largestChange = HUGE_VAL;
    for (int pass = 0; pass < maxRelaxationPasses && largestChange > toleranceDb; ++pass)
    {
        largestChange = 0.0;
        for (int i = 0; i < 3; ++i)
        {
            // Gains are updated in place, so a later formant already sees the new gains of the
            // earlier ones in the same pass.
            const double updated = r.update (d, i, gains);
            largestChange = std::max (largestChange, std::abs (updated - gains[(size_t) i]));
            gains[(size_t) i] = updated;
        }
    }

    VowelSolve solve;
    solve.gainDb = gains;
    const std::array<bool, 2> merged{ d.merge[0] > 0.0, d.merge[1] > 0.0 };
    if (!merged[0] && !merged[1])
        return solve;

    // Each sweep restarts from the relaxed gains, because pulling already pulled gains together
    // would narrow their spread twice. Only the offsets and the solve carry over, which lets the
    // second sweep see the other bells' results.
    const auto relaxed = gains;
    std::array<double, 2> offsets{};
    for (int sweep = 0; sweep < 2; ++sweep)
    {
        auto working = relaxed;
        for (int p = 0; p < 2; ++p)
            if (merged[(size_t) p])
                offsets[(size_t) p] = solveFormantPair (d, amount, p, d.merge[(size_t) p], working, sweep > 0,
                                                        offsets[(size_t) p], solve);
        for (int i = 0; i < 3; ++i)
        {
            // A formant outside the merged pairs is solved again because its neighbours have
            // moved. With both pairs merged no formant is left, and the middle one passes through
            // both pair solves in turn.
            const bool inPair = (i <= 1 && merged[0]) || (i >= 1 && merged[1]);
            if (!inPair)
                solve.gainDb[(size_t) i] = working[(size_t) i] = r.update (d, i, working);
        }
        if (sweep == 1)
            solve.gainDb = working;
    }
    return solve;
}

} // namespace eqkit
