/*
 * Checks how live controls of a curve are gathered, bound to pad lanes, moved and baked while
 * blocks render. A test usually routes warp.gamma onto a pad of stage c2r2, moves it through the
 * pads or through a lane record, renders some blocks and then reads the live bake, its counters or
 * the curve player. Some tests skip that path and write the bake's state by hand, or call the
 * baker directly, to reach a case that rendering alone would seldom hit. The order of route,
 * render and read matters, because the live controls change as blocks are processed.
 */
#include "PadRoutingFixture.h"

#include "chain/algo/WarpLanes.h"
#include "support/AllocationGuard.h"

#include <cmath>
#include <cstring>

namespace shaper::test
{
namespace
{
    using slot::makeSingleSide;

    // About 11.1 ms, the duration handed over where a test calls runLiveBake or requestLiveBake
    // itself.
    constexpr float runSeconds = 1.0f / 90.0f;

    TEST (LiveCurves, OnlySixWarpLanesTakeTheBakePath)
    {
        // The lanes are named by key rather than by index, so a reordering of the lane table does
        // not upset the test.
        const char* bakePath[] = { "wSyncFold", "wQuant", "wSlew", "wXCrush", "wLp", "wTSlew" };
        for (int lane = 0; lane < warpLaneCount; ++lane)
        {
            // The keys are C strings, so strcmp compares their text where == would compare
            // addresses.
            const bool onBakePath =
                std::any_of (std::begin (bakePath), std::end (bakePath),
                             [lane] (const char* key) { return std::strcmp (key, warpLaneKeys[(size_t) lane]) == 0; });
            EXPECT_EQ (LiveCurveBaker::warpLaneComposedLive (lane), !onBakePath) << warpLaneKeys[(size_t) lane];
        }
        // The two indices just outside the range, -1 and warpLaneCount, have to give false rather
        // than be used to read the table.
        EXPECT_FALSE (LiveCurveBaker::warpLaneComposedLive (-1)) << "a control without a warp lane";
        EXPECT_FALSE (LiveCurveBaker::warpLaneComposedLive (warpLaneCount));
    }

    // The helpers all work on stage c2r2 and its layer 0, so a test that needs another stage or
    // layer reaches for it directly.
    class LiveCurvesTest : public RenderingPadFixture
    {
    protected:
        /** Renders count blocks of silence, which the idle gate soon holds suspended, or, playing,
            of a quiet sine that keeps the render path running. */
        void renderAs (bool playing, int count)
        {
            for (int b = 0; b < count; ++b)
            {
                // processBlock works in place, so the buffer still holds the last output and has
                // to be cleared before silence is rendered.
                buffer.clear();
                if (playing)
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < renderBlockSize; ++i)
                            buffer.setSample (channel, i, 0.25f * std::sin (0.05f * float (renderedSamples + i)));
                // The count runs on through silence too, so the sine's phase continues from one
                // call to the next instead of starting again at zero.
                renderedSamples += renderBlockSize;
                processor->processBlock (buffer, midi);
            }
        }

        /** A layer keeps its live controls rather than gathering them again as long as nothing the
            gathering reads has moved; whatever moves (a lane route, a host lane move, a routing)
            reaches the controls on the block it arrives, playing or suspended. */
        void expectMovesReachTheLiveControlsOnTheirBlock (bool playing)
        {
            // Without a glide the live value arrives in one block, which the exact comparison
            // after the host move below relies on.
            setPlain ("smoothMs", 0.0f);
            LiveControl bound;
            ASSERT_TRUE (bindGammaLane (bound));
            const auto& param = controlOf ("warp.gamma", 0);
            ASSERT_TRUE (processor->pads().setInstanceControl (c2r2, 0, bound.uid, 0,
                                                               param.min + 0.7f * (param.max - param.min)));
            // Forty blocks give the idle gate time to suspend on silence. The assertion after them
            // makes sure that the run really tests the state its argument asks for.
            renderAs (playing, 40);
            const auto& gate = processor->audioEngine().idleGate();
            ASSERT_EQ (gate.isSuspended(), !playing);
            ASSERT_NE (liveControlOf (bound.uid), nullptr);
            ASSERT_EQ (liveControlOf (bound.uid)->laneBinding, bound.laneBinding);

            auto& pads = processor->pads().stagePads (c2r2);
            auto& record = pads.lanes[(size_t) bound.laneBinding];
            // The packed route is kept so that the second step can put back exactly what the first
            // one clears.
            const auto word = record.route.load();
            struct Step
            {
                const char* name;
                std::uint64_t route;
                int binding;
            };
            // Route 0 must unbind the control (-1) while the control itself stays in the list; the
            // saved word must bind it to the same lane again. One block is rendered per step, and
            // the gate is checked again because a change that woke the engine would no longer test
            // the suspended case.
            for (const auto& step :
                 { Step{ "the lane's route cleared", 0, -1 }, Step{ "the route given back", word, bound.laneBinding } })
            {
                record.route.store (step.route);
                renderAs (playing, 1);
                ASSERT_EQ (gate.isSuspended(), !playing) << step.name;
                const auto* control = liveControlOf (bound.uid);
                ASSERT_NE (control, nullptr) << step.name;
                EXPECT_EQ (control->laneBinding, step.binding) << step.name;
            }

            // A host move of the bound lane reaches the live value on its block.
            const float moved = 0.2f;
            // The flag marks the raw value as the host's own move. The 0.2 is normalised, so the
            // expected value is first mapped to the parameter's range and then legalised.
            record.hostMoved.store (1);
            record.raw->store (moved);
            renderAs (playing, 1);
            ASSERT_EQ (gate.isSuspended(), !playing);
            ASSERT_NE (liveControlOf (bound.uid), nullptr);
            EXPECT_EQ (liveControlOf (bound.uid)->current, param.legalise (param.fromNormalised (moved)));
            // The flag is taken back so that the routing below is the one change the next block
            // sees.
            record.hostMoved.store (0);

            // The control routed onto another pad: bound to that pad's lane on the next block.
            ASSERT_TRUE (route (c2r2, { padWith (2, makeSingleSide ("warp.gamma", 5)) }));
            // The uid is read afresh, since the new routing need not keep the one held in bound.
            const auto uid = padOpUid (c2r2, "warp.gamma");
            renderAs (playing, 1);
            ASSERT_EQ (gate.isSuspended(), !playing);
            const int expected = laneIndexOf (uid);
            ASSERT_GE (expected, 0);
            // Were the lane the same as before, the last comparison would pass even if nothing had
            // been bound anew.
            ASSERT_NE (expected, bound.laneBinding);
            const auto* control = liveControlOf (uid);
            ASSERT_NE (control, nullptr);
            EXPECT_EQ (control->laneBinding, expected);
        }

        // Position of the test sine in samples, advanced by renderAs alone.
        int renderedSamples = 0;

        /** Routes warp.gamma onto c2r2's first pad; its uid. */
        std::uint32_t routeGamma()
        {
            // Zero stands for failure, so callers check for it before they use the uid.
            if (!route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }))
                return 0;
            return padOpUid (c2r2, "warp.gamma");
        }

        /** The index of c2r2's layer-A pad lane routed to control 0 of the instance, or -1. */
        int laneIndexOf (std::uint32_t uid) const
        {
            const auto& pads = processor->pads().stagePads (c2r2);
            for (int pad = 0; pad < padlane::numPads; ++pad)
                for (int lane = 0; lane < padlane::numLanes; ++lane)
                {
                    // The 0 in the middle selects layer A. The search goes pad by pad and returns
                    // the first lane that matches.
                    const int index = StagePadLanes::laneIndex (pad, 0, lane);
                    const auto r = padlane::LaneRoute::fromWord (pads.lanes[(size_t) index].route.load());
                    if (r.uid == uid && r.control == 0)
                        return index;
                }
            return -1;
        }

        /** Routes warp.gamma, renders two blocks and fills in the live control of its control 0
            with the pad lane bound to it; false where any of them is missing. */
        bool bindGammaLane (LiveControl& control)
        {
            const auto uid = routeGamma();
            if (uid == 0)
                return false;
            // The blocks have to run before the lookups below, so that the audio side can take up
            // the routing.
            renderBlocks (2);
            const auto& pads = processor->pads().stagePads (c2r2);
            control.liveSlot = pads.live[0].find (uid);
            control.control = 0;
            control.uid = uid;
            control.laneBinding = laneIndexOf (uid);
            // The raw pointer is checked because callers store lane values through it.
            return processor->pads().arePadLanesActive() && control.liveSlot >= 0 && control.laneBinding >= 0 &&
                   pads.lanes[(size_t) control.laneBinding].raw != nullptr;
        }

        /** The live control of c2r2 layer A carrying control 0 of the instance, or null. */
        const LiveControl* liveControlOf (std::uint32_t uid, int control = 0)
        {
            const auto& bake = processor->liveCurves().liveBake (c2r2, 0);
            // Entries from controlCount on are not part of the list. The returned pointer aims
            // into the bake's own array, whose content can change with a block, so callers look
            // the control up again after rendering.
            for (int i = 0; i < bake.controlCount; ++i)
                if (bake.controls[(size_t) i].uid == uid && bake.controls[(size_t) i].control == control)
                    return &bake.controls[(size_t) i];
            return nullptr;
        }
    };

    TEST_F (LiveCurvesTest, TheBudgetFollowsTheOversamplingFactor)
    {
        struct Case
        {
            float osFactor;
            int budget;
        };
        // The factor goes up, down and back to its start, so the budget has to recover as well as
        // shrink: 12, then 8, then 12 and 12 again.
        for (const auto& c : { Case{ 0.0f, 12 }, Case{ 2.0f, 8 }, Case{ 1.0f, 12 }, Case{ 0.0f, 12 } })
        {
            setPlain ("osFactor", c.osFactor);
            renderBlocks (2);
            EXPECT_EQ (processor->liveCurves().liveBakeBudget(), c.budget) << "osFactor " << c.osFactor;
        }
    }

    TEST_F (LiveCurvesTest, AtMostTwoBakesRunInABlockUnlessForced)
    {
        ASSERT_NE (routeGamma(), 0u);
        renderBlocks (1);
        auto& counters = processor->liveCurves().liveBakeCounters();
        // Bakes run by the block just rendered would otherwise use up part of the two that are
        // allowed.
        counters.runThisBlock.store (0);
        const int refusedBefore = counters.refused.load();

        const int stages[] = { c2r2, c2r1, 1, 2 };
        bool results[4] = {};
        // Four bakes are asked for within one block's count: the first two run, the third finds
        // the count at two and is refused, and the fourth runs because i == 3 passes the force
        // flag.
        for (int i = 0; i < 4; ++i)
        {
            auto& bake = processor->liveCurves().liveBake (stages[i], 0);
            bake.pending = 1;
            results[i] = processor->liveCurves().runLiveBake (bake, runSeconds, i == 3);
        }
        EXPECT_TRUE (results[0]);
        EXPECT_TRUE (results[1]);
        EXPECT_FALSE (results[2]) << "the third in one block is refused";
        EXPECT_TRUE (results[3]) << "a forced run is never refused";
        // The difference is compared, not the total, as earlier blocks may have refused bakes too.
        EXPECT_EQ (counters.refused.load() - refusedBefore, 1);
        EXPECT_EQ (processor->liveCurves().liveBake (stages[2], 0).pending, 1) << "a refused bake stays pending";
        EXPECT_EQ (processor->liveCurves().liveBake (stages[2], 0).deferrals, 1);
        // A forced run still counts: two ordinary bakes and the forced one make three.
        EXPECT_GE (counters.peakPerBlock.load(), 3);

        // The next block clears the count.
        renderBlocks (1);
        EXPECT_LE (counters.runThisBlock.load(), 2);
    }

    TEST_F (LiveCurvesTest, ABakeThatWouldAllocateIsRefusedAndCounted)
    {
        ASSERT_NE (routeGamma(), 0u);
        renderBlocks (1);
        auto& copy = processor->stageArea().stage (c2r2).audio.audioModels[0];
        // Swapping with an empty temporary gives the storage away, where clearing a vector could
        // keep its capacity.
        model::CurveModel::TableVector().swap (copy.spareBaseTable); // as if never preallocated
        ASSERT_TRUE (copy.needsPreallocation());

        auto& bake = processor->liveCurves().liveBake (c2r2, 0);
        bake.pending = 1;
        // With the count at zero and the run forced below, the budget cannot be the reason for the
        // refusal.
        processor->liveCurves().liveBakeCounters().runThisBlock.store (0);
        // The table's address is kept to show that a refused bake leaves the player on the table
        // it had.
        const auto* before = processor->stageArea().stage (c2r2).players[0].getCurrentTable();
        EXPECT_FALSE (processor->liveCurves().runLiveBake (bake, runSeconds, true));
        EXPECT_EQ (processor->liveCurves().liveBakeCounters().refusedAllocating.load(), 1);
        EXPECT_EQ (processor->stageArea().stage (c2r2).players[0].getCurrentTable(), before);
        // Once the storage is back the same call succeeds, so the refusal has not left the bake
        // stuck.
        copy.preallocate();
        EXPECT_TRUE (processor->liveCurves().runLiveBake (bake, runSeconds, true));
    }

    TEST_F (LiveCurvesTest, WithTheGlideAtZeroLiveControlsJumpInOneBlock)
    {
        const auto uid = routeGamma();
        ASSERT_NE (uid, 0u);
        const auto& param = controlOf ("warp.gamma", 0);
        struct Case
        {
            float smoothMs;
            bool jumps;
        };
        float value = param.min + 0.3f * (param.max - param.min);
        for (const auto& c : { Case{ 0.0f, true }, Case{ 50.0f, false } })
        {
            setPlain ("smoothMs", c.smoothMs);
            renderBlocks (2);
            // The target jumps to the far side of the middle, so the move is large in both cases.
            // In fractions of the range, 0.3 goes to 0.8 in the first case and 0.8 goes to 0.2 in
            // the second.
            value = value < param.min + 0.5f * (param.max - param.min) ? param.min + 0.8f * (param.max - param.min)
                                                                       : param.min + 0.2f * (param.max - param.min);
            ASSERT_TRUE (processor->pads().setInstanceControl (c2r2, 0, uid, 0, value));
            const auto* before = liveControlOf (uid);
            // NaN stands for a control that was not live before the move; the check for a partial
            // move is then left out, as there is no start to measure from.
            const float start = before != nullptr ? before->current : std::nanf ("");
            renderBlocks (1);
            const auto* control = liveControlOf (uid);
            ASSERT_NE (control, nullptr) << c.smoothMs;
            if (c.jumps)
            {
                EXPECT_EQ (control->current, param.legalise (value)) << c.smoothMs;
            }
            else
            {
                // With a 50 ms glide one block must leave the control short of its target, yet
                // already away from where it started.
                EXPECT_NE (control->current, param.legalise (value)) << c.smoothMs;
                if (std::isfinite (start))
                {
                    EXPECT_GT (std::abs (control->current - start), 0.0f) << c.smoothMs;
                }
            }
            // The glide gets time to run out, so the next case does not start in the middle of a
            // move.
            renderBlocks (40);
        }
    }

    TEST_F (LiveCurvesTest, ALiveControlIsBoundToTheLaneOfWhicheverPadCarriesIt)
    {
        // The pads are taken in turn on the same fixture, so from the second pass on the binding
        // has to leave the previous pad's lane.
        for (const int pad : { 0, 1, 3 })
        {
            SCOPED_TRACE (pad);
            ASSERT_TRUE (route (c2r2, { padWith (pad, makeSingleSide ("warp.gamma", 5)) }));
            const auto uid = padOpUid (c2r2, "warp.gamma");
            ASSERT_NE (uid, 0u);
            renderBlocks (2);
            // A move of the control makes it live.
            const auto& param = controlOf ("warp.gamma", 0);
            ASSERT_TRUE (
                processor->pads().setInstanceControl (c2r2, 0, uid, 0, param.min + 0.7f * (param.max - param.min)));
            renderBlocks (1);
            // The expected lane comes from the route words themselves, independently of the
            // binding that the baker chose.
            const int expected = laneIndexOf (uid);
            ASSERT_GE (expected, 0);
            const auto* control = liveControlOf (uid);
            ASSERT_NE (control, nullptr);
            EXPECT_EQ (control->laneBinding, expected);
        }
    }

    TEST_F (LiveCurvesTest, APadLaneEchoOfTheWriteBackMovesNoLiveValue)
    {
        LiveControl control;
        ASSERT_TRUE (bindGammaLane (control));
        auto& pads = processor->pads().stagePads (c2r2);
        auto& record = pads.lanes[(size_t) control.laneBinding];
        const int n = control.liveSlot;
        const auto& param = controlOf ("warp.gamma", 0);

        struct Case
        {
            const char* name;
            bool echo;
            bool hostMoved;
            bool moves;
        };
        // The last case has both marks set: a host move counts even when the lane's value equals
        // the one last pushed.
        const Case cases[] = { { "the system's own write-back", true, false, false },
                               { "a lane value the system never pushed", false, false, true },
                               { "the host moved the lane", true, true, true } };
        for (const auto& c : cases)
        {
            // The held value lies at a quarter of the range and the lane at 0.75, so the result
            // tells which of the two was used.
            const float held = param.min + 0.25f * (param.max - param.min);
            pads.live[0].setValue (n, 0, held);
            const float d = 0.75f;
            record.raw->store (d);
            // NaN equals no number, so the lane's value cannot pass for one that the audio side
            // has already seen.
            record.seenAudio.store (std::nanf (""));
            // A pushed value equal to the lane's makes it an echo; 0.5 differs from 0.75 and so
            // makes it a foreign value.
            record.pushed.store (c.echo ? d : 0.5f);
            record.hostMoved.store (c.hostMoved ? 1 : 0);
            float target = 0.0f;
            // liveControlTarget is called outside a block here, so the test thread takes on the
            // audio thread's identity for the call and gives it up before the checks.
            processor->setAudioThreadId (currentThreadIdentity());
            target = processor->liveCurves().liveControlTarget (c2r2, 0, control);
            processor->setAudioThreadId (noThread);
            if (c.moves)
            {
                EXPECT_EQ (target, param.legalise (param.fromNormalised (d))) << c.name;
                // The target is not just returned: a move that is taken is also stored in the
                // layer's live values.
                EXPECT_EQ (pads.live[0].value (n, 0), target) << c.name;
            }
            else
            {
                EXPECT_EQ (target, held) << c.name;
                EXPECT_EQ (pads.live[0].value (n, 0), held) << c.name;
            }
        }
        record.hostMoved.store (0);
    }

    // The live bake may take a host lane move between two engine steps. The lane's value it took
    // is then the one the audio side has seen: a lane that moves on and comes back to the value the
    // last step's poll saw is a move like any other, not one already taken.
    TEST_F (LiveCurvesTest, ALaneThatReturnsToTheValueTheLastPollSawStillMovesTheLiveValue)
    {
        LiveControl control;
        ASSERT_TRUE (bindGammaLane (control));
        auto& pads = processor->pads().stagePads (c2r2);
        auto& record = pads.lanes[(size_t) control.laneBinding];
        const int n = control.liveSlot;
        const auto& param = controlOf ("warp.gamma", 0);

        // The last step's poll took 0.85; the lane then moves to 0.8 and back to 0.85 before the
        // next step, each time with the host's hand on it.
        const float polled = 0.85f;
        record.seenAudio.store (polled);
        // The live value starts where the poll left it, so the pass with 0.8 has to move it away
        // before 0.85 can bring it back.
        pads.live[0].setValue (n, 0, param.legalise (param.fromNormalised (polled)));
        record.hostMoved.store (1);
        processor->setAudioThreadId (currentThreadIdentity());
        for (const float lane : { 0.8f, polled })
        {
            record.raw->store (lane);
            const float target = processor->liveCurves().liveControlTarget (c2r2, 0, control);
            EXPECT_EQ (target, param.legalise (param.fromNormalised (lane))) << lane;
            EXPECT_EQ (pads.live[0].value (n, 0), target) << lane;
        }
        processor->setAudioThreadId (noThread);
        record.hostMoved.store (0);
    }

    TEST_F (LiveCurvesTest, LayerBBelowAFullSplitNeverBakesLiveAndDropsItsControls)
    {
        ASSERT_NE (routeGamma(), 0u);
        ASSERT_TRUE (processor->grid().cellExists (c2r2));
        struct Case
        {
            float chanInd;
            bool eligible;
        };
        // The 0.999 case pins the limit: layer B becomes eligible at exactly 1, not merely close
        // to it.
        for (const auto& c : { Case{ 0.0f, false }, Case{ 0.5f, false }, Case{ 0.999f, false }, Case{ 1.0f, true } })
        {
            setPlain ("c2r2_chanInd", c.chanInd);
            renderBlocks (1);
            EXPECT_EQ (processor->liveCurves().liveLayerEligible (c2r2, 1), c.eligible) << c.chanInd;
            EXPECT_TRUE (processor->liveCurves().liveLayerEligible (c2r2, 0)) << c.chanInd;
        }

        setPlain ("c2r2_chanInd", 0.5f);
        renderBlocks (1);
        auto& bake = processor->liveCurves().liveBake (c2r2, 1);
        // A request is planted on the layer that may not bake. The shared pending counter is
        // raised with the bake's own flag so that the two agree when the block drops the request.
        bake.pending = 1;
        bake.controlCount = 3;
        processor->liveCurves().liveBakeCounters().pending.fetch_add (1);
        processor->pads().stagePads (c2r2).engineSync.store (1);
        renderBlocks (1);
        EXPECT_EQ (bake.pending, 0);
        EXPECT_EQ (bake.lastReason, LiveBake::ineligible);
        EXPECT_EQ (bake.controlCount, 0);
        // More blocks show that the controls stay dropped and are not gathered again.
        renderBlocks (4);
        EXPECT_EQ (bake.controlCount, 0);
        EXPECT_EQ (bake.pending, 0);
    }

    TEST_F (LiveCurvesTest, APartialTableFillsAtMost520EntriesABlock)
    {
        renderBlocks (2);
        auto& bake = processor->liveCurves().liveBake (c2r2, 0);
        // The state is set by hand to a layer with no live controls, nothing pending and a partial
        // table that starts at entry 0. From there partialNext is the next entry to fill, and -1
        // means the table is complete.
        bake.seen = 1;
        bake.controlCount = 0;
        bake.pending = 0;
        bake.structureHash = 0;
        bake.bakedHash = 0;
        bake.partialNext = 0;

        int previous = 0;
        int blocks = 0;
        // The limit of 20 blocks ends the loop if the table never completes; the check for -1 then
        // fails.
        for (; blocks < 20 && bake.partialNext >= 0; ++blocks)
        {
            renderBlocks (1);
            // The block that completes the table sets partialNext to -1, so its step cannot be
            // measured as a difference and is left out.
            if (bake.partialNext >= 0)
            {
                EXPECT_LE (bake.partialNext - previous, LiveBake::partialStep) << "block " << blocks;
                previous = bake.partialNext;
            }
        }
        EXPECT_EQ (bake.partialNext, -1) << "completed";
        // Seven blocks reach 7 * 520 = 3640 entries at most, so the last 462 need an eighth.
        EXPECT_GE (blocks, 8) << "4102 entries take at least 8 blocks of 520";
        EXPECT_NE (bake.structureHash, 0u);
        EXPECT_EQ (bake.bakedHash, bake.structureHash);

        // Its entries are the copy's range bake.
        auto& copy = processor->stageArea().stage (c2r2).audio.audioModels[0];
        CurveTable table;
        CurveTable::makeBlank (table);
        copy.bakeRange (table, 0, CurveTable::totalPointCount, nullptr);
        // A stride of 97 samples the coarse points. They come first in the partial table, so the
        // same index serves both sides.
        for (int i = 0; i < CurveTable::coarsePointCount; i += 97)
        {
            EXPECT_EQ (bake.partial[(size_t) i], table.coarse[i]) << i;
        }
    }

    TEST_F (LiveCurvesTest, AStageThatRendersNothingNeverBeginsARequest)
    {
        renderBlocks (1);
        // The first stage without a cell is taken; the assertion below stops the test if the grid
        // has none.
        int idle = -1;
        for (int s = 0; s < numStages && idle < 0; ++s)
            if (!processor->grid().cellExists (s))
                idle = s;
        ASSERT_GE (idle, 0);
        CurvePlayer::LiveEvaluator evaluator;
        evaluator.value = [] (void*, float x) { return -x; };
        auto& player = processor->stageArea().stage (idle).players[0];
        // The request goes straight to the player and passes the evaluator by address, so the
        // evaluator has to outlive the block rendered next.
        player.requestLiveBake (&evaluator, runSeconds);
        renderBlocks (1);
        // The request must be withdrawn and counted as cancelled, not left waiting for a stage
        // that does not render.
        EXPECT_FALSE (player.hasUnstartedRequest());
        EXPECT_FALSE (player.isLive());
        EXPECT_EQ (player.getCancelledRequestCount(), 1);
    }

    TEST_F (LiveCurvesTest, ARunningLiveEvaluationFollowsTheDrag)
    {
        setPlain ("idleSuspend", 0.0f); // the stages render, so the players step
        const auto uid = routeGamma();
        ASSERT_NE (uid, 0u);
        const auto& param = controlOf ("warp.gamma", 0);
        const auto& player = processor->stageArea().stage (c2r2).players[0];
        const auto& bake = processor->liveCurves().liveBake (c2r2, 0);
        renderBlocks (4);
        processor->pads().beginPadGesture (c2r2, 0);

        // Within one request the heard curve keeps moving with the control.
        int longest = 0, run = 0, request = -1;
        float previous = std::nanf ("");
        for (int b = 0; b < 120; ++b)
        {
            // The control climbs by 0.8 / 120, about 0.0067 of its range, per block, from 0.1 to
            // about 0.893, so no two blocks ask for the same position.
            const float u = 0.1f + 0.8f * (float) b / 120.0f;
            ASSERT_TRUE (
                processor->pads().setInstanceControl (c2r2, 0, uid, 0, param.min + u * (param.max - param.min)));
            for (int i = 0; i < renderBlockSize; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 0.3f * std::sin (0.05f * (float) (b * renderBlockSize + i)));
            processor->processBlock (buffer, midi);
            // A new request starts the count again, since a jump from one request to the next does
            // not show that a running evaluation follows the hand.
            if (!player.isLive() || bake.requests != request)
            {
                request = bake.requests;
                run = 0;
                previous = std::nanf ("");
                continue;
            }
            const float heard = player.evaluate (0.5f);
            // The first reading after a reset counts too, because NaN differs from every number. A
            // count of three therefore means that reading and two changes after it.
            if (heard != previous)
                longest = std::max (longest, ++run);
            previous = heard;
        }
        processor->pads().endPadGesture (c2r2, 0);
        EXPECT_GE (longest, 3);
    }

    TEST_F (LiveCurvesTest, WhileSuspendedAMovedLaneRouteOrRoutingReachesTheLiveControlsOnItsBlock)
    {
        // Silence keeps the gate suspended, so the moves have to arrive without the render path
        // running.
        expectMovesReachTheLiveControlsOnTheirBlock (false);
    }

    TEST_F (LiveCurvesTest, WhilePlayingAMovedLaneRouteOrRoutingReachesTheLiveControlsOnItsBlock)
    {
        // The sine keeps the gate open, so the same moves are checked on the ordinary render path.
        expectMovesReachTheLiveControlsOnTheirBlock (true);
    }

    TEST_F (LiveCurvesTest, ADragUnderAHandAllocatesNothing)
    {
        const auto uid = routeGamma();
        ASSERT_NE (uid, 0u);
        const auto& param = controlOf ("warp.gamma", 0);
        renderBlocks (4);
        processor->pads().beginPadGesture (c2r2, 0);
        std::size_t allocations = 0;
        for (int b = 0; b < 40; ++b)
        {
            // The sine keeps the position between 0.1 and 0.9 of the range, clear of both ends.
            const float u = 0.5f + 0.4f * std::sin (0.3f * (float) b);
            ASSERT_TRUE (
                processor->pads().setInstanceControl (c2r2, 0, uid, 0, param.min + u * (param.max - param.min)));
            buffer.clear();
            // The guard opens after the control move and the clearing, so it counts the
            // allocations of processBlock and not those of the message side's edit.
            ScopedAllocationGuard guard;
            processor->processBlock (buffer, midi);
            allocations += guard.count();
        }
        processor->pads().endPadGesture (c2r2, 0);
        // Work left over from the drag can finish before the counters are read.
        renderBlocks (20);
        EXPECT_EQ (allocations, 0u);
        // Zero allocations would prove little if the drag had never caused a live bake, so the
        // requests and the runs are checked as well.
        EXPECT_GT (processor->liveCurves().liveBake (c2r2, 0).requests, 0) << "the drag went through the live path";
        EXPECT_GT (processor->liveCurves().liveBakeCounters().totalRun.load(), 0);
        EXPECT_LE (processor->liveCurves().liveBakeCounters().peakPerBlock.load(), 2);
    }
} // namespace
} // namespace shaper::test
