#include "editor/GridPad.h"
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

constexpr double frameSeconds = 1.0 / 60.0;

struct PadHost
{
    PadHost()
    {
        shaper::ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 2560, 1400); });
        processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        editor = std::make_unique<ShaperAudioProcessorEditor> (*processor);
    }
    ~PadHost()
    {
        editor.reset();
        processor.reset();
        shaper::ui::setDisplayAreaForTesting ({});
    }

    std::unique_ptr<ShaperAudioProcessor> processor;
    std::unique_ptr<ShaperAudioProcessorEditor> editor;
};

void setFrameTimeCounter (benchmark::State& state)
{
    state.counters["frame_pct"] = benchmark::Counter (
        frameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The three syncs the frame tick runs every frame while nothing has moved: the frame-grid pad, the
// morph pad and the mini grid, all shown. "frame_pct" is their time as a percentage of a 16.7 ms frame.
void padOverlayIdleSyncs (benchmark::State& state)
{
    PadHost host;
    auto& editor = *host.editor;
    dynamic_cast<shaper::ui::PadBase&> (editor.padPanel().getGridPad()).setOpacity (0.5f);
    dynamic_cast<shaper::ui::PadBase&> (editor.padPanel().getMorphPad()).setOpacity (0.5f);
    for (auto _ : state)
    {
        editor.padPanel().syncFrameGrid();
        editor.padPanel().syncMorphPad();
        editor.padPanel().getMiniGrid().tick();
    }
    setFrameTimeCounter (state);
}
BENCHMARK (padOverlayIdleSyncs)->Unit (benchmark::kMicrosecond);

// The frame-grid pad painted at 540 x 540 with all sixteen cells holding a frame and their previews
// built; "frame_pct" as above.
void framePadPaintSixteenPreviews (benchmark::State& state)
{
    PadHost host;
    auto& editor = *host.editor;
    const int stage = editor.getEditorState().editedStage();
    for (int cell = 0; cell < 16; ++cell)
        host.processor->frames().saveFrameToCell (stage, cell);
    auto& pad = dynamic_cast<shaper::ui::GridPad&> (editor.padPanel().getGridPad());
    pad.setBounds (0, 0, 540, 540);
    pad.setOpacity (1.0f);
    juce::Image image (juce::Image::ARGB, 540, 540, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        pad.paint (g);
        benchmark::ClobberMemory();
    }
    setFrameTimeCounter (state);
}
BENCHMARK (framePadPaintSixteenPreviews)->Unit (benchmark::kMillisecond);

} // namespace
