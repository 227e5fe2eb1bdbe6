#include "editor/KeyState.h"
#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/DisplayArea.h"

#include <benchmark/benchmark.h>

#include <cmath>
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

// The content's own paint at 1081 x 1120: one scaled draw of the background bake, made once before
// the loop. "frame_pct" as above.
void editorContentPaint (benchmark::State& state)
{
    constexpr double frameSeconds = 1.0 / 60.0;
    EditorHost host;
    ShaperAudioProcessorEditor editor (*host.processor);
    editor.setSize (1081, 1120);
    const float scale = 1081.0f / 911.0f;
    juce::Image image (juce::Image::ARGB, 1081, 1120, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.getContent().onPaint (g);
        benchmark::ClobberMemory();
    }
    state.counters["frame_pct"] = benchmark::Counter (
        frameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (editorContentPaint)->Unit (benchmark::kMillisecond);

// A rebake of the background at the scale of a 1081 x 1120 window, as after a layout pass or a skin
// change. "frame_pct" as above.
void editorRebake (benchmark::State& state)
{
    constexpr double frameSeconds = 1.0 / 60.0;
    EditorHost host;
    ShaperAudioProcessorEditor editor (*host.processor);
    editor.setSize (1081, 1120);
    juce::Image image (juce::Image::ARGB, 1081, 1120, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (1081.0f / 911.0f));
        editor.getContent().onPaint (g);
    }
    for (auto _ : state)
    {
        editor.getSkinBackground().rebake();
        benchmark::DoNotOptimize (editor.getSkinBackground().getBakedBackground());
    }
    state.counters["frame_pct"] = benchmark::Counter (
        frameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (editorRebake)->Unit (benchmark::kMillisecond);

// The editor's frame tick at 1081 x 1120; "ratio_to_frame" is its time as a share of the 33.3 ms
// between two ticks. Idle: nothing changes, so nothing is repainted. Busy: between two ticks (not
// timed) a 48 kHz block of 512 is rendered at a level that swings by 12 dB, so every meter, clip
// indicator, ceiling handle and readout moves, and the modifiers, the curve usage, the quality and
// detail switches, the ceiling level and the edit revision change.
void tickFrames (benchmark::State& state, bool busy)
{
    constexpr double tickMs = 1000.0 / 30.0;
    constexpr int blockSize = 512;
    EditorHost host;
    auto& processor = *host.processor;
    processor.prepareToPlay (48000.0, blockSize);
    ShaperAudioProcessorEditor editor (processor);
    editor.setSize (1081, 1120);
    juce::ModifierKeys mods;
    shaper::ui::setKeyStateSource (
        { {}, [] (int) { return false; }, [&mods] { return mods; }, [] { return nullptr; } });
    auto& levels = processor.model().getLevelMeters();
    const auto stage = (size_t) editor.getEditorState().editedStage();
    auto* quality = processor.parameterSet().findParameter ("quality");
    auto* ceiling = processor.parameterSet().findParameter ("ceilLevel");
    auto* inDetail = processor.parameterSet().findParameter ("inDpOn");
    juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), blockSize);
    juce::MidiBuffer events;
    double now = juce::Time::getMillisecondCounterHiRes();
    int frame = 0;
    for (auto _ : state)
    {
        if (busy)
        {
            state.PauseTiming();
            ++frame;
            const bool odd = (frame & 1) != 0;
            const float level = odd ? 1.2f : 0.3f;
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, level * std::sin (0.07f * (float) (i + frame * blockSize)));
            processor.processBlock (buffer, events);
            mods = juce::ModifierKeys (odd ? juce::ModifierKeys::altModifier : 0);
            levels.displayPeak[stage].store (1.0f);
            levels.display[stage][(size_t) (frame % 256)].store (odd ? 0.8f : 0.3f);
            quality->setValueNotifyingHost (quality->convertTo0to1 (odd ? 3.0f : 5.0f));
            ceiling->setValueNotifyingHost (ceiling->convertTo0to1 ((float) (frame % 3)));
            inDetail->setValueNotifyingHost (odd ? 1.0f : 0.0f);
            processor.frames().ghostRevision.fetch_add (1);
            state.ResumeTiming();
        }
        now += tickMs;
        editor.tickFrame (tickMs, now);
    }
    state.counters["ratio_to_frame"] = benchmark::Counter (
        tickMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    shaper::ui::setKeyStateSource ({});
}

void editorTickIdle (benchmark::State& state)
{
    tickFrames (state, false);
}
BENCHMARK (editorTickIdle)->Unit (benchmark::kMicrosecond);

void editorTickBusy (benchmark::State& state)
{
    tickFrames (state, true);
}
BENCHMARK (editorTickBusy)->Unit (benchmark::kMicrosecond);

} // namespace
