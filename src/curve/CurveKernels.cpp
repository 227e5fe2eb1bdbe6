/*
 * Smooths a sampled curve with a windowed-sinc low pass, predicts that filter's frequency
 * response, and rotates a curve and reads it back. An amount becomes a span, which sets both the
 * kernel's width in samples and the shape of its tap table, and the filter and its response must
 * derive these alike. The filter works in buffers that LowPassWork::reserve sizes beforehand, and
 * passes its input through if they are too small. rotateCurve produces the xs and ys that
 * rotatedLookup can search, provided it reports them as monotonic.
 */
#include "curve/CurveKernels.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{

namespace
{
    constexpr int halfTaps = 32;
    constexpr float tapStep = 1.0f / (float) halfTaps;
    constexpr float sharedCutoff = 4.0f;
    constexpr float maxCurveSpan = 512.0f;
    constexpr float minCurveSpan = 3.0f;
    constexpr float responseFloorAmount = 1.0e-4f;
    constexpr double pi = 3.14159265358979323846;
    constexpr float rotationLimitRadians = 1.3962634f; // 80 degrees when no slope limits the turn
    constexpr float rotationShare = 0.98f;
    constexpr float twoPiSquared = 19.73921f;

    // ln (512/3) / ln (1024/3): the exponent that makes the span land exactly on 3 at amount 1.
    const float spanExponent = std::log (170.66667f) / std::log (341.33334f);

    // Serves each span of 4 or more: there the taps keep their shape and only the kernel's width
    // changes. Below 4 the width stays fixed and lowPassFilter builds a local table with a lower
    // cutoff instead.
    const SincTable sharedTable = []
    {
        SincTable table{};
        fillSincWindow (table.data(), sharedCutoff);
        return table;
    }();

    // Reads as zero outside the table, which lets the summation by parts step one tap past either
    // end.
    float tap (const float* table, int i) noexcept
    {
        return (i < -halfTaps || i > halfTaps) ? 0.0f : table[i + halfTaps];
    }

    // Continues the input beyond its ends by odd reflection about the end points, so that straight
    // lines stay straight and the ends stay where they are.
    float reflected (const float* v, int n, long j) noexcept
    {
        // For v = {1, 3} and j = -1, the first pass sets offset to 2, sign to -1 and j to 1, so
        // the result is 2 - 3 = -1, on the same straight line.
        const long last = n - 1;
        float offset = 0.0f;
        float sign = 1.0f;

        // Each reflection maps j closer to the range; the loop ends once it lands inside.
        for (;;)
        {
            if (j < 0)
            {
                offset += sign * 2.0f * v[0];
                sign = -sign;
                j = -j;
            }
            else if (j > last)
            {
                offset += sign * 2.0f * v[last];
                sign = -sign;
                j = 2 * last - j;
            }
            else
            {
                return offset + sign * v[j];
            }

            // With a single sample, j would bounce between -1 and 1 forever.
            if (last == 0)
                return offset + sign * v[0];
        }
    }

    double interpolated (const float* e, int length, double position) noexcept
    {
        position = std::clamp (position, 0.0, (double) (length - 1));
        // k stops at length - 2 so that e[k + 1] exists; the last position is reached with f = 1.
        const int k = std::min ((int) position, length - 2);
        const double f = position - k;
        return e[k] + (double) (e[k + 1] - e[k]) * f;
    }

    double integralAt (const float* e, const double* integral, int length, double position) noexcept
    {
        position = std::clamp (position, 0.0, (double) (length - 1));
        const int k = std::min ((int) position, length - 2);
        const double f = position - k;
        // Exact area under the straight segments up to position. At f = 1 it equals the trapezoid
        // step that built the running integral, so the pieces join without a jump.
        return integral[k] + e[k] * f + (double) (e[k + 1] - e[k]) * f * f * 0.5;
    }
} // namespace

void LowPassWork::reserve()
{
    extended.resize (maxExtended);
    integral.resize (maxExtended);
    accumulator.resize (maxInput);
    output.resize (maxInput);
}

// Writes the taps of a Blackman-windowed sinc and, at index sincTaps, their sum. Dividing by that
// sum keeps constant input unchanged.
void fillSincWindow (float* destination, float c) noexcept
{
    float sum = 0.0f;

    for (int i = -halfTaps; i <= halfTaps; ++i)
    {
        const float t = (float) i * tapStep;
        const float window = 0.42f + 0.5f * std::cos ((float) pi * t) + 0.08f * std::cos (2.0f * (float) pi * t);
        const float argument = c * (float) pi * t;
        const float value = i == 0 ? window : window * std::sin (argument) / argument;
        destination[i + halfTaps] = value;
        sum += value;
    }

    destination[sincTaps] = sum;
}

const SincTable& sharedSincWindow() noexcept
{
    return sharedTable;
}

// Amount 0 gives 512 and amount 1 gives 512 / 170.67 = 3, falling in between. A non-finite amount
// counts as 0.
float lowPassSpan (float amount) noexcept
{
    const float u = std::clamp (std::isfinite (amount) ? amount : 0.0f, 0.0f, 1.0f);
    const float p = u - (1.0f - spanExponent) * u * u * u;
    return std::max (minCurveSpan, maxCurveSpan * std::pow (3.0f / 1024.0f, p));
}

// Half the kernel's width in samples. For n = 2049 it grows from 2 * 2048 / 512 = 8 at amount 0 to
// 1024 once the span has fallen to 4, where it stops.
double lowPassHalfWidth (int n, float amount) noexcept
{
    return 4.0 * 0.5 * (double) (n - 1) / std::max (4.0, (double) lowPassSpan (amount));
}

void lowPassFilter (const float* samples, int n, float amount, LowPassWork& work, double* destination) noexcept
{
    if (n <= 0)
        return;

    if (n == 1 || n > LowPassWork::maxInput || (int) work.extended.size() < LowPassWork::maxExtended)
    {
        // Nothing to smooth, or no room reserved: pass the input through rather than allocate.
        for (int j = 0; j < n; ++j)
            destination[j] = samples[j];
        return;
    }

    const float span = lowPassSpan (amount);
    const double halfWidth = lowPassHalfWidth (n, amount);
    // The outermost read lies 32.5 tap spacings from the centre, and 1.03125 is 33/32, so the
    // margin covers it with room for interpolation.
    const int margin = (int) std::ceil (1.03125 * halfWidth) + 2;
    const int length = n + 2 * margin;

    float* e = work.extended.data();
    for (int j = 0; j < length; ++j)
        e[j] = reflected (samples, n, (long) j - margin);

    SincTable local{};
    const float* w = sharedTable.data();
    if (span < sharedCutoff)
    {
        fillSincWindow (local.data(), span);
        w = local.data();
    }
    const double sum = w[sincTaps];
    const double tapSpacing = halfWidth / halfTaps;

    // Taps no more than one sample apart can read the interpolated input directly without skipping
    // any samples.
    if (tapSpacing <= 1.0)
    {
        for (int j = 0; j < n; ++j)
        {
            double acc = 0.0;
            for (int i = -halfTaps; i <= halfTaps; ++i)
                acc += w[i + halfTaps] * interpolated (e, length, j + margin + i * tapSpacing);
            destination[j] = acc / sum;
        }
        return;
    }

    // Taps wider than a sample stand for the mean of the input over their own interval, taken from
    // the running integral (summation by parts keeps the cost at 66 terms per sample).
    double* integral = work.integral.data();
    integral[0] = 0.0;
    for (int k = 0; k + 1 < length; ++k)
        integral[k + 1] = integral[k] + (e[k] + e[k + 1]) * 0.5;

    const double scale = (double) halfTaps / halfWidth;
    for (int j = 0; j < n; ++j)
    {
        const double centre = integralAt (e, integral, length, j + margin);
        double acc = 0.0;
        for (int i = -halfTaps; i <= halfTaps + 1; ++i)
        {
            // Each term sits on the border between two taps and carries the difference of their
            // weights. These differences add up to zero, so subtracting centre leaves the result
            // unchanged but keeps the summed numbers small, which limits rounding error.
            const double weight = (double) tap (w, i - 1) - (double) tap (w, i);
            acc += weight * scale * (integralAt (e, integral, length, j + margin + (i - 0.5) * tapSpacing) - centre);
        }
        destination[j] = acc / sum;
    }
}

void lowPassCurve (float* samples, int n, const float* controls, LowPassWork& work, float* destination) noexcept
{
    if (n <= 0)
        return;

    float* out = destination != nullptr ? destination : samples;
    // The end values are saved before any write because out may be the same array as samples. They
    // are put back at the end, so filtering never moves the curve's end points.
    const float first = samples[0];
    const float last = samples[n - 1];
    double* filtered = work.output.size() >= (size_t) n ? work.output.data() : nullptr;

    if (filtered == nullptr)
    {
        if (out != samples)
            std::copy (samples, samples + n, out);
        return;
    }

    lowPassFilter (samples, n, controls != nullptr ? controls[0] : 0.0f, work, filtered);

    for (int j = 0; j < n; ++j)
        out[j] = (float) filtered[j];

    out[0] = first;
    out[n - 1] = last;
}

float lowPassResponse (float amount, float frequency) noexcept
{
    if (amount <= responseFloorAmount)
        return 1.0f;

    const float span = lowPassSpan (amount);
    SincTable table{};
    fillSincWindow (table.data(), std::min (span, sharedCutoff));
    // Kernel half-width where the whole curve spans 2 units, so frequency counts cycles across the
    // whole curve.
    const double k = 4.0 / std::max (4.0, (double) span);
    const double halfFrequency = frequency * 0.5;

    double response = 0.0;
    for (int i = -halfTaps; i <= halfTaps; ++i)
        response += table[(size_t) (i + halfTaps)] * std::cos (2.0 * pi * halfFrequency * (i / (double) halfTaps) * k);

    double boxFactor = 1.0;
    const double boxArgument = pi * halfFrequency * k / halfTaps;
    // Models the averaging done by the running-integral path. The threshold 1/1024 is one sample
    // at n = 2049, matching the filter's switch at a tap spacing of 1. The second test avoids 0 /
    // 0 at frequency 0.
    if (k / halfTaps > std::ldexp (1.0, -10) && std::abs (boxArgument) >= 1.0e-6)
        boxFactor = std::abs (std::sin (boxArgument) / boxArgument);

    return (float) (std::abs (response / table[sincTaps]) * boxFactor);
}

// Fourier transform of a Gaussian with variance a * a / 6, giving 1 at amount 0.
float lowPassGaussianResponse (float amount, float frequency) noexcept
{
    const float a = std::clamp (amount, 0.0f, 1.0f);
    const float halfFrequency = frequency * 0.5f;
    return std::exp (-twoPiSquared * a * a * halfFrequency * halfFrequency / 6.0f);
}

bool rotateCurve (float* xs, float* ys, float control) noexcept
{
    constexpr float samplesPerUnit = 1024.0f;
    float steepest = -HUGE_VALF;
    float shallowest = HUGE_VALF;

    for (int k = 0; k + 1 < runTableSize; ++k)
    {
        const float slope = (ys[k + 1] - ys[k]) * samplesPerUnit;
        steepest = std::max (steepest, slope);
        shallowest = std::min (shallowest, slope);
    }

    // A segment of slope s turns vertical at atan (1 / s), so the steepest rise limits positive
    // turns and the steepest fall negative ones. With a steepest slope of 1, control 1 turns by
    // 0.98 * 45 = 44.1 degrees. Controls beyond 1 in size can fold the curve back, which the
    // return value reports. The slopes must be read first, as the loop below overwrites ys.
    const float up = steepest > 0.0f ? std::atan (1.0f / steepest) : rotationLimitRadians;
    const float down = shallowest < 0.0f ? std::atan (-1.0f / shallowest) : rotationLimitRadians;
    const float r = std::isfinite (control) ? control : 0.0f;
    const float angle = r * rotationShare * (r >= 0.0f ? up : down);
    const float cosine = std::cos (angle);
    const float sine = std::sin (angle);

    bool monotonic = true;
    for (int k = 0; k < runTableSize; ++k)
    {
        const float x = (float) k * 2.0f / 2048.0f - 1.0f;
        const float y = ys[k];
        xs[k] = x * cosine - y * sine;
        ys[k] = x * sine + y * cosine;
        if (k > 0 && xs[k] < xs[k - 1])
            monotonic = false;
    }

    return monotonic;
}

float rotatedLookup (const float* xs, const float* ys, int n, bool useHint, float x, RotationHint& hint) noexcept
{
    if (n < 2)
        return x;
    // Written negated so that NaN also returns here.
    if (!(x > xs[0]))
        return ys[0];
    if (x >= xs[n - 1])
        return ys[n - 1];

    // Keeps xs[low] <= x < xs[high], so xs must not descend.
    auto bisect = [xs, x] (int low, int high)
    {
        while (high - low > 1)
        {
            const int middle = (low + high) / 2;
            if (xs[middle] <= x)
                low = middle;
            else
                high = middle;
        }
        return low;
    };

    int j = 0;
    if (useHint)
    {
        constexpr int maxForwardSteps = 8;
        // A hint from another table or out of range falls back to 0. A stale one costs only time,
        // since the search checks x against the current xs either way.
        const int start = (hint.xs == xs && hint.index >= 0 && hint.index <= n - 2) ? hint.index : 0;

        if (x >= xs[start])
        {
            j = start;
            for (int step = 0; step < maxForwardSteps && j + 1 < n - 1 && x >= xs[j + 1]; ++step)
                ++j;
            j = bisect (j, x < xs[j + 1] ? j + 1 : n - 1);
        }
        else
        {
            j = bisect (0, start);
        }

        hint.xs = xs;
        hint.index = j;
    }
    else
    {
        j = bisect (0, n - 1);
    }

    const float step = xs[j + 1] - xs[j];
    const float y = step > 0.0f ? ys[j] + (ys[j + 1] - ys[j]) * (x - xs[j]) / step : ys[j];
    return std::clamp (y, -1.0f, 1.0f);
}

float lookupRunTable (const float* table, float x) noexcept
{
    constexpr float lastIndex = (float) (runTableSize - 1);
    float position = (x + 1.0f) * 0.5f * lastIndex;
    position = position > 0.0f ? std::min (position, lastIndex) : 0.0f; // NaN lands on the first sample

    const int k = (int) position;
    const float f = position - (float) k;
    // A hit on a grid point returns the stored sample exactly, without touching its neighbour.
    if (f == 0.0f)
        return table[k];

    return table[k] + (table[std::min (k + 1, runTableSize - 1)] - table[k]) * f;
}

} // namespace shaper::model
