#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/DisplayArea.h"

#include <benchmark/benchmark.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using shaper::ShaperAudioProcessor;
using shaper::ShaperAudioProcessorEditor;

// One processor per benchmark, on the 2560 x 1400 display the window rules are written for.
struct EditorHost
{
    EditorHost()
    {
        shaper::ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 2560, 1400); });
        processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    }
    ~EditorHost() { shaper::ui::setDisplayAreaForTesting ({}); }

    std::unique_ptr<ShaperAudioProcessor> processor;
};

// Opening and closing the editor, as a host does when the user shows and hides the window.
void editorConstructionAndDestruction (benchmark::State& state)
{
    EditorHost host;
    for (auto _ : state)
    {
        auto editor = std::make_unique<ShaperAudioProcessorEditor> (*host.processor);
        benchmark::DoNotOptimize (editor.get());
        editor.reset();
    }
}
BENCHMARK (editorConstructionAndDestruction)->Unit (benchmark::kMillisecond);

void editorLayoutPass (benchmark::State& state)
{
    EditorHost host;
    ShaperAudioProcessorEditor editor (*host.processor);
    for (auto _ : state)
        editor.runLayoutPass();
}
BENCHMARK (editorLayoutPass)->Unit (benchmark::kMicrosecond);

// A whole editor painted at 1081 x 1120 (80 percent of a 1400-pixel screen); "frame_pct" is its time
// as a percentage of one 60 Hz frame of 16.7 ms.
void editorFullPaint (benchmark::State& state)
{
    constexpr double frameSeconds = 1.0 / 60.0;
    EditorHost host;
    ShaperAudioProcessorEditor editor (*host.processor);
    editor.setSize (1081, 1120);
    juce::Image image (juce::Image::ARGB, 1081, 1120, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    state.counters["frame_pct"] = benchmark::Counter (
        frameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (editorFullPaint)->Unit (benchmark::kMillisecond);

} // namespace
