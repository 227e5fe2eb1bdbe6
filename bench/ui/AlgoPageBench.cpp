#include "chain/algo/AlgoRegistry.h"
#include "state/Slot.h"
#include "ui/AlgoPage.h"
#include "ui/AlgoPageTestAccess.h"
#include "ui/skin/Palette.h"

#include <benchmark/benchmark.h>

namespace
{
// Reported as a ratio to one 60 Hz frame of 16.7 ms ("frame_ratio": 1 is a whole frame).
constexpr double frameSeconds = 1.0 / 60.0;

// A 900 x 600 page of a pad showing an algorithm with its controls and sets, every tile preview
// already in the page's cache, painted again and again.
void algoPagePaint (benchmark::State& state)
{
    shaper::slot::Slot slot;
    shaper::ui::AlgoPage page ("PAD 1", slot, {});
    for (const auto& desc : shaper::algo::registry())
        if (desc.id != nullptr && desc.controlCount >= 4)
        {
            shaper::ui::AlgoPageTestAccess::state (page).pendingAlgo = &desc;
            break;
        }
    const auto palette = shaper::ui::skin::builtInPalette();
    juce::Image target (juce::Image::ARGB, 900, 600, true, juce::SoftwareImageType());
    juce::Graphics g (target);
    page.paint (g, { 0.0f, 0.0f, 900.0f, 600.0f }, palette); // fills the preview cache
    for (auto _ : state)
        page.paint (g, { 0.0f, 0.0f, 900.0f, 600.0f }, palette);
    state.counters["frame_ratio"] =
        benchmark::Counter (frameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (algoPagePaint)->Unit (benchmark::kMillisecond);

} // namespace
