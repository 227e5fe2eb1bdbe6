/*
 * Reshapes a sampled curve in place with two table kernels. The high-pass subtracts a low-pass,
 * made of three mirrored box blurs, from the curve's deviation and puts the diagonal back. The
 * morphological kernel replaces each sample by a sliding maximum or minimum. Both leave runs of an
 * unaccepted length untouched and take their working memory from the caller's scratch object.
 */
#include "chain/algo/FilterKernels.h"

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

    bool acceptsRun (const float* values, int count) noexcept
    {
        return values != nullptr && count >= minRun && count <= maxKernelRun;
    }

    /** Index k reflected about the end samples of a run of n (period 2(n - 1)). */
    int reflectIndex (long long index, int count) noexcept
    {
        const long long period = 2LL * (count - 1);
        // The remainder keeps the sign of the index, hence the correction below. With 5 samples
        // the period is 8, so index -2 and index 6 both map to 2. The run needs at least 2
        // samples, or the period would be 0.
        long long k = index % period;

        if (k < 0)
            k += period;

        if (k > count - 1)
            k = period - k;

        return (int) k;
    }

    /** One pass of the monotone-queue extremum filter: out[j] = extremum of in[j-e..j+e] that
        exist, then blended by f toward the extremum over one more sample each side. */
    template <typename Better>
    void extremumPass (const float* in, float* out, int count, int reach, double fraction, std::int32_t* queue,
                       Better better) noexcept
    {
        int head = 0;
        int tail = 0;
        int next = 0;

        // The queue holds indexes whose samples get strictly worse from head to tail, so the head
        // is the window's extremum. Each index enters once, which keeps the pass linear and needs
        // room for `count` entries. `in` and `out` must be separate, because samples behind j are
        // read again.
        for (int j = 0; j < count; ++j)
        {
            for (; next < count && next <= j + reach; ++next)
            {
                while (tail > head && !better (in[queue[tail - 1]], in[next]))
                    --tail;

                queue[tail++] = next;
            }

            // Drops indexes that have left the window. The queue cannot run empty, as its last
            // index is never below j.
            while (queue[head] < j - reach)
                ++head;

            const float inner = in[queue[head]];
            float outer = inner;

            if (j - reach - 1 >= 0 && better (in[j - reach - 1], outer))
                outer = in[j - reach - 1];

            if (j + reach + 1 < count && better (in[j + reach + 1], outer))
                outer = in[j + reach + 1];

            out[j] = (float) (inner + (outer - inner) * fraction);
        }
    }
} // namespace

void boxBlurMirrored (const double* in, double* out, int count, double halfWidth) noexcept
{
    const double wholeSpan = std::floor (halfWidth);
    const double fraction = halfWidth - wholeSpan;
    const auto reach = (long long) wholeSpan;
    // The weights add up to 1, so a constant run is unchanged: half-width 1.25 gives three full
    // samples and two edges of 0.25, hence 1 / 3.5.
    const double weight = 1.0 / (2.0 * wholeSpan + 1.0 + 2.0 * fraction);
    double sum = 0.0;

    for (long long k = -reach; k <= reach; ++k)
        sum += in[reflectIndex (k, count)];

    for (int i = 0; i < count; ++i)
    {
        // Slides the sum by one: the sample entering on the right is added and the one leaving on
        // the left is removed.
        if (i > 0)
            sum += in[reflectIndex (i + reach, count)] - in[reflectIndex (i - reach - 1, count)];

        const double edges = in[reflectIndex (i - reach - 1, count)] + in[reflectIndex (i + reach + 1, count)];
        out[i] = weight * (sum + fraction * edges);
    }
}

void filterHighpassKernel (float* values, std::int32_t count, const float* controls, KernelScratch& scratch) noexcept
{
    if (!acceptsRun (values, count))
        return;

    const double cut = clampControl (controls[0], 0.0f, 1.0f);
    // Maps the cut exponentially to a blur width: for 7 samples, cut 0 gives 24, cut 0.5 gives 4
    // and cut 1 gives 0.
    const double halfWidth = std::pow (4.0 * (count - 1) + 1.0, 1.0 - cut) - 1.0;
    const int mid = (count - 1) / 2;
    double* deviation = scratch.highpassDeviation.data();
    double* passA = scratch.highpassPassA.data();
    double* passB = scratch.highpassPassB.data();
    double* lowpass = scratch.taylorCentred.data();

    for (int i = 0; i < count; ++i)
        deviation[i] = values[i] - runPosition (i, count);

    if (halfWidth > 0.0)
    {
        boxBlurMirrored (deviation, passA, count, halfWidth);
        boxBlurMirrored (passA, passB, count, halfWidth);
        boxBlurMirrored (passB, lowpass, count, halfWidth);
    }
    else
    {
        // With no blur the low-pass equals the deviation, so the detail cancels and a shifted
        // diagonal remains.
        std::copy (deviation, deviation + count, lowpass);
    }

    // Taken so that the middle sample keeps its input value, apart from the final clamp.
    const double middleDeviation = deviation[mid];
    const double middleDetail = deviation[mid] - lowpass[mid];

    for (int i = 0; i < count; ++i)
    {
        const double y = runPosition (i, count) + middleDeviation + (deviation[i] - lowpass[i]) - middleDetail;
        values[i] = (float) clampDouble (y, -1.0, 1.0);
    }
}

void filterMorphoKernel (float* values, std::int32_t count, const float* controls, KernelScratch& scratch) noexcept
{
    constexpr float reachPerRun = 0.125f;

    if (!acceptsRun (values, count))
        return;

    const float width = clampControl (controls[0], -1.0f, 1.0f);

    if (width == 0.0f)
        return;

    // Squaring makes the reach independent of the sign and caps it at an eighth of the run. Width
    // 0.5 over 101 samples gives 3.125: reach 3, fraction 0.125.
    const float span = width * width * (float) (count - 1) * reachPerRun;
    const int reach = (int) std::floor (span);
    const double fraction = span - (float) reach;
    float* input = scratch.morphoInputCopy.data();
    std::copy (values, values + count, input);

    if (width > 0.0f)
        extremumPass (input, values, count, reach, fraction, scratch.morphoQueue.data(),
                      [] (float a, float b) { return a > b; });
    else
        extremumPass (input, values, count, reach, fraction, scratch.morphoQueue.data(),
                      [] (float a, float b) { return a < b; });
}

} // namespace shaper::algo
