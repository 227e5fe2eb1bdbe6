#include "chain/CurveTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__FAST_MATH__)
#error "curve tables rely on strict IEEE arithmetic (NaN tests, exact point values); build without fast-math"
#endif

namespace shaper
{

namespace
{

    // Beyond this magnitude every float is a whole number, so the cell fraction is 0 and clamping the
    // scaled input here changes no result while keeping the float-to-int conversion defined.
    constexpr float wholeNumberLimit = 8388608.0f; // 2^23

    constexpr double pi = 3.14159265358979323846;
    constexpr double sincNearZero = 1e-9;
    constexpr int lanczosLobes = 3;
    constexpr int lanczosTapOffset = 2; // tap k reads point c - 2 + k
    constexpr float lanczosPhaseSteps = 128.0f;

    inline int normaliseMode (int mode) noexcept
    {
        return (mode >= CurveTable::linear && mode <= CurveTable::monotone) ? mode : CurveTable::linear;
    }

    inline float clampUnit (float x) noexcept
    {
        // Comparisons are false for NaN, so a NaN passes through; callers screen it out first.
        if (x < -1.0f)
            return -1.0f;
        if (x > 1.0f)
            return 1.0f;
        return x;
    }

    inline float linearKernel (float y1, float y2, float t) noexcept
    {
        return y1 + (y2 - y1) * t;
    }

    inline float catmullRom (float y0, float y1, float y2, float y3, float t) noexcept
    {
        return y1 + t * ((y2 - y0) * 0.5f +
                         t * ((y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3) + t * (3.0f * y1 - y0 - 3.0f * y2 + y3) * 0.5f));
    }

    inline float monotoneCubic (float y0, float y1, float y2, float y3, float t) noexcept
    {
        const float d = y2 - y1;
        const float dl = y1 - y0;
        const float dr = y3 - y2;
        const float m1 = (d * dl <= 0.0f) ? 0.0f : 2.0f * dl * d / (d + dl);
        const float m2 = (d * dr <= 0.0f) ? 0.0f : 2.0f * d * dr / (d + dr);
        const float t2 = t * t;
        const float t3 = t2 * t;
        return (2.0f * t3 - 3.0f * t2 + 1.0f) * y1 + (t3 - 2.0f * t2 + t) * m1 + (3.0f * t2 - 2.0f * t3) * y2 +
               (t3 - t2) * m2;
    }

    inline int clampIndex (int i, int lastPoint) noexcept
    {
        return std::min (std::max (i, 0), lastPoint);
    }

    float interpolateSection (const float* y, int lastPoint, int c, float t, int mode) noexcept
    {
        switch (normaliseMode (mode))
        {
        case CurveTable::cubic:
            return catmullRom (y[clampIndex (c - 1, lastPoint)], y[c], y[clampIndex (c + 1, lastPoint)],
                               y[clampIndex (c + 2, lastPoint)], t);

        case CurveTable::monotone:
            return monotoneCubic (y[clampIndex (c - 1, lastPoint)], y[c], y[clampIndex (c + 1, lastPoint)],
                                  y[clampIndex (c + 2, lastPoint)], t);

        case CurveTable::lanczos3:
        {
            const auto& weights = lanczos3Weights();
            const int phase = std::min (int (t * lanczosPhaseSteps + 0.5f), lanczosPhaseCount - 1);
            const auto& row = weights[size_t (phase)];
            float sum = 0.0f;
            for (int k = 0; k < lanczosTapCount; ++k)
                sum += y[clampIndex (c - lanczosTapOffset + k, lastPoint)] * row[size_t (k)];
            return sum;
        }

        default:
            return linearKernel (y[c], y[clampIndex (c + 1, lastPoint)], t);
        }
    }

    struct CellPosition
    {
        int cell;
        float fraction;
        int k; // floor of the scaled input
    };

    // Coarse cell of x: cell max(c, 0) with the fraction u - k while c < 2048, else cell 2047 at 1.
    inline CellPosition coarseCell (float x) noexcept
    {
        const float u = std::min (std::max (x * CurveTable::coarsePointsPerUnit, -wholeNumberLimit), wholeNumberLimit);
        const float whole = std::floor (u);
        const int k = int (whole);
        const int c = k + CurveTable::coarseCentrePoint;

        if (c < CurveTable::coarseLastPoint)
            return { std::max (c, 0), u - whole, k };

        return { CurveTable::coarseLastPoint - 1, 1.0f, k };
    }

    // Fine cell of x for |x| < 2^-7.
    inline CellPosition fineCell (float x) noexcept
    {
        const float u = x * CurveTable::finePointsPerUnit;
        const float whole = std::floor (u);
        const int k = int (whole);
        return { k + CurveTable::fineCentrePoint, u - whole, k };
    }

    // The two cells that touch zero are read linearly in every mode.
    inline bool touchesZero (int k) noexcept
    {
        return k == -1 || k == 0;
    }

    inline bool maskBitSet (const std::uint32_t* mask, int words, int cell) noexcept
    {
        constexpr int bitsPerWord = 32;
        const int bit = cell / CurveTable::cellsPerMaskBit;
        const int word = bit / bitsPerWord;
        if (bit < 0 || word >= words)
            return false;
        return ((mask[word] >> (bit % bitsPerWord)) & 1u) != 0;
    }

    // Edge analysis only writes records inside their section; anything else is ignored rather than
    // followed outside the points.
    inline bool isUsableEdge (const CurveTable::Edge& e, int lastPoint) noexcept
    {
        return e.first >= 0 && e.last > e.first && e.last <= lastPoint;
    }

    // First of the two records from the first with `first` >= c - 2 that covers cell c, or null.
    const CurveTable::Edge* findCoveringEdge (const CurveTable::Edge* edges, int count, int c, int lastPoint) noexcept
    {
        const auto* end = edges + count;
        const auto* found =
            std::lower_bound (edges, end, c - 2, [] (const CurveTable::Edge& e, int key) { return e.first < key; });

        for (int tested = 0; tested < 2 && found != end; ++tested, ++found)
            if (isUsableEdge (*found, lastPoint) && found->first - 1 <= c && c <= found->last)
                return found;

        return nullptr;
    }

    LanczosWeightTable buildLanczosWeights() noexcept
    {
        const auto sinc = [] (double z)
        {
            if (std::abs (z) < sincNearZero)
                return 1.0;
            return std::sin (pi * z) / (pi * z);
        };

        LanczosWeightTable table{};

        for (int p = 0; p < lanczosPhaseCount; ++p)
        {
            double unroundedSum = 0.0;
            auto& row = table[size_t (p)];

            for (int k = 0; k < lanczosTapCount; ++k)
            {
                const double d = double (k - lanczosTapOffset) - double (p) / double (lanczosPhaseSteps);
                const double w = std::abs (d) >= double (lanczosLobes) ? 0.0 : sinc (d) * sinc (d / lanczosLobes);
                row[size_t (k)] = float (w);
                unroundedSum += w;
            }

            const float sum = float (unroundedSum);
            for (auto& w : row)
                w /= sum;
        }

        return table;
    }

    CurveTable buildIdentityTable() noexcept
    {
        CurveTable table;
        CurveTable::makeBlank (table);
        CurveTable::makeIdentity (table);
        return table;
    }

} // namespace

float CurveTable::pointInput (int i) noexcept
{
    constexpr float coarseStep = 2.0f / 2048.0f; // 2 x 2^-11
    constexpr float fineStep = 1.0f / finePointsPerUnit;
    // Fine point j sits at combined index 2049 + j, so its offset from zero is i - 2049 - 1026.
    constexpr int fineZeroInRun = coarsePointCount + fineCentrePoint;

    if (i < coarsePointCount)
        return float (i) * coarseStep - 1.0f;

    return float (i - fineZeroInRun) * fineStep;
}

void CurveTable::makeBlank (CurveTable& table) noexcept
{
    std::memset (static_cast<void*> (&table), 0, sizeof (CurveTable));
    table.identity = true;
}

void CurveTable::makeIdentity (CurveTable& table) noexcept
{
    for (int i = 0; i < totalPointCount; ++i)
        table.point (i) = pointInput (i);

    table.setFlagWord (flagFineValid);
    table.identity = true;
}

void CurveTable::refillFine (CurveTable& table) noexcept
{
    for (int j = 0; j < finePointCount; ++j)
        table.fine[j] = lookupCoarse (table, float (j - fineCentrePoint) / finePointsPerUnit, cubic);

    table.fine[finePointAtFineStart] = table.coarse[coarsePointAtFineStart];
    table.fine[finePointAtFineEnd] = table.coarse[coarsePointAtFineEnd];
    table.setFlagWord (flagFineValid);
}

const CurveTable& CurveTable::identityTable() noexcept
{
    static const CurveTable table = buildIdentityTable();
    return table;
}

float CurveTable::interpolateCoarse (const CurveTable& table, int cell, float fraction, int mode) noexcept
{
    return interpolateSection (table.coarse, coarseLastPoint, clampIndex (cell, coarseLastPoint - 1), fraction, mode);
}

float CurveTable::interpolateFine (const float* fineSection, int cell, float fraction, int mode) noexcept
{
    return interpolateSection (fineSection, fineLastPoint, clampIndex (cell, fineLastPoint - 1), fraction, mode);
}

float CurveTable::lookupCoarse (const CurveTable& table, float x, int mode) noexcept
{
    if (std::isnan (x))
        return x;

    const auto position = coarseCell (x);
    return interpolateCoarse (table, position.cell, position.fraction, mode);
}

float CurveTable::lookup (const CurveTable& table, float x, int mode) noexcept
{
    // A NaN has no defined cell; it passes through, as the identity table would pass it.
    if (std::isnan (x))
        return x;

    x = clampUnit (x);

    if (std::abs (x) < fineRangeLimit && (table.fineValid & 1u) != 0)
    {
        const auto position = fineCell (x);
        if (touchesZero (position.k))
            return linearKernel (table.fine[position.cell], table.fine[position.cell + 1], position.fraction);

        return interpolateFine (table.fine, position.cell, position.fraction, mode);
    }

    const auto position = coarseCell (x);
    return interpolateCoarse (table, position.cell, position.fraction, mode);
}

float CurveTable::lookupEdgeAware (const CurveTable& table, float x, int mode) noexcept
{
    if (std::isnan (x))
        return x;

    x = clampUnit (x);
    mode = normaliseMode (mode);

    if (std::abs (x) < fineRangeLimit && (table.fineValid & 1u) != 0)
    {
        const auto position = fineCell (x);
        const bool nearZero = touchesZero (position.k);

        if (mode <= cubic && maskBitSet (table.fineEdgeMask, fineMaskWords, position.cell))
        {
            const int count = std::min (int (table.fineEdgeCount), maxFineEdges);
            if (const auto* edge = findCoveringEdge (table.fineEdges, count, position.cell, fineLastPoint))
                return interpolateAcrossEdge (table.fine, fineLastPoint, *edge, x, position.cell, position.fraction,
                                              nearZero ? linear : mode);
        }

        if (nearZero)
            return linearKernel (table.fine[position.cell], table.fine[position.cell + 1], position.fraction);

        return interpolateFine (table.fine, position.cell, position.fraction, mode);
    }

    const auto position = coarseCell (x);

    if (mode <= cubic && maskBitSet (table.coarseEdgeMask, coarseMaskWords, position.cell))
    {
        const int count = std::min (int (table.coarseEdgeCount), maxCoarseEdges);
        if (const auto* edge = findCoveringEdge (table.coarseEdges, count, position.cell, coarseLastPoint))
            return interpolateAcrossEdge (table.coarse, coarseLastPoint, *edge, x, position.cell, position.fraction,
                                          mode);
    }

    return interpolateCoarse (table, position.cell, position.fraction, mode);
}

float CurveTable::interpolateAcrossEdge (const float* section, int lastPoint, const Edge& edge, float x, int cell,
                                         float fraction, int mode) noexcept
{
    cell = clampIndex (cell, lastPoint - 1);
    if (!isUsableEdge (edge, lastPoint))
        return interpolateSection (section, lastPoint, cell, fraction, mode);

    if (edge.last == edge.first + 2 && x == edge.x)
        return section[edge.first + 1];

    const bool leftSide = x < edge.x;

    // The point as seen from the chosen side: the side's own points, then its continuation.
    const auto sideValue = [&] (int i)
    {
        i = clampIndex (i, lastPoint);
        if (leftSide)
        {
            if (i <= edge.first)
                return section[i];
            return i == edge.first + 1 ? edge.left1 : edge.left2;
        }

        if (i >= edge.last)
            return section[i];
        return i == edge.last - 1 ? edge.right1 : edge.right2;
    };

    if (normaliseMode (mode) == cubic)
        return catmullRom (sideValue (cell - 1), sideValue (cell), sideValue (cell + 1), sideValue (cell + 2),
                           fraction);

    return linearKernel (sideValue (cell), sideValue (cell + 1), fraction);
}

const LanczosWeightTable& lanczos3Weights() noexcept
{
    static const LanczosWeightTable table = buildLanczosWeights();
    return table;
}

void blendTables (CurveTable& out, const CurveTable& a, const CurveTable& b, float r) noexcept
{
    // Read both fine flags before out (which may alias a or b) is written.
    const bool fineBoth = (a.fineValid & 1u) != 0 && (b.fineValid & 1u) != 0;

    for (int i = 0; i < CurveTable::coarsePointCount; ++i)
        out.coarse[i] = a.coarse[i] + (b.coarse[i] - a.coarse[i]) * r;

    if (fineBoth)
        for (int j = 0; j < CurveTable::finePointCount; ++j)
            out.fine[j] = a.fine[j] + (b.fine[j] - a.fine[j]) * r;

    out.setFlagWord (fineBoth ? CurveTable::flagFineValid : CurveTable::flagNothingValid);
    out.identity = false;
}

namespace
{
    // Build the shared identity table and the Lanczos weights during start-up, before any audio runs.
    [[maybe_unused]] const CurveTable& identityAtStartUp = CurveTable::identityTable();
    [[maybe_unused]] const LanczosWeightTable& weightsAtStartUp = lanczos3Weights();
} // namespace

} // namespace shaper
