/*
 * Checks how the pad bank is turned into the op chain of a curve, and that ops keep their uid and
 * control values when the bank changes. The fixture routes one warp.gamma and moves its first
 * control; the tests then alter the bank, route again and look the op up by algorithm and its
 * value by uid. A call that would give the same chain must report false and leave the installed
 * one in place. Ops bound to nodes, made by syncSegmentOps, share the chain with the pad ops but
 * are kept apart from them.
 */
#include "chain/PadOps.h"
#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveModel.h"
#include "state/DefaultPadRoutes.h"

#include <gtest/gtest.h>

#include <memory>

using shaper::chain::Op;
using shaper::model::CurveModel;
using shaper::slot::makeInstance;
using shaper::slot::makeSingleSide;

namespace
{
// The ids have to be filled in by hand: the first four equal their index, while the last entry
// carries tameId.
shaper::slot::PadBank emptyBank()
{
    shaper::slot::PadBank bank;
    const int ids[] = { 0, 1, 2, 3, shaper::slot::Slot::tameId };
    for (int i = 0; i < 5; ++i)
        bank[(size_t) i].id = ids[i];
    return bank;
}

// Returns the first match that is not bound to a node, or null. The pointer goes into the current
// chain, so look it up again after each call that may install another.
const Op* opOf (const CurveModel& curve, const char* id)
{
    for (const auto& op : curve.chain->ops)
        if (op.hasAlgoId (id) && !op.isNodeBound())
            return &op;
    return nullptr;
}

// Gives -1 when the uid has no value slot, so a lost op shows up as a wrong value and not as a
// read out of range.
float slotValue (const CurveModel& curve, std::uint32_t uid, int control)
{
    const int slot = curve.opSlotIndex (uid);
    return slot >= 0 ? curve.opSlots[(size_t) slot].values[control] : -1.0f;
}

// A curve with warp.gamma (instance 5) on pad 1, its first control moved off its default.
class CurveModelPads : public ::testing::Test
{
protected:
    // The order matters: the op gets its uid only when the bank is routed, and the control can be
    // moved only through that uid.
    void SetUp() override
    {
        bank = emptyBank();
        bank[1].main = makeSingleSide ("warp.gamma", 5);
        curve = std::make_unique<CurveModel>();
        curve->applyPadRouting (bank);
        const auto* gamma = opOf (*curve, "warp.gamma");
        ASSERT_NE (gamma, nullptr);
        uid = gamma->uid;
        const auto& control = shaper::algo::find ("warp.gamma")->controls[0];
        // A quarter of the way up the range, for example 0.25 for a range of 0 to 1.
        moved = control.min + 0.25f * (control.max - control.min);
        ASSERT_TRUE (curve->setOpControl (uid, 0, moved));
        // Read back from the slot, so the tests compare with what is really stored.
        moved = slotValue (*curve, uid, 0);
    }

    shaper::slot::PadBank bank;
    std::unique_ptr<CurveModel> curve;
    std::uint32_t uid = 0;
    float moved = 0.0f;
};
} // namespace

TEST_F (CurveModelPads, ASecondRebuildFromTheSameBankInstallsNothing)
{
    const auto* before = curve->chain.get();
    const auto chainId = curve->chainId;
    std::vector<std::uint32_t> uids;
    for (const auto& op : curve->chain->ops)
        uids.push_back (op.uid);

    // The pointer, the chain id and the uids together show that nothing was installed, not even an
    // equal copy.
    EXPECT_FALSE (curve->applyPadRouting (bank));
    EXPECT_EQ (curve->chain.get(), before);
    EXPECT_EQ (curve->chainId, chainId);
    for (size_t i = 0; i < uids.size(); ++i)
        EXPECT_EQ (curve->chain->ops[i].uid, uids[i]);
    EXPECT_EQ (slotValue (*curve, uid, 0), moved);
}

TEST_F (CurveModelPads, RebuildsKeepUidsAndValuesByTheirMatchingPass)
{
    struct Case
    {
        const char* name;
        void (*change) (shaper::slot::PadBank&);
        int expectedPad;
    };
    // Each change defeats the earlier matching passes, so the op can keep its uid only through the
    // pass named in the case.
    const Case cases[] = {
        { "pad 1 to pad 2 (second pass)",
          [] (shaper::slot::PadBank& b)
          {
              b[2].main = b[1].main;
              b[1].main = {};
          },
          2 },
        { "new instance on the same pad (third pass)",
          [] (shaper::slot::PadBank& b) { b[1].main = makeSingleSide ("warp.gamma", 11); }, 1 },
        { "off every pad: a free op (fourth pass)", [] (shaper::slot::PadBank& b) { b[1].main = {}; }, Op::noPad },
    };
    for (const auto& c : cases)
    {
        // Gives each case a new bank and curve, and refreshes uid and moved, which belong to the
        // previous curve.
        SetUp();
        c.change (bank);
        EXPECT_TRUE (curve->applyPadRouting (bank)) << c.name;
        const auto* gamma = opOf (*curve, "warp.gamma");
        ASSERT_NE (gamma, nullptr) << c.name;
        EXPECT_EQ (gamma->uid, uid) << c.name;
        EXPECT_EQ (gamma->padSlot, c.expectedPad) << c.name;
        EXPECT_EQ (slotValue (*curve, uid, 0), moved) << c.name;
    }
}

TEST_F (CurveModelPads, PadsInTheMaskGetFreshUidsWithValuesOfTheirAlgorithm)
{
    // It has the same algorithm and instance number as the gamma on pad 1, so only the pad tells
    // them apart.
    bank[3].main = makeSingleSide ("warp.gamma", 5); // a second gamma, on pad 3
    bank[3].main.instances.add (makeInstance (6, "warp.comb", 1));
    std::vector<shaper::chain::OpMatch> matches;
    // Bit 3 of the mask stands for pad 3: its ops are treated as new although a matching op
    // exists.
    auto ops = shaper::chain::buildPadOps (bank, &curve->chain->ops, matches, 1u << 3);
    ASSERT_TRUE (curve->installPadChain (std::move (ops), matches));

    int onPad3 = 0;
    for (const auto& op : curve->chain->ops)
    {
        if (op.padSlot != 3)
            continue;
        ++onPad3;
        EXPECT_NE (op.uid, uid);
        if (op.hasAlgoId ("warp.gamma")) // the first value slot of gamma
        {
            // A new uid does not mean default values: the op takes over the moved value of the
            // existing gamma.
            EXPECT_EQ (slotValue (*curve, op.uid, 0), moved);
        }
    }
    EXPECT_EQ (onPad3, 2);
    EXPECT_EQ (opOf (*curve, "warp.gamma")->uid, uid); // pad 1's gamma is matched as before
}

TEST_F (CurveModelPads, AChangedRangeWindowAloneInstallsANewChain)
{
    // The first override belongs to control 0 and ends up in ranges[0] of the op. No op is added
    // or removed, so the window alone must count as a change.
    auto& window = bank[1].main.instances.getReference (0).overrides.getReference (0);
    window.lo = 0.2f;
    window.on = true;
    const auto* before = curve->chain.get();
    EXPECT_TRUE (curve->applyPadRouting (bank));
    EXPECT_NE (curve->chain.get(), before);
    EXPECT_EQ (opOf (*curve, "warp.gamma")->ranges[0].lo, 0.2f);
    EXPECT_TRUE (opOf (*curve, "warp.gamma")->ranges[0].enabled);
    EXPECT_EQ (opOf (*curve, "warp.gamma")->uid, uid);
}

TEST_F (CurveModelPads, ApplyingThePairInstallsOneListOnBothLayers)
{
    auto partner = std::make_unique<CurveModel>();
    bank[0].main = makeSingleSide ("warp.comb", 3);
    EXPECT_TRUE (curve->applyChainPair (*partner, bank, 0));
    ASSERT_EQ (curve->chain->ops.size(), partner->chain->ops.size());
    // Both layers must use the same uids, or a uid would mean different ops on the two. The values
    // of the first layer survive the new list.
    for (size_t i = 0; i < curve->chain->ops.size(); ++i)
        EXPECT_EQ (curve->chain->ops[i].uid, partner->chain->ops[i].uid);
    EXPECT_EQ (slotValue (*curve, uid, 0), moved);
}

TEST_F (CurveModelPads, SegmentOpsPlaceAtMostFourTableWideProcessors)
{
    curve->ensureNodeUids();
    const auto left = curve->nodes.front().uid;
    const auto right = curve->nodes.back().uid;
    shaper::slot::Slot routing;
    routing.id = shaper::slot::Slot::benderId;
    routing.hasAlt = false;
    // One more than the limit of four, so the last in the list is left out.
    const char* tames[] = { "tame.squeeze", "tame.round", "tame.iron", "tame.taylor", "tame.slew" };
    for (int i = 0; i < 5; ++i)
        routing.main.instances.add (makeInstance (20 + i, tames[i], i));

    EXPECT_TRUE (curve->syncSegmentOps (left, right, routing));
    EXPECT_EQ (curve->chain->segmentOpCount(), 4);
    // The same routing again changes nothing, although one processor is still waiting for a place.
    EXPECT_FALSE (curve->syncSegmentOps (left, right, routing));

    routing.main.instances.remove (0); // squeeze leaves: the fifth may now take its place
    EXPECT_TRUE (curve->syncSegmentOps (left, right, routing));
    EXPECT_EQ (curve->chain->segmentOpCount(), 4);
    for (const auto& op : curve->chain->ops)
        if (op.isNodeBound())
        {
            EXPECT_FALSE (op.hasAlgoId ("tame.squeeze"));
        }
    EXPECT_EQ (opOf (*curve, "warp.gamma")->uid, uid); // pad ops are left alone

    // An end with uid 0, or with a uid no node has, is refused without a change.
    EXPECT_FALSE (curve->syncSegmentOps (0, right, routing));
    EXPECT_FALSE (curve->syncSegmentOps (left, 0x7ffffff, routing));
}

TEST_F (CurveModelPads, SwapsExchangePadsAndPreviewsLeaveTheCurve)
{
    const auto* before = curve->chain.get();
    // Sample i stands for x = i / 256 - 1, so 513 samples run from -1 to 1 inclusive and index 256
    // is x = 0.
    std::vector<float> same (513), swapped (513);
    shaper::model::previewSlotSwap (*curve, 1, 1, same.data());
    shaper::model::previewSlotSwap (*curve, 1, 2, swapped.data());
    // A null output is accepted, and this call must leave the curve alone as well.
    shaper::model::previewSlotSwap (*curve, 1, 2, nullptr);
    EXPECT_EQ (curve->chain.get(), before);
    EXPECT_FLOAT_EQ (same[256], curve->evaluate (0.0f));
    for (int i = 0; i <= 512; i += 64)
        EXPECT_FLOAT_EQ (same[(size_t) i], curve->evaluate ((float) i / 256.0f - 1.0f));

    // After the real swap the curve must give what the preview promised, here at every 64th
    // sample.
    curve->swapPadSlots (1, 2);
    EXPECT_EQ (opOf (*curve, "warp.gamma")->padSlot, 2);
    EXPECT_EQ (slotValue (*curve, uid, 0), moved);
    for (int i = 0; i <= 512; i += 64)
        EXPECT_FLOAT_EQ (swapped[(size_t) i], curve->evaluate ((float) i / 256.0f - 1.0f));
}
