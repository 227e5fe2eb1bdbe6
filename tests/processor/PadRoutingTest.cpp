/*
 * Drives the pad system from a single thread and checks what routings, control writes and glides
 * leave behind in the curve chains, the live control tables and the saved slot tree. A routing
 * goes in as a slot list and becomes ops in the chains of a stage; tests then find an op by uid,
 * because its slot index can change with each rebuild. Values written to a live table reach a
 * curve when applyLiveControls runs, so the glide tests write the table first and read the curve's
 * op slots afterwards. Tests of behaviour tied to the rendering thread register the current thread
 * for that time.
 */
#include "PadRoutingFixture.h"

#include "engine/ThreadIdentity.h"
#include "params/ProgrammaticChange.h"
#include "state/SlotSections.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace shaper::test
{
namespace
{
    using slot::makeInstance;
    using slot::makeSingleSide;

    // Adds nothing to the fixture; it gives these tests a suite name of their own, since TEST_F
    // takes the suite name from the class.
    class PadRoutingTest : public PadRoutingFixture
    {
    };

    TEST_F (PadRoutingTest, AStageOutsideTheGridIsRefusedAndLeavesTheTree)
    {
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        // A ValueTree is a handle to shared data, so only a deep copy keeps the earlier state for
        // the comparison.
        const auto before = processor->model().slotRoutingTree().createCopy();
        juce::Array<slot::Slot> list;
        list.add (padWith (1, makeSingleSide ("warp.ripple", 6)));
        // 12 and 99 lie above the accepted stages and -1 below them. The tree is compared after
        // each refusal, so a partial write by one bad index is reported with that index.
        for (int stage : { 12, -1, 99 })
        {
            EXPECT_FALSE (processor->pads().setStageRoutingTree (stage, slot::writeSlotList (list), 0)) << stage;
            EXPECT_TRUE (processor->model().slotRoutingTree().isEquivalentTo (before)) << stage;
        }
    }

    TEST_F (PadRoutingTest, ARoutingReachesBothLayersTheLiveTablesAndTheTree)
    {
        EXPECT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        const auto uid = padOpUid (c2r2, "warp.gamma");
        ASSERT_NE (uid, 0u);
        // Both layers must carry the op under the same uid, since the lookups below use the one
        // uid for either layer.
        EXPECT_EQ (padOpUid (c2r2, "warp.gamma", 1), uid);
        for (int l : { 0, 1 })
        {
            // The slot index is looked up for each layer separately; the live table must hold the
            // uid and the algorithm at that same index.
            const int n = layer (c2r2, l).opSlotIndex (uid);
            ASSERT_GE (n, 0);
            EXPECT_EQ (processor->pads().liveControlTable (c2r2, l).uid (n), uid);
            EXPECT_EQ (processor->pads().liveControlTable (c2r2, l).descriptor (n), algo::find ("warp.gamma"));
        }
        // Only the routed stage gets a section in the tree; c2r1, which was not routed, must stay
        // without one.
        EXPECT_TRUE (slot::findStageSection (processor->model().slotRoutingTree(), c2r2).isValid());
        EXPECT_FALSE (slot::findStageSection (processor->model().slotRoutingTree(), c2r1).isValid());

        // The same routing again changes no chain.
        EXPECT_FALSE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        EXPECT_EQ (padOpUid (c2r2, "warp.gamma"), uid);
    }

    TEST_F (PadRoutingTest, SwapsAndCopiesMovePadsAndKeepOrRenewUids)
    {
        ASSERT_TRUE (route (
            c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)), padWith (1, makeSingleSide ("warp.ripple", 6)) }));
        // Kept so that the op can be recognised after the swap, when its pad has changed but its
        // uid must not have.
        const auto gamma = padOpUid (c2r2, "warp.gamma");
        EXPECT_FALSE (processor->pads().padSwapChangesCurve (c2r2, 0, 1)); // pads alone do not shape the curve
        EXPECT_FALSE (processor->pads().padSwapChangesCurve (c2r2, 0, 0));
        EXPECT_FALSE (processor->pads().padSwapChangesCurve (c2r2, 0, 4));

        ASSERT_TRUE (processor->pads().swapPads (c2r2, 0, 1));
        auto bank = slot::readStageSlots (processor->model().slotRoutingTree(), c2r2);
        EXPECT_EQ (bank[1].main.instances[0].algoId, "warp.gamma");
        EXPECT_EQ (bank[0].main.instances[0].algoId, "warp.ripple");
        // The contents trade places while the id stays with the position: bank entry 0 now holds
        // ripple but still has id 0.
        EXPECT_EQ (bank[0].id, 0);
        EXPECT_EQ (padOpUid (c2r2, "warp.gamma"), gamma);
        // A pad swapped with itself and a stage outside the grid both report that nothing was
        // done.
        EXPECT_FALSE (processor->pads().swapPads (c2r2, 1, 1));
        EXPECT_FALSE (processor->pads().swapPads (12, 0, 1));

        // Pad 1 (gamma) onto pad 2: its algorithms and values, other uids.
        for (int l : { 0, 1 })
            ASSERT_TRUE (layer (c2r2, l).setOpControl (gamma, 0, controlOf ("warp.gamma", 0).max));
        ASSERT_TRUE (processor->pads().copyPad (c2r2, 1, 2));
        std::uint32_t copied = 0;
        // padOpUid returns the first matching op, which could be the source on pad 1, so the copy
        // is searched for by its pad slot as well.
        for (const auto& op : layer (c2r2, 0).chain->ops)
            if (op.padSlot == 2 && op.hasAlgoId ("warp.gamma"))
                copied = op.uid;
        ASSERT_NE (copied, 0u);
        EXPECT_NE (copied, gamma);
        EXPECT_EQ (processor->pads().instanceValue (c2r2, 0, copied, 0), controlOf ("warp.gamma", 0).max);
        EXPECT_EQ (processor->pads().instanceValue (c2r2, 1, copied, 0), controlOf ("warp.gamma", 0).max);
        EXPECT_EQ (processor->pads().handOnCount (c2r2, 0), 0);
    }

    TEST_F (PadRoutingTest, GrainRerollsItsSeedOnlyWhenItsAmountFallsToZero)
    {
        // The amount that control 0 starts from, and whether setting it to 0 should then draw a
        // new seed.
        struct Case
        {
            float from;
            bool rerolls;
        };
        const auto uid = anyOpUid (c2r2, "noise.grain");
        ASSERT_NE (uid, 0u);
        const int n = layer (c2r2, 0).opSlotIndex (uid);
        auto& table = processor->pads().liveControlTable (c2r2, 0);
        // nextInt (n) returns 0 to n - 1, so one is added to let the draw reach the control's
        // maximum.
        const int seedRange = (int) controlOf ("noise.grain", 2).max + 1;
        for (const auto& c : { Case{ 0.4f, true }, Case{ 0.0f, false } })
        {
            ASSERT_TRUE (processor->pads().setInstanceControl (c2r2, 0, uid, 0, c.from));
            // 77 is a marker written straight into the table. If it is still there after the
            // amount is set to 0, no seed was drawn.
            table.setValue (n, 2, 77.0f);
            // The pad generator and a local one start from the same seed, so the local one's first
            // draw predicts the rerolled value. Seeding has to follow the write of c.from, so that
            // a draw made by that write could not shift the sequence.
            processor->pads().padRandom().setSeed (1234);
            juce::Random expected (1234);
            ASSERT_TRUE (processor->pads().setInstanceControl (c2r2, 0, uid, 0, 0.0f));
            EXPECT_EQ (table.value (n, 0), 0.0f);
            // From 0.4 the amount falls to zero and the seed is redrawn; from 0 to 0 nothing falls
            // and 77 stays.
            EXPECT_EQ (table.value (n, 2), c.rerolls ? (float) expected.nextInt (seedRange) : 77.0f) << c.from;
        }
    }

    TEST_F (PadRoutingTest, LatchSeedsStepTheSixteenBitGenerator)
    {
        const auto uid = anyOpUid (c2r2, "noise.latch");
        ASSERT_NE (uid, 0u);
        auto& curve = layer (c2r2, 0);
        const int n = curve.opSlotIndex (uid);
        auto& table = processor->pads().liveControlTable (c2r2, 0);
        // One step of the expected sequence, kept within 0 to 65535, which a float holds exactly.
        // For 100: 100 * 25173 + 13849 = 2531149, and modulo 65536 that is 40781. The product of
        // the largest seed still fits in 32 bits.
        const auto step = [] (std::uint32_t s) { return (float) ((s * 25173u + 13849u) % 65536u); };

        // Audio-side glide: the level reaching 0 in a pass advances the seed.
        curve.setOpSlotControl (n, 1, 0.5f);
        curve.setOpSlotControl (n, 2, 100.0f);
        table.setValue (n, 1, 0.0f);
        table.setValue (n, 2, 100.0f);
        bool stepped = false;
        EXPECT_TRUE (processor->pads().applyLiveControls (c2r2, 0, curve, 1.0f, stepped, true));
        EXPECT_EQ (curve.opSlots[(size_t) n].values[1], 0.0f);
        EXPECT_EQ (curve.opSlots[(size_t) n].values[2], step (100));
        // The advanced seed is also written back to the table; otherwise the table would still
        // hold 100 and the next glide would see a difference.
        EXPECT_EQ (table.value (n, 2), step (100));

        // Without the seed flag a live seed within four steps is taken at once; a farther one
        // crossfades (weight just after the controls, the old seed parked after it).
        const float near = step ((std::uint32_t) step ((std::uint32_t) step (100)));
        table.setValue (n, 2, near);
        processor->pads().applyLiveControls (c2r2, 0, curve, 0.5f, stepped, false);
        EXPECT_EQ (curve.opSlots[(size_t) n].values[2], near);
        EXPECT_EQ (curve.opSlots[(size_t) n].values[3], 0.0f);
        table.setValue (n, 2, 12345.0f);
        processor->pads().applyLiveControls (c2r2, 0, curve, 0.5f, stepped, false);
        EXPECT_EQ (curve.opSlots[(size_t) n].values[2], 12345.0f);
        // Controls take up values 0 to 2 here, so value 3 is the crossfade weight and value 4 the
        // seed being left, which is the near one taken above.
        EXPECT_EQ (curve.opSlots[(size_t) n].values[3], 0.5f);
        EXPECT_EQ (curve.opSlots[(size_t) n].values[4], near);

        // The curve path (the table does not carry the op): setting the level to 0 steps the seed.
        curve.setOpSlotControl (n, 1, 0.5f);
        curve.setOpSlotControl (n, 2, 7.0f);
        table.uids[(size_t) n].store (0);
        ASSERT_TRUE (processor->pads().setInstanceControl (c2r2, 0, uid, 1, 0.0f));
        EXPECT_EQ (curve.opSlots[(size_t) n].values[2], step (7));
    }

    // A control of the algorithm that glides toward its live value (blend mode 0), and a value
    // inside its range at the fraction given.
    int glidingControl (const algo::AlgoDesc& desc)
    {
        // Looks at no more than eight controls, and returns -1 if none glides; callers assert on
        // that before they use the result as an index.
        for (int i = 0; i < std::min (8, desc.controlCount); ++i)
        {
            const auto code = PadSystem::controlBlendCode (desc, i);
            // A code of 0 as a whole is excluded, although its low byte is 0 too: 0x100 would
            // pass, while 0 and 0x101 would not.
            if (code != 0 && (code & 0xff) == 0)
                return i;
        }
        return -1;
    }

    float valueAt (const algo::AlgoDesc& desc, int control, float fraction)
    {
        const auto& c = desc.controls[(size_t) control];
        // Linear between the control's limits: a range of -1 to 1 at fraction 0.25 gives -0.5.
        return c.min + fraction * (c.max - c.min);
    }

    TEST_F (PadRoutingTest, TheGlideFollowsARoutingChange)
    {
        const auto* gamma = algo::find ("warp.gamma");
        ASSERT_NE (gamma, nullptr);
        const int control = glidingControl (*gamma);
        ASSERT_GE (control, 0);
        auto& curve = layer (c2r2, 0);
        auto& table = processor->pads().liveControlTable (c2r2, 0);
        bool stepped = false;

        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        const int before = curve.opSlotIndex (padOpUid (c2r2, "warp.gamma"));
        ASSERT_GE (before, 0);
        table.setValue (before, control, valueAt (*gamma, control, 0.25f));
        // An amount of 1.0 takes the whole distance in one call, so the result can be compared
        // with the target itself.
        EXPECT_TRUE (processor->pads().applyLiveControls (c2r2, 0, curve, 1.0f, stepped, false));
        EXPECT_EQ (curve.opSlots[(size_t) before].values[control], valueAt (*gamma, control, 0.25f));

        // Another routing rebuilds the chain and the live table: the next glide writes the op
        // where it now sits.
        ASSERT_TRUE (route (
            c2r2, { padWith (0, makeSingleSide ("warp.ripple", 6)), padWith (1, makeSingleSide ("warp.gamma", 5)) }));
        const int after = curve.opSlotIndex (padOpUid (c2r2, "warp.gamma"));
        ASSERT_GE (after, 0);
        // The test needs the op to have moved. At an unchanged index, a glide still using the old
        // position would pass unnoticed.
        ASSERT_NE (after, before);
        // 0.75 differs from the 0.25 glided before, so a value carried over by the rebuild cannot
        // be mistaken for the new glide.
        table.setValue (after, control, valueAt (*gamma, control, 0.75f));
        EXPECT_TRUE (processor->pads().applyLiveControls (c2r2, 0, curve, 1.0f, stepped, false));
        EXPECT_EQ (curve.opSlots[(size_t) after].values[control], valueAt (*gamma, control, 0.75f));
    }

    // On the rendering thread a glide that changed nothing is skipped while its inputs stay; a move
    // of any one of them (the live value, the curve's op slot, the curve glided) wakes it.
    TEST_F (PadRoutingTest, ASettledGlideOnTheRenderingThreadWakesWhenAnyInputMoves)
    {
        const auto* gamma = algo::find ("warp.gamma");
        ASSERT_NE (gamma, nullptr);
        const int control = glidingControl (*gamma);
        ASSERT_GE (control, 0);
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        auto& curve = layer (c2r2, 0);
        auto& table = processor->pads().liveControlTable (c2r2, 0);
        const int n = curve.opSlotIndex (padOpUid (c2r2, "warp.gamma"));
        ASSERT_GE (n, 0);
        // The cases below use one index n for both the table and the curve, which is valid only
        // while the two agree on the uid at that slot.
        ASSERT_EQ (table.uid (n), curve.opSlots[(size_t) n].uid);

        // Makes this test's thread count as the rendering thread, since the skipping under test is
        // tied to that thread. The id is set back to noThread at the end.
        processor->setAudioThreadId (currentThreadIdentity());
        bool stepped = false;
        const auto glide = [&] (model::CurveModel& target)
        { return processor->pads().applyLiveControls (c2r2, 0, target, 1.0f, stepped, false); };
        // Declared outside the cases because the third one returns a reference to it, which must
        // stay valid while the loop glides and reads that curve.
        std::unique_ptr<model::CurveModel> copy;

        struct Case
        {
            const char* what;
            std::function<model::CurveModel&()> disturb; // returns the curve to glide
            float expected;
        };
        // The cases run in order and build on each other: the first sets the live value to 0.75,
        // and the next two leave the table alone, so they expect the glide to return to 0.75.
        const Case cases[] = {
            { "a new live value",
              [&]() -> model::CurveModel&
              {
                  table.setValue (n, control, valueAt (*gamma, control, 0.75f));
                  return curve;
              },
              valueAt (*gamma, control, 0.75f) },
            { "the op slot written behind the glide",
              [&]() -> model::CurveModel&
              {
                  // Written directly into the slot, without the curve's setter, so the glide has
                  // to notice the changed value itself.
                  curve.opSlots[(size_t) n].values[control] = valueAt (*gamma, control, 0.1f);
                  return curve;
              },
              valueAt (*gamma, control, 0.75f) },
            { "another curve",
              [&]() -> model::CurveModel&
              {
                  // The settled curve stays as it is and only the copy is off, at 0.9. Skipping on
                  // the strength of the earlier curve would leave the copy there.
                  copy = std::make_unique<model::CurveModel> (curve);
                  copy->opSlots[(size_t) n].values[control] = valueAt (*gamma, control, 0.9f);
                  return *copy;
              },
              valueAt (*gamma, control, 0.75f) },
        };

        // A glide of d = 1 can land a rounding step away; the next one lands on the value. The
        // glides it took to change nothing.
        const auto settle = [&]
        {
            int glides = 0;
            // Counts glides that changed something: one change followed by a quiet call returns 1.
            // The limit ends the loop after five calls, and the 4 returned then means that it did
            // not settle.
            while (glide (curve) && glides < 4)
                ++glides;
            return glides;
        };

        table.setValue (n, control, valueAt (*gamma, control, 0.25f));
        EXPECT_TRUE (glide (curve));
        for (const auto& c : cases)
        {
            // Each case has to start from a settled glide; otherwise the change seen after the
            // disturbance could be a leftover of the case before.
            EXPECT_LT (settle(), 4) << c.what;
            EXPECT_FALSE (glide (curve)) << c.what; // skipped
            auto& target = c.disturb();
            EXPECT_TRUE (glide (target)) << c.what;
            EXPECT_FLOAT_EQ (target.opSlots[(size_t) n].values[control], c.expected) << c.what;
        }

        // Every gliding control of the slot, not only the first, wakes the glide when its live value
        // moves and when it is written behind it.
        int glidingControls = 0;
        for (int i = 0; i < std::min (8, gamma->controlCount); ++i)
        {
            const auto code = PadSystem::controlBlendCode (*gamma, i);
            // The same test as in glidingControl, but here it passes over the other controls and
            // goes on to the end instead of stopping at the first match.
            if (code == 0 || (code & 0xff) != 0)
                continue;
            ++glidingControls;
            table.setValue (n, i, valueAt (*gamma, i, 0.6f));
            settle();
            EXPECT_FALSE (glide (curve)) << "control " << i;
            // First the live side moves, from 0.6 to 0.4, and further down the curve side is
            // pushed to 0.2. The glide must wake both times, and the curve must end at the table's
            // 0.4.
            table.setValue (n, i, valueAt (*gamma, i, 0.4f));
            EXPECT_TRUE (glide (curve)) << "live value of control " << i;
            settle();
            EXPECT_FALSE (glide (curve)) << "control " << i;
            curve.opSlots[(size_t) n].values[i] = valueAt (*gamma, i, 0.2f);
            EXPECT_TRUE (glide (curve)) << "control " << i;
            EXPECT_FLOAT_EQ (curve.opSlots[(size_t) n].values[i], valueAt (*gamma, i, 0.4f)) << "control " << i;
        }
        // With fewer than two gliding controls the loop would show nothing beyond the first one.
        EXPECT_GE (glidingControls, 2);
        // Not one of these glides may report a seed step through the flag they share.
        EXPECT_FALSE (stepped);
        processor->setAudioThreadId (noThread);
    }

    TEST_F (PadRoutingTest, TheLiveTableIsEmptyPastItsUsedSlotsAndTheGlideStillReachesEveryOp)
    {
        // Routings that grow the chain, shrink it and empty it: the glide walks only the slots in
        // use, so every slot past them must be empty, and a shrunken table must not leave a
        // stale op behind the walk.
        const auto* gamma = algo::find ("warp.gamma");
        ASSERT_NE (gamma, nullptr);
        const int control = glidingControl (*gamma);
        ASSERT_GE (control, 0);
        auto& curve = layer (c2r2, 0);
        auto& table = processor->pads().liveControlTable (c2r2, 0);
        bool stepped = false;

        // The routed pads number two, one, three, none and one, so both growing and shrinking are
        // covered, as is filling a stage again after it was emptied. Gamma sits on a different pad
        // in each of the first three.
        const std::vector<std::vector<slot::Slot>> routings = {
            { padWith (0, makeSingleSide ("warp.ripple", 6)), padWith (1, makeSingleSide ("warp.gamma", 5)) },
            { padWith (0, makeSingleSide ("warp.gamma", 5)) },
            { padWith (0, makeSingleSide ("warp.ripple", 6)), padWith (1, makeSingleSide ("warp.ripple", 7)),
              padWith (2, makeSingleSide ("warp.gamma", 5)) },
            {},
            { padWith (0, makeSingleSide ("warp.gamma", 5)) },
        };
        // Rises by 0.15 for each routing that has pads, giving 0.35, 0.5, 0.65 and 0.8. Each
        // target differs from the last, so the glide has something to change.
        float fraction = 0.2f;
        for (size_t r = 0; r < routings.size(); ++r)
        {
            juce::Array<slot::Slot> list;
            for (const auto& routing : routings[r])
                list.add (routing);
            // Called directly because route takes an initializer list, which cannot be made from a
            // vector. The result is not checked here; the state of the table is.
            processor->pads().setStageRoutingTree (c2r2, slot::writeSlotList (list), 0);
            const int used = table.usedSlots();
            ASSERT_GE (used, 0) << r;
            ASSERT_LE (used, LiveControlTable::slotCount) << r;
            // An empty slot has uid 0, no descriptor and no first mark. All three are checked,
            // since a leftover in any of them could still name an op.
            for (int n = used; n < LiveControlTable::slotCount; ++n)
            {
                EXPECT_EQ (table.uid (n), 0u) << r << " " << n;
                EXPECT_EQ (table.descriptor (n), nullptr) << r << " " << n;
                EXPECT_FALSE (table.isFirst (n)) << r << " " << n;
            }
            // The reverse check: a slot of the curve that the table does carry must lie below the
            // used count, or the glide's walk would miss it.
            for (int n = 0; n < std::min (curve.opSlotCount, LiveControlTable::slotCount); ++n)
                if (table.uid (n) != 0)
                {
                    EXPECT_LT (n, used) << r;
                }

            // Takes over whatever the rebuild left different between table and curve. Either
            // result is fine, so it is ignored; the checked glide follows a fresh table write.
            processor->pads().applyLiveControls (c2r2, 0, curve, 1.0f, stepped, false);
            // Without a routing there is no gamma op on a pad to look up.
            if (routings[r].empty())
                continue;
            const int n = curve.opSlotIndex (padOpUid (c2r2, "warp.gamma"));
            ASSERT_GE (n, 0) << r;
            ASSERT_LT (n, used) << r;
            fraction += 0.15f;
            table.setValue (n, control, valueAt (*gamma, control, fraction));
            EXPECT_TRUE (processor->pads().applyLiveControls (c2r2, 0, curve, 1.0f, stepped, false)) << r;
            EXPECT_EQ (curve.opSlots[(size_t) n].values[control], valueAt (*gamma, control, fraction)) << r;
        }
    }

    TEST_F (PadRoutingTest, TheGlideFollowsACurveWhoseChainMovedItsOps)
    {
        const auto* gamma = algo::find ("warp.gamma");
        ASSERT_NE (gamma, nullptr);
        const int control = glidingControl (*gamma);
        ASSERT_GE (control, 0);
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        const auto uid = padOpUid (c2r2, "warp.gamma");
        // The test reorders a copy, so the stage's own curve and its live table keep the original
        // order.
        model::CurveModel copy (layer (c2r2, 0));
        const int n = copy.opSlotIndex (uid);
        ASSERT_GE (n, 0);
        auto& table = processor->pads().liveControlTable (c2r2, 0);
        ASSERT_EQ (table.uid (n), uid);
        bool stepped = false;

        table.setValue (n, control, valueAt (*gamma, control, 0.25f));
        EXPECT_TRUE (processor->pads().applyLiveControls (c2r2, 0, copy, 1.0f, stepped, false));
        EXPECT_EQ (copy.opSlots[(size_t) n].values[control], valueAt (*gamma, control, 0.25f));

        // The same curve object takes a chain with the op moved to another place, the live table
        // unchanged: the glide finds the op by its uid there.
        auto ops = copy.chain->ops;
        // Picks another position for the op: 1 if it is at 0, otherwise 0. The assertion below
        // makes sure that the chain is long enough for that.
        const int m = n == 0 ? 1 : 0;
        ASSERT_LT (m, (int) ops.size());
        std::swap (ops[(size_t) n], ops[(size_t) m]);
        copy.setChain (chain::makeChain (std::move (ops)));
        ASSERT_EQ (copy.opSlotIndex (uid), m);
        // The value goes in at the table's index n but is read from the curve at m, so a glide
        // that pairs slots by index alone would fail here.
        table.setValue (n, control, valueAt (*gamma, control, 0.75f));
        EXPECT_TRUE (processor->pads().applyLiveControls (c2r2, 0, copy, 1.0f, stepped, false));
        EXPECT_EQ (copy.opSlots[(size_t) m].values[control], valueAt (*gamma, control, 0.75f));

        // A live slot that names another algorithm for the uid (and is not that algorithm's first)
        // carries no op of the curve and leaves it alone.
        table.descriptors[(size_t) n].store (algo::find ("warp.ripple"));
        table.firstOfAlgorithm[(size_t) n].store (0);
        EXPECT_LT (processor->pads().liveSlotIndex (c2r2, 0, copy, n), 0);
        table.setValue (n, control, valueAt (*gamma, control, 0.5f));
        processor->pads().applyLiveControls (c2r2, 0, copy, 1.0f, stepped, false);
        // The table now asks for 0.5, but the op must stay at the 0.75 of the last valid glide.
        EXPECT_EQ (copy.opSlots[(size_t) m].values[control], valueAt (*gamma, control, 0.75f));
    }

    TEST_F (PadRoutingTest, SteppedControlsWithANeutralRunLiveOnlyAboveTheSnapGlide)
    {
        // Works on a copy of the descriptor, so the registry entry that other tests look up is not
        // changed.
        algo::AlgoDesc desc = *algo::find ("warp.gamma");
        desc.controls[0] = algo::makeControl ("STEPS", 0.0f, 8.0f, 0.0f).asStepped (8).withNeutral (0.0f);
        desc.controlCount = 1;
        struct Case
        {
            float smoothMs;
            bool live;
        };
        // 1.5 ms still counts as a snap, so the stepped control does not run live there; at 10 ms
        // it does.
        for (const auto& c : { Case{ 1.0f, false }, Case{ 1.5f, false }, Case{ 10.0f, true } })
        {
            setPlain ("smoothMs", c.smoothMs);
            EXPECT_EQ (processor->pads().controlRunsLive (desc, 0), c.live) << c.smoothMs;
        }
        // A continuous control runs live at any glide.
        setPlain ("smoothMs", 1.0f);
        EXPECT_TRUE (processor->pads().controlRunsLive (*algo::find ("noise.grain"), 0));
    }

    TEST_F (PadRoutingTest, StageGlidesBelowThirtyMillisecondsKeepGlideTimesButPublish)
    {
        struct Case
        {
            float smoothMs;
            bool counted;
        };
        for (const auto& c : { Case{ 10.0f, false }, Case{ 50.0f, true } })
        {
            setPlain ("smoothMs", c.smoothMs);
            auto& state = processor->model().stageEditState (c2r2);
            // Read from layer 0 but used as the starting point for both layers, so the check
            // relies on the two counters being equal beforehand.
            const int counter = state.glideCounter[0].load();
            const int revision = processor->curveBridge().getCurvesRevision();
            processor->glideStageCurves (c2r2);
            // The expected increase is 0 at 10 ms and 1 at 50 ms.
            EXPECT_EQ (state.glideCounter[0].load(), counter + (c.counted ? 1 : 0)) << c.smoothMs;
            EXPECT_EQ (state.glideCounter[1].load(), counter + (c.counted ? 1 : 0)) << c.smoothMs;
            if (c.counted)
            {
                // The pending glide is in seconds, so 50 ms becomes 0.05.
                EXPECT_FLOAT_EQ (state.pendingGlide[0].load(), 0.05f);
            }
            // The curves are published in both cases: a glide too short to be counted must still
            // raise the revision.
            EXPECT_GT (processor->curveBridge().getCurvesRevision(), revision) << c.smoothMs;
        }
    }

    TEST_F (PadRoutingTest, InstanceReadsAndWritesRefuseWhatTheyDoNotKnow)
    {
        // Taken from the chain as the fixture sets it up, with no routing made first.
        const auto uid = anyOpUid (c2r2, "warp.gamma");
        const float nanValue = std::numeric_limits<float>::quiet_NaN();
        // A write is refused for a value that is not a number, for uid 0, for a control index of 7
        // and for a stage outside the grid.
        EXPECT_FALSE (processor->pads().setInstanceControl (c2r2, 0, uid, 0, nanValue));
        EXPECT_FALSE (processor->pads().setInstanceControl (c2r2, 0, 0, 0, 0.5f));
        EXPECT_FALSE (processor->pads().setInstanceControl (c2r2, 0, uid, 7, 0.5f));
        EXPECT_FALSE (processor->pads().setInstanceControl (12, 0, uid, 0, 0.5f));
        // Reads have no success flag, so an unknown control or algorithm is answered with NaN. It
        // has to be tested with isnan, because NaN compares unequal even to itself.
        EXPECT_TRUE (std::isnan (processor->pads().instanceValue (c2r2, 0, uid, 8)));
        EXPECT_TRUE (std::isnan (processor->pads().algoControlValue (c2r2, 0, "no.such", 0)));
        // Looking a control up by algorithm name and by uid must lead to the same value. The
        // clamping check below depends on it, as it writes by name and reads by uid.
        EXPECT_EQ (processor->pads().algoControlValue (c2r2, 0, "warp.gamma", 0),
                   processor->pads().instanceValue (c2r2, 0, uid, 0));

        // Out of range values are clamped to the control's range.
        ASSERT_TRUE (processor->pads().setAlgoControl (c2r2, 0, "warp.gamma", 0, 1.0e9f));
        EXPECT_EQ (processor->pads().instanceValue (c2r2, 0, uid, 0), controlOf ("warp.gamma", 0).max);
    }

    TEST_F (PadRoutingTest, SegmentRoutingsEdgesAndFoldRings)
    {
        auto& curve = layer (c2r2, 0);
        // A segment is named by the uids of its end nodes, so the nodes need uids before they are
        // read here. The other layer gets its own before the routing is set.
        curve.ensureNodeUids();
        const auto left = curve.nodes.front().uid;
        const auto right = curve.nodes.back().uid;
        auto routing = defaultPadRoute (slot::Slot::benderId);
        routing.main.instances.add (makeInstance (40, "tame.round", 5));
        layer (c2r2, 1).ensureNodeUids();
        EXPECT_TRUE (processor->pads().setSegmentRouting (c2r2, left, right, routing));
        std::uint32_t placed = 0;
        // Being bound to nodes sets the op of a segment apart from any other op with the same
        // algorithm.
        for (const auto& op : curve.chain->ops)
            if (op.isNodeBound() && op.hasAlgoId ("tame.round"))
                placed = op.uid;
        ASSERT_NE (placed, 0u);
        // Node uid 0 names no node and stage 12 is off the grid, so neither call may place
        // anything.
        EXPECT_FALSE (processor->pads().setSegmentRouting (c2r2, 0, right, routing));
        EXPECT_FALSE (processor->pads().setSegmentRouting (12, left, right, routing));

        // True means that something changed: the same 0.3 a second time returns false, as do an
        // infinite value and uid 0.
        EXPECT_TRUE (processor->pads().reapplyStageLanes (c2r2, 0, placed, 0.3f));
        EXPECT_FALSE (processor->pads().reapplyStageLanes (c2r2, 0, placed, 0.3f)); // unchanged
        EXPECT_FALSE (processor->pads().reapplyStageLanes (c2r2, 0, placed, std::numeric_limits<float>::infinity()));
        EXPECT_FALSE (processor->pads().reapplyStageLanes (c2r2, 0, 0, 0.2f));

        // An empty ring is refused and an identical one counts as no change. The call names no
        // layer, and the result is read from layer 1.
        EXPECT_FALSE (processor->pads().setStageFoldRing (c2r2, {}));
        EXPECT_TRUE (processor->pads().setStageFoldRing (c2r2, { 2, 3 }));
        EXPECT_EQ (layer (c2r2, 1).foldBank, (std::vector<std::uint8_t>{ 2, 3 }));
        EXPECT_FALSE (processor->pads().setStageFoldRing (c2r2, { 2, 3 }));
    }
    TEST_F (PadRoutingTest, ALoadedStateBringsItsRoutingsToTheChainsAndLanes)
    {
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);

        // createPluginFilter returns a raw pointer that the caller owns, so it goes straight into
        // a unique_ptr.
        std::unique_ptr<ShaperAudioProcessor> loaded (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        // Before loading, the new processor's lane must lead elsewhere; otherwise the match
        // afterwards would not show that the state brought the routing along.
        EXPECT_NE (loaded->pads().laneRoute (c2r2, 0, 0, 0).algorithm,
                   processor->pads().laneRoute (c2r2, 0, 0, 0).algorithm);
        loaded->setStateInformation (saved.getData(), (int) saved.getSize());
        const auto r = loaded->pads().laneRoute (c2r2, 0, 0, 0);
        EXPECT_TRUE (r.isComplete());
        EXPECT_EQ (r.algoDesc(), algo::find ("warp.gamma"));
        // Follows the lane's uid into the chain and then into the live table, so the three must
        // agree on the op after the load.
        const int n = loaded->stageArea().stage (c2r2).layers[0].opSlotIndex (r.uid);
        ASSERT_GE (n, 0);
        EXPECT_EQ (loaded->pads().liveControlTable (c2r2, 0).uid (n), r.uid);
    }

    TEST_F (PadRoutingTest, CorruptRoutingTreesLeaveSoundChains)
    {
        // The fixed seed makes each run build the same trees, so a round number printed by a
        // failure can be reproduced.
        juce::Random random (33);
        const char* names[] = { "SLOTS", "SLOT", "SIDE", "INST", "ASSIGN", "MACRO", "ROUTE", "junk" };
        const char* properties[] = { "id", "uid", "algo", "axis", "inst", "rank", "bound", "kind", "lo", "hi", "on" };
        const auto randomValue = [&random]() -> juce::var
        {
            switch (random.nextInt (6))
            {
            case 0:
                // Gives -5 to 14, a mix of negative, small and larger numbers for ids and indices.
                return random.nextInt (20) - 5;
            case 1:
                return std::numeric_limits<double>::quiet_NaN();
            case 2:
                return std::numeric_limits<double>::infinity();
            case 3:
                return juce::String ("warp.gamma");
            case 4:
                return juce::String ("no.such.algorithm");
            default:
                // Gives numbers between about -5e11 and 5e11, far beyond what a 32-bit integer can
                // hold.
                return random.nextDouble() * 1.0e12 - 5.0e11;
            }
        };
        // A std::function, because the lambda calls itself by name. Each node gets up to five
        // properties and, down to depth 5, up to three children, so the recursion always ends.
        std::function<juce::ValueTree (int)> randomTree = [&] (int depth)
        {
            juce::ValueTree tree (names[random.nextInt (8)]);
            for (int p = random.nextInt (6); p > 0; --p)
                tree.setProperty (properties[random.nextInt (11)], randomValue(), nullptr);
            if (depth < 5)
                for (int c = random.nextInt (4); c > 0; --c)
                    tree.appendChild (randomTree (depth + 1), nullptr);
            return tree;
        };
        for (int round = 0; round < 150; ++round)
        {
            auto list = randomTree (0);
            // Even rounds replace the random tree with a nearly valid one, because damage deep
            // inside a readable list gets further than a tree with a random root. The discarded
            // tree has still used up random numbers, so removing it would change later rounds.
            if (round % 2 == 0)
            {
                // A well-formed list with one routing broken in place.
                juce::Array<slot::Slot> routings;
                routings.add (padWith (round % 4, makeSingleSide ("warp.gamma", round)));
                list = slot::writeSlotList (routings);
                // getChild returns a handle to the same node, so the edits below change the list
                // itself.
                auto slotTree = list.getChild (0);
                slotTree.setProperty (properties[random.nextInt (11)], randomValue(), nullptr);
                slotTree.appendChild (randomTree (3), nullptr);
            }
            // The list may be accepted or refused, so the result is ignored; whichever it was, the
            // chains must meet the checks that follow.
            processor->pads().setStageRoutingTree (c2r2, list, (std::uint32_t) random.nextInt (32));
            for (int l : { 0, 1 })
            {
                const auto& curve = layer (c2r2, l);
                ASSERT_NE (curve.chain, nullptr);
                EXPECT_LE (curve.chain->ops.size(), (size_t) model::CurveModel::maxOpSlots);
                // Stops at the first value that is not finite, since NaN or infinity from a
                // property must not reach the curve.
                for (int k = 0; k < curve.opSlotCount; ++k)
                    for (float v : curve.opSlots[(size_t) k].values)
                        ASSERT_TRUE (std::isfinite (v)) << round;
            }
            for (int pad = 0; pad < padlane::numPads; ++pad)
                for (int lane = 0; lane < padlane::numLanes; ++lane)
                {
                    const auto r = processor->pads().laneRoute (c2r2, pad, 0, lane);
                    // Lanes without a complete route are allowed. One that claims to be complete
                    // must lead to a parameter, so that its users need no further check.
                    if (r.isComplete())
                    {
                        EXPECT_NE (r.algoParam(), nullptr) << round;
                    }
                }
        }
        EXPECT_TRUE (std::isfinite (layer (c2r2, 0).evaluate (0.5f)));
    }
    TEST_F (PadRoutingTest, AnAudioSideSplitGivesLayerBTheLiveValuesOfItsNewCurve)
    {
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        const auto uid = padOpUid (c2r2, "warp.gamma");
        auto& audio = processor->stageArea().stage (c2r2).audio;
        // Comes before the edit, so that the value set below belongs to the freshly reset
        // audio-side curve.
        processor->curveBridge().resetAudioStages();
        // Only the audio-side curve of the first layer gets this value, so finding it in layer B's
        // table shows where that table was filled from.
        const float moved = controlOf ("warp.gamma", 0).max;
        const int k = audio.audioModels[0].opSlotIndex (uid);
        ASSERT_GE (k, 0);
        audio.audioModels[0].setOpSlotControl (k, 0, moved);
        auto& table = processor->pads().liveControlTable (c2r2, 1);
        const int n = table.find (uid);
        ASSERT_GE (n, 0);
        // A marker different from the moved value: if the split left layer B's table alone, -123
        // would still be there.
        table.setValue (n, 0, -123.0f);

        // The split depends on this parameter, so it is set before the audio side is asked to
        // prepare one.
        setPlain (juce::String (stagePrefix (c2r2)) + "chanInd", 0.5f);
        // The split is work of the rendering thread, so this thread takes that role for the one
        // call and gives it back straight after, ahead of the assertion that could leave the test.
        processor->setAudioThreadId (currentThreadIdentity());
        const auto bits = processor->curveBridge().prepareAudioSplit();
        processor->setAudioThreadId (noThread);
        // Without the split bit no split took place, and the value check below would say nothing
        // about it.
        ASSERT_NE (bits & AudioSyncResult::splitBit, 0);
        EXPECT_EQ (table.value (n, 0), moved);
    }
} // namespace
} // namespace shaper::test
