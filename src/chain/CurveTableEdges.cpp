#include "chain/CurveTable.h"

#include "params/EnvSwitches.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <xmmintrin.h>

// The edge analysis of a filled curve table: finding jumps between table points, locating them on
// the exact curve and keeping those that reading each side from its own branch really improves.

namespace shaper
{

namespace
{
    constexpr float scoreThreshold = 1e-4f;      // a cell step this far outside its neighbours' is a candidate
    constexpr float jumpThreshold = 5e-5f;       // smaller value differences are no jump
    constexpr float acceptedError = 1e-5f;       // across-edge reading this close to the curve always passes
    constexpr float requiredImprovement = 10.0f; // otherwise the plain reading must be this much worse
    constexpr int maxBisections = 40;
    constexpr int coarseCandidateCapacity = 16;
    constexpr int fineCandidateCapacity = 4;
    constexpr int isolationPoints = 3; // points kept clear on each side of a jump
    constexpr int fineZonePointsPerCoarse = 128;

    // Coarse cells around zero whose candidacy calls for the fine pass.
    constexpr int nearZeroFirstCell = 1013;
    constexpr int nearZeroLastCell = 1034;

    // Zone around zero, in points of each section, before the soft edge's inner ramp widens it.
    constexpr int coarseZoneFirst = 1022;
    constexpr int coarseZoneLast = 1026;
    constexpr int fineZoneFirst = 770;
    constexpr int fineZoneLast = 1282;

    const float smallestNormal = std::numeric_limits<float>::min(); // 2^-126

    /** One section of a table as the pass sees it. */
    struct Section
    {
        CurveTable& table;
        const float* y;
        int lastPoint;
        int centrePoint;
        float pointsPerUnit;
        bool fine;

        float pointX (int i) const noexcept { return float (i - centrePoint) / pointsPerUnit; }

        double spacing() const noexcept { return 1.0 / double (pointsPerUnit); }

        int cellOf (float x) const noexcept { return int (std::floor (x * pointsPerUnit)) + centrePoint; }

        void position (float x, int& cell, float& fraction) const noexcept
        {
            const float u = x * pointsPerUnit;
            const float whole = std::floor (u);
            cell = std::clamp (int (whole) + centrePoint, 0, lastPoint - 1);
            fraction = u - whole + float (int (whole) + centrePoint - cell);
        }

        float plainValue (float x, int mode) const noexcept
        {
            int cell = 0;
            float fraction = 0.0f;
            position (x, cell, fraction);
            return fine ? CurveTable::interpolateFine (y, cell, fraction, mode)
                        : CurveTable::interpolateCoarse (table, cell, fraction, mode);
        }

        float acrossValue (const CurveTable::Edge& edge, float x, int mode) const noexcept
        {
            int cell = 0;
            float fraction = 0.0f;
            position (x, cell, fraction);
            return CurveTable::interpolateAcrossEdge (y, lastPoint, edge, x, cell, fraction, mode);
        }
    };

    struct Candidate
    {
        int cell = 0;
        float score = 0.0f;
    };

    /** The next float upwards, kept out of the subnormal range above zero. */
    float floatAbove (float x) noexcept
    {
        const float up = std::nextafter (x, std::numeric_limits<float>::infinity());
        return up > 0.0f && up < smallestNormal ? smallestNormal : up;
    }

    /** The next float downwards, kept out of the subnormal range below zero. */
    float floatBelow (float x) noexcept
    {
        const float down = std::nextafter (x, -std::numeric_limits<float>::infinity());
        return down < 0.0f && down > -smallestNormal ? -smallestNormal : down;
    }

    bool differs (float a, float b) noexcept
    {
        return std::abs (a - b) > jumpThreshold;
    }

    /** The score of a cell with two steps on each side (2 <= c, c + 3 <= lastPoint): jumpScore's
        value, in a form the compiler can run over many cells at once. */
    inline float interiorScore (const float* y, int c) noexcept
    {
        const float s = y[c + 1] - y[c];
        const float dl1 = y[c] - y[c - 1];
        const float dr1 = y[c + 2] - y[c + 1];
        const float dl2 = y[c - 1] - y[c - 2];
        const float dr2 = y[c + 3] - y[c + 2];
        const float lo1 = std::min (dl1, dr1);
        const float hi1 = std::max (dl1, dr1);
        const float lo2 = std::min (dl2, dr2);
        const float hi2 = std::max (dl2, dr2);
        const float score1 = std::max (lo1 - s, s - hi1) - (hi1 - lo1);
        const float score2 = std::max (lo2 - s, s - hi2) - (hi2 - lo2);
        return std::max (score1, score2);
    }

// The AVX clone is picked by a resolver the loader runs before any sanitizer runtime has started;
// ThreadSanitizer's instrumented resolver crashes there, so its build keeps the plain loop.
#if defined(__SANITIZE_THREAD__)
#define QUORVANEL_AVX_CLONES
#else
#define QUORVANEL_AVX_CLONES __attribute__ ((target_clones ("avx", "default")))
#endif

    /** The interior scores of the n cells from at[0] on, eight at a time where the processor has
        AVX: the same compares and differences on each cell, so the same bits as one by one. */
    QUORVANEL_AVX_CLONES void scoreInterior (const float* at, int n, float* scores) noexcept
    {
        for (int k = 0; k < n; ++k)
            scores[k] = interiorScore (at, k);
    }

    /** Calls visit (cell, score) for every cell of firstCell..lastCell (clamped to 1..lastPoint - 2)
        that scores above the threshold, in rising order. Most cells of a table score nothing, so
        the interior is scored in blocks without a branch per cell and a block is walked only when
        one of its cells passes. */
    template <typename Visit>
    void forEachCandidate (const float* y, int lastPoint, int firstCell, int lastCell, Visit&& visit) noexcept
    {
        constexpr int blockCells = 64;
        firstCell = std::max (firstCell, 1);
        lastCell = std::min (lastCell, lastPoint - 2);
        const int interiorLast = std::min (lastCell, lastPoint - 3);
        float scores[blockCells];
        int c = firstCell;
        while (c <= lastCell)
        {
            if (c < 2 || c > interiorLast)
            {
                const float score = CurveTable::jumpScore (y, lastPoint, c);
                if (score > scoreThreshold)
                    visit (c, score);
                ++c;
                continue;
            }
            const int n = std::min (blockCells, interiorLast - c + 1);
            const float* at = y + c;
            scoreInterior (at, n, scores);
            // The passing cells as bits, four compares at a time, then visited lowest first.
            for (int k = n; k < blockCells; ++k)
                scores[k] = 0.0f;
            const __m128 threshold = _mm_set1_ps (scoreThreshold);
            std::uint64_t passing = 0;
            for (int k = 0; k < n; k += 4)
                passing |= std::uint64_t (_mm_movemask_ps (_mm_cmpgt_ps (_mm_loadu_ps (scores + k), threshold))) << k;
            while (passing != 0)
            {
                const int k = __builtin_ctzll (passing);
                passing &= passing - 1;
                visit (c + k, scores[k]);
            }
            c += n;
        }
    }

    int collectCandidates (const Section& s, Candidate* list, int capacity) noexcept
    {
        int count = 0;
        forEachCandidate (s.y, s.lastPoint, 1, s.lastPoint - 2,
                          [&] (int c, float score)
                          {
                              if (count < capacity)
                              {
                                  list[count++] = { c, score };
                                  return;
                              }

                              int weakest = 0;
                              for (int k = 1; k < count; ++k)
                                  if (list[k].score <= list[weakest].score)
                                      weakest = k; // equal scores: the later (larger) cell goes first

                              if (score > list[weakest].score)
                              {
                                  std::move (list + weakest + 1, list + count, list + weakest);
                                  list[count - 1] = { c, score };
                              }
                          });
        return count;
    }

    /** The exact curve with its last few answers kept: locating a jump asks again for values it
        has just had (the bracket's ends, the points beside them). The curve is a function of x
        alone, so a kept value is the one a new evaluation would give; inputs match by their bits,
        which keeps -0 and +0 apart. */
    class KeptValues
    {
    public:
        explicit KeptValues (const CurveTable::EdgeEvaluator& e) noexcept
            : evaluator (e)
        {
        }

        float operator() (float x) noexcept
        {
            const std::uint32_t key = bitsOf (x);
            for (int k = 0; k < count; ++k)
                if (keys[k] == key)
                    return values[k];
            const float v = evaluator (x);
            keep (x, v);
            return v;
        }

        void keep (float x, float v) noexcept
        {
            keys[next] = bitsOf (x);
            values[next] = v;
            next = (next + 1) % capacity;
            count = std::max (count, next == 0 ? capacity : next);
        }

    private:
        static constexpr int capacity = 8;

        static std::uint32_t bitsOf (float x) noexcept
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, &x, sizeof bits);
            return bits;
        }

        const CurveTable::EdgeEvaluator& evaluator;
        std::uint32_t keys[capacity] = {};
        float values[capacity] = {};
        int count = 0;
        int next = 0;
    };

    /** The bisection of one candidate cell between its points, a step at a time: a cell with 0 at
        an end is not bisected (the jump at zero is looked for apart). */
    struct Bisection
    {
        float xa = 0.0f, xb = 0.0f;
        double leftSlope = 0.0, rightSlope = 0.0;
        float leftX = 0.0f, rightX = 0.0f;
        int m = 0;
        int steps = 0;
        bool bisected = false; // both ends were away from 0
        bool running = false;
        // The values at the ends the bisection moved, kept for the caller's reads there.
        float valueA = 0.0f, valueB = 0.0f;
        bool movedA = false, movedB = false;

        Bisection() = default;

        Bisection (const Section& s, int cell) noexcept
            : xa (s.pointX (cell))
            , xb (s.pointX (cell + 1))
            , m (cell)
        {
            bisected = running = xa != 0.0f && xb != 0.0f;
            if (!bisected)
                return;
            const double h = s.spacing();
            leftSlope = (double (s.y[m]) - double (s.y[m - 1])) / h;
            rightSlope = (double (s.y[m + 2]) - double (s.y[m + 1])) / h;
            leftX = xa;
            rightX = xb;
        }

        /** The next input to evaluate into xm; false (and stopped) once the bracket is as narrow
            as floats allow or the step limit is reached. */
        bool nextInput (float& xm) noexcept
        {
            if (running && steps < maxBisections)
            {
                xm = (xa + xb) * 0.5f;
                if (xm > xa && xm < xb)
                    return true;
            }
            running = false;
            return false;
        }

        /** Moves the end on the side of the jump that the value at xm shows. */
        void take (const Section& s, float xm, float value) noexcept
        {
            ++steps;
            const double v = value;
            const double leftLine = double (s.y[m]) + leftSlope * (double (xm) - leftX);
            const double rightLine = double (s.y[m + 1]) + rightSlope * (double (xm) - rightX);

            if (std::abs (v - rightLine) < std::abs (v - leftLine))
            {
                xb = xm;
                valueB = value;
                movedB = true;
            }
            else
            {
                xa = xm;
                valueA = value;
                movedA = true;
            }
        }
    };

    /** Runs the bisections of the candidates that the pass is sure to examine side by side, one step
        of each at a time, so that the curve is evaluated over the steps of all of them at once. A
        stored jump's `last` lies at most two cells above its candidate's, so a candidate more than
        two cells above the one before it is never skipped; the others are left running for the
        pass to finish only when it gets to them (finishAlone). */
    void bisectCandidates (const Section& s, const CurveTable::EdgeEvaluator& evaluator, const Candidate* candidates,
                           int count, Bisection* bisections) noexcept
    {
        bool ahead[coarseCandidateCapacity];
        for (int k = 0; k < count; ++k)
        {
            bisections[k] = Bisection (s, candidates[k].cell);
            ahead[k] = k == 0 || candidates[k].cell > candidates[k - 1].cell + 2;
        }

        float inputs[coarseCandidateCapacity];
        float values[coarseCandidateCapacity];
        int lanes[coarseCandidateCapacity];
        for (;;)
        {
            int n = 0;
            for (int k = 0; k < count; ++k)
                if (ahead[k] && bisections[k].nextInput (inputs[n]))
                    lanes[n++] = k;
            if (n == 0)
                return;
            evaluator.evaluateMany (inputs, values, n);
            for (int j = 0; j < n; ++j)
                bisections[lanes[j]].take (s, inputs[j], values[j]);
        }
    }

    /** The rest of a bisection, one evaluation at a time. */
    void finishAlone (const Section& s, const CurveTable::EdgeEvaluator& evaluator, Bisection& b) noexcept
    {
        float xm = 0.0f;
        while (b.nextInput (xm))
            b.take (s, xm, evaluator (xm));
    }

    /** Brackets the jump inside a candidate's cell between the floats xa and xb, from its finished
        bisection. */
    void bracketJump (const Bisection& b, KeptValues& evaluate, float& xa, float& xb) noexcept
    {
        xa = b.xa;
        xb = b.xb;
        if (b.bisected)
        {
            if (b.movedA)
                evaluate.keep (xa, b.valueA);
            if (b.movedB)
                evaluate.keep (xb, b.valueB);
        }
        else if (differs (evaluate (-smallestNormal), evaluate (smallestNormal)))
        {
            xa = -smallestNormal;
            xb = 0.0f;
        }

        const bool atZero = (std::abs (xa) < smallestNormal && std::abs (xb) < smallestNormal) || xa == 0.0f ||
                            xb == 0.0f || xa == -smallestNormal;
        if (atZero)
        {
            const float below = evaluate (-smallestNormal);
            const float zero = evaluate (0.0f);
            const float above = evaluate (smallestNormal);

            if (differs (zero, above) && !differs (zero, below))
            {
                xa = 0.0f;
                xb = smallestNormal;
            }
            else
            {
                xa = -smallestNormal;
                xb = 0.0f;
            }
        }
    }

    void extrapolate (const Section& s, CurveTable::Edge& edge) noexcept
    {
        const auto* y = s.y;
        const int f = edge.first;
        const int l = edge.last;
        edge.left1 = float (4.0 * y[f] - 6.0 * y[f - 1] + 4.0 * y[f - 2] - double (y[f - 3]));
        edge.left2 = float (10.0 * y[f] - 20.0 * y[f - 1] + 15.0 * y[f - 2] - 4.0 * y[f - 3]);
        edge.right1 = float (4.0 * y[l] - 6.0 * y[l + 1] + 4.0 * y[l + 2] - double (y[l + 3]));
        edge.right2 = float (10.0 * y[l] - 20.0 * y[l + 1] + 15.0 * y[l + 2] - 4.0 * y[l + 3]);
    }

    /** Reading across the record must beat the plain kernels in both modes at four probes. */
    bool validates (const Section& s, KeptValues& evaluate, const CurveTable::Edge& edge, float xa, float leftValue,
                    float rightProbe, float rightValue) noexcept
    {
        const float beforeX = (s.pointX (edge.first - 1) + s.pointX (edge.first)) * 0.5f;
        const float afterX = (s.pointX (edge.last) + s.pointX (edge.last + 1)) * 0.5f;
        const float probes[4] = { xa, rightProbe, beforeX, afterX };
        const float exact[4] = { leftValue, rightValue, evaluate (beforeX), evaluate (afterX) };

        for (int mode : { int (CurveTable::linear), int (CurveTable::cubic) })
        {
            float acrossError = 0.0f;
            for (int k = 0; k < 4; ++k)
                acrossError = std::max (acrossError, std::abs (s.acrossValue (edge, probes[k], mode) - exact[k]));
            if (acrossError <= acceptedError)
                continue; // the plain reading need not be looked at

            float plainError = 0.0f;
            for (int k = 0; k < 4; ++k)
                plainError = std::max (plainError, std::abs (s.plainValue (probes[k], mode) - exact[k]));

            // A NaN error compares false everywhere and fails the mode.
            if (!(plainError >= requiredImprovement * acrossError))
                return false;
        }
        return true;
    }

    /** One section pass; records go to `edges` (capacity at least `capacity`), mask bits to `mask`. */
    int runPass (const Section& s, const CurveTable::EdgeEvaluator& evaluator, int capacity, int zoneFirst,
                 int zoneLast, int endMargin, CurveTable::Edge* edges, int& storedCount, std::uint32_t* mask,
                 int maskWords) noexcept
    {
        storedCount = 0;
        // One scan finds and collects the candidates; a table without any has no jump to locate.
        Candidate candidates[coarseCandidateCapacity];
        const int candidateCount = collectCandidates (s, candidates, capacity);
        if (candidateCount == 0)
            return 0;

        // A bisection depends on its cell alone, so it may run before the pass gets to its candidate.
        Bisection bisections[coarseCandidateCapacity];
        bisectCandidates (s, evaluator, candidates, candidateCount, bisections);

        KeptValues evaluate (evaluator);
        CurveTable::Edge stored[coarseCandidateCapacity];
        int count = 0;
        int accepted = 0;
        int nextAllowed = 0;

        for (int k = 0; k < candidateCount; ++k)
        {
            const int m = candidates[k].cell;
            if (m < nextAllowed)
                continue;

            float xa = 0.0f, xb = 0.0f;
            finishAlone (s, evaluator, bisections[k]);
            bracketJump (bisections[k], evaluate, xa, xb);

            float leftValue = evaluate (xa);
            float rightValue = evaluate (xb);
            int q = s.cellOf (xa);
            bool middle = false;
            float edgeX = xb;

            if (q + 1 <= s.lastPoint && xb == s.pointX (q + 1) && differs (evaluate (floatAbove (xb)), rightValue))
            {
                middle = true;
                rightValue = evaluate (floatAbove (xb));
            }
            else if (xa == s.pointX (q) && differs (evaluate (floatBelow (xa)), leftValue))
            {
                edgeX = xa;
                xb = xa;
                xa = floatBelow (xa);
                leftValue = evaluate (xa);
                q = s.cellOf (xa);
                rightValue = evaluate (floatAbove (xb));
                middle = true;
            }

            if (!differs (rightValue, leftValue))
                continue;

            CurveTable::Edge edge{};
            edge.first = q;
            edge.last = q + (middle ? 2 : 1);
            edge.x = edgeX;

            const int spanFirst = edge.first - isolationPoints;
            const int spanLast = edge.last + isolationPoints;
            if (spanFirst < 0 || spanLast > s.lastPoint)
                continue;
            if (zoneFirst <= zoneLast && spanFirst <= zoneLast && spanLast >= zoneFirst)
                continue;
            if (endMargin > 0 && (spanFirst <= endMargin || spanLast >= s.lastPoint - endMargin))
                continue;

            extrapolate (s, edge);

            const float rightProbe = middle ? floatAbove (edge.x) : edge.x;
            if (!validates (s, evaluate, edge, xa, leftValue, rightProbe, rightValue))
                continue;

            ++accepted;
            if (count > 0 && stored[count - 1].first == edge.first)
                continue;

            stored[count++] = edge;
            nextAllowed = edge.last;
        }

        // Two jumps too close together cannot both be read from clean branches: both go.
        for (int k = 0; k < count; ++k)
        {
            const bool closeBefore = k > 0 && stored[k].first - stored[k - 1].last < isolationPoints;
            const bool closeAfter = k + 1 < count && stored[k + 1].first - stored[k].last < isolationPoints;
            if (!(closeBefore || closeAfter))
                edges[storedCount++] = stored[k];
        }

        constexpr int bitsPerWord = 32;
        for (int k = 0; k < storedCount; ++k)
            for (int cell = edges[k].first - 1; cell <= edges[k].last; ++cell)
            {
                const int bit = cell / CurveTable::cellsPerMaskBit;
                if (bit >= 0 && bit / bitsPerWord < maskWords)
                    mask[bit / bitsPerWord] |= 1u << (bit % bitsPerWord);
            }

        return accepted;
    }

    Section coarseSection (CurveTable& table) noexcept
    {
        return { table,
                 table.coarse,
                 CurveTable::coarseLastPoint,
                 CurveTable::coarseCentrePoint,
                 CurveTable::coarsePointsPerUnit,
                 false };
    }

    Section fineSection (CurveTable& table) noexcept
    {
        return {
            table, table.fine, CurveTable::fineLastPoint, CurveTable::fineCentrePoint, CurveTable::finePointsPerUnit,
            true
        };
    }

} // namespace

bool CurveTable::edgesSwitchedOff() noexcept
{
    return !env::edgesOn;
}

float CurveTable::jumpScore (const float* y, int lastPoint, int c) noexcept
{
    const float s = y[c + 1] - y[c];

    const auto scoreAgainst = [s] (float dl, float dr)
    {
        const float lo = std::min (dl, dr);
        const float hi = std::max (dl, dr);
        return std::max (lo - s, s - hi) - (hi - lo);
    };

    float score = scoreAgainst (y[c] - y[c - 1], y[c + 2] - y[c + 1]);
    if (c >= 2 && c + 3 <= lastPoint)
        score = std::max (score, scoreAgainst (y[c - 1] - y[c - 2], y[c + 3] - y[c + 2]));
    return score;
}

bool CurveTable::hasJumpCandidate (const float* y, int lastPoint, int firstCell, int lastCell) noexcept
{
    bool found = false;
    forEachCandidate (y, lastPoint, firstCell, lastCell, [&found] (int, float) { found = true; });
    return found;
}

int CurveTable::findCoarseEdges (CurveTable& table, const EdgeEvaluator& evaluator, int zoneFirst, int zoneLast,
                                 int endMargin) noexcept
{
    int stored = 0;
    std::fill (std::begin (table.coarseEdgeMask), std::end (table.coarseEdgeMask), 0u);
    const int accepted = runPass (coarseSection (table), evaluator, coarseCandidateCapacity, zoneFirst, zoneLast,
                                  endMargin, table.coarseEdges, stored, table.coarseEdgeMask, coarseMaskWords);
    table.coarseEdgeCount = std::uint16_t (stored);
    return accepted;
}

int CurveTable::findFineEdges (CurveTable& table, const EdgeEvaluator& evaluator, int zoneFirst, int zoneLast) noexcept
{
    int stored = 0;
    std::fill (std::begin (table.fineEdgeMask), std::end (table.fineEdgeMask), 0u);
    const int accepted = runPass (fineSection (table), evaluator, fineCandidateCapacity, zoneFirst, zoneLast, 0,
                                  table.fineEdges, stored, table.fineEdgeMask, fineMaskWords);
    table.fineEdgeCount = std::uint8_t (stored);
    return accepted;
}

int CurveTable::findEdges (CurveTable& table, const EdgeEvaluator& evaluator, int inner, int outer) noexcept
{
    table.setFlagWord (table.fineValid & flagFineValid);
    std::fill (std::begin (table.coarseEdgeMask), std::end (table.coarseEdgeMask), 0u);
    std::fill (std::begin (table.fineEdgeMask), std::end (table.fineEdgeMask), 0u);

    if (edgesSwitchedOff() || table.identity || evaluator.function == nullptr)
        return 0;

    // No zone is an empty range (first above last).
    int coarseFirst = 1, coarseLast = 0, fineFirst = 1, fineLast = 0;
    if (inner >= 1)
    {
        coarseFirst = coarseZoneFirst - inner;
        coarseLast = coarseZoneLast + inner;
        fineFirst = fineZoneFirst - fineZonePointsPerCoarse * inner;
        fineLast = fineZoneLast + fineZonePointsPerCoarse * inner;
    }
    const int endMargin = outer > 0 ? outer + 2 : 0;

    const int result = findCoarseEdges (table, evaluator, coarseFirst, coarseLast, endMargin);

    if ((table.fineValid & flagFineValid) != 0 &&
        hasJumpCandidate (table.coarse, coarseLastPoint, nearZeroFirstCell, nearZeroLastCell))
        findFineEdges (table, evaluator, fineFirst, fineLast);

    return result;
}

} // namespace shaper
