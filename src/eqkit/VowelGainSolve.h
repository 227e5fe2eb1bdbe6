#pragma once

#include "eqkit/VowelDesign.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eqkit
{

// The formant gain solve of a VowelBell design: sets the three formant bells' gains so that each
// formant reaches its target level despite the valleys, shelves and neighbouring bells, and moves
// merged pairs together until their joint peak meets the pair's aim. Pure functions with bounded
// work (four relaxation passes, two sweeps of at most nine peak searches per merged pair).
// [audio thread; allocates nothing]

/** The solved formant gains of design at amount (0 < amount <= 1), each within -30..30 dB. */
VowelSolve solveVowelGains (const VowelDesign& design, double amount) noexcept;

/** Solves merged pair (0 = formants 0 and 1, 1 = formants 1 and 2) with merge amount: pulls its
    working gains together, then finds the common offset in dB whose joint peak meets the aim,
    starting from previousOffset when usePrevious is set. Writes the pair's gains into
    workingGains and solve and returns the offset. */
double solveFormantPair (const VowelDesign& design, double amount, int pair, double merge,
                         std::array<double, 3>& workingGains, bool usePrevious, double previousOffset,
                         VowelSolve& solve) noexcept;

// A sign change of an error function: x has an error of at least 0, y a negative one.
struct RootBracket
{
    double x;
    double errorX;
    double y;
    double errorY;
};

/** The Illinois false-position search for a root of error inside the bracket, from start, taking
    at most seven evaluations: returns the first point within 0.001 of 0, else the point of
    smallest error met (bestX with bestError to begin with). */
template <typename Error>
double illinoisRoot (Error&& error, RootBracket b, double start, double bestX, double bestError) noexcept
{
    constexpr int maxEvaluations = 7;
    constexpr double tolerance = 0.001;
    int previousSign = 0;
    double x = start;
    for (int evaluations = 0;; ++evaluations)
    {
        if (evaluations == maxEvaluations)
            return bestX;
        if (!(std::min (b.x, b.y) < x && x < std::max (b.x, b.y)))
            x = (b.errorX * b.y - b.x * b.errorY) / (b.errorX - b.errorY);
        const double e = error (x);
        if (std::abs (e) < std::abs (bestError))
        {
            bestX = x;
            bestError = e;
        }
        double next;
        if (e >= 0.0)
        {
            next = x - (x - b.x) * e / (e - b.errorX);
            if (previousSign > 0)
                b.errorY *= 0.5;
            b.x = x;
            b.errorX = e;
            previousSign = 1;
        }
        else
        {
            next = x - (x - b.y) * e / (e - b.errorY);
            if (previousSign < 0)
                b.errorX *= 0.5;
            b.y = x;
            b.errorY = e;
            previousSign = -1;
        }
        if (std::abs (e) <= tolerance)
            return x;
        x = next;
    }
}

} // namespace eqkit
