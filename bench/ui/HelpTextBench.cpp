#include "ui/help/RichText.h"
#include "ui/help/TooltipTable.h"
#include "ui/help/TourText.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
using namespace shaper::ui;

// One lookup as the tooltip window makes it when the pointer settles: search, copy, key names.
void tooltipLookup (benchmark::State& state)
{
    size_t row = 0;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (tooltipText (tooltipTable[row].id));
        row = (row + 37) % tooltipTable.size();
    }
}
BENCHMARK (tooltipLookup);

// The tooltip of the longest row laid out, as the look-and-feel does twice per shown tooltip.
void longestTooltipLayout (benchmark::State& state)
{
    const TooltipRow* longest = &tooltipTable[0];

    for (const auto& row : tooltipTable)
        if (juce::String (row.id).endsWith (".tooltip") && std::strlen (row.text) > std::strlen (longest->text))
            longest = &row;

    const auto text = tooltipText (longest->id);
    state.SetLabel (longest->id);

    for (auto _ : state)
        benchmark::DoNotOptimize (
            layoutTooltipText (text, juce::Colours::white, juce::Colours::orange, defaultMetricsKind));
}
BENCHMARK (longestTooltipLayout)->Unit (benchmark::kMicrosecond);

// The shipped tour parsed, as each start of the tour does.
void shippedTourParse (benchmark::State& state)
{
    const auto text = tourText();

    for (auto _ : state)
        benchmark::DoNotOptimize (parseTour (text));
}
BENCHMARK (shippedTourParse)->Unit (benchmark::kMicrosecond);
} // namespace
