/*
 * Finds the period of a signal block by comparing it with shifted copies of itself. setMaxLag must
 * size the work arrays before detect can return anything but an empty result. detect averages the
 * input down into decimated, fills nsdf with one similarity value per lag, collects the peaks in
 * keyLags and keyValues, then picks and refines one of them. Lags count decimated samples until
 * the last step scales them back to input samples.
 */
#include "scope/PeriodDetector.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace scope::kit
{

PeriodDetector::PeriodDetector (double low, double high, float minimumClarity, int samplesPerStep)
    : minHz (low)
    , maxHz (high)
    , clarityMin (minimumClarity)
    , decimation (samplesPerStep > 0 ? samplesPerStep : 1)
{
    if (minHz > maxHz)
        std::swap (minHz, maxHz);
}

void PeriodDetector::setMaxLag (int n)
{
    maxLag = std::max (0, n);
    // detect uses at most maxLag / decimation points, so these lengths hold its lags and peaks
    // without allocating there.
    const auto length = (size_t) (maxLag / decimation + 1);
    decimated.assign (length, 0.0f);
    nsdf.assign (length, 0.0f);
    keyLags.assign (length, 0);
    keyValues.assign (length, 0.0f);
}

PeriodDetector::Result PeriodDetector::detect (const float* signal, int n, double sampleRate) noexcept
{
    constexpr int fewestAnalysed = 8;
    constexpr double silentEnergy = 1.0e-12;
    constexpr float firstRepeatShare = 0.85f;

    if (signal == nullptr || n < 1 || sampleRate <= 0.0 || maxLag < 1)
        return {};
    const int m = std::min (maxLag, n) / decimation;
    if (m < fewestAnalysed)
        return {};

    for (int j = 0; j < m; ++j)
    {
        float sum = 0.0f;
        for (int k = 0; k < decimation; ++k)
        {
            // A NaN or infinite sample counts as 0, so it cannot spread into the correlation sums.
            const float x = signal[j * decimation + k];
            sum += std::isfinite (x) ? x : 0.0f;
        }
        decimated[(size_t) j] = sum / (float) decimation;
    }

    // The longest lag looked at covers 1.25 periods of the lowest frequency.
    const int maxTau = std::min (m - 2, (int) std::trunc (std::ceil (sampleRate / decimation / minHz * 1.25)));
    // At 48000 Hz with decimation 4 and a lowest frequency of 50 Hz, maxTau is 12000 / 50 * 1.25 =
    // 300, provided m is at least 302.
    if (maxTau < 4)
        return {};

    const float* d = decimated.data();
    for (int tau = 0; tau <= maxTau; ++tau)
    {
        double products = 0.0;
        double energy = 0.0;
        for (int j = 0; j < m - tau; ++j)
        {
            products += (double) d[j] * (double) d[j + tau];
            energy += (double) d[j] * (double) d[j] + (double) d[j + tau] * (double) d[j + tau];
        }
        // Dividing by the energy of the two overlapping parts keeps the value within -1 to 1
        // whatever the loudness; an exact repeat gives 1, silence 0.
        nsdf[(size_t) tau] = energy > silentEnergy ? (float) (2.0 * products / energy) : 0.0f;
    }

    // Skip the first positive lobe, which holds lag 0.
    int tau = 1;
    while (tau <= maxTau && nsdf[(size_t) tau] > 0.0f)
        ++tau;

    // One key maximum per later run of positive values.
    int keys = 0;
    while (tau <= maxTau)
    {
        while (tau <= maxTau && nsdf[(size_t) tau] <= 0.0f)
            ++tau;
        if (tau > maxTau)
            break;
        int best = tau;
        while (tau <= maxTau && nsdf[(size_t) tau] > 0.0f)
        {
            if (nsdf[(size_t) tau] > nsdf[(size_t) best])
                best = tau;
            ++tau;
        }
        keyLags[(size_t) keys] = best;
        keyValues[(size_t) keys] = nsdf[(size_t) best];
        ++keys;
    }
    if (keys == 0)
        return {};

    const float largest = *std::max_element (keyValues.begin(), keyValues.begin() + keys);
    if (!(largest > 0.0f))
        return {};
    int chosen = 0;
    // The loop ends at the latest on the largest value itself. With peaks 0.90 and 0.98 the limit
    // is 0.833, so the earlier 0.90 wins.
    while (keyValues[(size_t) chosen] < firstRepeatShare * largest)
        ++chosen;

    const int lagIndex = keyLags[(size_t) chosen];
    double lag = lagIndex;
    double value = keyValues[(size_t) chosen];
    if (lagIndex > 0 && lagIndex + 1 <= maxTau)
    {
        const double a = nsdf[(size_t) lagIndex - 1];
        const double b = nsdf[(size_t) lagIndex];
        const double c = nsdf[(size_t) lagIndex + 1];
        const double den = a - 2.0 * b + c;
        if (std::abs (den) > 1.0e-12)
        {
            // Neighbours 0.80, 0.90 and 0.86 give den -0.14, delta about 0.21 and value about
            // 0.903.
            const double delta = std::clamp (0.5 * (a - c) / den, -0.5, 0.5);
            value = b - 0.25 * (a - c) * delta;
            lag = lagIndex + delta;
        }
    }
    if (!(lag > 0.0))
        return {};

    Result result;
    result.periodSamples = lag * decimation;
    result.frequencyHz = sampleRate / result.periodSamples;
    result.clarity = (float) std::clamp (value, 0.0, 1.0);
    if (!std::isfinite (result.frequencyHz) || !std::isfinite (result.periodSamples) || !std::isfinite (result.clarity))
        return {};
    // A result outside the range or below the clarity limit keeps its numbers; just valid is
    // false.
    result.valid =
        result.frequencyHz >= 0.98 * minHz && result.frequencyHz <= 1.02 * maxHz && result.clarity >= clarityMin;
    return result;
}

} // namespace scope::kit
