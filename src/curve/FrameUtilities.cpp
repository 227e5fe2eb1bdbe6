/*
 * Stateless arithmetic on 2049-point frames: bounding a scale under a skew, normalising to a peak,
 * the sinc factor, and padding samples with an end point.
 */
#include "curve/FrameUtilities.h"

#include <algorithm>
#include <cmath>

namespace shaper::wt
{

float skewScaleLimit (const std::vector<float>& frame, float skew) noexcept
{
    if (frame.size() != size_t (framePointCount))
        return 0.0f;
    float s = 1.0f;
    for (int i = 0; i < framePointCount; ++i)
    {
        const float v = frame[size_t (i)];
        // A zero point stays on the skew line at any scale, so it sets no bound, and it would
        // divide by zero below.
        if (v == 0.0f)
            continue;
        const float x = float (i) * 2.0f / float (frameSampleCount) - 1.0f;
        // Only the side of [-1, 1] toward which v pushes the skewed value bounds the scale.
        const float towards = v > 0.0f ? skew : -skew;
        // Solves x * towards + s * |v| <= 1 for s. With skew 0.5, v = 1 at x = 1 gives (1 - 0.5) /
        // 1 = 0.5.
        s = std::min (s, (1.0f - x * towards) / std::abs (v));
    }
    return s > 0.0f ? s : 0.0f;
}

float skewFromAngle (float degrees) noexcept
{
    if (degrees >= 45.0f)
        return 1.0f;
    if (degrees <= 0.0f)
        return 0.0f;
    return degrees / 45.0f;
}

float normalisePeak (std::vector<float>& values) noexcept
{
    float peak = 0.0f;
    for (float v : values)
        peak = std::max (peak, std::abs (v));
    if (!(peak > 0.0f))
        return 0.0f;
    const float scale = 1.0f / peak;
    for (float& v : values)
        v *= scale;
    return peak;
}

double sincPi (double u) noexcept
{
    if (std::abs (u) < 1e-12)
        return 1.0;
    const double a = 3.14159265358979323846 * u;
    return std::sin (a) / a;
}

void frameFromSamples (const std::vector<float>& source, float endValue, std::vector<float>& out)
{
    // out is cleared before source is read, so the two must be different vectors.
    out.assign (size_t (framePointCount), 0.0f);
    const size_t copied = std::min (source.size(), size_t (frameSampleCount));
    std::copy (source.begin(), source.begin() + std::ptrdiff_t (copied), out.begin());
    out[size_t (frameSampleCount)] = endValue;
}

} // namespace shaper::wt
