#include "chain/CurveTable.h"
#include "curve/BakeScope.h"
#include "curve/BakeScratch.h"
#include "curve/CurveModel.h"
#include "curve/NodeCurveEvaluation.h"

#include "CurveTestNodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace shaper::model
{
namespace
{
    // The message side and the audio side bake short ranges of one curve's table at the same
    // time, each inside a bake scope of its own. Only one of them may own the scope at a time
    // (the other evaluates without the caches), and both must bake exactly the reference values.
    constexpr int bakeRounds = 2000;
    constexpr int pointsPerRound = 48;
    constexpr int rangeStride = 97; // walks the table in steps prime to its length

    // Rounded corners, a fold next to them and a split-shape run, so that the owner fills corner
    // records, fold-corner and shape-run caches while the other side must not read them.
    std::vector<CurveNode> foldedCornerNodes()
    {
        auto nodes = std::vector<CurveNode>{ test::makeNode (-1.0f, -0.95f), test::makeNode (-0.3f, 0.9f, 1.0f),
                                             test::makeNode (0.1f, 0.2f), test::makeNode (0.4f, -0.9f, 1.0f),
                                             test::makeNode (1.0f, 0.95f) };
        nodes[1].foldCount = 3.0f;
        nodes[1].foldShape = 1.0f;
        nodes[2].foldCount = 2.0f;
        nodes[2].shapeW0 = 0.0f;
        nodes[2].shapeW1 = 0.5f;
        nodes[3].shapeW0 = 0.5f;
        nodes[3].shapeW1 = 1.0f;
        nodes[3].foldCount = 2.0f;
        nodes[3].tilt = 0.8f;
        return nodes;
    }

    struct BakerReport
    {
        int rounds = 0;
        int owned = 0;
        int sharedOwnership = 0;
        int wrongPoints = 0;
    };

    void bakeRangesAgainst (CurveModel& curve, const CurveTable& reference, std::atomic<int>& owners, int phase,
                            BakerReport& report)
    {
        auto scratch = std::make_unique<BakeScratch>();
        auto table = std::make_unique<CurveTable>();

        for (int round = 0; round < bakeRounds; ++round)
        {
            const int from = ((round + phase) * rangeStride) % (CurveModel::baseTableSize - pointsPerRound);
            const int to = from + pointsPerRound;
            {
                const BakeScope scope (curve, scratch.get());
                if (scope.owns())
                {
                    ++report.owned;
                    report.sharedOwnership += owners.fetch_add (1) == 0 ? 0 : 1;
                }

                curve.bakeRange (*table, from, to, scratch.get());

                if (scope.owns())
                    owners.fetch_sub (1);
            }

            for (int i = from; i < to; ++i)
            {
                const float baked = table->point (i);
                const float expected = reference.point (i);
                report.wrongPoints += std::memcmp (&baked, &expected, sizeof (float)) == 0 ? 0 : 1;
            }
            ++report.rounds;
        }
    }

    TEST (BakeScopeThreads, OneOwnerAtATimeAndBothSidesBakeTheReference)
    {
        CurveModel curve;
        ASSERT_TRUE (curve.setNodes (foldedCornerNodes()));
        refreshControlHeights (curve); // what an edit leaves behind before anyone bakes

        auto reference = std::make_unique<CurveTable>();
        {
            auto scratch = std::make_unique<BakeScratch>();
            curve.bakeRange (*reference, 0, CurveModel::baseTableSize, scratch.get());
        }

        std::atomic<int> owners{ 0 };
        BakerReport messageReport;
        BakerReport audioReport;

        std::thread audio ([&] { bakeRangesAgainst (curve, *reference, owners, 1, audioReport); });
        std::thread message ([&] { bakeRangesAgainst (curve, *reference, owners, 0, messageReport); });
        message.join();
        audio.join();

        for (const auto* report : { &messageReport, &audioReport })
        {
            EXPECT_EQ (report->rounds, bakeRounds);
            EXPECT_EQ (report->sharedOwnership, 0) << "two threads owned the scope at once";
            EXPECT_EQ (report->wrongPoints, 0);
        }
        EXPECT_GT (messageReport.owned + audioReport.owned, 0);
        // Every scope was left: the curve is free and clean for the next baker.
        EXPECT_FALSE (curve.inBakeScope());
        EXPECT_EQ (curve.bakeScope.scopeOwner.load(), noThread);
        EXPECT_EQ (curve.bakeScope.scopeOps, nullptr);
    }

} // namespace
} // namespace shaper::model
