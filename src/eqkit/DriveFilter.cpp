/*
 * Runs audio one sample at a time through one of three nonlinear filters, picked by r[0] of the
 * record, and computes the matching linear magnitude. processDrive chooses the kernel, and
 * driveRingOut calls it with silence and clears the state once it has decayed. The kernels share
 * one DriveFilterState but lay out z differently, so a state written in one mode has no meaning in
 * another. driveMagnitude leaves the saturation out, so it describes the response to small
 * signals.
 */
#include "eqkit/DriveFilter.h"
#include "eqkit/SampleRate.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace eqkit
{

namespace
{
    constexpr float flushThreshold = 1.0e-15f;
    constexpr int solverIterations = 8;
    constexpr double solverTolerance = 1.0e-9;

    // A four-pole diode ladder solved with its feedback in one step (no unit delay in the loop).
    float processDiode (const std::array<float, 14>& r, DriveFilterState& s, float x) noexcept
    {
        auto& z = s.z;
        const float g = r[3], k = r[10];
        // Only the input saturates in this kernel: tanh bounds it, then r[12], the inverse of the
        // drive gain r[11], brings small signals back to their level. With a drive of 4, an input
        // of 0.01 stays near 0.01 while an input of 1 becomes about 0.25.
        const float a = std::tanh (x * r[11]) * r[12];
        // p4, p3 and p1 gather what the integrators hold from earlier samples, which lets y be
        // solved with this sample's own feedback included. They must be read before any z is
        // rewritten below.
        const float p4 = (z[2] * r[2] + z[3] * r[2] * g) * r[4];
        const float p3 = (z[1] * r[2] + p4 * g) * r[5];
        const float p1 = (z[0] * r[2] + 2.0f * g * p3) * r[6];
        const float y = (r[4] * g * g * p3 + (p4 * g + z[3] * r[2]) + p1 * r[7] + a * r[8]) * r[9];
        z[3] = 2.0f * y - z[3];
        const float q1 = (a - y * k) * (2.0f * g * r[6]) + p1;
        z[0] = 2.0f * q1 - z[0];
        const float q2 = r[5] * g * q1 + p3;
        z[1] = 2.0f * q2 - z[1];
        z[2] = 2.0f * (q2 * r[4] * g + p4) - z[2];
        return y * r[13];
    }

    // Two integrators around a saturating feedback element; the implicit equation is solved by
    // Newton's method from the previous sample's solution.
    float processSallenKey (const std::array<float, 14>& r, DriveFilterState& s, float x) noexcept
    {
        auto& z = s.z;
        const double gx = (double) r[11] * x;
        const double h = ((double) z[0] * r[3] * r[3] - (double) z[1] * r[3] + r[4] * gx) * r[10];
        // The previous root is a close first guess while the input moves slowly, and the fixed
        // iteration limit bounds the cost of a sample in any case.
        double v = s.w;
        for (int i = 0; i < solverIterations; ++i)
        {
            const double f = v - (r[7] * std::asinh (v) + r[6] * v) * r[5] - h;
            const double slope = 1.0 - (r[7] / std::sqrt (v * v + 1.0) + r[6]) * r[5];
            const double step = f / slope;
            v -= step;
            if (std::abs (step) < solverTolerance)
                break;
        }
        s.w = v;
        const float u1 = (float) ((r[7] * std::asinh (v) + r[6] * v + gx) * r[2] + (double) z[0] * r[3]);
        // Each state is rewritten only after its stage output exists: u1 needs the old z[0], and
        // u2 needs the old z[1].
        z[0] = 2.0f * u1 - z[0];
        const float u2 = u1 * r[2] + z[1] * r[3];
        z[1] = 2.0f * u2 - z[1];
        return r[12] * u2 * r[13];
    }

    // Four saturating one-pole stages with the resonance fed back from the recent outputs.
    float processTransistor (const std::array<float, 14>& r, DriveFilterState& s, float x) noexcept
    {
        // z holds five groups of four: the integrators, the stages' last inputs, their last
        // saturated outputs, the last four values of xs, and the last four outputs of the fourth
        // stage, the last two groups newest first.
        auto& z = s.z;
        const float k = r[10], g = r[3], e = r[5];
        const float xs = r[11] * r[8] * x;
        const float kg = k * r[4];
        const float g2 = g * g, g3 = g2 * g, g4 = g3 * g;
        // The weights 1, 4, 6, 4, 1 on xs and its history are the binomial coefficients of a
        // fourth power, matching four equal stages. Only past outputs enter, so no iteration is
        // needed.
        const float fb = 4.0f * e * z[14] + 4.0f * e * z[12] + xs - 4.0f * (g + kg) * k * z[16] + 6.0f * e * z[13] -
                         6.0f * (g2 + kg) * k * z[17] - 4.0f * (g3 + kg) * k * z[18] + e * z[15] -
                         (g4 + kg) * k * z[19];
        float h = -std::tanh (fb * r[6] * r[9]);
        const float l = r[2];
        float m = h;
        for (int i = 0; i < 3; ++i)
        {
            const float t = (h - l * z[4 + i] - (1.0f - l) * z[8 + i]) * r[7];
            const float u = t + z[i];
            z[i] = u + t;
            m = std::tanh (u * r[9]);
            z[4 + i] = h;
            z[8 + i] = m;
            h = m;
        }
        const float t = (m - r[2] * z[7] - (1.0f - r[2]) * z[11]) * r[7];
        const float u = t + z[3];
        z[3] = t + u;
        const float v = std::tanh (u * r[9]);
        z[7] = m;
        z[11] = v;

        // The histories shift from the oldest entry up; the reverse order would copy the newest
        // value into every place.
        z[15] = z[14];
        z[14] = z[13];
        z[13] = z[12];
        z[12] = xs;
        z[19] = z[18];
        z[18] = z[17];
        z[17] = z[16];
        z[16] = u;
        return u * r[12] * r[9] * r[13];
    }
} // namespace

float DriveFilterState::peak() const noexcept
{
    float largest = 0.0f;
    for (const float value : z)
        largest = std::max (largest, std::abs (value));
    return std::max (largest, (float) std::abs (w));
}

float processDrive (const DriveFilterRecord& record, DriveFilterState& state, float x) noexcept
{
    const auto& r = record.r;
    if (r[1] == 0.0f)
        return x;
    if (r[0] == 2.0f)
        return processTransistor (r, state, x);
    if (r[0] == 1.0f)
        return processSallenKey (r, state, x);
    return processDiode (r, state, x);
}

float driveRingOut (const DriveFilterRecord& record, DriveFilterState& state) noexcept
{
    const float y = processDrive (record, state, 0.0f);
    if (state.peak() < flushThreshold)
        state = DriveFilterState{};
    return y;
}

bool driveRecordsEqual (const DriveFilterRecord& a, const DriveFilterRecord& b) noexcept
{
    for (std::size_t i = 0; i < a.r.size(); ++i)
        if (!(a.r[i] == b.r[i]))
            return false;
    return true;
}

double driveMagnitude (const DriveFilterRecord& record, double frequencyHz, double sampleRate) noexcept
{
    using Complex = std::complex<double>;
    const auto& r = record.r;
    if (r[1] == 0.0f)
        return 1.0;
    const double fs = designSampleRate (sampleRate);
    const double t = std::tan (M_PI * frequencyHz / fs);
    const double k = r[10];
    const double outputGain = r[13];

    Complex response;
    if (r[0] == 2.0f)
    {
        const Complex zInv = std::polar (1.0, -2.0 * M_PI * frequencyHz / fs);
        const Complex h1 = ((double) r[2] / ((double) r[2] + 1.0)) * (1.0 + zInv) / (1.0 + (double) r[3] * zInv);
        const Complex h4 = h1 * h1 * h1 * h1;
        response = -h4 / (1.0 + k * h4);
    }
    else if (r[0] == 1.0f)
    {
        const double u = r[9];
        if (!(u > 0.0))
            return outputGain;
        // x is 1 at the cutoff, where the real part vanishes and the magnitude is 1 / (2 - k): a k
        // of 1.5 gives 2 before the output gain.
        const double x = t / u;
        response = 1.0 / Complex (1.0 - x * x, (2.0 - k) * x);
    }
    else
    {
        // Inverts r[2] = 1 / (1 + u), so 0.5 gives u = 1. At 0 Hz the response is 1 / (1 + k), a
        // quarter for k = 3.
        const double u = r[2] > 0.0f ? 1.0 / (double) r[2] - 1.0 : 0.0;
        if (!(u > 0.0))
            return outputGain;
        const double x = t / u;
        const double x2 = x * x;
        response = 1.0 / Complex (1.0 + k - 40.0 * x2 + 8.0 * x2 * x2, 16.0 * x - 32.0 * x2 * x);
    }
    return std::abs (response) * outputGain;
}

} // namespace eqkit
