#include "ui/SkinPicker.h"

#include <benchmark/benchmark.h>

namespace
{
using shaper::ui::SkinPicker;

// 200 skins in four collections, the largest split into families, as a well-stocked install has.
std::vector<SkinPicker::Item> twoHundredSkins()
{
    std::vector<SkinPicker::Item> items;
    const char* collections[] = { "", "Expansion", "Community", "My skins" };
    for (int i = 0; i < 200; ++i)
        items.push_back ({ "Skin number " + juce::String (i), collections[i % 4],
                           i % 4 == 1 ? "Family " + juce::String (i % 7) : juce::String() });
    return items;
}

// The time as a percentage of one 60 Hz frame of 16.7 ms.
void reportFramePercent (benchmark::State& state)
{
    constexpr double frameSeconds = 1.0 / 60.0;
    state.counters["frame_pct"] = benchmark::Counter (
        frameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Opening the picker: measuring the names, grouping the rows and laying out the panel.
void skinPickerOpen200 (benchmark::State& state)
{
    const auto items = twoHundredSkins();
    for (auto _ : state)
    {
        SkinPicker picker (items, "Skin number 0", {});
        benchmark::DoNotOptimize (picker.getRows().data());
    }
    reportFramePercent (state);
}
BENCHMARK (skinPickerOpen200)->Unit (benchmark::kMillisecond);

// Painting the panel with its search box and the visible part of the list.
void skinPickerPaint200 (benchmark::State& state)
{
    SkinPicker picker (twoHundredSkins(), "Skin number 0", {});
    juce::Image image (juce::Image::ARGB, picker.getWidth(), picker.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        picker.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    reportFramePercent (state);
}
BENCHMARK (skinPickerPaint200)->Unit (benchmark::kMillisecond);

} // namespace
