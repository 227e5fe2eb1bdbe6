#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

namespace shaper::bench
{

// How many times faster than real time a benchmark's loop runs: seconds of audio processed per
// second of CPU time, reported as the plain number "x_realtime" (1 is just real time; a
// pass-through block runs some ten thousand times faster). Start it right before the timed loop
// and report right after it; it reads the benchmark thread's own CPU clock, as the library's CPU
// time does. One per benchmark run, on the benchmark's thread.
class RealtimeFactor
{
public:
    /** Starts the clock for a loop that processes blockSize samples at sampleRate per iteration. */
    RealtimeFactor (int blockSize, double sampleRate) noexcept
        : RealtimeFactor (blockSize / sampleRate, blockSize)
    {
    }

    /** Starts the clock for a loop whose every iteration stands for the given span of audio. */
    static RealtimeFactor forAudioSeconds (double secondsPerIteration) noexcept
    {
        return RealtimeFactor (secondsPerIteration, 0);
    }

    /** Sets "x_realtime" on the finished run, and "samples_per_s" (samples per CPU second) when
        the loop processes samples. */
    void report (benchmark::State& state) const
    {
        const double cpuSeconds = threadCpuSeconds() - startCpuSeconds;
        const double audioSeconds = audioSecondsPerIteration * static_cast<double> (state.iterations());
        state.counters["x_realtime"] = benchmark::Counter (cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0);
        if (samplesPerIteration > 0)
            state.counters["samples_per_s"] = benchmark::Counter (static_cast<double> (samplesPerIteration),
                                                                  benchmark::Counter::kIsIterationInvariantRate);
    }

    /** CPU seconds the calling thread has used so far. */
    static double threadCpuSeconds() noexcept
    {
        timespec now{};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
    }

private:
    RealtimeFactor (double secondsPerIteration, int samples) noexcept
        : samplesPerIteration (samples)
        , audioSecondsPerIteration (secondsPerIteration)
        , startCpuSeconds (threadCpuSeconds())
    {
    }

    int samplesPerIteration;
    double audioSecondsPerIteration;
    double startCpuSeconds;
};

} // namespace shaper::bench
