#include "curve/CurveModel.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/SoftEdge.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <vector>

namespace shaper::model
{
namespace
{
    // Bakes evaluate curves on the audio thread: node-curve evaluation with every path in use
    // (corners, folds, windows, runs, fits, blends, end rounding) must not touch the heap.
    TEST (EvaluationAllocationTest, NodeCurveEvaluationAllocatesNothing)
    {
        CurveModel curve;
        std::vector<CurveNode> nodes (6);
        const float xs[] = { -1.0f, -0.6f, -0.1f, 0.2f, 0.7f, 1.0f };
        for (size_t k = 0; k < nodes.size(); ++k)
        {
            auto& n = nodes[k];
            n.x = xs[k];
            n.y = 0.7f * (k % 2 == 0 ? -1.0f : 1.0f) * 0.5f;
            n.smooth = 0.6f;
            n.tilt = k == 0 || k == 5 ? 0.8f : 0.4f;
            n.squeeze = 0.7f;
            n.foldCount = k % 3 == 0 ? 0.5f : 2.5f;
            n.foldHeight = k % 2 == 0 ? -0.7f : 0.8f;
        }
        nodes[1].shapeW1 = 0.5f; // a split shape across node 2
        nodes[2].shapeW0 = 0.5f;
        nodes[3].shapeW0 = 0.2f;
        nodes[3].shapeW1 = 0.9f;
        ASSERT_TRUE (curve.setNodes (std::move (nodes)));
        curve.segGlide[4].blend = 0.5f;
        curve.segGlide[4].prevType = 1;
        curve.segBlendActive = true;

        const SoftEdge edge = makeSoftEdge (0.3f, 0.8f);
        // Warm the calling thread's per-thread state first; only steady-state use must be free.
        float sum = evaluateNodes (curve, 0.0f);
        {
            shaper::test::ScopedAllocationGuard guard;
            for (int i = 0; i <= 2048; ++i)
            {
                const float x = static_cast<float> (i) / 1024.0f - 1.0f;
                sum += edge.apply (x, evaluateNodes (curve, x));
            }
            EXPECT_EQ (guard.count(), 0u);
        }
        EXPECT_TRUE (std::isfinite (sum));
    }
} // namespace
} // namespace shaper::model
