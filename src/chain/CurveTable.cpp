#include "chain/CurveTable.h"

#include "chain/CurveTableKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__FAST_MATH__)
#error "curve tables rely on strict IEEE arithmetic (NaN tests, exact point values); build without fast-math"
#endif

namespace shaper
{

using namespace tableKernels;

namespace
{

    constexpr double pi = 3.14159265358979323846;
    constexpr double sincNearZero = 1e-9;
    constexpr int lanczosLobes = 3;

    // Edge analysis only writes records inside their section; anything else is ignored rather than
    // followed outside the points.
    inline bool isUsableEdge (const CurveTable::Edge& e, int lastPoint) noexcept
    {
        return e.first >= 0 && e.last > e.first && e.last <= lastPoint;
    }

    // First of the two records from the first with `first` >= c - 2 that covers cell c, or null.
    // The records are sorted by `first`; the search halves the range a fixed number of times for
    // the count and picks each half with a conditional move, not a branch: the shaping loops ask
    // for cells all over the curve, whose comparisons no predictor can guess. It finds the record
    // std::lower_bound finds.
    const CurveTable::Edge* findCoveringEdge (const CurveTable::Edge* edges, int count, int c, int lastPoint) noexcept
    {
        const auto* end = edges + count;
        const int key = c - 2;
        const CurveTable::Edge* found = end;
        if (count > 0)
        {
            const CurveTable::Edge* base = edges;
            for (int remaining = count; remaining > 1;)
            {
                const int half = remaining / 2;
                base = base[half].first < key ? base + half : base;
                remaining -= half;
            }
            found = base + static_cast<int> (base->first < key);
        }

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

void CurveTable::makeBlank (CurveTable& table) noexcept
{
    std::memset (static_cast<void*> (&table), 0, sizeof (CurveTable));
    table.identity = true;
}

void CurveTable::makeIdentity (CurveTable& table) noexcept
{
    // Section by section, so that the loops carry no branch; the values are pointInput's.
    for (int i = 0; i < coarsePointCount; ++i)
        table.coarse[i] = pointInput (i);
    for (int j = 0; j < finePointCount; ++j)
        table.fine[j] = pointInput (coarsePointCount + j);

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

void CurveTable::makeBlankIdentity (CurveTable& table) noexcept
{
    // Instances make thousands of these; one copy of the prepared table is far cheaper than
    // filling each one again.
    static_assert (std::is_trivially_copyable_v<CurveTable>);
    std::memcpy (static_cast<void*> (&table), &identityTable(), sizeof (CurveTable));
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
    return plainLookup (table, x, mode);
}

const CurveTable::Edge* CurveTable::recordCovering (bool fineSection, int cell) const noexcept
{
    if (fineSection)
        return findCoveringEdge (fineEdges, std::min (int (fineEdgeCount), maxFineEdges), cell, fineLastPoint);
    return findCoveringEdge (coarseEdges, std::min (int (coarseEdgeCount), maxCoarseEdges), cell, coarseLastPoint);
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

        if (mode <= cubic)
            if (const auto* edge = table.coveringEdge (true, position.cell))
                return interpolateAcrossEdge (table.fine, fineLastPoint, *edge, x, position.cell, position.fraction,
                                              nearZero ? linear : mode);

        if (nearZero)
            return linearKernel (table.fine[position.cell], table.fine[position.cell + 1], position.fraction);

        return interpolateFine (table.fine, position.cell, position.fraction, mode);
    }

    const auto position = coarseCell (x);

    if (mode <= cubic)
        if (const auto* edge = table.coveringEdge (false, position.cell))
            return interpolateAcrossEdge (table.coarse, coarseLastPoint, *edge, x, position.cell, position.fraction,
                                          mode);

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
