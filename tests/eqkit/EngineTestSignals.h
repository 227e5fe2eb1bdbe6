#pragma once

#include <cmath>

namespace eqkit::test
{
/** The linear gain of a steady sine through a two-channel engine at 48 kHz: the sine is fed along
    `in` (the weights it gets on the two channels) and the output read back along `out`, after
    `settle` frames; a least-squares fit of sine and cosine over `measure` frames gives the output's
    amplitude. Works for the engine handle and its implementation alike. */
template <typename EngineType>
double axisGain (EngineType& engine, double freq, const double (&in)[2], const double (&out)[2], int settle = 4800,
                 int measure = 4800)
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double level = 0.25;
    const double w = 2.0 * pi * freq / 48000.0;
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (int n = 0; n < settle + measure; ++n)
    {
        const double s = std::sin (w * n), c = std::cos (w * n);
        float frame[2] = { (float) (level * s * in[0]), (float) (level * s * in[1]) };
        engine.processFrame (frame, 2);
        if (n < settle)
            continue;
        const double y = (frame[0] * out[0] + frame[1] * out[1]) / level;
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y * s;
        yc += y * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return std::sqrt (a * a + b * b);
}
} // namespace eqkit::test
