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

// One paint of the scope eye or of the scrolling scope's chrome at the size the layout gives it, into
// an image of that size; the eye open and pushed over black (every layer drawn), the chrome with
// both clip stages on. "frame_pct" is the time as a percentage of a 16.7 ms frame.
void scopeWidgetPaint (benchmark::State& state, bool eye)
{
    constexpr double frameSeconds = 1.0 / 60.0;
    shaper::ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 2560, 1400); });
    std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    {
        ShaperAudioProcessorEditor editor (*processor);
        editor.setSize (1081, 1120);
        processor->editorSide().uiProperties().scopeOpacity = 1.5f;
        for (const char* id : { "inClipOn", "outClipOn" })
            if (auto* parameter = processor->parameters().getParameter (id))
                parameter->setValueNotifyingHost (1.0f);
        editor.globalStrip().updateCeilingFlashes (33.0);
        juce::Component& widget =
            eye ? static_cast<juce::Component&> (editor.scopePanel().chrome().getScopeEyeGlyph())
                : static_cast<juce::Component&> (editor.scopePanel().chrome().getScrollScopeChromeGlyph());
        juce::Image image (juce::Image::ARGB, std::max (widget.getWidth(), 1), std::max (widget.getHeight(), 1), true,
                           juce::SoftwareImageType());
        for (auto _ : state)
        {
            image.clear (image.getBounds());
            juce::Graphics g (image);
            widget.paint (g);
            benchmark::ClobberMemory();
        }
        state.SetLabel (juce::String (widget.getWidth()).toStdString() + " x " +
                        juce::String (widget.getHeight()).toStdString());
    }
    processor.reset();
    shaper::ui::setDisplayAreaForTesting ({});
    state.counters["frame_pct"] = benchmark::Counter (
        frameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE (scopeWidgetPaint, eye, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (scopeWidgetPaint, chrome, false)->Unit (benchmark::kMicrosecond);
} // namespace
