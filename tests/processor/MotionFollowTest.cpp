#include "EqBell.h"
#include "processor/MotionFixture.h"
#include "processor/StageEqConfig.h"
#include "support/AllocationGuard.h"
#include "support/LockCounter.h"

#include <cmath>
#include <limits>
#include <memory>

namespace shaper::test
{
namespace
{
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    constexpr int points = 4; // one a block: the move lasts 30 ms
    constexpr int laneY = 1;
    constexpr int bendXLane = 0;
    constexpr int gainField = 0;

    // What a hand move reaches on the audio side: a claimed node's lane, a claimed segment's lane or
    // an EQ node's gain takes the move's values at once (the end of the whole move, or each point's
    // as the edit pushes it), while the move's points travel to the audio side as a recorded motion.
    enum class Target
    {
        nodeLane,
        segmentLane,
        eqGain
    };

    struct FollowCase
    {
        const char* name;
        Target target;
        bool endFirst; // the lane takes the end of the whole move before its first point
        float start, end;
        float tolerance; // how closely the rendered value matches the replay
    };

    void PrintTo (const FollowCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class MotionFollowTest : public MotionFixture, public ::testing::WithParamInterface<FollowCase>
    {
    protected:
        void SetUp() override
        {
            MotionFixture::SetUp();
            const auto& c = GetParam();
            switch (c.target)
            {
            case Target::nodeLane:
                threeNodes (c2r2, 0, 0.0f, c.start);
                uid = curve (c2r2, 0).nodes[1].uid;
                slot = claimNode (c2r2, 0, 1);
                stage (c2r2).audio.audioModels[0].copyFrom (curve (c2r2, 0));
                break;
            case Target::segmentLane:
            {
                threeNodes (c2r1, 0, 0.0f, 0.0f);
                processor->model().bindSegmentLanes (c2r1, 0, 0);
                processor->model().endSegmentGestures();
                uid = curve (c2r1, 0).nodes[0].uid;
                auto& pool = processor->pools().segmentPool();
                for (int s = 0; s < pool.slotCount(); ++s)
                    if (pool.keyOf (s) != pool::noClaim)
                        slot = s;
                stage (c2r1).audio.audioModels[0].copyFrom (curve (c2r1, 0));
                break;
            }
            case Target::eqGain:
            {
                auto owned = std::make_unique<StageEqEngine> (stageEqConfig());
                engine = owned.get();
                processor->audioEngine().kernelState().eq[c3r1].install (std::move (owned));
                setBell (processor->eqNodes().eqNodeBank (c3r1), 0, 1000.0f, 0.707f, c.start);
                processor->audioEngine().kernelState().eqRefreshPending.store (1);
                asAudioThread ([this] { processor->updateEqs (block); });
                break;
            }
            }
            processor->model().updateStageFlags();
        }

        /** The lane (or the bank) takes a value at once. */
        void jump (float to)
        {
            switch (GetParam().target)
            {
            case Target::nodeLane:
                setLane (processor->pools().nodePool(), slot, laneY, (to + 1.0f) * 0.5f);
                break;
            case Target::segmentLane:
                setLane (processor->pools().segmentPool(), slot, bendXLane, to);
                break;
            case Target::eqGain:
                processor->eqNodes().eqNodeBank (c3r1).value (0, gainField) = to;
                break;
            }
        }

        /** Point k of the move, evenly from start to end, with the lane's jump. */
        void recordPoint (int k)
        {
            const auto& c = GetParam();
            const auto along = [&c] (int i) { return c.start + (c.end - c.start) * (float) i / (float) points; };
            const float from = along (k), to = along (k + 1);
            if (!c.endFirst || k == 0)
                jump (c.endFirst ? c.end : to);
            switch (c.target)
            {
            case Target::nodeLane:
                processor->motion().recordNodeMotion (c2r2, 0, uid, laneY, (from + 1.0f) * 0.5f, (to + 1.0f) * 0.5f);
                break;
            case Target::segmentLane:
                // As the curve edit records it: in the values the lane holds.
                processor->motion().recordSegmentMotion (c2r1, 0, uid, bendXLane, asLaneHolds (from), asLaneHolds (to));
                break;
            case Target::eqGain:
                processor->motion().recordEqNodeMotion (c3r1, 0, gainField, from, to);
                break;
            }
        }

        /** A segment-lane value as its parameter holds it. */
        float asLaneHolds (float plain)
        {
            const auto* p = processor->pools().segmentPool().laneParameter (slot, bendXLane);
            return p->convertFrom0to1 (p->convertTo0to1 (plain));
        }

        /** One block on the audio side: the motion events, then the part that renders the target
            (the audio-side synchronisation for lanes, the EQ update for EQ nodes). Returns the
            block's replay of the move, read in between (NaN once it has closed). */
        float renderBlock()
        {
            const bool eq = GetParam().target == Target::eqGain;
            float replay = none;
            asAudioThread (
                [&]
                {
                    const ScopedAllocationGuard guard;
                    const ScopedLockCounter counter;
                    processor->motion().consumeMotionEvents (block, false);
                    replay = replayed();
                    if (eq)
                        processor->updateEqs (block);
                    else
                        processor->curveBridge().syncAudioSide (dt, dt);
                    allocations += guard.count();
                    locks += counter.count();
                });
            wall += block / rate;
            return replay;
        }

        /** What the audio side renders now. */
        float rendered()
        {
            switch (GetParam().target)
            {
            case Target::nodeLane:
            {
                const auto& c = stage (c2r2).audio.audioModels[0];
                return c.nodes[(size_t) c.nodeIndexOfUid (uid)].y;
            }
            case Target::segmentLane:
                return stage (c2r1).audio.audioModels[0].nodes[0].bendS;
            case Target::eqGain:
            {
                const float hz = 1000.0f;
                float db = 0.0f, second = 0.0f;
                engine->bandResponse (0, &hz, &db, &second, 1);
                return db;
            }
            }
            return none;
        }

        /** The audio side's replay of the move; NaN once it has closed. */
        float replayed()
        {
            int id = c2r2, kind = MotionCapture::nodeKind, control = laneY;
            std::uint32_t of = uid;
            if (GetParam().target == Target::segmentLane)
                id = c2r1, kind = MotionCapture::segmentKind, control = bendXLane;
            if (GetParam().target == Target::eqGain)
                id = c3r1, kind = MotionCapture::eqKind (0), control = gainField, of = 0;
            const int i = processor->motion().findMotionSlot (id, 0, kind, control, of);
            return i >= 0 ? processor->motion().audioSlot (id, i).value : none;
        }

        std::uint32_t uid = 0;
        int slot = -1;
        StageEqEngine* engine = nullptr;
        std::size_t allocations = 0, locks = 0;
    };

    TEST_P (MotionFollowTest, TheAudioSideFollowsTheRecordedPathInsteadOfJumping)
    {
        const auto& c = GetParam();
        ASSERT_TRUE (c.target == Target::eqGain || slot >= 0) << "claimed";
        ASSERT_NEAR (rendered(), c.start, c.tolerance) << "before the move";

        int between = 0;
        for (int b = 0; b < 30; ++b)
        {
            if (b < points)
                recordPoint (b);
            const float replay = renderBlock();
            const float now = rendered();
            if (std::isfinite (replay))
            {
                EXPECT_NEAR (now, replay, c.tolerance) << "block " << b << ": on the recorded path";
            }
            if (b == 0)
            {
                EXPECT_LT (std::abs (now - c.start), std::abs (c.end - c.start) * 0.5f) << "no jump to the end";
            }
            between += std::abs (now - c.start) > c.tolerance && std::abs (now - c.end) > c.tolerance ? 1 : 0;
        }
        EXPECT_GE (between, 2) << "the value passes through the path over several blocks";
        EXPECT_NEAR (rendered(), c.end, c.tolerance) << "arrived";
        EXPECT_TRUE (std::isnan (replayed())) << "the replay closed";
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (locks, 0u);
    }

    INSTANTIATE_TEST_SUITE_P (
        Cases, MotionFollowTest,
        ::testing::Values (FollowCase{ "NodeLaneAtItsEnd", Target::nodeLane, true, -0.4f, 0.6f, 1.0e-6f },
                           FollowCase{ "NodeLanePointByPoint", Target::nodeLane, false, -0.4f, 0.6f, 1.0e-6f },
                           FollowCase{ "EqGainAtItsEnd", Target::eqGain, true, 0.0f, 12.0f, 0.05f },
                           FollowCase{ "EqGainPointByPoint", Target::eqGain, false, 0.0f, 12.0f, 0.05f },
                           FollowCase{ "SegmentLanePointByPoint", Target::segmentLane, false, 0.0f, 0.8f, 0.02f }),
        [] (const auto& row) { return std::string (row.param.name); });

    //==============================================================================================

    using ModelGlideTest = MotionFixture;

    TEST_F (ModelGlideTest, AHeldNodeGlidesTowardItsReplayNotItsOwnPosition)
    {
        // The model's node already sits at the end of a hand move (its glide snapped there); the
        // move's replay is still near its start, and the glide heads for the replay.
        constexpr float start = -0.4f, end = 0.6f;
        setPlain ("smoothMs", 100.0f);
        threeNodes (c2r2, 0, 0.0f, start);
        auto& c = curve (c2r2, 0);
        const auto uid = c.nodes[1].uid;
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            c.moveNode (1, 0.0f, end);
        }
        ASSERT_EQ (c.glidePos[1].y, end);
        processor->motion().recordNodeMotion (c2r2, 0, uid, laneY, (start + 1.0f) * 0.5f, (end + 1.0f) * 0.5f);
        consume (1);

        const float replay = processor->motion().nodePairMotion (c2r2, 0, uid).y;
        ASSERT_TRUE (std::isfinite (replay));
        ASSERT_LT (replay, end);
        processor->model().syncModelSide (dt, -1.0f);
        const float glided = c.glidePos[1].y;
        EXPECT_LT (glided, end) << "heads away from the node's own position";
        EXPECT_GT (glided, replay) << "toward the replay, one glide step at a time";
        EXPECT_EQ (c.nodes[1].y, end) << "the node itself stays where the move put it";
        EXPECT_FALSE (processor->motion().nodePairMotion (c2r2, 1, uid).inFlight) << "layer B holds nothing";

        // Once the replay has closed the glide returns to the node.
        for (int b = 0; b < 200 && processor->motion().nodePairMotion (c2r2, 0, uid).inFlight; ++b)
        {
            consume (1);
            processor->model().syncModelSide (dt, -1.0f);
        }
        for (int step = 0; step < 400 && c.glidePos[1].y != end; ++step)
            processor->model().syncModelSide (dt, -1.0f);
        EXPECT_EQ (c.glidePos[1].y, end);
    }

} // namespace
} // namespace shaper::test
