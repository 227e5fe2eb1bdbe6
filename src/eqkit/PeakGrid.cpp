/*
 * Finds the highest level in dB that a formant pair times a vowel model reaches around a grid
 * window. The search samples the window from lo to hi, walks outward while an edge still rises,
 * then refines up to two interior maxima with parabolas. The caller's grid carries frequencies and
 * model values from one call to the next, while the pair's gains are applied afresh, so the grid
 * needs a reset when its centre or steps change as well as when the model does.
 */
#include "eqkit/PeakGrid.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{
namespace
{
    // Dividing by 40 makes the factor the square root of the linear gain: 12 dB with an offset of
    // 8 gives 20 dB, a gain of 10 and a factor of 3.162.
    double pairGainFactor (double gainDb, double offsetDb) noexcept
    {
        const double db = gainDb + offsetDb;
        // A NaN sum takes the lower limit rather than poisoning the whole search.
        return std::pow (10.0, (std::isnan (db) ? -30.0 : std::clamp (db, -30.0, 30.0)) / 40.0);
    }

    double toDb (double magnitudeSq) noexcept
    {
        return 10.0 * std::log10 (magnitudeSq);
    }

    struct Point
    {
        double logHz;
        double db;
    };
} // namespace

// The outer branches start at -1 and +5 fine steps, the places of indices 8 and 14, so the pieces
// join without a jump when lo is 8 and hi is 14. Index 16 then lies at centre + 5 fineStep + 2
// coarseStep.
double PeakGrid::logFrequency (int k) const noexcept
{
    if (k < lo)
        return centre - fineStep - (lo - k) * coarseStep;
    if (k > hi)
        return centre + 5.0 * fineStep + (k - hi) * coarseStep;
    return centre + (k - 9) * fineStep;
}

double peakResponseDb (double gainADb, double gainBDb, double offsetDb, const VowelModel& model,
                       const FormantPair& pair, PeakGrid& grid) noexcept
{
    FormantPair gains = pair;
    gains.gainFactorA = pairGainFactor (gainADb, offsetDb);
    gains.gainFactorB = pairGainFactor (gainBDb, offsetDb);

    // Levels depend on this call's gains and so stay out of the grid; entries outside the searched
    // window are still 0 and must not be read.
    std::array<double, PeakGrid::numPoints> db{};
    const auto evaluate = [&] (int k)
    {
        const auto i = (size_t) k;
        if (!grid.computed[i])
        {
            grid.freqHz[i] = std::exp (grid.logFrequency (k));
            grid.modelSq[i] = model.magnitudeSq (grid.freqHz[i]);
            grid.computed[i] = true;
            ++grid.modelEvaluations;
        }
        db[i] = toDb (gains.magnitudeSq (model, grid.freqHz[i]) * grid.modelSq[i]);
        return db[i];
    };
    const auto exactDb = [&] (double logHz)
    {
        const double hz = std::exp (logHz);
        return toDb (gains.magnitudeSq (model, hz) * model.magnitudeSq (hz));
    };

    int start = std::clamp (grid.lo, 0, PeakGrid::numPoints - 1);
    int end = std::clamp (grid.hi, start, PeakGrid::numPoints - 1);
    int best = start;
    double bestDb = evaluate (start);
    for (int k = start + 1; k <= end; ++k)
        if (evaluate (k) > bestDb)
        {
            bestDb = db[(size_t) k];
            best = k;
        }

    // A maximum at an edge may belong to a peak outside the window: follow the rise.
    const bool growLeft = best == start;
    // Both flags are taken before the left walk moves best; a window of one point grows both ways.
    const bool growRight = best == end;
    if (growLeft)
        while (start > 0)
        {
            // The point that fails to rise stays in the window, so the maximum has a neighbour on
            // both sides for the parabola.
            const double d = evaluate (--start);
            if (!(d > bestDb))
                break;
            bestDb = d;
            best = start;
        }
    if (growRight)
        while (end < PeakGrid::numPoints - 1)
        {
            const double d = evaluate (++end);
            if (!(d > bestDb))
                break;
            bestDb = d;
            best = end;
        }
    grid.windowStart = start;
    grid.windowEnd = end;

    int first = -1;
    int second = -1;
    for (int k = start + 1; k < end; ++k)
    {
        const double d = db[(size_t) k];
        if (!(d >= db[(size_t) k - 1] && d >= db[(size_t) k + 1]))
            continue;
        if (first < 0 || d > db[(size_t) first])
        {
            second = first;
            first = k;
        }
        else if (second < 0 || d > db[(size_t) second])
            second = k;
    }

    // A maximum at the first or last grid index gets no parabola, and this start value keeps it in
    // the result.
    double result = bestDb;
    for (const int j : { first, second })
    {
        if (j < 0)
            continue;
        Point left{ grid.logFrequency (j - 1), db[(size_t) j - 1] };
        Point centre{ grid.logFrequency (j), db[(size_t) j] };
        Point right{ grid.logFrequency (j + 1), db[(size_t) j + 1] };
        double peak = centre.db;
        for (int step = 0; step < 2; ++step)
        {
            const double e = left.logHz - centre.logHz;
            const double h = right.logHz - centre.logHz;
            // Fits db = a v^2 + b v through the three points, relative to the centre. With e = -1,
            // h = 1 and side levels of -1 and -3 dB, s is 1, a is -2 and the vertex v is -0.25.
            const double s = (left.db - centre.db) / e;
            const double a = (s - (right.db - centre.db) / h) / (e - h);
            if (!(a < 0.0))
                break;
            const double v = -(s - a * e) / (2.0 * a);
            if (!(e < v && v < h) || v == 0.0)
                break;
            const Point vertex{ centre.logHz + v, exactDb (centre.logHz + v) };
            // The vertex is measured, not taken from the parabola. A higher one becomes the centre
            // and the old centre closes the bracket; a lower one just narrows the bracket on its
            // side.
            if (vertex.db > centre.db)
            {
                (v < 0.0 ? right : left) = centre;
                centre = vertex;
                peak = std::max (peak, centre.db);
            }
            else
                (v < 0.0 ? left : right) = vertex;
        }
        result = std::max (result, peak);
    }
    return result;
}

} // namespace eqkit
