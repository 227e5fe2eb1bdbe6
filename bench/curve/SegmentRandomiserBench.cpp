#include "curve/CurveModel.h"
#include "curve/SegmentRandomiser.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using shaper::model::CurveModel;

namespace
{
/** One roll of a full 32-node curve with node moves, as the randomiser engine asks for a layer. */
void randomizeSegments32Nodes (benchmark::State& state)
{
    auto curve = std::make_unique<CurveModel>();
    std::vector<shaper::model::CurveNode> list (CurveModel::maxNodes);
    for (int i = 0; i < CurveModel::maxNodes; ++i)
    {
        list[(size_t) i].x = -1.0f + 2.0f * float (i) / float (CurveModel::maxNodes - 1);
        list[(size_t) i].y = list[(size_t) i].x;
        list[(size_t) i].smooth = 0.3f;
    }
    curve->setNodes (std::move (list));
    std::uint64_t random = 0x1234;
    for (auto _ : state)
    {
        shaper::model::randomizeSegments (*curve, random, 1, 1.0f);
        benchmark::DoNotOptimize (curve->nodes.data());
    }
}
} // namespace

BENCHMARK (randomizeSegments32Nodes);
