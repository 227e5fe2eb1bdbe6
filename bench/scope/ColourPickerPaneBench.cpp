#include "scope/ColourPickerPane.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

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

// The colour pane painted at the size the colour pop-up gives it, its disc and checkerboard already
// cached, as every repaint of a drag across the field draws it.
void colourPickerPanePaintAtPopUpSize (benchmark::State& state)
{
    scope::plugin::ColourPickerPane pane;
    pane.setBounds (0, 0, 224, 158);
    pane.setColour (0xc06ec4f0);
    juce::Image target (juce::Image::ARGB, 224, 158, true, juce::SoftwareImageType());
    juce::Graphics g (target);
    for (auto _ : state)
        pane.paint (g);
    reportFrameShare (state);
}
BENCHMARK (colourPickerPanePaintAtPopUpSize);
} // namespace
