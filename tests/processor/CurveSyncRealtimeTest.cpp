#include "processor/CurveEditFixture.h"

#include "support/AllocationGuard.h"

namespace shaper::test
{
namespace
{
    // The audio side's synchronisation allocates and frees nothing: the split seeding, the
    // mirrors, the lanes, the glides and the hand-back all reuse storage made beforehand.
    class CurveSyncRealtimeTest : public CurveEditFixture
    {
    };

    TEST_F (CurveSyncRealtimeTest, AudioSideRunsAllocateNothing)
    {
        // A split stage with an identity layer B, a mirrored stage, a claimed node lane moved by
        // the host and a claimed segment lane.
        threeNodes (c2r2, 0, 0.3f, 0.4f);
        threeNodes (c3r1, 0, 0.5f, 0.2f);
        const int slot = claimNode (c2r2, 0, 1);
        ASSERT_GE (slot, 0);
        processor->model().bindSegmentLanes (c2r2, 0, 0);
        processor->model().endSegmentGestures();
        for (int id : { c2r2, c3r1 })
            stage (id).audio.audioModels[0].copyFrom (curve (id, 0));
        stage (c3r1).audio.audioModels[0].symSeed = false;
        setPlain (stageId (c3r1, "symWarp"), 99.9f);
        setPlain (stageId (c2r2, "chanInd"), 0.5f);
        setPlain (stageId (c2r2, "qcCollapse"), 30.0f);
        setPlain ("smoothMs", 100.0f);
        setLane (processor->pools().nodePool(), slot, 1, 0.9f);
        setLane (processor->pools().segmentPool(), 0, 0, 0.4f);
        processor->model().updateStageFlags();

        std::size_t allocations = 1;
        bool handedBack = false;
        asAudioThread (
            [&]
            {
                const ScopedAllocationGuard guard;
                for (int run = 0; run < 20; ++run)
                    processor->curveBridge().syncAudioSide (dt, dt);
                handedBack = processor->model().stageEditState (c2r2).result.ready.load();
                allocations = guard.count();
            });

        EXPECT_EQ (allocations, 0u);
        EXPECT_TRUE (handedBack);
        EXPECT_FLOAT_EQ (stage (c2r2).audio.audioModels[0].nodes[1].y, 0.8f) << "the lane reached the audio copy";
        EXPECT_EQ (stage (c2r2).audio.audioModels[1].nodes.size(), 3u) << "layer B was seeded";
        EXPECT_TRUE (std::isnan (processor->pools().nodePool().lastValue (slot, 1)) ||
                     processor->pools().nodePool().lastValue (slot, 1) != 0.9f)
            << "the audio side leaves the message side's last values alone";
        processor->curveBridge().drainReleaseRing();
    }

} // namespace
} // namespace shaper::test
