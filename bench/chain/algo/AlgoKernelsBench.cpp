/*
 * Measures the algorithm kernels and their helpers on their own. One benchmark runs each entry of
 * activeAlgoControls through whichever kernel its descriptor provides; the others time the slew
 * kernel's direct path, the FFT, the tuck reference build and the registry lookup. Inputs and
 * scratch memory are prepared before the loops. The bake-run and slew benchmarks copy their source
 * afresh on every pass, so that copy is part of their time.
 */
#include "chain/algo/AlgoRegistry.h"
#include "chain/algo/Fft.h"
#include "chain/algo/KernelScratch.h"
#include "chain/algo/SlewKernel.h"
#include "chain/algo/TuckReference.h"
#include "support/ActiveAlgoControls.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace shaper::algo
{
namespace
{
    // One bake run: the 2049 coarse points of a curve table.
    constexpr int bakeRun = 2049;

    // Needs a count of at least 2, since the step divides by count - 1. With 2049 points, i = 0,
    // 1024 and 2048 give x = -1, 0 and 1.
    std::vector<float> sourceRun (int count)
    {
        std::vector<float> run ((std::size_t) count);

        for (int i = 0; i < count; ++i)
        {
            const double x = 2.0 * i / (count - 1) - 1.0;
            run[(std::size_t) i] = (float) (0.8 * std::tanh (2.5 * x) + 0.1 * std::sin (9.0 * x));
        }

        return run;
    }

    /** One kernel over one bake run of 2049 points (a table kernel once, a point kernel 2049 times). */
    void kernelOnBakeRun (benchmark::State& state)
    {
        const auto& setting = shaper::test::activeAlgoControls[(std::size_t) state.range (0)];
        const AlgoDesc* desc = find (setting.id);
        auto scratch = std::make_unique<KernelScratch>();
        const auto source = sourceRun (bakeRun);
        auto run = source;
        // A copy, because prepare gets a writable pointer and the shared settings must stay as
        // they are.
        auto controls = setting.controls;

        if (desc->prepare != nullptr)
            desc->prepare (controls.data());

        state.SetLabel (setting.id);

        for (auto _ : state)
        {
            // A table kernel works in run itself, so without this copy each pass would process the
            // previous result.
            std::copy (source.begin(), source.end(), run.begin());

            // The first kernel present wins, in this order: table, value, node position, node
            // state. The last is called with no check, so a descriptor must have at least one of
            // the four.
            if (desc->tableKernel != nullptr)
            {
                desc->tableKernel (run.data(), bakeRun, controls.data(), *scratch);
            }
            else
            {
                for (int i = 0; i < bakeRun; ++i)
                {
                    // Same grid as sourceRun for 2049 points: i = 1536 gives x = 0.5.
                    const float x = (float) i / 1024.0f - 1.0f;

                    if (desc->valueKernel != nullptr)
                        run[(std::size_t) i] = desc->valueKernel (x, source[(std::size_t) i], controls.data());
                    else if (desc->nodePositionKernel != nullptr)
                        run[(std::size_t) i] = desc->nodePositionKernel (x, controls.data());
                    else
                    {
                        NodeState node{ x, source[(std::size_t) i], 0.3f };
                        desc->nodeStateKernel (node, controls.data());
                        run[(std::size_t) i] = node.y;
                    }
                }
            }

            benchmark::DoNotOptimize (run.data());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * bakeRun);
    }

    BENCHMARK (kernelOnBakeRun)
        ->DenseRange (0, (int) shaper::test::activeAlgoControls.size() - 1)
        ->Unit (benchmark::kMicrosecond);

    /** tame.slew's direct double sum, taken by runs whose length minus one is not a power of two. */
    void slewDirectPath (benchmark::State& state)
    {
        const int count = (int) state.range (0);
        auto scratch = std::make_unique<KernelScratch>();
        const auto source = sourceRun (count);
        auto run = source;
        const std::array<float, maxControls> controls{ 0.7f };

        for (auto _ : state)
        {
            std::copy (source.begin(), source.end(), run.begin());
            tameSlewKernel (run.data(), count, controls.data(), *scratch);
            benchmark::DoNotOptimize (run.data());
        }

        state.SetItemsProcessed (state.iterations() * count);
    }

    // 2047 and 999 are not powers of two, so both lengths take the direct sum; a run of 2049 would
    // give 2048 = 2^11 and miss it.
    BENCHMARK (slewDirectPath)->Arg (2048)->Arg (1000)->Unit (benchmark::kMillisecond);

    void fftForward (benchmark::State& state)
    {
        const int n = (int) state.range (0);
        std::vector<double> re ((std::size_t) n, 0.5), im ((std::size_t) n, 0.0);

        for (auto _ : state)
        {
            fft (re.data(), im.data(), n, -1);
            benchmark::DoNotOptimize (re.data());
        }

        state.SetItemsProcessed (state.iterations() * n);
    }

    BENCHMARK (fftForward)->Arg (2048)->Arg (4096)->Unit (benchmark::kMicrosecond);

    /** A worst-case tuck reference: 32 nodes, close pairs that merge, rounding, tilt and skew. */
    void tuckReferenceBuild (benchmark::State& state)
    {
        std::array<float, maxTuckNodes> x{}, y{}, smooth{}, hardness{}, tilt{}, skew{};

        for (int k = 0; k < maxTuckNodes; ++k)
        {
            // Nodes lie 2/31, about 0.065, apart; every third is pushed right by 0.03, which
            // leaves about 0.035 to its right neighbour.
            x[(std::size_t) k] = 2.0f * (float) k / (maxTuckNodes - 1) - 1.0f + ((k % 3 == 1) ? 0.03f : 0.0f);
            y[(std::size_t) k] = std::sin (3.0f * x[(std::size_t) k]) * 0.8f;
            smooth[(std::size_t) k] = (float) (k % 4) * 0.3f;
            hardness[(std::size_t) k] = 0.3f;
            tilt[(std::size_t) k] = k % 5 == 0 ? 0.7f : 0.5f;
            skew[(std::size_t) k] = k % 7 == 0 ? 0.8f : 0.5f;
        }

        // Node 31 also meets k % 3 == 1 and would sit at 1.03, so the ends are put back to -1 and
        // 1. Its y keeps the value taken at 1.03.
        x.front() = -1.0f;
        x.back() = 1.0f;
        // The fields point into the local arrays, which must stay alive and unmoved while nodes is
        // used.
        TuckNodes nodes;
        nodes.count = maxTuckNodes;
        nodes.x = x.data();
        nodes.y = y.data();
        nodes.effectiveSmooth = smooth.data();
        nodes.hardness = hardness.data();
        nodes.effectiveTilt = tilt.data();
        nodes.effectiveSkew = skew.data();
        std::vector<float> out (tuckReferenceLength);

        for (auto _ : state)
        {
            buildTuckReference (nodes, out.data(), false);
            benchmark::DoNotOptimize (out.data());
        }

        state.SetItemsProcessed (state.iterations() * tuckReferenceLength);
    }

    BENCHMARK (tuckReferenceBuild)->Unit (benchmark::kMicrosecond);

    // Touches the registry before timing, so any setup on its first use is left out of the lookup
    // cost.
    void registryFind (benchmark::State& state)
    {
        (void) registry();

        for (auto _ : state)
            benchmark::DoNotOptimize (find ("noise.erode"));
    }

    BENCHMARK (registryFind);
} // namespace
} // namespace shaper::algo
