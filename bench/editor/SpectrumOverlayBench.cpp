#include "editor/SpectrumOverlay.h"

#include "processor/ShaperAudioProcessor.h"
#include "processor/StageEq.h"
#include "scope/SpectrumView.h"

#include <benchmark/benchmark.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using shaper::ShaperAudioProcessor;
using shaper::StageEq;

// One paint of the spectrum overlay on the default 562 x 110 spectrum with all twelve nodes of the
// edited EQ on and its column split into three bands: steady (the cached curves and image) or with
// a node moved before every paint (the curves and image made again). "frame_pct" is its time as a
// percentage of a 16.7 ms frame.
void spectrumOverlayPaint (benchmark::State& state, bool nodeMoves)
{
    constexpr double frameSeconds = 1.0 / 60.0;
    std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    processor->prepareToPlay (48000.0, 512);
    {
        scope::kit::SpectrumView view;
        view.setBounds (0, 0, 562, 110);
        shaper::ui::SpectrumOverlay overlay;
        overlay.setBounds (0, 0, 562, 110);
        overlay.setProcessor (processor.get());
        overlay.setView (&view);
        overlay.primeValueCache();
        overlay.setTarget ({ 1, false });
        const int side = shaper::ui::eqtarget::sideOf (overlay.getTarget());
        auto& nodes = processor->eqNodes();
        for (int node = 0; node < 12; ++node)
        {
            nodes.setEqNodeField (side, node, StageEq::freq, 40.0f * (float) (node + 1) * (float) (node + 1), 0);
            nodes.setEqNodeField (side, node, StageEq::gain, (float) (node % 5) - 2.0f + 0.5f, 0);
            nodes.setEqNodeField (side, node, StageEq::enabled, 1.0f, 0);
        }
        overlay.fields().setFieldPlain (overlay.bands().crossoverId (0), 2.0f);

        juce::Image target (juce::Image::ARGB, 562, 110, true, juce::SoftwareImageType());
        float gain = 3.0f;
        for (auto _ : state)
        {
            if (nodeMoves)
            {
                gain = gain > 6.0f ? 3.0f : gain + 0.25f;
                nodes.setEqNodeField (side, 4, StageEq::gain, gain, 0);
            }
            juce::Graphics g (target);
            static_cast<juce::Component&> (overlay).paint (g);
            benchmark::ClobberMemory();
        }
        state.counters["bands"] = (double) overlay.bands().bandCount();
    }
    processor.reset();
    state.counters["frame_pct"] = benchmark::Counter (
        frameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE (spectrumOverlayPaint, cached, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (spectrumOverlayPaint, afterNodeMove, true)->Unit (benchmark::kMicrosecond);
} // namespace
