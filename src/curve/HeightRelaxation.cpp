#include "curve/HeightRelaxation.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{
namespace
{
    constexpr int maxNodes = 32;
    constexpr float relaxFrom = 0.75f; // heights relax above this effective smooth
    constexpr float relaxGain = 4.0f;  // full relaxation at smooth 1
    constexpr double minRowWidth = 1.0e-6;
    // Fully smoothed nodes at most this far apart are solved as one node. Two such nodes a gap d
    // apart sit within about d over the neighbouring widths of that stacked solution, so the
    // curve does not jump where the rule starts; much closer, rounding would eat the pivot.
    constexpr double stackGap = 1.0e-6;
    constexpr double minPivot = 1.0e-12;

    /** One neighbour point of a row: a solved unit's height, or a fixed height. */
    struct NeighbourPoint
    {
        double x;
        double weight;
        bool solved;
        double height; // when not solved
    };

    float gainOf (const RelaxationNodes& nodes, int k) noexcept
    {
        const float smooth = nodes.smooth[k];
        return smooth > relaxFrom ? relaxGain * (smooth - relaxFrom) : 0.0f;
    }

    float weightOf (const RelaxationNodes& nodes, int k) noexcept
    {
        return nodes.weights != nullptr ? nodes.weights[k] : 0.0f;
    }

    /** The points on one side of a row: the neighbouring solved node, or, across a weighted node,
        that node's own height and the solved node beyond it. */
    int sidePoints (const RelaxationNodes& nodes, int edge, int beyond, int step, NeighbourPoint* points) noexcept
    {
        if (beyond == edge + step)
        {
            points[0] = { nodes.x[beyond], 1.0, true, 0.0 };
            return 1;
        }
        const int between = edge + step;
        const double v = weightOf (nodes, between);
        points[0] = { nodes.x[between], 1.0 - v, false, nodes.y[between] };
        points[1] = { nodes.x[beyond], v, true, 0.0 };
        return 2;
    }
} // namespace

bool relaxHeights (const RelaxationNodes& nodes, float* heights) noexcept
{
    const int n = std::min (nodes.count, maxNodes);
    if (n < 3 || nodes.x == nullptr || nodes.y == nullptr || nodes.smooth == nullptr || heights == nullptr)
        return false;

    int anchors[maxNodes];
    int anchorCount = 0;
    for (int k = 0; k < n; ++k)
        if (k == 0 || k == n - 1 || !(weightOf (nodes, k) > 0.0f))
            anchors[anchorCount++] = k;
    if (anchorCount < 3)
        return false;

    // Units of the solve, as ranges of anchor positions: single anchors, and runs of fully
    // smoothed interior anchors stacked at one x. Each of a stack's nodes would sit on the chord
    // through the others, which leaves the stack's height free; solved as one node it takes the
    // limit of the nodes drawn together, on the line through the nodes around the stack.
    int unitFirst[maxNodes];
    int unitLast[maxNodes];
    int units = 0;
    bool anyRelaxed = false;
    for (int a = 0; a < anchorCount; ++a)
    {
        const int k = anchors[a];
        const bool interior = a > 0 && a < anchorCount - 1;
        anyRelaxed = anyRelaxed || (interior && gainOf (nodes, k) > 0.0f);
        const int previous = a > 0 ? anchors[a - 1] : -1;
        const bool stacked = interior && a > 1 && gainOf (nodes, k) >= 1.0f && gainOf (nodes, previous) >= 1.0f &&
                             std::abs ((double) nodes.x[k] - (double) nodes.x[previous]) <= stackGap;
        if (stacked)
            unitLast[units - 1] = a;
        else
        {
            unitFirst[units] = a;
            unitLast[units] = a;
            ++units;
        }
    }
    if (!anyRelaxed)
        return false;

    // One row per interior unit u (row u - 1): c(u) - g (lower c(u - 1) + upper c(u + 1)) = rhs.
    // Solved in double precision: nodes a few float steps apart leave a pivot of that size.
    const int rows = units - 2;
    double lower[maxNodes]{};
    double upper[maxNodes]{};
    double rhs[maxNodes]{};
    for (int r = 0; r < rows; ++r)
    {
        const int u = r + 1;
        const int first = anchors[unitFirst[u]];
        const int last = anchors[unitLast[u]];
        const int p = anchors[unitFirst[u] - 1];
        const int q = anchors[unitLast[u] + 1];
        const double g = gainOf (nodes, first);

        NeighbourPoint leftPoints[2];
        NeighbourPoint rightPoints[2];
        const int leftCount = sidePoints (nodes, first, p, -1, leftPoints);
        const int rightCount = sidePoints (nodes, last, q, 1, rightPoints);

        double leftCoefficient = 0.0;
        double rightCoefficient = 0.0;
        double constant = 0.0;
        const double xe = nodes.x[first];
        for (int a = 0; a < leftCount; ++a)
            for (int b = 0; b < rightCount; ++b)
            {
                const NeighbourPoint& A = leftPoints[a];
                const NeighbourPoint& B = rightPoints[b];
                const double o = A.weight * B.weight;
                if (o == 0.0)
                    continue;
                const double f = (xe - A.x) / std::max (minRowWidth, B.x - A.x);
                if (A.solved)
                    leftCoefficient += (1.0 - f) * o;
                else
                    constant += (1.0 - f) * o * A.height;
                if (B.solved)
                    rightCoefficient += f * o;
                else
                    constant += f * o * B.height;
            }

        lower[r] = -g * leftCoefficient;
        upper[r] = -g * rightCoefficient;
        rhs[r] = (1.0 - g) * nodes.y[first] + g * constant;
    }

    // The end nodes stay at their own heights; their terms move to the right-hand side.
    rhs[0] -= lower[0] * nodes.y[anchors[0]];
    rhs[rows - 1] -= upper[rows - 1] * nodes.y[anchors[anchorCount - 1]];

    // Tridiagonal solve (forward elimination, back substitution) without pivoting. Every row is
    // its node's height blended toward a chord, so the system is diagonally dominant; a vanishing
    // pivot is left only to nodes out of x order or smooth beyond 1, which keep the heights they had.
    double diagonal[maxNodes]{};
    diagonal[0] = 1.0;
    for (int r = 1; r < rows; ++r)
    {
        if (!(std::abs (diagonal[r - 1]) >= minPivot))
            return false;
        const double m = lower[r] / diagonal[r - 1];
        diagonal[r] = 1.0 - m * upper[r - 1];
        rhs[r] -= m * rhs[r - 1];
    }
    if (!(std::abs (diagonal[rows - 1]) >= minPivot))
        return false;

    double solved[maxNodes]{};
    solved[rows - 1] = rhs[rows - 1] / diagonal[rows - 1];
    for (int r = rows - 2; r >= 0; --r)
        solved[r] = (rhs[r] - upper[r] * solved[r + 1]) / diagonal[r];
    for (int r = 0; r < rows; ++r)
        if (!std::isfinite (solved[r]))
            return false;

    for (int r = 0; r < rows; ++r)
        for (int a = unitFirst[r + 1]; a <= unitLast[r + 1]; ++a)
            heights[anchors[a]] = (float) solved[r];
    return true;
}

} // namespace shaper::model
