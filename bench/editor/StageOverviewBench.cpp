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
using Snapshot = shaper::ui::StageOverview::Snapshot;

constexpr double frameSeconds = 1.0 / 60.0;

// "frame_pct": the time of one call as a percentage of a 16.7 ms frame.
void reportFramePercent (benchmark::State& state)
{
    state.counters["frame_pct"] = benchmark::Counter (
        frameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A grid with every cell present, columns 2 and 4 split into bands, and sends set across it.
void fillGrid (ShaperAudioProcessor& processor)
{
    std::vector<int> all;
    for (int stage = 0; stage < shaper::numStages; ++stage)
        all.push_back (stage);
    processor.grid().createCells (all, 0, -1);
    for (const char* id : { "col2_bands", "col4_bands" })
        if (auto* bands = processor.parameters().getParameter (id))
            bands->setValueNotifyingHost (1.0f);
    for (const char* id : { "s1r1_to_r2", "s1r2_to_r3", "s2r1_to_bus", "s3r2_to_r1", "in_bus", "out_r3" })
        if (auto* send = processor.parameters().getParameter (id))
            send->setValueNotifyingHost (0.6f);
}

// The overview's pull: the editor's full snapshot fill, as the render clock asks 15 times a second.
void overviewCollect (benchmark::State& state)
{
    shaper::ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 2560, 1400); });
    std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    {
        ShaperAudioProcessorEditor editor (*processor);
        fillGrid (*processor);
        for (auto _ : state)
        {
            Snapshot snapshot;
            editor.stagePanel().overview().collectStageViews (snapshot, true);
            benchmark::DoNotOptimize (snapshot);
        }
    }
    processor.reset();
    shaper::ui::setDisplayAreaForTesting ({});
    reportFramePercent (state);
}
BENCHMARK (overviewCollect)->Unit (benchmark::kMicrosecond);

// One full paint of the overview at its layout size (553 x 553) over the filled grid, with its buses.
void overviewPaint (benchmark::State& state)
{
    shaper::ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 2560, 1400); });
    std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    {
        ShaperAudioProcessorEditor editor (*processor);
        fillGrid (*processor);
        auto& overview = editor.stagePanel().overview().getStageOverview();
        overview.setBounds (0, 0, 553, 553);
        overview.pullSnapshot();
        juce::Image image (juce::Image::ARGB, 553, 553, true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            juce::Graphics g (image);
            overview.paint (g);
            benchmark::ClobberMemory();
        }
    }
    processor.reset();
    shaper::ui::setDisplayAreaForTesting ({});
    reportFramePercent (state);
}
BENCHMARK (overviewPaint)->Unit (benchmark::kMicrosecond);
} // namespace
