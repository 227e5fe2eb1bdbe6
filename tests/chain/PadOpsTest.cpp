/*
 * Checks how buildPadOps flattens a bank of pads into one ordered list of ops. Ops bound to a pad
 * come first, by pad index and then by the best rank among their lanes; free ops, marked noPad,
 * follow for algorithms not placed on a pad. The lookup helpers skip free ops, so the positions
 * they report concern pad ops. The last case checks the control defaults taken from the algorithm
 * registry.
 */
#include "chain/PadOps.h"
#include "chain/algo/AlgoRegistry.h"
#include "state/DefaultPadRoutes.h"

#include <gtest/gtest.h>

#include <cstring>

using shaper::chain::buildPadOps;
using shaper::chain::Op;
using shaper::chain::OpMatch;

namespace
{
shaper::slot::PadBank emptyBank()
{
    shaper::slot::PadBank bank;
    // Array index and pad id differ in the last place: index 4 carries the TAME id.
    const int ids[] = { 0, 1, 2, 3, shaper::slot::Slot::tameId };
    for (int i = 0; i < 5; ++i)
    {
        bank[(size_t) i].id = ids[i];
        bank[(size_t) i].hasAlt = true;
    }
    return bank;
}

// The result points into ops, so it is valid only while that vector lives unchanged.
const Op* findInstance (const std::vector<Op>& ops, int instanceId)
{
    for (const auto& op : ops)
        if (op.instanceId == instanceId && op.padSlot != Op::noPad)
            return &op;
    return nullptr;
}

int positionOf (const std::vector<Op>& ops, int instanceId)
{
    for (size_t i = 0; i < ops.size(); ++i)
        if (ops[i].instanceId == instanceId && ops[i].padSlot != Op::noPad)
            return (int) i;
    return -1;
}
} // namespace

TEST (PadOps, LaneRanksFollowMainThenAlternateThenCommandAxes)
{
    // Lanes 0 to 3 belong to the main side and 4 to 7 to the alternate side. Rank interleaves
    // them: both sides' X and Y go before either side's command axes, so lane 4 has rank 2 and
    // lane 2 has rank 4.
    const int lanesInRankOrder[] = { 0, 1, 4, 5, 2, 3, 6, 7 };
    for (int rank = 0; rank < 8; ++rank)
    {
        EXPECT_EQ (shaper::chain::laneRank (lanesInRankOrder[rank]), rank);
        EXPECT_EQ (shaper::chain::laneRankOrder ((std::uint8_t) (1u << lanesInRankOrder[rank])), rank);
    }
    // An empty mask ranks 8, one past the last lane, which sorts ops without lanes to the end of
    // their pad.
    EXPECT_EQ (shaper::chain::laneRankOrder (0), 8);
    EXPECT_EQ (shaper::chain::laneRankOrder (0b0001'0100), 2); // lanes 2 (rank 4) and 4 (rank 2)
}

TEST (PadOps, MainYPrecedesAlternateXOnOnePad)
{
    auto bank = emptyBank();
    bank[0].main.instances.add (shaper::slot::makeInstance (1, "warp.gamma", 0));
    bank[0].alt.instances.add (shaper::slot::makeInstance (2, "warp.ripple", 0));
    bank[0].main.instances.add (shaper::slot::makeInstance (3, "warp.comb", 1));
    bank[0].alt.appendAssign (0, 2, 0);  // alternate X: rank 2
    bank[0].main.appendAssign (1, 3, 0); // main Y: rank 1
    std::vector<OpMatch> matches;
    const auto ops = buildPadOps (bank, nullptr, matches, 0);

    ASSERT_EQ (matches.size(), ops.size());
    EXPECT_EQ (positionOf (ops, 3), 0);
    EXPECT_EQ (positionOf (ops, 2), 1);
    EXPECT_EQ (positionOf (ops, 1), 2); // no lanes: after the lane-bound ops of its pad
    // Alternate axes are shifted by 4, so axis 0 becomes lane 4.
    EXPECT_EQ (findInstance (ops, 2)->laneMask, 1u << 4);
    // The laneRank member is the last argument of appendAssign, stored per lane; it is not the
    // result of the laneRank function.
    EXPECT_EQ (findInstance (ops, 3)->laneRank[1], 0);
}

TEST (PadOps, PadsComeInOrderAndEveryOtherAlgorithmIsFree)
{
    // The TAME pad is filled first, yet its op must come second, since the order follows the pad
    // index.
    auto bank = emptyBank();
    bank[4].main = shaper::slot::makeSingleSide ("tame.round", 7); // TAME pad: pad 4
    bank[1].main = shaper::slot::makeSingleSide ("warp.gamma", 5);
    bank[2].main.kind = shaper::slot::ringFace; // a ring side places nothing
    bank[2].main.instances.add (shaper::slot::makeInstance (8, "warp.comb", 0));
    bank[3].main.instances.add (shaper::slot::makeInstance (9, "bend.s", 0)); // a segment recipe
    std::vector<OpMatch> matches;
    const auto ops = buildPadOps (bank, nullptr, matches, 0);

    ASSERT_GE (ops.size(), 2u);
    EXPECT_EQ (ops[0].instanceId, 5);
    EXPECT_EQ (ops[0].padSlot, 1);
    EXPECT_EQ (ops[1].instanceId, 7);
    EXPECT_EQ (ops[1].padSlot, 4);
    int gammaOps = 0, combFree = 0, bends = 0;
    for (size_t i = 0; i < ops.size(); ++i)
    {
        EXPECT_NE (ops[i].uid, 0u);
        // An algorithm on a pad gets no free copy, so gamma is counted once. The comb on the ring
        // side was not placed and therefore appears as a free op, while the segment recipe appears
        // nowhere.
        gammaOps += ops[i].hasAlgoId ("warp.gamma") ? 1 : 0;
        combFree += ops[i].hasAlgoId ("warp.comb") && ops[i].padSlot == Op::noPad ? 1 : 0;
        bends += ops[i].hasAlgoId ("bend.s") ? 1 : 0;
        if (i >= 2)
        {
            EXPECT_EQ (ops[i].padSlot, Op::noPad);
        }
    }
    EXPECT_EQ (gammaOps, 1);
    EXPECT_EQ (combFree, 1);
    EXPECT_EQ (bends, 0);
}

TEST (PadOps, OneInstanceOnBothSidesMergesIntoOneOp)
{
    auto bank = emptyBank();
    bank[0].main = shaper::slot::makeSingleSide ("warp.gamma", 4);
    bank[0].alt.instances.add (shaper::slot::makeInstance (4, "warp.gamma", 0));
    // Alternate axis 3 is lane 3 + 4 = 7. Together with lanes 0 and 1 from the single side, the
    // merged mask is 1000'0011.
    bank[0].alt.appendAssign (3, 4, 1);
    std::vector<OpMatch> matches;
    const auto ops = buildPadOps (bank, nullptr, matches, 0);
    const auto* op = findInstance (ops, 4);
    ASSERT_NE (op, nullptr);
    EXPECT_EQ (op->laneMask, 0b1000'0011);
    EXPECT_EQ (op->laneRank[7], 1);
    EXPECT_EQ (positionOf (ops, 4), 0);
}

TEST (PadOps, RegistryDefaultsCopyTheDescriptorsDefaults)
{
    float values[8];
    // The 9s would show any entry the call left unwritten, as an unknown id must still zero all
    // eight.
    std::fill (std::begin (values), std::end (values), 9.0f);
    shaper::algo::registryDefaults ("no.such.algorithm", values);
    for (float v : values)
        EXPECT_EQ (v, 0.0f);
    const auto* desc = shaper::algo::find ("warp.gamma");
    ASSERT_NE (desc, nullptr);
    shaper::algo::registryDefaults ("warp.gamma", values);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (values[i], i < desc->controlCount ? desc->controls[(size_t) i].def : 0.0f);
}
