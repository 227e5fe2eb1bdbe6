/*
 * Rewrites a sampled curve in place so that it becomes flatter, softer or closer to the diagonal,
 * and adjusts single fields of a node for two simpler controls. The table kernels reject
 * unsuitable runs, clamp their controls, compute in double precision inside the scratch buffers
 * and write floats back at the end. Squeeze splits the curve into a reference and a residual, fits
 * the residual, recombines them and then repairs any falling steps. Round averages twice through
 * prefix integrals, iron reshapes each half outward from the middle, and taylor projects onto an
 * orthonormal basis. The fit weights and the taylor basis stay in the scratch between calls and
 * are rebuilt when their keys change, so a scratch must serve one call at a time.
 */
#include "chain/algo/TameKernels.h"

#include "chain/algo/KernelMath.h"
#include "chain/algo/KernelScratch.h"

#include <algorithm>
#include <cmath>

namespace shaper::algo
{

using namespace kernelmath;

namespace
{
    // Three samples are the least that have two ends and a middle, and they keep every division by
    // count - 1 away from zero.
    constexpr int minRun = 3;
    constexpr int minRoundRun = 5;
    constexpr int maxSqueezeDegree = 7;
    constexpr int maxTaylorOrder = 5;
    constexpr double twoOverPi = 0.6366197723675814;
    constexpr double bendHalfWidth = 0.1;
    // Tolerance for falling input steps: a curve that dips by no more than this still counts as
    // non-decreasing in keepMonotone.
    constexpr double monotoneSlack = 1e-6;
    constexpr double tiny = 1e-12;
    constexpr double negligible = 1e-9;

    bool acceptsRun (const float* values, int count, int shortest) noexcept
    {
        return values != nullptr && count >= shortest && count <= maxKernelRun;
    }

    /** Chebyshev abscissa u_i = (2i - n + 1)/(n - 1). */
    double chebyshevAbscissa (int index, int count) noexcept
    {
        // The numerator stays an integer, so the ends are exactly -1 and 1, an odd run's middle is
        // exactly 0 and mirrored samples are exact opposites. Five samples give -1, -0.5, 0, 0.5
        // and 1.
        return (double) (2 * index - count + 1) / (double) (count - 1);
    }

    // --- tame.round helpers ----------------------------------------------------------------

    /** The integral of a sampled run up to a fractional position, from its prefix integral. */
    double integralAt (const double* run, const double* integral, int length, double position) noexcept
    {
        // Positions outside the run are pulled to its ends, so the integral stays constant beyond
        // them.
        position = clampDouble (position, 0.0, (double) (length - 1));
        // Capping the cell at length - 2 keeps run[j + 1] readable; at the very last position f
        // becomes 1 and the whole final cell is counted.
        const int j = std::min ((int) std::floor (position), length - 2);
        const double f = position - j;
        // Integrates the straight line between two samples exactly. With samples 2 and 4 and f =
        // 0.5, the partial cell adds 1 + 0.25 = 1.25 to the prefix.
        return run[j] * f + integral[j] + (run[j + 1] - run[j]) * f * f / 2.0;
    }

    /** Moves the smoothed run's middle back to where the smoothed curve crosses the input's middle
        value, by resampling with a warp that vanishes at both ends. */
    void restoreRoundMiddle (const float* input, double* out, int count, KernelScratch& scratch) noexcept
    {
        // Bounds the warp so that it never runs backward. Its slope is at least 1 - 0.63 * pi / 2,
        // about 0.01, so the resampled curve reads its source in increasing order; a fraction
        // above 2 / pi would lose that.
        constexpr double searchFraction = 0.63;
        const int mid = (count - 1) / 2;
        const double middleValue = input[mid];
        const double delta = out[mid] - middleValue;

        // An even run has no middle sample to restore. The negated comparison also returns when
        // delta is NaN.
        if ((count & 1) == 0 || !(std::abs (delta) > negligible))
            return;

        const int reach = (int) std::floor (searchFraction * (count - 1) / 2.0);
        double shift = 0.0;
        bool found = false;

        // Searches outward one sample at a time on both sides, so the crossing nearest to the
        // middle wins; at equal distance the right side is tried first.
        for (int l = 1; l <= reach && !found && mid + l < count && mid - l >= 0; ++l)
        {
            for (const int side : { 1, -1 })
            {
                const int j = mid + side * l;
                const double dj = out[j] - middleValue;

                // A zero or a change of sign against delta means that the curve crossed the middle
                // value between this sample and the one nearer to the middle.
                if (dj == 0.0 || (dj > 0.0) != (delta > 0.0))
                {
                    const double di = out[j - side] - middleValue;
                    // Linear interpolation of the crossing. With di = 0.2 and dj = -0.1, t is 0.2
                    // / 0.3, about 0.67 of the way toward sample j.
                    const double t = dj == di ? 0.0 : -di / (dj - di);
                    // Converts the signed distance from samples to x units, where the whole run
                    // spans 2.
                    shift = side * ((l - 1) + t) * 2.0 / (count - 1);
                    found = true;
                    break;
                }
            }
        }

        // Without a crossing inside the search range the smoothed curve is kept as it is, with its
        // middle displaced.
        if (!found || shift == 0.0)
            return;

        // Resampling reads neighbours that the loop may already have overwritten, so it has to
        // read from a copy.
        double* copy = scratch.roundWarpCopy.data();
        std::copy (out, out + count, copy);

        for (int k = 0; k < count; ++k)
        {
            const double x = runPosition (k, count);
            // The cosine weight is 1 at x = 0 and 0 at both ends, so the middle sample reads from
            // the crossing while the end samples read from themselves.
            const double position = (x + 1.0 + shift * (std::cos (pi * x) + 1.0) / 2.0) * (count - 1) / 2.0;
            const int index = (int) clampDouble (std::floor (position), 0.0, (double) (count - 2));
            const double fraction = clampDouble (position - index, 0.0, 1.0);
            out[k] = copy[index] + (copy[index + 1] - copy[index]) * fraction;
        }
    }

    // --- tame.iron helpers -----------------------------------------------------------------

    /** Irons one half of the run, read from `input`: the right half (direction +1, samples
        mid..last) or the mirrored left half (direction -1, samples mid..0). */
    void ironHalf (const float* input, float* values, int count, int direction, double reach, double edge,
                   KernelScratch& scratch) noexcept
    {
        const int mid = (count - 1) / 2;
        // Both halves include sample mid. A run of 5 gives 3 samples to each half; a run of 4
        // gives 3 to the right half and 2 to the left.
        const int half = direction > 0 ? count - mid : mid + 1;
        const double spacing = 2.0 / (count - 1);
        double* s = scratch.ironDistances.data();
        double* z = scratch.ironValues.data();
        double* slope = scratch.ironSlopes.data();
        double* out = scratch.ironOutput.data();

        for (int m = 0; m < half; ++m)
        {
            s[m] = m * spacing;
            // Flipping the sign along with the reading direction turns the left half into a curve
            // that starts at the middle and runs outward, so the identity is z = s in both halves
            // and one set of formulas serves them.
            z[m] = direction * (double) input[mid + direction * m];
        }

        // Central differences inside the half; at its two ends the index limits turn them into
        // one-sided differences.
        for (int m = 0; m < half; ++m)
        {
            const int ahead = std::min (m + 1, half - 1);
            const int behind = std::max (m - 1, 0);
            slope[m] = (z[ahead] - z[behind]) / ((ahead - behind) * spacing);
        }

        for (int m = 0; m < half; ++m)
            out[m] = z[m];

        // Within the reach the output is the identity. Samples past it keep the curve's own values
        // unless the join below replaces them.
        for (int m = 0; m < half && s[m] <= reach; ++m)
            out[m] = s[m];

        // The first sample at or beyond the reach. On the left half of an even run the half ends
        // at (n-2)/(n-1), short of a reach above that; then the whole half lies inside the reach,
        // is already the identity, and there is no join to shape.
        int first = 0;

        while (first < half && s[first] < reach)
            ++first;

        if (first < half)
        {
            // Tells whether the curve at the edge of the reach lies below (-1) or above (1) the
            // point (reach, reach) where the identity stops.
            const double side = z[first] < reach ? -1.0 : 1.0;
            const double height = reach < 1.0 ? (z[half - 1] - reach) / (1.0 - reach) : 1.0;
            double ramp = 0.0;

            // The ramp that ends the join: at least 1/EDGE steep, and when the curve still rises
            // toward the end just steeper than that rise, so the ramp is sure to cross it.
            constexpr double steeperThanTheCurve = 1.0000001;

            // A curve below the join point keeps a ramp of 0, a level line that it meets once it
            // climbs to the reach. From above, the ramp has to rise to meet the curve. With reach
            // 0.5, edge 0.5 and a curve level at 0.9, the ramp's slope is 2 and they meet at s =
            // 0.7.
            if (side > 0.0)
                ramp = height > 0.0 ? std::max (steeperThanTheCurve * std::abs (height), 1.0 / edge) : 1.0 / edge;

            // If the curve never meets the ramp, the join stretches to the end of the half.
            int end = half - 1;

            for (int m = first + 1; m < half; ++m)
            {
                // Multiplying by side lets one test serve both cases: the product is positive
                // while the curve is still on its starting side of the ramp.
                if ((z[m] - (reach + ramp * (s[m] - reach))) * side <= 0.0)
                {
                    end = m;
                    break;
                }
            }

            const double joinAt = s[end];

            // A join with no width would divide by zero when its chord is formed.
            if (joinAt > reach + tiny)
            {
                const double target = z[end];
                const double span = joinAt - reach;
                const double chord = (target - reach) / span;
                double endSlope = slope[end];
                double startSlope = 1.0;

                // For a rising chord both end slopes are held between 0 and three times the chord,
                // which is enough to keep a cubic Hermite segment from turning back. For a level
                // or falling chord the raw slopes stay.
                if (chord > 0.0)
                {
                    endSlope = std::min (3.0 * chord, std::max (slope[end], 0.0));
                    startSlope = std::min (3.0 * chord, 1.0);
                }

                for (int m = 0; m < half; ++m)
                {
                    if (s[m] > reach && s[m] <= joinAt)
                    {
                        // p runs from 0 at the reach to 1 at the join's end. The cubic leaves
                        // (reach, reach) with startSlope and arrives at the curve's value with
                        // endSlope; the slopes are scaled by span because p has no units.
                        const double p = (s[m] - reach) / span;
                        const double p2 = p * p;
                        const double p3 = p2 * p;
                        out[m] = (p3 - 2.0 * p2 + p) * span * startSlope + (2.0 * p3 - 3.0 * p2 + 1.0) * reach +
                                 (3.0 * p2 - 2.0 * p3) * target + (p3 - p2) * span * endSlope;
                    }
                }

                out[end] = target;
            }
        }

        // Only the right half writes the shared middle sample; the left half starts one sample
        // further out.
        for (int m = direction > 0 ? 0 : 1; m < half; ++m)
            values[mid + direction * m] = (float) (direction * out[m]);
    }

    // --- tame.taylor helpers ---------------------------------------------------------------

    double weightedDot (const double* a, const double* b, const double* weights, int count) noexcept
    {
        double sum = 0.0;

        for (int i = 0; i < count; ++i)
            sum += weights[i] * a[i] * b[i];

        return sum;
    }

    /** Rebuilds the orthonormal sine/cosine basis for (count, order, omega) when the cached one
        belongs to other values. */
    void refreshTaylorBasis (int count, int order, double omega, KernelScratch& scratch) noexcept
    {
        constexpr double keepRatio = 1e-9;

        // The basis depends on these three values alone, so matching them exactly allows it to be
        // reused for any curve.
        if (scratch.taylorCachedCount == count && scratch.taylorCachedOrder == order &&
            scratch.taylorCachedFrequency == omega)
            return;

        double* weights = scratch.taylorSampleWeights.data();

        // Half weight at both ends makes the dot products trapezoid sums.
        for (int i = 0; i < count; ++i)
            weights[i] = (i == 0 || i == count - 1) ? 0.5 : 1.0;

        int kept = 0;
        double firstNorm = 0.0;
        const int candidates = 2 * order + 1;

        for (int c = 0; c < candidates; ++c)
        {
            // Each candidate is built in the next free slot. A rejected one does not advance kept,
            // so the next candidate overwrites it.
            double* vector = scratch.taylorBasis.data() + (std::size_t) kept * maxKernelRun;

            for (int i = 0; i < count; ++i)
            {
                const double x = runPosition (i, count);

                // Candidates come as x, then sine and cosine pairs of rising frequency: c = 3
                // gives sin(2 omega x) and c = 4 gives cos(2 omega x) - 1. Each is zero at x = 0,
                // so no combination of them can move the curve's centre.
                if (c == 0)
                    vector[i] = x;
                else if ((c & 1) != 0)
                    vector[i] = std::sin (((c + 1) / 2) * omega * x);
                else
                    vector[i] = std::cos ((c / 2) * omega * x) - 1.0;
            }

            const double normBefore = std::sqrt (weightedDot (vector, vector, weights, count));

            if (c == 0)
                firstNorm = normBefore;

            // Gram-Schmidt runs twice because one pass loses orthogonality to rounding when a
            // candidate is nearly parallel to the accepted vectors, as sines of low frequency are
            // to x.
            for (int pass = 0; pass < 2; ++pass)
            {
                for (int b = 0; b < kept; ++b)
                {
                    const double* accepted = scratch.taylorBasis.data() + (std::size_t) b * maxKernelRun;
                    const double projection = weightedDot (vector, accepted, weights, count);

                    for (int i = 0; i < count; ++i)
                        vector[i] -= projection * accepted[i];
                }
            }

            const double normAfter = std::sqrt (weightedDot (vector, vector, weights, count));

            // Drops a candidate that the accepted vectors already explain, since normalising its
            // remainder would only amplify rounding noise. Short runs depend on this: with 3
            // samples, and all candidates zero at the middle, just two can be independent.
            if (normAfter > keepRatio * normBefore && normAfter > 0.0)
            {
                for (int i = 0; i < count; ++i)
                    vector[i] /= normAfter;

                ++kept;
            }
        }

        // The keys are stored together with the vector count and the norm, which the caller reads
        // from the scratch.
        scratch.taylorCachedCount = count;
        scratch.taylorCachedOrder = order;
        scratch.taylorCachedFrequency = omega;
        scratch.taylorBasisCount = kept;
        scratch.taylorFirstNorm = firstNorm;
    }
} // namespace

// --- tame.squeeze --------------------------------------------------------------------------

bool squeezeReference (double first, double middle, double last, int count, double* out) noexcept
{
    const double rise = middle - first;
    const double fall = last - middle;
    // Harmonic mean of the two slopes, each half being one unit wide; zero when they differ in
    // sign or one is level. Slopes 1 and 3 give 6 / 4 = 1.5.
    const double middleSlope = rise * fall > 0.0 ? 2.0 * rise * fall / (rise + fall) : 0.0;

    if (rise == fall)
    {
        for (int i = 0; i < count; ++i)
            out[i] = (first + last) / 2.0 + chebyshevAbscissa (i, count) * (last - first) / 2.0;

        return false;
    }

    for (int i = 0; i < count; ++i)
    {
        const double f = chebyshevAbscissa (i, count);
        const double g = f < 0.0 ? rise : fall;

        // Outside the bend the reference is one of the two straight lines through the middle.
        if (std::abs (f) >= bendHalfWidth)
        {
            out[i] = middle + g * f;
            continue;
        }

        // The signed width lets the same cubic serve both sides: s goes from 0 at the middle to 1
        // where the straight line takes over, and value and slope agree there.
        const double l = f < 0.0 ? -bendHalfWidth : bendHalfWidth;
        const double s = f / l;
        const double s2 = s * s;
        const double s3 = s2 * s;
        out[i] = (2.0 * s3 - 3.0 * s2 + 1.0) * middle + (s3 - 2.0 * s2 + s) * l * middleSlope +
                 (3.0 * s2 - 2.0 * s3) * (middle + l * g) + (s3 - s2) * l * g;
    }

    // Rebuilding the ends from middle plus or minus a difference can round, so the exact values
    // are put back.
    out[0] = first;
    out[count - 1] = last;
    return true;
}

// Projects the residual onto Chebyshev polynomials, tapers the coefficients, sums the series and
// subtracts a parabola so that the result is zero at -1, 0 and 1.
void chebyshevFit (const double* residual, int count, double degree, double* out, KernelScratch& scratch) noexcept
{
    // Rounding the degree up lets a fractional degree fade in its top term: 2.5 uses order 3, and
    // the taper below scales that term by 1 - 3 / 3.5, about 0.14.
    const int order = (int) clampDouble (std::ceil (degree), 1.0, maxSqueezeDegree);
    double* weights = scratch.fitWeights.data();

    if (scratch.fitWeightsCount != count)
    {
        const double halfCell = 1.0 / (count - 1);

        for (int i = 0; i < count; ++i)
        {
            // Each weight is the exact integral of the Chebyshev weight function over the sample's
            // cell, which stays finite at the ends where the function itself does not. The end
            // cells are cut off at -1 and 1.
            const double u = chebyshevAbscissa (i, count);
            weights[i] =
                (std::asin (std::min (1.0, u + halfCell)) - std::asin (std::max (-1.0, u - halfCell))) * twoOverPi;
        }

        scratch.fitWeightsCount = count;
    }

    double coefficients[maxSqueezeDegree + 1]{};
    double series[maxSqueezeDegree + 1];

    // Mirrored samples have equal weights, and their series values differ only in the sign of the
    // odd terms, so one evaluation serves both.
    for (int i = 0; i < count / 2; ++i)
    {
        const int mirror = count - 1 - i;
        chebyshevSeries (chebyshevAbscissa (i, count), order, series);

        for (int k = 0; k <= order; ++k)
        {
            const double pair = (k & 1) != 0 ? residual[i] - residual[mirror] : residual[i] + residual[mirror];
            coefficients[k] += weights[i] * series[k] * pair;
        }
    }

    if ((count & 1) != 0)
    {
        const int mid = count / 2;

        for (int k = 0; k <= order; ++k)
            coefficients[k] += weights[mid] * residual[mid] * chebyshevAtZero (k);
    }

    // The weights add up to 2, which suits every term but the constant one: a residual of 1
    // everywhere would otherwise yield a coefficient of 2.
    coefficients[0] /= 2.0;

    for (int k = 0; k <= order; ++k)
        coefficients[k] *= std::max (0.0, 1.0 - k / (degree + 1.0));

    for (int i = 0; i < count; ++i)
    {
        chebyshevSeries (chebyshevAbscissa (i, count), order, series);
        double sum = 0.0;

        for (int k = 0; k <= order; ++k)
            sum += coefficients[k] * series[k];

        out[i] = sum;
    }

    double atZero = 0.0;

    for (int k = 0; k <= order; ++k)
        atZero += coefficients[k] * chebyshevAtZero (k);

    // The three pinning values must be taken before the loop starts to overwrite the ends.
    const double mean = (out[0] + out[count - 1]) / 2.0;
    const double halfRise = (out[count - 1] - out[0]) / 2.0;

    for (int i = 0; i < count; ++i)
    {
        const double u = chebyshevAbscissa (i, count);
        out[i] -= (u * halfRise + mean) + (1.0 - u * u) * (atZero - mean);
    }
}

// Works by mixing in a single share of the reference over the whole run, chosen so that the worst
// falling step becomes level or slightly rising.
void keepMonotone (const float* input, double* output, const double* reference, int count, bool uniform) noexcept
{
    for (int i = 1; i < count; ++i)
        if (input[i] < input[i - 1] - monotoneSlack)
            return;

    double blend = 0.0;

    if (uniform)
    {
        double smallest = 0.0;

        for (int i = 1; i < count; ++i)
            smallest = std::min (smallest, output[i] - output[i - 1]);

        if (smallest >= 0.0)
            return;

        // Solves for the share at which the mixed step reaches zero. A step of -0.02 against a
        // reference step of 0.03 needs 0.02 / 0.05 = 0.4. As all reference steps are equal here,
        // the steepest fall decides for the run.
        blend = (tiny - smallest) / ((reference[count - 1] - reference[0]) / (count - 1) - smallest + tiny);
    }
    else
    {
        for (int i = 1; i < count; ++i)
        {
            const double step = output[i] - output[i - 1];

            if (step != step)
            {
                blend = 1.0; // a broken step: fall back to the reference entirely
                continue;
            }

            if (step < 0.0)
            {
                // A reference step that does not rise counts as zero, which makes the needed share
                // 1; the largest need over all steps is kept.
                const double needed = (tiny - step) / (std::max (reference[i] - reference[i - 1], 0.0) - step + tiny);
                blend = std::max (blend, needed);
            }
        }

        if (blend <= 0.0)
            return;
    }

    blend = std::min (blend, 1.0);

    for (int i = 0; i < count; ++i)
        output[i] = blend * reference[i] + (1.0 - blend) * output[i];
}

void tameSqueezeKernel (float* values, std::int32_t count, const float* controls, KernelScratch& scratch) noexcept
{
    if (!acceptsRun (values, count, minRun))
        return;

    const double squeeze = clampControl (controls[0], 0.0f, 1.0f);
    const double fit = clampControl (controls[1], 0.0f, 1.0f);
    const double degree = clampControl (controls[2], 1.0f, (float) maxSqueezeDegree);
    const int last = count - 1;
    const int mid = last / 2;
    const bool odd = (count & 1) != 0;
    const double middle = odd ? (double) values[mid] : ((double) values[mid] + values[mid + 1]) / 2.0;

    double* reference = scratch.squeezeReference.data();
    double* residual = scratch.squeezeResidual.data();
    double* fitted = scratch.squeezeFit.data();
    double* output = scratch.squeezeOutput.data();
    const float* supplied = scratch.suppliedReferenceFor (count);
    bool uniform = false;

    // A supplied reference replaces the built one and leaves uniform false, because its steps need
    // not be equal.
    if (supplied != nullptr)
        std::copy (supplied, supplied + count, reference);
    else
        uniform = !squeezeReference (values[0], middle, values[last], count, reference);

    for (int i = 0; i < count; ++i)
        residual[i] = (double) values[i] - reference[i];

    chebyshevFit (residual, count, degree, fitted, scratch);

    for (int i = 0; i < count; ++i)
    {
        // With a supplied reference, a full squeeze removes the fitted part too; otherwise the fit
        // survives. For squeeze 0.5, fit 1, residual 0.2 and fitted 0.1, the first form adds 0.075
        // to the reference and the second 0.15.
        if (supplied != nullptr)
            output[i] =
                reference[i] + (1.0 - squeeze) * ((1.0 - squeeze * fit) * residual[i] + squeeze * fit * fitted[i]);
        else
            output[i] = reference[i] + (1.0 - squeeze) * residual[i] + squeeze * fit * fitted[i];
    }

    keepMonotone (values, output, reference, count, uniform);

    if (supplied != nullptr)
    {
        for (int i = 0; i < count; ++i)
            values[i] = (float) output[i];

        return;
    }

    // The built reference passes through the ends and the middle, so those samples keep their
    // input values exactly. An even run has no middle sample, so its whole interior is written.
    for (int i = 1; i < last; ++i)
        if (!(odd && i == mid))
            values[i] = (float) output[i];
}

// --- node-state kernels --------------------------------------------------------------------

void tamePullKernel (NodeState& state, const float* controls) noexcept
{
    const float pull = clampControl (controls[0], 0.0f, 1.0f);
    // PULL 0 keeps y and PULL 1 sets it to x. For y = 0.8, x = 0.2 and PULL 0.25 the result is
    // 0.65.
    state.y = (1.0f - pull) * state.y + pull * state.x;
}

void tameGravityKernel (NodeState& state, const float* controls) noexcept
{
    // Nodes at or beyond x = -1 or 1 are left alone, and so is a node whose x is NaN.
    if (!(std::abs (state.x) < 1.0f))
        return;

    const float gravity = clampControl (controls[0], 0.0f, 1.0f);
    state.smooth = (1.0f - gravity) * state.smooth + gravity;
}

// --- tame.round ----------------------------------------------------------------------------

void prefixIntegral (const double* run, double* out, int count) noexcept
{
    if (count <= 0)
        return;

    out[0] = 0.0;

    // Sample spacing counts as 1, so a run of 2, 4, 6 gives 0, 3, 8.
    for (int k = 1; k < count; ++k)
        out[k] = out[k - 1] + (run[k - 1] + run[k]) / 2.0;
}

void tameRoundKernel (float* values, std::int32_t count, const float* controls, KernelScratch& scratch) noexcept
{
    if (!acceptsRun (values, count, minRoundRun))
        return;

    const double amount = clampControl (controls[1], 0.0f, 1.0f);
    const int last = count - 1;
    // Window width in samples, at most a quarter of the run: RADIUS 0.5 on 2049 samples gives 512.
    const double width = clampDouble (clampControl (controls[0], 0.0f, 0.5f) * 0.5 * last, 0.0, last / 4.0);

    if (width <= negligible || amount <= 0.0)
        return;

    // The padding covers half a window for each pass plus spare samples, so the second pass reads
    // only samples that the first one averaged.
    const int pad = (int) std::ceil (width) + 3;
    const int length = count + 2 * pad;
    double* padded = scratch.roundPadded.data();
    double* paddedIntegral = scratch.roundPaddedIntegral.data();
    double* firstPass = scratch.roundFirstPass.data();
    double* firstPassIntegral = scratch.roundFirstPassIntegral.data();
    double* out = scratch.roundOutput.data();

    for (int i = 0; i < count; ++i)
        padded[pad + i] = values[i];

    // Extends the run by point reflection about each end sample, so a straight line continues
    // straight and averaging does not pull the ends inward.
    for (int k = 1; k <= pad; ++k)
    {
        padded[pad - k] = 2.0 * values[0] - values[std::min (k, last)];
        padded[pad + last + k] = 2.0 * values[last] - values[std::max (last - k, 0)];
    }

    prefixIntegral (padded, paddedIntegral, length);

    const double halfWidth = width / 2.0;
    const int margin = (int) std::ceil (halfWidth);

    // Samples near the padded ends, where a window would not fit, keep their plain values.
    for (int k = 0; k < length; ++k)
        firstPass[k] = padded[k];

    for (int k = margin + 1; k <= length - margin - 2; ++k)
        firstPass[k] = (integralAt (padded, paddedIntegral, length, k + halfWidth) -
                        integralAt (padded, paddedIntegral, length, k - halfWidth)) /
                       width;

    prefixIntegral (firstPass, firstPassIntegral, length);

    for (int i = 0; i < count; ++i)
    {
        const int k = pad + i;
        const double box = (integralAt (firstPass, firstPassIntegral, length, k + halfWidth) -
                            integralAt (firstPass, firstPassIntegral, length, k - halfWidth)) /
                           width;
        out[i] = clampDouble (values[i] + amount * (box - values[i]), -1.0, 1.0);
    }

    // Has to come before the write-back, because it takes the middle value from the original
    // samples.
    restoreRoundMiddle (values, out, count, scratch);

    for (int i = 0; i < count; ++i)
        values[i] = (float) out[i];
}

// --- tame.iron -----------------------------------------------------------------------------

void tameIronKernel (float* values, std::int32_t count, const float* controls, KernelScratch& scratch) noexcept
{
    if (!acceptsRun (values, count, minRun))
        return;

    const double reach = clampControl (controls[0], 0.0f, 1.0f);
    const double edge = clampControl (controls[1], 0.0f, 1.0f);

    if (reach <= 0.0)
        return;

    // Without an edge there is no join: samples in the reach jump to the identity and the rest
    // stay. It also keeps 1 / edge in ironHalf from dividing by zero.
    if (edge <= 0.0)
    {
        for (int i = 0; i < count; ++i)
        {
            const double x = runPosition (i, count);

            if (std::abs (x) <= reach)
                values[i] = (float) x;
        }

        return;
    }

    // The right half overwrites the middle sample, which the left half still needs for its values
    // and slopes, so both read from a copy.
    float* input = scratch.ironInputCopy.data();
    std::copy (values, values + count, input);
    ironHalf (input, values, count, 1, reach, edge, scratch);
    ironHalf (input, values, count, -1, reach, edge, scratch);
    values[(count - 1) / 2] = 0.0f;
}

// --- tame.taylor ---------------------------------------------------------------------------

void tameTaylorKernel (float* values, std::int32_t count, const float* controls, KernelScratch& scratch) noexcept
{
    constexpr float minFundamental = 0.0625f;

    if (!acceptsRun (values, count, minRun))
        return;

    const double amount = clampControl (controls[0], 0.0f, 1.0f);
    const double fit = clampControl (controls[1], 0.0f, 1.0f);
    // Ties go to the even order, so 2.5 becomes 2.
    const int order = (int) clampDouble (roundHalfEven (controls[2]), 1.0, maxTaylorOrder);
    const double omega = clampControl (controls[3], minFundamental, 1.0f) * pi;

    refreshTaylorBasis (count, order, omega, scratch);

    if (scratch.taylorBasisCount == 0 || !(scratch.taylorFirstNorm > 0.0))
        return;

    const int mid = (count - 1) / 2;
    const double centre = (count & 1) != 0 ? (double) values[mid] : ((double) values[mid] + values[mid + 1]) / 2.0;
    double* centred = scratch.taylorCentred.data();
    // Uses the highpassDeviation buffer as working space; whatever it held is overwritten.
    double* fitted = scratch.highpassDeviation.data();
    const double* weights = scratch.taylorSampleWeights.data();

    for (int i = 0; i < count; ++i)
    {
        // Every basis vector is zero at x = 0, so the centre value is taken out before the
        // projection and put back through fitted.
        centred[i] = values[i] - centre;
        fitted[i] = centre;
    }

    for (int b = 0; b < scratch.taylorBasisCount; ++b)
    {
        const double* vector = scratch.taylorBasis.data() + (std::size_t) b * maxKernelRun;
        // As the basis is orthonormal, each least-squares coefficient is one dot product and no
        // system of equations has to be solved.
        const double coefficient = weightedDot (vector, centred, weights, count);

        for (int i = 0; i < count; ++i)
            fitted[i] += coefficient * vector[i];
    }

    for (int i = 0; i < count; ++i)
    {
        // FIT chooses between the identity and the fitted curve, then AMOUNT blends toward that
        // target. For x = 0.5, fitted 0.8 and FIT 0.5 the target is 0.65; a sample of 0.9 with
        // AMOUNT 0.5 becomes 0.775.
        const double target = (1.0 - fit) * runPosition (i, count) + fit * fitted[i];
        values[i] = (float) clampDouble ((1.0 - amount) * values[i] + amount * target, -1.0, 1.0);
    }
}

} // namespace shaper::algo
