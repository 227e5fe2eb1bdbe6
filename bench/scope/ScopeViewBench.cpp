#include "scope/ScopeView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Each benchmark reports its time per iteration as a share of one 60 Hz frame of 16.7 ms
// ("frame_pct"; the inverted rate of a hundredth of a frame per iteration).
constexpr double frameSeconds = 1.0 / 60.0;

void reportFrameShare (benchmark::State& state)
{
    state.counters["frame_pct"] = benchmark::Counter (
        frameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The oscilloscope's software paint at the editor's central size, 559 x 559, two traces of a
// 110 Hz tone at 48 kHz: free-running (span mode 0, the rings with their scroll lag) and
// captured (span mode 3, one detected cycle's still frame).
void oscilloscopeSoftwarePaint (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int block = 800;
    constexpr int side = 559;
    scope::kit::ScopeView view;
    view.setBounds (0, 0, side, side);
    view.setRenderMode (scope::kit::ScopeView::softwareRenderMode);
    view.setSpanMode ((int) state.range (0));
    view.setChannelMode (3);
    view.setCentreLineVisible (false);
    view.prepare (sampleRate, block);
    view.setActive (true);

    std::vector<float> left ((size_t) block), right ((size_t) block);
    double now = 1000.0;
    long long frame = 0;
    for (int b = 0; b < 60; ++b) // a second of signal: the history fills and cycle mode locks
    {
        for (int i = 0; i < block; ++i, ++frame)
        {
            const double phase = 2.0 * 3.14159265358979323846 * 110.0 * (double) frame / sampleRate;
            left[(size_t) i] = (float) std::sin (phase);
            right[(size_t) i] = (float) (0.5 * std::sin (2.0 * phase));
        }
        view.pushSamples (left.data(), right.data(), block);
        view.tickForTesting (now += 1000.0 / 60.0);
    }

    juce::Image image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    for (auto _ : state)
        view.paintEntireComponent (g, false);
    reportFrameShare (state);
    view.setActive (false);
}
BENCHMARK (oscilloscopeSoftwarePaint)->Arg (0)->Arg (3);

} // namespace
