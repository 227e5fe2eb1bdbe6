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

// The per-frame scope look with both central scopes shown: steady (what most frames see) or with
// the crossfade moving every call, so both styles are rebuilt and handed on; "frame_pct" is its time
// as a percentage of a 16.7 ms frame.
void scopeVisualsUpdate (benchmark::State& state, bool moving)
{
    constexpr double frameSeconds = 1.0 / 60.0;
    shaper::ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 2560, 1400); });
    std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    {
        ShaperAudioProcessorEditor editor (*processor);
        editor.setSize (1081, 1120);
        editor.getEditorState().setTypeMix (0.5f);
        auto& ui = processor->editorSide().uiProperties();
        ui.scopeOpacity = 0.9f;
        float crossfade = -0.9f;
        for (auto _ : state)
        {
            if (moving)
                crossfade = crossfade > 0.9f ? -0.9f : crossfade + 0.01f;
            ui.scopeCrossfade = crossfade;
            editor.scopePanel().updateScopeVisuals();
            benchmark::ClobberMemory();
        }
    }
    processor.reset();
    shaper::ui::setDisplayAreaForTesting ({});
    state.counters["frame_pct"] = benchmark::Counter (
        frameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE (scopeVisualsUpdate, steady, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (scopeVisualsUpdate, moving, true)->Unit (benchmark::kMicrosecond);
} // namespace
