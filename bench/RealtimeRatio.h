#pragma once

#include <benchmark/benchmark.h>

namespace shaper::bench
{

// Reports how much of real time one processed block costs: the block's audio duration is set as
// the per-iteration rate, so "realtime_ratio" reads as CPU seconds per second of audio (below 1 is
// faster than real time).
inline void reportRealtimeRatio (benchmark::State& state, int blockSize, double sampleRate)
{
    const double audioSecondsPerBlock = blockSize / sampleRate;
    state.counters["realtime_ratio"] = benchmark::Counter (
        audioSecondsPerBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["samples_per_s"] = benchmark::Counter ((double) blockSize, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace shaper::bench
