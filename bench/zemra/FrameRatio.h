#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace shaper::bench
{

// Times a paint loop and reports its time per iteration as a share of one 60 Hz editor frame of
// 16.7 ms ("ratio_to_frame"; 1 fills the frame). A plain number, so that no unit is printed.
class FrameRatio
{
public:
    explicit FrameRatio (benchmark::State& s)
        : state (s)
        , start (std::chrono::steady_clock::now())
    {
    }

    ~FrameRatio()
    {
        constexpr double frameSeconds = 1.0 / 60.0;
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const auto iterations = (double) state.iterations();
        state.counters["ratio_to_frame"] = iterations > 0.0 ? elapsed.count() / iterations / frameSeconds : 0.0;
    }

    FrameRatio (const FrameRatio&) = delete;
    FrameRatio& operator= (const FrameRatio&) = delete;

private:
    benchmark::State& state;
    std::chrono::steady_clock::time_point start;
};

} // namespace shaper::bench
