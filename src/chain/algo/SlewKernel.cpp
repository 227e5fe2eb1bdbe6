/*
 * Smooths a curve with a Gaussian low-pass in the sine domain, holding its end samples, then pulls
 * the middle of an odd-length run back toward its input value. gaussianSineSmooth fills
 * slewWeights and slewResidual, and one of two interchangeable transforms turns them into
 * slewDirectResult. restoreMiddle then edits the smoothed output against the untouched input, and
 * tameSlewKernel copies the inner samples back last. The stages hand data over through the
 * scratch, so two calls must not share one at the same time.
 */
#include "chain/algo/SlewKernel.h"

#include "chain/algo/Fft.h"
#include "chain/algo/KernelMath.h"
#include "chain/algo/KernelScratch.h"

#include <algorithm>
#include <cmath>

namespace shaper::algo
{

using namespace kernelmath;

namespace
{
    constexpr int minRun = 3;
    constexpr double tiny = 1e-12;
    constexpr double shrink = 0.9999999;
    constexpr int bisectionSteps = 60;

    bool isPowerOfTwo (int n) noexcept
    {
        return n > 0 && (n & (n - 1)) == 0;
    }

    /** Sine transform out[k] = sum over j = 1..N-1 of in[j] sin(pi j k / N), k = 1..N-1, through
        one N-point complex FFT: the 2N-point real transform of the zero-padded run, packed as
        even and odd samples. N is a power of two of at most 4096. */
    void sineTransformFft (const double* in, double* out, int n, KernelScratch& scratch) noexcept
    {
        double* re = scratch.slewFftReal.data();
        double* im = scratch.slewFftImag.data();

        for (int m = 0; m < n; ++m)
        {
            // in[0] is not read and counts as zero. For N = 4 the pairs are (0, in[1]), (in[2],
            // in[3]) and two pairs of zero padding.
            const int even = 2 * m;
            re[m] = even < n ? (even == 0 ? 0.0 : in[even]) : 0.0;
            im[m] = even + 1 < n ? in[even + 1] : 0.0;
        }

        fft (re, im, n, -1);

        const double* cosines = fftTwiddles();
        const double* sines = cosines + fftTwiddlePeriod / 2;
        const int stride = fftTwiddlePeriod / (2 * n);

        for (int k = 1; k < n; ++k)
        {
            // Bins k and N - k together separate the spectra of the even and odd samples; the
            // twiddle factor then joins them into the 2N-point result, whose negated imaginary
            // part is the sine sum.
            const int mirror = n - k;
            const double evenImag = (im[k] - im[mirror]) / 2.0;
            const double oddReal = (im[k] + im[mirror]) / 2.0;
            const double oddImag = -(re[k] - re[mirror]) / 2.0;
            const double wr = cosines[k * stride];
            const double wi = sines[k * stride];
            out[k] = -(evenImag + wr * oddImag + wi * oddReal);
        }
    }

    void sineSmoothFft (int count, KernelScratch& scratch) noexcept
    {
        const int n = count - 1;
        const double* weights = scratch.slewWeights.data();
        double* coefficients = scratch.slewDirectCoefficients.data();
        double* result = scratch.slewDirectResult.data();

        sineTransformFft (scratch.slewResidual.data(), coefficients, n, scratch);
        coefficients[0] = 0.0;

        for (int k = 1; k < n; ++k)
            coefficients[k] *= weights[k];

        // The sine transform is its own inverse up to a factor 2 / N, so the same routine leads
        // back. Only the inner results are written; the caller takes both ends from the input.
        sineTransformFft (coefficients, result, n, scratch);

        for (int i = 1; i < n; ++i)
            result[i] *= 2.0 / n;
    }

    /** Phi of the bisection that sizes the restoring bump's flat top. */
    double bumpProfileRatio (double xi) noexcept
    {
        // Falls steadily from nearly 1 for small xi to 2 / pi at xi = 1, which is what lets the
        // caller bisect on it. xi must be above 0, since it is a divisor.
        return (2.0 - 2.0 * std::sqrt (1.0 - xi * xi) + pi * xi - 2.0 * xi * std::asin (xi)) / (pi * xi);
    }

    // Rises from 0 at level 0 to 1 at level 1, with cosine ramps at both ends and a straight
    // stretch of slope 1 / omega between them. The two halves meet at level 0.5 only when omega
    // equals bumpProfileRatio (xi).
    double bumpProfile (double level, double xi, double omega) noexcept
    {
        const double flatStart = std::asin (xi) / pi;
        const double rampAtFlat = (1.0 - std::cos (pi * flatStart)) / (pi * xi);

        if (level <= 0.5)
        {
            if (level <= flatStart)
                return (1.0 - std::cos (pi * level)) / (pi * xi) / omega;

            return (rampAtFlat + level - flatStart) / omega;
        }

        const double rest = 1.0 - level;
        const double q = flatStart >= rest ? (1.0 - std::cos (pi * rest)) / (pi * xi) : rampAtFlat + (rest - flatStart);
        return 1.0 - q / omega;
    }
} // namespace

// Quadratic-time counterpart of sineSmoothFft for any interval count. It borrows slewFftReal as
// its sine table, whose 4096 entries cover the longest run of 4097 samples.
void sineSmoothDirect (int count, KernelScratch& scratch) noexcept
{
    const int n = count - 1;
    const int period = 2 * n;
    double* sineTable = scratch.slewFftReal.data();
    const double* residual = scratch.slewResidual.data();
    const double* weights = scratch.slewWeights.data();
    double* coefficients = scratch.slewDirectCoefficients.data();
    double* result = scratch.slewDirectResult.data();

    for (int m = 0; m < n; ++m)
        sineTable[m] = std::sin (pi * m / n);

    // sin(pi m / n) for any m, from the half-period table.
    const auto sineAt = [sineTable, n] (int m) { return m < n ? sineTable[m] : -sineTable[m - n]; };

    for (int k = 1; k < n; ++k)
    {
        double sum = 0.0;

        for (int j = 1, m = k; j < n; ++j)
        {
            sum += sineAt (m) * residual[j];
            m += k;

            // The step is below half a period, so one subtraction is enough. With n = 4 and k = 3,
            // m runs 3, 6, then 9 wrapped to 1.
            if (m >= period)
                m -= period;
        }

        coefficients[k] = weights[k] * sum;
    }

    for (int i = 1; i < n; ++i)
    {
        double sum = 0.0;

        for (int k = 1, m = i; k < n; ++k)
        {
            sum += sineAt (m) * coefficients[k];
            m += i;

            if (m >= period)
                m -= period;
        }

        result[i] = 2.0 / n * sum;
    }
}

bool gaussianSineSmooth (const float* input, double* output, int count, const float* controls, KernelScratch& scratch,
                         bool useFft) noexcept
{
    constexpr double slewBase = 2001.0;
    constexpr double slewScale = 0.0015;
    const double slew = clampControl (controls[0], 0.0f, 1.0f);
    // Spread is the Gaussian's standard deviation in units of x, where the run spans 2. It grows
    // exponentially from 0 at slew 0 to 2000 x 0.0015 = 3 at slew 1.
    const double spread = (std::pow (slewBase, slew) - 1.0) * slewScale;

    // Nothing has been written to output at this point, so a false result tells the caller to keep
    // its curve.
    if (spread <= 0.0)
        return false;

    const int last = count - 1;
    const double sigma = spread * pi / 2.0;
    double* weights = scratch.slewWeights.data();
    double* residual = scratch.slewResidual.data();

    for (int k = 0; k < last; ++k)
        weights[k] = std::exp (-(k * sigma) * (k * sigma) / 2.0);

    const double first = input[0];
    const double rise = (double) input[last] - first;

    // Taking out the line between the ends leaves a residual that is zero at both, as a sine
    // series requires. A straight input therefore passes through unsmoothed, and the line is added
    // back afterwards.
    for (int i = 0; i < count; ++i)
        residual[i] = input[i] - (first + rise * i / last);

    residual[0] = 0.0;
    residual[last] = 0.0;

    // Only runs one longer than a power of two, such as 257 or 4097, can take the FFT path.
    if (useFft && isPowerOfTwo (last) && last <= maxSlewFft)
        sineSmoothFft (count, scratch);
    else
        sineSmoothDirect (count, scratch);

    const double* smoothed = scratch.slewDirectResult.data();
    output[0] = input[0];
    output[last] = input[last];

    for (int i = 1; i < last; ++i)
        output[i] = clampDouble (first + rise * i / last + smoothed[i], -1.0, 1.0);

    return true;
}

void restoreMiddle (const float* input, double* output, int count) noexcept
{
    const int mid = (count - 1) / 2;
    const int last = count - 1;
    const double a = output[mid];
    const double target = input[mid];
    const double delta = a - target;
    const double size = std::abs (delta);

    if (!(size > tiny))
        return;

    double drop = 0.0;
    double riseMax = 0.0;
    double runningMax = input[0];
    double runningMin = input[0];

    // Finds the largest fall and the largest rise along the input. A curve that only rises or only
    // falls has one of them at zero, which makes `bump` zero and leaves out the cosine lift, as
    // that could break its single direction.
    for (int i = 0; i < count; ++i)
    {
        runningMax = std::max (runningMax, (double) input[i]);
        runningMin = std::min (runningMin, (double) input[i]);
        drop = std::max (drop, runningMax - input[i]);
        riseMax = std::max (riseMax, input[i] - runningMin);
    }

    const double hi = std::max (output[0], output[last]);
    const double lo = std::min (output[0], output[last]);
    const double room = std::max (delta > 0.0 ? a - lo : hi - a, 0.0);
    // The sine-squared correction changes by at most pi / 2 per unit of level. This limit stops it
    // from outrunning the curve's own slope, so the order of values survives; `shrink` keeps it
    // just short of the limit.
    double q = std::min (room * shrink / (size * pi / 2.0), 1.0);
    const double bump = std::min (1.0, 2.0 * std::min (riseMax, drop) / size);
    double xi = 1.0;
    double omega = 1.0;

    if (q < 1.0)
    {
        const double stretch = room / size * shrink;
        q = std::min (room / size, 1.0);
        xi = 0.0;

        // The flat-topped profile has a maximum slope of 1 / omega, which must stay within room /
        // size. With room 0.25 and size 0.2 the limit is 1.25, and the bisection seeks the
        // largest, hence smoothest, xi that fits. At a ratio of 1 or less no such profile fits, so
        // xi stays 0 and the distances are scaled linearly.
        if (stretch > 1.0)
        {
            double low = 0.0;
            double high = 1.0;

            for (int step = 0; step < bisectionSteps; ++step)
            {
                const double mu = (low + high) / 2.0;

                if (stretch >= 1.0 / bumpProfileRatio (mu))
                    low = mu;
                else
                    high = mu;
            }

            xi = low;

            if (xi > 0.0 && xi < 1.0)
                omega = bumpProfileRatio (xi);
        }
    }

    const double amount = (1.0 - bump) * q;

    for (int j = 1; j < last; ++j)
    {
        double b = output[j];
        const double x = runPosition (j, count);
        const double lift = bump > 0.0 ? bump * (std::cos (pi * x) + 1.0) / 2.0 : 0.0;
        const bool above = b > a;
        double level;

        // Level is 1 at the smoothed middle value and 0 at the end value on the sample's side or
        // beyond it. The tests on the spans avoid dividing by zero when the middle equals an end.
        if (above)
            level = hi - a <= 0.0 ? 0.0 : (hi - std::min (hi, b)) / (hi - a);
        else if (a - lo <= 0.0)
            level = a <= b ? 1.0 : 0.0;
        else
            level = (std::max (lo, b) - lo) / (a - lo);

        // Only samples on the side the middle moves toward are squeezed together, so only they
        // need the limited profile. The other side is stretched and can use the plain sine-squared
        // form.
        if (xi < 1.0 && amount > 0.0 && (delta > 0.0) == (a >= b))
        {
            double headroom = above ? hi - b : b - lo;

            if (headroom > 0.0)
            {
                if (xi > 0.0)
                    headroom -= size * amount * bumpProfile (level, xi, omega);
                else
                    headroom *= std::max (1.0 - size * amount / room, 0.0);
            }

            b = above ? hi - headroom - lift * delta : lo + headroom - lift * delta;
        }
        else
        {
            const double s = std::sin (level * pi / 2.0);
            b -= (amount * s * s + lift) * delta;
        }

        output[j] = b;
    }

    // Together the two parts cover the whole difference here, so the exact target replaces a value
    // that may carry rounding error.
    if (amount + bump >= 1.0)
        output[mid] = target;
}

void tameSlewKernel (float* values, std::int32_t count, const float* controls, KernelScratch& scratch) noexcept
{
    if (values == nullptr || count < minRun || count > maxKernelRun)
        return;

    double* output = scratch.slewOutput.data();

    if (!gaussianSineSmooth (values, output, count, controls, scratch))
        return;

    // An even run has no sample at x = 0 to restore.
    if ((count & 1) != 0)
        restoreMiddle (values, output, count);

    // The input has to stay intact until restoreMiddle has read it, hence the late copy. The end
    // samples are skipped and keep their exact values.
    for (int i = 1; i < count - 1; ++i)
        values[i] = (float) output[i];
}

} // namespace shaper::algo
