/*
 * Draws a curve through a set of nodes as evenly spaced samples starting at x = -1, with straight
 * segments and rounded corners, and computes a hash key from the same inputs. Building first
 * copies the nodes, drawing crowded ones together unless told not to, then prepares a cubic Bezier
 * for each rounded interior node, and last walks the samples from left to right. Corner evaluation
 * inverts the Bezier's x by Newton steps, and a solver object carries each solution over as the
 * first guess for the next sample. The working arrays have a fixed size, so node counts are
 * clamped before use.
 */
#include "chain/algo/TuckReference.h"

#include "chain/Fnv1a.h"
#include "curve/CornerGeometry.h"
#include "curve/HeightRelaxation.h"
#include "curve/NodeShaping.h"
#include "params/EnvSwitches.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shaper::algo
{

namespace
{
    constexpr float neutralKnob = 0.5f;
    // Interior nodes closer than this in x are averaged together; a distance of exactly this much
    // has no effect.
    constexpr float mergeDistance = 0.06f;
    constexpr float minWidth = 1e-6f;
    constexpr float minDerivative = 1e-9f;
    constexpr float newtonTolerance = 1e-6f;
    constexpr int maxNewtonSteps = 12;

    // Stored keys depend on this seed, on the tags and on the order of the folds, so a change to
    // any of them makes old keys stop matching.
    constexpr std::uint64_t keySeed = 0x14650fb0739d0383ull;
    constexpr std::uint32_t tiltTag = 0x7473;
    constexpr std::uint32_t skewTag = 0x736b;

    // A null array means that every node has the fallback value.
    float read (const float* values, int index, float fallback) noexcept
    {
        return values != nullptr ? values[index] : fallback;
    }

    // Limits the count to what the fixed arrays can hold: nodes beyond maxTuckNodes are ignored,
    // and a negative count or a missing coordinate array gives 0.
    int usedNodes (const TuckNodes& nodes) noexcept
    {
        if (nodes.x == nullptr || nodes.y == nullptr)
            return 0;

        return std::clamp (nodes.count, 0, maxTuckNodes);
    }

    float controlHeightOf (const TuckNodes& nodes, int k) noexcept
    {
        return nodes.controlHeight != nullptr ? nodes.controlHeight[k] : nodes.y[k];
    }

    // Corner rounding uses the curve's own node-shaping rules, so the reference rounds its
    // corners exactly as the curve does.
    using model::hardnessHandle;
    using model::knobToSigned;
    using model::roundAmount;

    /** The share of each neighbouring segment that a corner of amount a may take. */
    void cornerShares (float amount, float skew, float& left, float& right) noexcept
    {
        left = amount;
        right = amount;

        if (skew != neutralKnob)
        {
            const float s = knobToSigned (skew);
            // A skew moves share from one side to the other, with each side capped at the whole
            // segment. For amount 0.8 and s = 0.5, right is 1.2 cut to 1 and left is 0.4.
            right = std::min (1.0f, (1.0f + s) * amount);
            left = std::min (1.0f, (1.0f - s) * amount);
        }
    }

    /** Height at x of the line through (xa, ya) and (xb, yb); yb when the line has no width. */
    float lineAt (float xa, float ya, float xb, float yb, float x) noexcept
    {
        const float width = xb - xa;
        return width == 0.0f ? yb : ya + (yb - ya) * (x - xa) / width;
    }

    float slopeOf (float xa, float ya, float xb, float yb) noexcept
    {
        const float width = xb - xa;
        return width == 0.0f ? 0.0f : (yb - ya) / width;
    }

    // Every word of the key is folded at 32 bits; stored keys depend on that width.
    std::uint64_t fold (std::uint64_t hash, std::uint32_t word) noexcept
    {
        return Fnv1a::fold (hash, word);
    }

    std::uint32_t bitsOf (float value) noexcept
    {
        return Fnv1a::bitsOf (value);
    }
} // namespace

bool tuckNoMergeSwitch()
{
    return env::tuckNoMerge;
}

// Fills the three arrays in either case. On false they hold plain copies of the nodes; on true the
// interior nodes have been averaged, sorted and had their heights relaxed.
bool mergeTuckNodes (const TuckNodes& nodes, float* xs, float* ys, float* sm, bool noMerge) noexcept
{
    constexpr int minMergeNodes = 4;
    const int m = usedNodes (nodes);

    for (int k = 0; k < m; ++k)
    {
        xs[k] = nodes.x[k];
        ys[k] = nodes.y[k];
        sm[k] = read (nodes.effectiveSmooth, k, 0.0f);
    }

    // Fewer than four nodes leave at most one interior node, which has nothing to merge with.
    if (m < minMergeNodes || noMerge)
        return false;

    bool anyClose = false;
    // The averages go to separate arrays so that each node is weighed against the original
    // positions, not against neighbours already moved.
    float meanX[maxTuckNodes]{};
    float meanY[maxTuckNodes]{};
    float meanSmooth[maxTuckNodes]{};

    for (int k = 1; k < m - 1; ++k)
    {
        float weightSum = 1.0f;
        float sumX = xs[k];
        float sumY = ys[k];
        float sumSmooth = sm[k];

        for (int j = 1; j < m - 1; ++j)
        {
            const float distance = std::abs (xs[j] - xs[k]);

            if (j == k || !(distance < mergeDistance))
                continue;

            anyClose = true;
            const float closeness = 1.0f - distance / mergeDistance;
            // The weight falls from 1 at no distance to 0 at the merge distance. Nodes at 0.10 and
            // 0.13 weigh each other 0.25 and move to 0.106 and 0.124: they draw closer, but the
            // number of nodes stays the same.
            const float weight = closeness * closeness;
            weightSum += weight;
            sumX += weight * xs[j];
            sumY += weight * ys[j];
            sumSmooth += weight * sm[j];
        }

        meanX[k] = sumX / weightSum;
        meanY[k] = sumY / weightSum;
        meanSmooth[k] = sumSmooth / weightSum;
    }

    if (!anyClose)
        return false;

    for (int k = 1; k < m - 1; ++k)
    {
        xs[k] = meanX[k];
        ys[k] = meanY[k];
        sm[k] = meanSmooth[k];
    }

    // Averaging can swap the order of nodes, so an insertion sort restores it. Nodes with equal x
    // keep their order, and the end nodes take no part.
    for (int k = 2; k < m - 1; ++k)
    {
        const float x = xs[k];
        const float y = ys[k];
        const float s = sm[k];
        int j = k;

        for (; j > 1 && xs[j - 1] > x; --j)
        {
            xs[j] = xs[j - 1];
            ys[j] = ys[j - 1];
            sm[j] = sm[j - 1];
        }

        xs[j] = x;
        ys[j] = y;
        sm[j] = s;
    }

    // The plain relaxation of the control heights: every interior entry solved for, ends fixed.
    model::RelaxationNodes relaxed;
    relaxed.count = m;
    relaxed.x = xs;
    relaxed.y = ys;
    relaxed.smooth = sm;
    model::relaxHeights (relaxed, ys);
    return true;
}

// Finds the Bezier parameter t whose x matches the requested one, then returns the height at that
// t. The solver's memory belongs to one corner array, so a new array needs a fresh solver.
float tuckCornerValue (const TuckCorner* corners, TuckCornerSolver& solver, int node, float x) noexcept
{
    const TuckCorner& corner = corners[node];
    // On the same corner the guess continues from the last solution along its slope; on a new
    // corner it is the linear position. With startX 0.1, width 0.2 and x = 0.15 that is 0.25.
    float t = node == solver.lastNode ? (x - solver.lastX) * solver.lastInverseDerivative + solver.lastT
                                      : (x - corner.startX) / corner.width;
    t = std::clamp (t, 0.0f, 1.0f);
    float derivative = 0.0f;

    for (int step = 0; step < maxNewtonSteps; ++step)
    {
        const float u = 1.0f - t;
        derivative = 3.0f * (u * u * corner.leadX + 2.0f * t * u * corner.middleX + t * t * corner.tailX);

        // A nearly flat x(t) would make the Newton division blow up, so the current t is accepted.
        if (derivative <= minDerivative)
            break;

        const float bezierX = u * u * u * corner.startX + 3.0f * t * u * u * corner.x1 + 3.0f * t * t * u * corner.x2 +
                              t * t * t * corner.endX;
        // Clamping keeps an overshooting step on the curve's own parameter range.
        const float next = std::clamp (t - (bezierX - x) / derivative, 0.0f, 1.0f);
        const bool moved = std::abs (next - t) > newtonTolerance;
        t = next;

        if (!moved)
            break;
    }

    solver.lastNode = node;
    solver.lastT = t;
    solver.lastX = x;
    // A flat derivative is stored as 0, so the next guess on this corner is simply the last t.
    solver.lastInverseDerivative = derivative > minDerivative ? 1.0f / derivative : 0.0f;

    const float u = 1.0f - t;
    const float y = u * u * u * corner.startY + 3.0f * t * u * u * corner.y1 + 3.0f * t * t * u * corner.y2 +
                    t * t * t * corner.endY;

    // The tilt bump as the node curve adds it, kept inside the range the same way.
    return corner.tiltTerm != 0.0f ? model::tiltedCornerHeight (y, corner.tiltTerm, t) : y;
}

void buildTuckReference (const TuckNodes& nodes, float* out, bool noMerge) noexcept
{
    // A power of two, so sample positions are exact in float: index 0 is -1 and index 1024 is 0.
    constexpr float step = 1.0f / 1024.0f;

    if (out == nullptr)
        return;

    const int m = usedNodes (nodes);

    // One node or none cannot define a segment, so the reference is the diagonal y = x.
    if (m < 2)
    {
        for (int j = 0; j < tuckReferenceLength; ++j)
            out[j] = (float) j * step - 1.0f;

        return;
    }

    float xs[maxTuckNodes]{};
    float ys[maxTuckNodes]{};
    float sm[maxTuckNodes]{};

    // Unmerged, the skeleton runs through the control heights. The end nodes are the fixed
    // anchors of the control-height relaxation, so theirs always equal their evaluation heights;
    // those are used directly.
    if (!mergeTuckNodes (nodes, xs, ys, sm, noMerge))
        for (int k = 1; k < m - 1; ++k)
            ys[k] = controlHeightOf (nodes, k);

    // All shares have to be known before the corners are built, since each corner also reads the
    // shares of its neighbours. The end nodes keep zero and are never rounded.
    float amounts[maxTuckNodes]{};
    float left[maxTuckNodes]{};
    float right[maxTuckNodes]{};
    bool ascending = true;

    for (int k = 0; k < m; ++k)
    {
        if (k > 0 && xs[k] < xs[k - 1])
            ascending = false;

        if (k == 0 || k == m - 1)
            continue;

        const float tilt = read (nodes.effectiveTilt, k, neutralKnob);
        amounts[k] = (sm[k] <= 0.0f && tilt == neutralKnob) ? 0.0f : roundAmount (sm[k], tilt);
        cornerShares (amounts[k], read (nodes.effectiveSkew, k, neutralKnob), left[k], right[k]);
    }

    TuckCorner corners[maxTuckNodes]{};
    bool hasCorner[maxTuckNodes]{};

    for (int k = 1; k < m - 1; ++k)
    {
        if (!(amounts[k] > 0.0f))
            continue;

        // Each corner gives up part of its share to the neighbour on the same segment. For shares
        // a and b within 0..1 the two take a + b - ab of it, which is at most 1, so corners can
        // touch but not overlap: two full shares get half each.
        const float start = xs[k] - (1.0f - right[k - 1] / 2.0f) * left[k] * (xs[k] - xs[k - 1]);
        const float end = xs[k] + (1.0f - left[k + 1] / 2.0f) * right[k] * (xs[k + 1] - xs[k]);
        const float startY = lineAt (xs[k - 1], ys[k - 1], xs[k], ys[k], start);
        const float endY = lineAt (xs[k], ys[k], xs[k + 1], ys[k + 1], end);
        const float slopeIn = slopeOf (xs[k - 1], ys[k - 1], xs[k], ys[k]);
        const float slopeOut = slopeOf (xs[k], ys[k], xs[k + 1], ys[k + 1]);
        const float handle = hardnessHandle (read (nodes.hardness, k, neutralKnob));
        // The lower limit keeps the handles from collapsing when neighbouring nodes share the same
        // x.
        const float p = std::max (minWidth, xs[k] - start);
        const float q = std::max (minWidth, end - xs[k]);

        TuckCorner& corner = corners[k];
        corner.startX = start;
        corner.endX = end;
        corner.width = std::max (minWidth, end - start);
        corner.startY = startY;
        corner.endY = endY;
        // The inner control points lie along the adjoining segments, so the corner leaves and
        // meets the straight lines without a kink unless the height clamp moves them.
        corner.x1 = start + handle * p;
        corner.x2 = end - handle * q;
        corner.y1 = std::clamp (startY + slopeIn * handle * p, -1.0f, 1.0f);
        corner.y2 = std::clamp (endY - slopeOut * handle * q, -1.0f, 1.0f);
        // Differences between successive control points, stored because every Newton step needs
        // them for the derivative.
        corner.leadX = corner.x1 - start;
        corner.middleX = corner.x2 - corner.x1;
        corner.tailX = end - corner.x2;
        const model::CornerBezier bezier{ start, startY, corner.x1, corner.y1, corner.x2, corner.y2, end, endY };
        corner.tiltTerm = model::cornerTiltTerm (bezier, read (nodes.effectiveTilt, k, neutralKnob));
        hasCorner[k] = true;
    }

    TuckCornerSolver solver;
    int segment = 0;

    for (int j = 0; j < tuckReferenceLength; ++j)
    {
        const float x = (float) j * step - 1.0f;

        // Samples at or outside the end nodes hold the end heights, which also guarantees that the
        // segment search below has a node on each side of x.
        if (x <= xs[0])
        {
            out[j] = nodes.y[0];
            continue;
        }

        if (x >= xs[m - 1])
        {
            out[j] = nodes.y[m - 1];
            continue;
        }

        // Sample positions only grow, so with ascending nodes the segment index moves forward and
        // is never reset. Unordered nodes need a search from the start for each sample.
        if (ascending)
        {
            while (segment + 1 < m - 1 && xs[segment + 1] < x)
                ++segment;
        }
        else
        {
            segment = 0;

            for (int k = 1; k < m; ++k)
            {
                if (xs[k] >= x)
                {
                    segment = k - 1;
                    break;
                }
            }
        }

        const int next = segment + 1;

        // The corner at the segment's right end is tried first, then the one at its left end; what
        // neither covers is straight line.
        if (hasCorner[next] && x >= corners[next].startX)
            out[j] = tuckCornerValue (corners, solver, next, x);
        else if (hasCorner[segment] && x <= corners[segment].endX)
            out[j] = tuckCornerValue (corners, solver, segment, x);
        else
            out[j] = lineAt (xs[segment], ys[segment], xs[next], ys[next], x);
    }
}

std::uint64_t tuckReferenceKey (const TuckNodes& nodes, float symmetryWeight, bool noMerge) noexcept
{
    const int m = usedNodes (nodes);
    std::uint64_t hash = Fnv1a::fold (keySeed, (std::uint64_t) m);
    hash = fold (hash, (std::uint32_t) tuckReferenceLength);
    hash = fold (hash, bitsOf (symmetryWeight));
    hash = fold (hash, noMerge ? 1u : 0u);

    for (int k = 0; k < m; ++k)
    {
        hash = fold (hash, bitsOf (nodes.x[k]));
        hash = fold (hash, bitsOf (nodes.y[k]));
        hash = fold (hash, bitsOf (controlHeightOf (nodes, k)));
        hash = fold (hash, bitsOf (read (nodes.effectiveSmooth, k, 0.0f)));

        const float hardness = read (nodes.hardness, k, neutralKnob);
        const float tilt = read (nodes.effectiveTilt, k, neutralKnob);
        const float skew = read (nodes.effectiveSkew, k, neutralKnob);

        // Neutral values are left out, so a missing array and one filled with neutral values give
        // the same key.
        if (hardness != neutralKnob)
            hash = fold (hash, bitsOf (hardness));

        if (tilt != neutralKnob)
        {
            // The tag tells a tilt from a skew of equal value, which would otherwise fold the same
            // word.
            hash = fold (hash, tiltTag);
            hash = fold (hash, bitsOf (tilt));
        }

        if (skew != neutralKnob)
        {
            hash = fold (hash, skewTag);
            hash = fold (hash, bitsOf (skew));
        }
    }

    // Zero is replaced by 1, so the key is never 0.
    return hash != 0 ? hash : 1;
}

} // namespace shaper::algo
