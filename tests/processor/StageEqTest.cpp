/*
 * Checks one stage EQ side and the detail EQ node from the bottom up, first as bare objects and
 * then inside the processor. The StageEqSide fixture binds a node bank to a side. A test edits the
 * bank, calls sync, and reads the result from the engine's response or revision, or from the
 * shared request mask when there is no engine yet. The last two tests go through updateEqs, where
 * the refresh flag, the active flags and the request mask live in the kernel state. An engine has
 * to be installed before sync can push bands to it.
 */
#include "processor/StageEq.h"
#include "AudioServicesFixture.h"
#include "EqBell.h"
#include "processor/StageEqConfig.h"
#include "support/AllocationGuard.h"

#include <cmath>
#include <limits>
#include <memory>

namespace shaper::test
{
namespace
{
    constexpr int ringPhiField = eqfield::ringPhi, linkField = eqfield::link, followField = eqfield::follow,
                  enabledField = eqfield::enabled, gainField = eqfield::gain;

    TEST (StageEqRing, FollowChoosesBetweenTheStageAngleAndTheNodesOwn)
    {
        // Follow 0 answers the base angle, 1 the node's own ringPhi, and values between move along
        // the shorter arc. From 350 to 10 degrees that arc is +20, so 0.5 gives 350 + 10 = 360,
        // which has to come back as 0. The rows with -1 and 2 show follow clamped to 0 and 1, and
        // NaN reads as 1.
        struct Case
        {
            float base, ringPhi, follow, angle;
        };
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const Case cases[] = {
            { 90.0f, 45.0f, 0.0f, 90.0f },  { 90.0f, 45.0f, 1.0f, 45.0f }, { 90.0f, 45.0f, nan, 45.0f },
            { 90.0f, 45.0f, 0.5f, 67.5f },  { 350.0f, 10.0f, 0.5f, 0.0f }, { -90.0f, 0.0f, -1.0f, 270.0f },
            { 720.0f, 30.0f, 2.0f, 30.0f },
        };
        for (const auto& c : cases)
            EXPECT_NEAR (StageEq::ringAngle (c.base, c.ringPhi, c.follow), c.angle, 1.0e-4f)
                << c.base << " " << c.ringPhi << " " << c.follow;
        // A base angle that is not finite gives exactly 0, even though ringPhi is usable here.
        EXPECT_EQ (StageEq::ringAngle (std::numeric_limits<float>::infinity(), 10.0f, 0.5f), 0.0f);
    }

    TEST (StageEqRing, LinkWeightsFollowTheirTable)
    {
        // The weights run linearly between the corners of the table. Link 0.125 lies halfway
        // between 0, which gives (1, 1), and 0.25, which gives (0, 1), so it answers (0.5, 1).
        // Values below the range and NaN fall back to full weight on both channels.
        struct Case
        {
            float link, a, b;
        };
        const Case cases[] = {
            { 0.0f, 1.0f, 1.0f },   { 1.0f, 1.0f, 1.0f },   { 0.5f, 0.0f, 0.0f },
            { 0.125f, 0.5f, 1.0f }, { 0.375f, 0.0f, 0.5f }, { 0.625f, 0.5f, 0.0f },
            { 0.875f, 1.0f, 0.5f }, { -3.0f, 1.0f, 1.0f },  { std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f },
        };
        for (const auto& c : cases)
        {
            // No expected weight is -1, so a call that left an output unwritten would fail in each
            // row.
            float a = -1.0f, b = -1.0f;
            StageEq::linkWeights (c.link, a, b);
            EXPECT_FLOAT_EQ (a, c.a) << c.link;
            EXPECT_FLOAT_EQ (b, c.b) << c.link;
        }
    }

    // The bank, the side, the push context and the request mask stand alone here, without a
    // processor. Stage 3 is given both to bind and to the context, and it is also the bit expected
    // in the request mask.
    struct StageEqSide : ::testing::Test
    {
        StageEqSide()
        {
            side.bind (&bank, 3);
            context.baseAngle = 90.0f;
            context.stage = 3;
        }

        StageEqEngine& install()
        {
            // The reference is taken before the move, because the side owns the engine afterwards.
            // It stays usable only while the side keeps that engine.
            auto owned = std::make_unique<StageEqEngine> (stageEqConfig());
            auto& engine = *owned;
            side.install (std::move (owned));
            return engine;
        }

        /** Node as an enabled bell at 1 kHz. */
        void bell (int node, float db) { setBell (bank, node, 1000.0f, 0.707f, db); }

        /** One band's gain at 1 kHz on each channel. */
        static std::array<float, 2> atBell (const StageEqEngine& engine, int band)
        {
            const float hz = 1000.0f;
            std::array<float, 2> out{};
            engine.bandResponse (band, &hz, &out[0], &out[1], 1);
            return out;
        }

        // The answer is true when an engine is there and has something to play, and false without
        // an engine or with all bands neutral. Requests for a missing engine collect in the mask.
        bool sync (bool full = false) { return side.sync (48000.0, 512, full, context, requests); }

        eqnode::NodeBank bank;
        StageEq side;
        StageEq::PushContext context;
        std::atomic<std::uint32_t> requests{ 0 };
    };

    TEST_F (StageEqSide, WithoutAnEngineAnEnabledNodeAsksForOne)
    {
        EXPECT_FALSE (sync());
        // An absent engine is no reason to ask for one: with all nodes off the mask stays 0, and
        // the first enabled node sets bit 3, the bound stage.
        EXPECT_EQ (requests.load(), 0u);
        bank.value (4, enabledField) = 1.0f;
        EXPECT_FALSE (sync());
        EXPECT_EQ (requests.load(), 1u << 3);
    }

    TEST_F (StageEqSide, ASteadyEqLeavesTheEngineAloneAndAChangedBandReachesIt)
    {
        auto& engine = install();
        EXPECT_FALSE (sync()) << "every band off: neutral";
        bell (2, 6.0f);
        EXPECT_TRUE (sync());
        EXPECT_NEAR (atBell (engine, 2)[0], 6.0f, 0.05f);
        // The revision is the witness for pushes. It must stand still over two syncs with
        // unchanged nodes and rise once a gain moves from 6 to 3 dB.
        const auto steady = engine.revision();
        sync();
        sync();
        EXPECT_EQ (engine.revision(), steady) << "nothing changed";
        bank.value (2, gainField) = 3.0f;
        EXPECT_TRUE (sync());
        EXPECT_GT (engine.revision(), steady);
        EXPECT_NEAR (atBell (engine, 2)[0], 3.0f, 0.05f) << "the changed band";
    }

    TEST_F (StageEqSide, PushedBandsCarryTheLinkWeightsAndTheirSwitch)
    {
        // The expected gain on each channel is the node's 6 dB times that channel's link weight.
        struct Case
        {
            float link;
            std::array<float, 2> db;
        };
        // Link 0.25 weighs the first channel 0 and the second 1, 0.5 both 0, 1.0 both 1.
        const Case cases[] = { { 0.25f, { 0.0f, 6.0f } }, { 0.5f, { 0.0f, 0.0f } }, { 1.0f, { 6.0f, 6.0f } } };
        auto& engine = install();
        for (int node = 0; node < 3; ++node)
        {
            bell (node, 6.0f);
            bank.value (node, linkField) = cases[node].link;
        }
        bell (4, 6.0f);
        bell (5, 6.0f);
        bank.value (5, enabledField) = 0.0f;
        // Turning node 0 to another ring angle must leave its per-channel gains as its link weight
        // sets them.
        bank.value (0, ringPhiField) = 45.0f;
        sync();
        for (int node = 0; node < 3; ++node)
        {
            const auto db = atBell (engine, node);
            EXPECT_NEAR (db[0], cases[node].db[0], 0.05f) << cases[node].link;
            EXPECT_NEAR (db[1], cases[node].db[1], 0.05f) << cases[node].link;
        }
        EXPECT_NEAR (atBell (engine, 4)[0], 6.0f, 0.05f);
        EXPECT_NEAR (atBell (engine, 5)[0], 0.0f, 0.05f) << "not enabled";
    }

    TEST_F (StageEqSide, AResetPushesEveryBandOffThenBackOn)
    {
        auto& engine = install();
        bell (4, 6.0f);
        sync();
        const auto before = engine.revision();
        side.resetPending = true;
        EXPECT_TRUE (sync());
        // Pushing the bands off and pushing them on again each raise the revision, so a reset adds
        // at least 2. A plain sync of unchanged nodes would add nothing, and the band still has to
        // end at its 6 dB.
        EXPECT_GE (engine.revision(), before + 2) << "forced off, then pushed again";
        EXPECT_NEAR (atBell (engine, 4)[0], 6.0f, 0.05f);
        EXPECT_FALSE (side.resetPending);

        side.resetPending = true;
        sync (true);
        EXPECT_FALSE (side.resetPending) << "a full refresh takes the reset too";
    }

    //==============================================================================================

    TEST (DetailEqNodeUpdate, ActivityAndTheHighestFrequency)
    {
        // Gains of 0.005 and -0.009 dB count as flat: the node stays inactive and its last
        // designed frequency stays 0. Active nodes have the frequency held between 20 Hz and the
        // limit passed in, here 0.49 x 48000 = 23520 Hz, so 30000 becomes 23520 and 5 becomes 20.
        struct Case
        {
            float gainDb, frequency;
            bool active;
            float designed;
        };
        const Case cases[] = {
            { 0.005f, 1000.0f, false, 0.0f },   { -0.009f, 1000.0f, false, 0.0f }, { 0.02f, 1000.0f, true, 1000.0f },
            { 6.0f, 30000.0f, true, 23520.0f }, { -6.0f, 5.0f, true, 20.0f },
        };
        for (const auto& c : cases)
        {
            // A new node for each case keeps the frequency designed for one row from showing up in
            // the next.
            DetailEqNode node;
            std::atomic<float> gain{ c.gainDb }, frequency{ c.frequency }, q{ 0.7f };
            node.gainValue = &gain;
            node.frequencyValue = &frequency;
            node.qValue = &q;
            // The guard starts after the node and its atomics exist, so only update is held to
            // making no allocation.
            ScopedAllocationGuard guard;
            EXPECT_EQ (node.update (DetailEqNode::Type::peak, 32, 48000.0, 0.49f * 48000.0f), c.active) << c.gainDb;
            EXPECT_EQ (node.lastFrequency, c.designed) << c.frequency;
        }
    }

    TEST (DetailEqNodeUpdate, DesignsAreAssignedInPlaceWithTheGainFloor)
    {
        for (const auto type :
             { DetailEqNode::Type::lowShelf, DetailEqNode::Type::peak, DetailEqNode::Type::highShelf })
        {
            DetailEqNode node;
            // The address is noted before the first design. Updates have to write into this
            // object, since a replacement would show as another address and would need an
            // allocation.
            const auto* before = node.filter[0].coefficients.get();
            // -200 dB at 1 Hz pushes both the gain and the frequency far below any musical
            // setting, and the later step to 12 dB makes a second design follow at once.
            std::atomic<float> gain{ -200.0f }, frequency{ 1.0f }, q{ 0.7f };
            node.gainValue = &gain;
            node.frequencyValue = &frequency;
            node.qValue = &q;
            {
                ScopedAllocationGuard guard;
                EXPECT_TRUE (node.update (type, 32, 96000.0, 0.49f * 96000.0f));
                gain.store (12.0f);
                EXPECT_TRUE (node.update (type, 32, 96000.0, 0.49f * 96000.0f));
            }
            EXPECT_EQ (node.filter[0].coefficients.get(), before) << "the same coefficient object";
            for (const double c : node.filter[0].coefficients->coefficients)
                EXPECT_TRUE (std::isfinite (c));

            // Zero gain at 1 Hz is compared with the floor values themselves, 1e-15 and 2 Hz.
            // Exact equality holds only if both inputs are raised to the floor before any
            // arithmetic.
            const auto floored = DetailEqNode::designCoefficients (type, 96000.0, 1.0, 0.7, 0.0);
            const auto atFloor = DetailEqNode::designCoefficients (type, 96000.0, 2.0, 0.7, 1.0e-15);
            for (size_t k = 0; k < floored.size(); ++k)
            {
                EXPECT_TRUE (std::isfinite (floored[k]));
                EXPECT_EQ (floored[k], atFloor[k]) << "below 2 Hz and 1e-15 the design is that of the floor";
            }
        }
    }

    //==============================================================================================

    using StageEqUpdate = AudioServicesFixture;

    TEST_F (StageEqUpdate, ARefreshRequestIsTakenOnceAndPushesEveryEngine)
    {
        prepare (48000.0, 512);
        auto& state = processor->audioEngine().kernelState();
        // The engine is installed straight into the kernel state, so the test needs no request and
        // no tick to get one.
        auto owned = std::make_unique<StageEqEngine> (stageEqConfig());
        auto& engine = *owned;
        state.eq[c2r2].install (std::move (owned));

        ASSERT_EQ (state.eqRefreshPending.load(), 1) << "prepare asks for a refresh";
        // The first update takes the flag back to 0. The engine is live, yet with all nodes off it
        // stays neutral and its side inactive.
        processor->updateEqs (32);
        EXPECT_EQ (state.eqRefreshPending.load(), 0);
        EXPECT_TRUE (engine.isNeutral());
        EXPECT_FALSE (state.stageEqActive[c2r2]) << "every node off: not active";

        auto& bank = processor->eqNodes().eqNodeBank (c2r2);
        setBell (bank, 0, 1000.0f, 0.707f, 6.0f); // node 0 starts as a shelf
        // The flag is raised by hand to ask for a second full push, this time under the guard,
        // since updateEqs runs as part of audio work.
        state.eqRefreshPending.store (1);
        {
            ScopedAllocationGuard guard;
            processor->updateEqs (32);
        }
        EXPECT_EQ (state.eqRefreshPending.load(), 0);
        EXPECT_TRUE (state.stageEqActive[c2r2]) << "a live engine with a node on is active";
        EXPECT_FALSE (engine.isNeutral());
        const float hz = 1000.0f;
        float db = 0.0f, second = 0.0f;
        engine.bandResponse (0, &hz, &db, &second, 1);
        EXPECT_NEAR (db, 6.0f, 0.05f);
        EXPECT_NEAR (second, 6.0f, 0.05f);
    }

    TEST_F (StageEqUpdate, AnEnabledNodeWithoutAnEngineRaisesItsRequestBit)
    {
        prepare (48000.0, 512);
        processor->eqNodes().eqNodeBank (c2r2 + numStages).value (0, enabledField) = 1.0f;
        processor->updateEqs (32);
        // Sides from numStages upward are the pre EQs, and the request bit is the side's own
        // index. The pre-EQ mask stays 0, because it marks live engines and not requests.
        EXPECT_EQ (processor->audioEngine().kernelState().eqEngineRequestMask.load(), 1u << (c2r2 + numStages));
        EXPECT_EQ (processor->audioEngine().frameState().preEqMask, 0u);
    }
} // namespace
} // namespace shaper::test
