#pragma once

namespace shaper::model
{

/** Golden-section search of f over tensions in [-1, 1], with the points in single precision:
    returns the better of the two interior points after the last step (c when f(d) >= f(c)).
    Callers that want the best point ever evaluated track it inside f. [any thread] */
template <typename Function>
float goldenSection (Function&& f, int steps)
{
    constexpr float ratio = 0.618034f;
    float low = -1.0f, high = 1.0f;
    float c = -0.23606801f, d = 0.23606801f;
    double fc = f (c), fd = f (d);
    for (int step = 0; step < steps; ++step)
    {
        if (fd >= fc)
        {
            high = d;
            d = c;
            fd = fc;
            c = high - (high - low) * ratio;
            fc = f (c);
        }
        else
        {
            low = c;
            c = d;
            fc = fd;
            d = low + (high - low) * ratio;
            fd = f (d);
        }
    }
    return fd >= fc ? c : d;
}

} // namespace shaper::model
