#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveModel.h"
#include "ui/AlgoDisplay.h"
#include "zemra/FrameRatio.h"

#include <array>
#include <benchmark/benchmark.h>

namespace
{

// What the algorithm page does when it opens: one display per preview row at the page's 193
// points, each with its row's preview values, into displays that are kept and reused.
void algoDisplayBuildAllRows (benchmark::State& state)
{
    shaper::model::CurveModel scratch;
    std::array<shaper::algo::AlgoDisplay, shaper::algo::previewCount> displays;
    std::array<std::array<float, shaper::algo::maxControls>, shaper::algo::previewCount> values{};
    std::array<const shaper::algo::AlgoDesc*, shaper::algo::previewCount> descs{};
    for (size_t i = 0; i < descs.size(); ++i)
    {
        descs[i] = shaper::algo::find (shaper::algo::previewTable[i].id);
        descs[i]->previewValues (values[i].data());
    }
    {
        const shaper::bench::FrameRatio ratio (state);
        for (auto _ : state)
        {
            int made = 0;
            for (size_t i = 0; i < descs.size(); ++i)
                made += shaper::algo::buildDisplay (scratch, *descs[i], values[i].data(), 193, displays[i]) ? 1 : 0;
            benchmark::DoNotOptimize (made);
        }
    }
}
BENCHMARK (algoDisplayBuildAllRows)->Unit (benchmark::kMillisecond);

} // namespace
