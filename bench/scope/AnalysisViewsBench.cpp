#include "scope/RenderClock.h"
#include "scope/SpectrumView.h"
#include "scope/VectorscopeView.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <vector>

namespace
{
// Each case reports its time per iteration as a percentage of one 60 Hz editor frame of 16.7 ms
// ("frame_pct").
constexpr double frameSeconds = 1.0 / 60.0;
constexpr double sampleRate = 48000.0;

void reportFrameShare (benchmark::State& state)
{
    state.counters["frame_pct"] = benchmark::Counter (
        frameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A few seconds of two tones with a little noise, played in a loop.
std::vector<float> programme (double hz, int seconds)
{
    juce::Random random (7);
    std::vector<float> out ((size_t) (sampleRate * seconds));
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = (double) i / sampleRate;
        out[i] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * t) +
                          0.2 * std::sin (juce::MathConstants<double>::twoPi * hz * 3.01 * t)) +
                 0.05f * (random.nextFloat() - 0.5f);
    }
    return out;
}

// One spectrum frame as the editor runs it: a 30 Hz frame's worth of both streams pushed, the clock's
// tick (analysis of each stream every 2048 samples, ballistics every frame) and a paint at 562 x 110.
void spectrumAdvanceAndPaint (benchmark::State& state)
{
    double nowMs = 1000.0;
    scope::kit::RenderClock clock;
    clock.setTimeSourceForTesting ([&nowMs] { return nowMs; });
    scope::kit::SpectrumView view;
    view.setBounds (0, 0, 562, 110);
    view.setShowDecibelLabels (false);
    view.setFftOrder (13);
    view.setOverlap (0.75f);
    view.setRenderClock (&clock);
    view.prepare (sampleRate, 512);
    view.setRunning (true);

    const auto pre = programme (110.0, 4);
    const auto post = programme (220.0, 4);
    constexpr int perFrame = 1600;
    juce::Image target (juce::Image::ARGB, 562, 110, true, juce::SoftwareImageType());
    juce::Graphics g (target);
    size_t at = 0;
    for (auto _ : state)
    {
        if (at + perFrame > pre.size())
            at = 0;
        view.pushSamples (pre.data() + at, post.data() + at, perFrame);
        at += perFrame;
        nowMs += 1000.0 / 30.0;
        clock.timerFrameForTesting();
        view.paintEntireComponent (g, false);
    }
    reportFrameShare (state);
}
BENCHMARK (spectrumAdvanceAndPaint);

// One vectorscope frame on a 559-cell grid: a 60 Hz frame's worth of a stereo signal pushed and the
// frame step (fade, beam drawing, image rendering), without the paint.
void vectorscopeStepOn559Grid (benchmark::State& state)
{
    double nowMs = 1000.0;
    scope::kit::RenderClock clock;
    clock.setTimeSourceForTesting ([&nowMs] { return nowMs; });
    scope::kit::VectorscopeView view;
    view.setBounds (0, 0, 559, 559);
    view.setRenderClock (&clock);
    view.prepare (sampleRate, 512);
    view.setActive (true);

    const auto left = programme (110.0, 4);
    const auto right = programme (165.0, 4);
    constexpr int perFrame = 800;
    size_t at = 0;
    for (auto _ : state)
    {
        if (at + perFrame > left.size())
            at = 0;
        view.pushSamples (left.data() + at, right.data() + at, perFrame);
        at += perFrame;
        nowMs += 1000.0 / 60.0;
        clock.timerFrameForTesting();
    }
    reportFrameShare (state);
}
BENCHMARK (vectorscopeStepOn559Grid);

} // namespace
