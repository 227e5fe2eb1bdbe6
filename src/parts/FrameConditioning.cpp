/*
 * Turns one frame of audio into a transfer-curve table through a fixed chain of steps on a working
 * buffer. conditionFrame drives it: resample, add the closing point, smooth, take out the tilt,
 * scale by the peak, then mix with the skewed diagonal. Smoothing, detrending and mixing accept
 * only framePointCount points, so the closing point has to be added before them. Nothing is kept
 * between calls.
 */
#include "parts/FrameConditioning.h"

#include "chain/CurveTable.h"
#include "curve/CurveModel.h"
#include "curve/FrameUtilities.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace shaper::wt
{

namespace
{
    constexpr int centrePoint = 1024;
    constexpr int lastPoint = framePointCount - 1;

    // Maps a point index to the curve's input: 0 gives -1, 1024 gives 0 and 2048 gives 1.
    double pointX (int i) noexcept
    {
        return (double) i / 1024.0 - 1.0;
    }
} // namespace

void resampleFrame (const float* samples, int n, std::vector<float>& out)
{
    out.assign ((size_t) frameSampleCount, 0.0f);
    if (samples == nullptr || n < 1)
        return;
    if (n == frameSampleCount)
    {
        std::copy (samples, samples + n, out.begin());
        return;
    }

    const double ratio = (double) n / (double) frameSampleCount;
    const double width = std::max (ratio, 1.0);
    const auto support = (std::int64_t) std::ceil (3.0 * width);
    for (int i = 0; i < frameSampleCount; ++i)
    {
        // Sample centres are lined up, not first samples: with n = 1024 the ratio is 0.5, so
        // output 0 reads at -0.25 and output 1 at 0.25.
        const double p = ((double) i + 0.5) * ratio - 0.5;
        const auto base = (std::int64_t) std::floor (p);
        double sum = 0.0, weights = 0.0;
        for (std::int64_t j = base - support + 1; j <= base + support; ++j)
        {
            const double t = ((double) j - p) / width;
            if (std::abs (t) >= 3.0)
                continue;
            const double w = sincPi (t) * sincPi (t / 3.0);
            // The remainder keeps the sign of j, so a negative one is moved up by n: with n =
            // 1024, j = -1 reads sample 1023.
            auto index = j % n;
            if (index < 0)
                index += n;
            sum += w * (double) samples[index];
            weights += w;
        }
        // The cut-off kernel's weights do not add up to the same total at every position; dividing
        // by them keeps a constant level constant.
        out[(size_t) i] = weights != 0.0 ? (float) (sum / weights) : 0.0f;
    }
}

void lowPassFrame (std::vector<float>& frame, float strength)
{
    // Written as a negation so that a NaN strength also returns here.
    if (!(strength > 0.0f) || frame.size() != (size_t) framePointCount)
        return;
    float peak = 0.0f;
    for (const float v : frame)
        peak = std::max (peak, std::abs (v));
    // This scaling is not undone at the end; conditionFrame can accept that because it normalises
    // the peak later.
    if (peak > 1.0f)
        for (auto& v : frame)
            v /= peak;

    auto table = std::make_unique<CurveTable>();
    CurveTable::makeBlank (*table);
    std::copy (frame.begin(), frame.end(), table->coarse);
    table->setFlagWord (0); // the curve completes the fine section from the coarse points
    table->identity = false;

    auto curve = std::make_unique<model::CurveModel>();
    curve->setBaseTable (*table);
    curve->resetToDefault();
    curve->resetOpControls();
    curve->syncMirrors();
    curve->setAlgoValue ("curve.lp", 0, std::clamp (strength, 0.0f, 1.0f));

    CurveTable::makeBlank (*table);
    curve->bake (*table, nullptr);
    std::copy (table->coarse, table->coarse + framePointCount, frame.begin());
}

void detrendFrame (std::vector<float>& frame)
{
    if (frame.size() != (size_t) framePointCount)
        return;
    // Read before the loop, which overwrites these three points.
    const double a = frame[0], b = frame[(size_t) centrePoint], c = frame[(size_t) lastPoint];
    for (int i = 0; i < framePointCount; ++i)
    {
        const double x = pointX (i);
        const double line = x <= 0.0 ? b + (b - a) * x : b + (c - b) * x;
        frame[(size_t) i] = (float) ((double) frame[(size_t) i] - line);
    }
    // The subtraction can leave a rounding residue here, so the three points are set to exact
    // zeros.
    frame[0] = 0.0f;
    frame[(size_t) centrePoint] = 0.0f;
    frame[(size_t) lastPoint] = 0.0f;
}

void mixToTable (const std::vector<float>& frame, float skew, float amount, CurveTable& table)
{
    if (frame.size() != (size_t) framePointCount || (skew == 1.0f && amount == 0.0f))
    {
        CurveTable::makeIdentity (table);
        return;
    }
    for (int i = 0; i < framePointCount; ++i)
    {
        const float value = (float) pointX (i) * skew + frame[(size_t) i] * amount;
        table.coarse[i] = std::isfinite (value) ? std::clamp (value, -1.0f, 1.0f) : 0.0f;
    }
    table.setFlagWord (0);
    table.identity = false;
}

bool conditionFrame (const float* samples, int n, float lowPass, float skewDegrees, float amount, CurveTable& table,
                     float& amountUsed)
{
    const float skew = skewFromAngle (skewDegrees);

    std::vector<float> resampled;
    resampleFrame (samples, n, resampled);
    std::vector<float> frame (resampled);
    const auto count = resampled.size();
    // Continues the last step in a straight line: samples ending 0.2, 0.3 give 0.4. It is added
    // before the finite check below, so an overflow here is caught too.
    frame.push_back (count >= 2 ? 2.0f * resampled[count - 1] - resampled[count - 2]
                                : (count == 1 ? resampled[0] : 0.0f));

    // Samples are audio: a non-finite one carries no shape, and must not reach the table.
    for (auto& v : frame)
        if (!std::isfinite (v))
            v = 0.0f;

    lowPassFrame (frame, lowPass);
    // Runs after the low-pass, which may move the end and centre points away from zero.
    detrendFrame (frame);
    // Not only digital silence ends here: without low-pass, a constant frame of 2048 samples is
    // removed whole by the detrending.
    if (normalisePeak (frame) == 0.0f)
    {
        CurveTable::makeIdentity (table);
        amountUsed = 0.0f;
        return false;
    }

    const float limit = skewScaleLimit (frame, skew);
    // With a limit of 0.8, a request of 0.5 stays 0.5, while -1, 2 and NaN all become 0.8.
    amountUsed = amount >= 0.0f && amount <= limit ? amount : limit;
    mixToTable (frame, skew, amountUsed, table);
    return true;
}

} // namespace shaper::wt
