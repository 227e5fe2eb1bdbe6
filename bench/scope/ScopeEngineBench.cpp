#include "scope/PeriodDetector.h"
#include "scope/ScopeColumnEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// A 60 Hz editor frame of 16.7 ms: each benchmark also reports its time per iteration as a percentage
// of one frame ("frame_pct"; the inverted rate of a hundredth of a frame per iteration).
constexpr double frameSeconds = 1.0 / 60.0;

void reportFrameShare (benchmark::State& state)
{
    state.counters["frame_pct"] = benchmark::Counter (
        frameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One period measurement as the oscilloscope's cycle mode makes it at 48 kHz: 2.2 periods of its
// lowest frequency of a 110 Hz tone with a little of its second harmonic.
void periodDetectionAt48k (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    const int frames = 1 - (int) std::trunc (sampleRate * -2.2 / 30.0);
    std::vector<float> signal ((size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        const double phase = 2.0 * 3.14159265358979323846 * 110.0 * i / sampleRate;
        signal[(size_t) i] = (float) (0.7 * std::sin (phase) + 0.2 * std::sin (2.0 * phase));
    }
    scope::kit::PeriodDetector detector (30.0, 1000.0, 0.8f, 2);
    detector.setMaxLag (frames);
    for (auto _ : state)
        benchmark::DoNotOptimize (detector.detect (signal.data(), frames, sampleRate));
    reportFrameShare (state);
}
BENCHMARK (periodDetectionAt48k);

// One oscilloscope frame's column work at 48 kHz on a 559-column view with a 50 ms window: 800 new
// stereo frames (one 60 Hz frame's worth) stepped free, in trigger mode and in cycle mode.
void columnEngineStep (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int framesPerStep = 800;
    scope::kit::SampleFifo fifo;
    fifo.setSize (524288);
    scope::kit::ScopeColumnEngine engine (fifo);
    scope::kit::ScopeColumnEngine::Request request;
    request.columns = 559;
    request.sampleRate = sampleRate;
    request.windowMs = 50.0f;
    request.syncMode = (int) state.range (0);
    request.channelMode = 1;
    request.signalPresent = true;

    std::vector<float> interleaved ((size_t) framesPerStep * 2);
    long long frame = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < framesPerStep; ++i, ++frame)
        {
            const double phase = 2.0 * 3.14159265358979323846 * 110.0 * (double) frame / sampleRate;
            interleaved[(size_t) i * 2] = (float) std::sin (phase);
            interleaved[(size_t) i * 2 + 1] = (float) (0.5 * std::sin (2.0 * phase));
        }
        fifo.write (interleaved.data(), framesPerStep * 2);
        request.nowMs += 1000.0 / 60.0;
        state.ResumeTiming();
        benchmark::DoNotOptimize (engine.step (request));
    }
    reportFrameShare (state);
}
BENCHMARK (columnEngineStep)->Arg (0)->Arg (1)->Arg (2);

} // namespace
