/*
 * Runs the registered kernels, the FFT, the lookups and the tuck reference builder under an
 * allocation guard and expects a count of zero. Buffers and one-time setup come before the guard,
 * so that only the calls under test are counted. The results themselves are not examined.
 */
#include "KernelTestRuns.h"

#include "chain/algo/AlgoCatalogue.h"
#include "chain/algo/AlgoRegistry.h"
#include "chain/algo/Fft.h"
#include "chain/algo/KernelScratch.h"
#include "chain/algo/TuckReference.h"
#include "support/ActiveAlgoControls.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace shaper::algo
{
namespace
{
    TEST (KernelAllocation, NoKernelAllocates)
    {
        auto scratch = std::make_unique<KernelScratch>();
        // The longest run is built once and must cover the 4097 samples copied below.
        const auto source = test::wobblyRun (maxKernelRun);
        std::vector<float> run = source;
        (void) registry(); // the one-time build may allocate; lookups afterwards must not

        for (const auto& setting : shaper::test::activeAlgoControls)
        {
            SCOPED_TRACE (setting.id);
            const AlgoDesc* desc = find (setting.id);
            ASSERT_NE (desc, nullptr);
            // A copy, because prepare writes into the block. Table kernels run before prepare and
            // see the raw controls, while the point kernels see the prepared ones.
            auto controls = setting.controls;

            // The guard lives for one setting, so the next pass of the loop sets up its trace
            // outside it. The repeated find below is there to be counted.
            shaper::test::ScopedAllocationGuard guard;
            ASSERT_EQ (find (setting.id), desc);

            for (const int n : { 2049, 2048, 4097, 5 })
            {
                // Table kernels overwrite the run, so it is refilled for each length; copying into
                // existing storage allocates nothing.
                std::copy (source.begin(), source.begin() + n, run.begin());

                if (desc->tableKernel != nullptr)
                    desc->tableKernel (run.data(), n, controls.data(), *scratch);
            }

            if (desc->prepare != nullptr)
                desc->prepare (controls.data());

            for (int i = 0; i < 2049; ++i)
            {
                // The 2049 points cover -1 to 1 exactly: i = 2048 gives 2 - 1 = 1.
                const float x = (float) i / 1024.0f - 1.0f;

                if (desc->valueKernel != nullptr)
                    run[(std::size_t) i] = desc->valueKernel (x, source[(std::size_t) i], controls.data());

                if (desc->nodePositionKernel != nullptr)
                    run[(std::size_t) i] = desc->nodePositionKernel (x, controls.data());

                if (desc->nodeStateKernel != nullptr)
                {
                    NodeState state{ x, source[(std::size_t) i], 0.3f };
                    desc->nodeStateKernel (state, controls.data());
                }
            }

            EXPECT_EQ (guard.count(), 0u);
        }
    }

    TEST (KernelAllocation, FftLookupsAndTuckReferenceDoNotAllocate)
    {
        std::vector<double> re (4096, 0.25), im (4096, 0.0);
        std::vector<float> reference (tuckReferenceLength);
        const std::array<float, 5> xs{ -1.0f, -0.4f, 0.1f, 0.12f, 1.0f };
        const std::array<float, 5> ys{ -1.0f, -0.2f, 0.3f, 0.35f, 1.0f };
        const std::array<float, 5> smooth{ 0.0f, 0.9f, 0.5f, 0.2f, 0.0f };
        // The nodes only point at the arrays above, which must outlive them. Positions ascend from
        // -1 to 1, with a close pair at 0.1 and 0.12.
        TuckNodes nodes;
        nodes.count = 5;
        nodes.x = xs.data();
        nodes.y = ys.data();
        nodes.effectiveSmooth = smooth.data();
        std::array<float, maxControls> defaults{};
        OpBinding binding;
        (void) registry();
        (void) groupDescriptors();
        (void) tuckNoMergeSwitch();

        // The first calls to registry, groupDescriptors and tuckNoMergeSwitch are made above, so
        // any setup they do is not counted.
        shaper::test::ScopedAllocationGuard guard;
        // Nothing earlier in this test calls fft, so an allocation on its first use here would
        // count.
        fft (re.data(), im.data(), 4096, -1);
        buildTuckReference (nodes, reference.data(), false);
        (void) tuckReferenceKey (nodes, 0.5f, false);
        (void) defaultControlValues ("warp.coil", defaults.data());
        (void) resolveOpBinding ("noise.grain", binding, nullptr);
        (void) findBuiltin ("tame.soften");
        EXPECT_EQ (guard.count(), 0u);
    }
} // namespace
} // namespace shaper::algo
