#pragma once

#include <vector>

namespace shaper
{
class CurveTable;
} // namespace shaper

namespace shaper::wt
{

// Conditioning: one frame of audio samples becomes a transfer-curve table that stays inside
// [-1, 1]. Pure functions of the message thread; the low-pass step builds and bakes a curve model.

/** Resamples n samples (the frame wraps around) to exactly 2048 points with a windowed-sinc kernel
    widened for downsampling; 2048 samples are copied. n below 1 gives 2048 zeros. */
void resampleFrame (const float* samples, int n, std::vector<float>& out);

/** Smooths a 2049-point frame through the "curve.lp" algorithm at strength 0..1 (scaled to a peak
    of 1 first when it exceeds 1); other sizes and strengths of 0 or less leave it unchanged. */
void lowPassFrame (std::vector<float>& frame, float strength);

/** Removes the frame's tilt: the two lines through the points at -1, 0 and +1 are taken out, which
    leaves those three points exactly 0. Only for 2049 points. */
void detrendFrame (std::vector<float>& frame);

/** Point i = x_i skew + v_i amount, clamped to [-1, 1]; skew 1 with amount 0 gives the identity.
    The table's flag word is cleared (its fine section is its owner's to complete) and it is not
    marked identity. Frames of another size give the identity. */
void mixToTable (const std::vector<float>& frame, float skew, float amount, CurveTable& table);

/** The whole chain: skew from degrees, resample, extrapolated 2049th point, low-pass, detrend,
    normalise, limit and mix. amountUsed receives the amount applied (a negative request or one past
    the limit takes the limit). False, with the table the identity, for a silent frame. */
bool conditionFrame (const float* samples, int n, float lowPass, float skewDegrees, float amount, CurveTable& table,
                     float& amountUsed);

} // namespace shaper::wt
