#include "parts/WavetableCells.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/FrameGridEditor.h"
#include "zemra/FrameRatio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{

using shaper::ShaperAudioProcessor;

constexpr int stage = 0;
constexpr int frames = 512;
constexpr int frameSize = 2048;

// The wavetable editor at its own 559 x 763 size over a kept source of 512 frames of 2048 samples,
// the grid filled EVEN. Argument 0 repaints with the cached reel picture (every frame while open);
// argument 1 zooms in or out first, so that the reel picture is built again (a wheel notch).
void frameGridEditorPaint (benchmark::State& state)
{
    std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    std::vector<float> samples ((size_t) frames * frameSize);
    for (int k = 0; k < frames; ++k)
        for (int i = 0; i < frameSize; ++i)
            samples[(size_t) (k * frameSize + i)] =
                0.9f * (float) std::sin (juce::MathConstants<double>::twoPi * (1 + k % 13) * i / frameSize);
    auto& kept = processor->frames().stageSource (stage);
    kept.source = shaper::wt::makeSource (samples.data(), samples.size(), frameSize, frames, false);
    shaper::wt::CellReport report;
    shaper::wt::reselectFrames (*processor, stage, shaper::wt::FrameSelection{}, false, report, false);

    juce::Component owner;
    owner.setSize (900, 900);
    auto editor = shaper::ui::makeFrameGridEditor (*processor, owner);
    owner.addChildComponent (*editor);
    editor->open (stage);
    const bool rebuild = state.range (0) != 0;
    juce::Image canvas (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    const juce::MouseEvent at (juce::Desktop::getInstance().getMainMouseSource(), { 300.0f, 120.0f }, {}, 0.0f, 0.0f,
                               0.0f, 0.0f, 0.0f, editor.get(), editor.get(), juce::Time(), { 300.0f, 120.0f },
                               juce::Time(), 1, false);
    bool zoomIn = true;
    {
        const shaper::bench::FrameRatio ratio (state);
        for (auto _ : state)
        {
            if (rebuild)
            {
                juce::MouseWheelDetails wheel{};
                wheel.deltaY = zoomIn ? 1.0f : -1.0f;
                zoomIn = !zoomIn;
                editor->mouseWheelMove (at, wheel);
            }
            juce::Graphics g (canvas);
            editor->paintEntireComponent (g, false);
        }
    }
    state.counters["reel_builds"] = (double) editor->reelBuildCount();
}

} // namespace

BENCHMARK (frameGridEditorPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
