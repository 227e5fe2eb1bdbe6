/*
 * Checks what a CurveModel keeps next to an attached chain: the chain id, the control slots, the
 * activity flags and the kernel lists derived from them. setChain installs an op list and fills
 * opSlots. Later writes through setOpSlotControl, by slot, or setAlgoValue, by algorithm id, must
 * bring the derived state up to date without attaching the chain again. A refused write returns
 * false and leaves the slot and the dirty flag alone.
 */
#include "chain/Chain.h"
#include "chain/Program.h"
#include "chain/algo/AlgoCatalogue.h"
#include "curve/CurveModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace shaper::model
{
namespace
{
    // values overwrites the leading controls and the rest keep their defaults; the list must fit
    // op.values, as nothing checks its length.
    chain::Op makeOp (const char* id, std::initializer_list<float> values = {}, std::uint32_t uid = 0)
    {
        chain::Op op;
        op.setAlgoId (id);
        op.uid = uid;
        algo::defaultControlValues (id, op.values);
        int i = 0;
        for (float v : values)
            op.values[i++] = v;
        return op;
    }

    // The id stands for what the chain is made of. The op uid stays 7 throughout, so going from
    // gamma 0.2 to 0.9 keeps the id, while the change of algorithm to warp.ripple gives a higher
    // one.
    TEST (ChainAttachmentTest, EqualContentKeepsTheChainId)
    {
        CurveModel curve;
        const auto catalogueId = curve.chainId;
        curve.setChain (nullptr);
        EXPECT_EQ (curve.chainId, catalogueId) << "the catalogue chain again keeps its id";
        EXPECT_EQ (curve.program, chain::catalogueProgram());

        curve.setChain (chain::makeChain ({ makeOp ("warp.gamma", { 0.2f }, 7) }));
        const auto id = curve.chainId;
        EXPECT_GT (id, catalogueId);
        curve.setChain (chain::makeChain ({ makeOp ("warp.gamma", { 0.9f }, 7) }));
        EXPECT_EQ (curve.chainId, id) << "control values do not count";
        EXPECT_FLOAT_EQ (curve.opSlots[0].values[0], 0.9f);
        curve.setChain (chain::makeChain ({ makeOp ("warp.ripple", {}, 7) }));
        EXPECT_GT (curve.chainId, id);
    }

    TEST (ChainAttachmentTest, NonFiniteSlotValuesAreRefused)
    {
        // The three controls whose kernels take any finite value as it is.
        struct Target
        {
            const char* id;
            int control;
        };
        const Target targets[] = { { "fold.softsat", 0 }, { "warp.cheby", 0 }, { "fold.pulse", 0 } };
        const float refused[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity() };

        CurveModel curve;
        curve.setChain (chain::makeChain (
            { makeOp ("fold.softsat", { 0.4f }), makeOp ("warp.cheby", { 0.3f }), makeOp ("fold.pulse", { 0.6f }) }));
        // slot indexes both targets and the chain, so the two must list the algorithms in the same
        // order.
        for (int slot = 0; slot < 3; ++slot)
        {
            const Target& target = targets[slot];
            const float before = curve.opSlots[(size_t) slot].values[target.control];
            for (float value : refused)
            {
                // Cleared first, so that a set flag below can only come from one of the two
                // refused writes.
                curve.dirty = false;
                EXPECT_FALSE (curve.setOpSlotControl (slot, target.control, value)) << target.id << " " << value;
                EXPECT_FALSE (curve.setAlgoValue (target.id, target.control, value)) << target.id << " " << value;
                EXPECT_EQ (curve.opSlots[(size_t) slot].values[target.control], before) << target.id;
                EXPECT_FALSE (curve.dirty) << target.id;
            }
        }
        for (float x = -1.0f; x <= 1.0f; x += 0.125f)
            EXPECT_TRUE (std::isfinite (curve.evaluate (x))) << x;
        EXPECT_TRUE (curve.setAlgoValue ("warp.cheby", 0, -0.5f)) << "finite values still pass";
    }

    TEST (ChainAttachmentTest, SlotControlWrites)
    {
        CurveModel curve;
        curve.setChain (chain::makeChain ({ makeOp ("warp.gamma", { 0.2f }) }));
        curve.dirty = false;
        EXPECT_FALSE (curve.setOpSlotControl (0, 0, 0.2f)) << "the stored value is no change";
        EXPECT_FALSE (curve.dirty);
        // Controls run from 0 to 7 and the chain has one op, so control 8, control -1 and slot 1
        // are all refused.
        EXPECT_FALSE (curve.setOpSlotControl (0, 8, 0.5f));
        EXPECT_FALSE (curve.setOpSlotControl (0, -1, 0.5f));
        EXPECT_FALSE (curve.setOpSlotControl (1, 0, 0.5f));
        EXPECT_TRUE (curve.setOpSlotControl (0, 0, 0.5f));
        EXPECT_TRUE (curve.dirty);
        EXPECT_TRUE (curve.lowOpActive);

        // An algorithm absent from the chain cannot be written, and reading it returns the
        // fallback passed as the last argument; so does reading control 8.
        EXPECT_FALSE (curve.setAlgoValue ("warp.ripple", 0, 1.0f));
        EXPECT_TRUE (curve.setAlgoValue ("warp.gamma", 1, 0.25f));
        EXPECT_FLOAT_EQ (curve.algoValue ("warp.gamma", 1, -1.0f), 0.25f);
        EXPECT_FLOAT_EQ (curve.algoValue ("warp.ripple", 1, -1.0f), -1.0f);
        EXPECT_FLOAT_EQ (curve.algoValue ("warp.gamma", 8, -1.0f), -1.0f);

        curve.resetOpControls();
        float defaults[8]{};
        ASSERT_TRUE (algo::defaultControlValues ("warp.gamma", defaults));
        EXPECT_EQ (curve.opSlots[0].values[0], defaults[0]);
    }

    // Which control counts depends on the algorithm: 0.5 in control 0 of noise.jitter leaves it
    // idle, while 0.5 in control 1 makes it active.
    TEST (ChainAttachmentTest, AudioRateAlgorithms)
    {
        struct Case
        {
            const char* id;
            int index;
            float value;
            bool active;
        };
        const Case cases[] = { { "warp.sub", 0, 0.0f, false },     { "warp.sub", 0, 0.1f, true },
                               { "noise.jitter", 0, 0.5f, false }, { "noise.jitter", 1, 0.5f, true },
                               { "noise.breath", 1, 0.2f, true },  { "noise.erode", 1, 0.0f, false } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.id);
            CurveModel curve;
            auto op = makeOp (c.id);
            // Both candidate controls are zeroed, because a non-zero default in the other one
            // could decide the result.
            op.values[0] = 0.0f;
            op.values[1] = 0.0f;
            op.values[c.index] = c.value;
            curve.setChain (chain::makeChain ({ op }));
            EXPECT_EQ (curve.hasActiveAudioRateAlgo(), c.active);
        }
    }

    TEST (ChainAttachmentTest, ConstantKernelListsFollowTheHeldAmounts)
    {
        CurveModel curve;
        curve.setChain (chain::makeChain ({ makeOp ("noise.grain", { 0.0f }) }));
        EXPECT_EQ (curve.kernelLists.valueCount, 0);
        EXPECT_EQ (curve.kernelLists.positionCount, 0);

        // The write alone has to rebuild the lists: raising control 0 from 0 to 0.3 adds one value
        // kernel, whose other parameters match the slot.
        ASSERT_TRUE (curve.setOpSlotControl (0, 0, 0.3f));
        ASSERT_EQ (curve.kernelLists.valueCount, 1);
        EXPECT_FLOAT_EQ (curve.kernelLists.value[0].values[0], 0.3f);
        EXPECT_FLOAT_EQ (curve.kernelLists.value[0].values[1], curve.opSlots[0].values[1]);
        EXPECT_FLOAT_EQ (curve.kernelLists.value[0].values[2], curve.opSlots[0].values[2]);

        CurveModel twin;
        twin.setChain (chain::makeChain ({ makeOp ("noise.grain", { 0.3f }) }));
        // The twin got its 0.3 at attachment and the first curve by a later write; equal lists
        // must hash alike whichever way they arose.
        EXPECT_EQ (twin.kernelLists.hash(), curve.kernelLists.hash());
        ASSERT_TRUE (twin.setOpSlotControl (0, 1, twin.opSlots[0].values[1] + 1.0f));
        EXPECT_NE (twin.kernelLists.hash(), curve.kernelLists.hash());
    }

    TEST (ChainAttachmentTest, AllValueKernelsActiveKeepTheFirstEight)
    {
        std::vector<chain::Op> ops;
        const auto constants = algo::constantDescriptorsView();
        int valueKernels = 0;
        for (const auto& d : constants)
            if (d.valueKernel != nullptr && d.nodePositionKernel == nullptr)
            {
                auto op = makeOp (d.id);
                for (int i = 0; i < d.controlCount; ++i)
                {
                    float neutral = 0.0f;
                    // Each control that has a neutral value is moved 0.25 away from it, so that no
                    // kernel is left out as inactive.
                    if (d.controls[(size_t) i].neutralIfAny (neutral))
                        op.values[i] = neutral + 0.25f;
                }
                ops.push_back (op);
                ++valueKernels;
            }
        // The exact count shows that the limit of 8 is really exceeded; a value kernel added to
        // the catalogue changes it.
        ASSERT_EQ (valueKernels, 10);
        CurveModel curve;
        curve.setChain (chain::makeChain (std::move (ops)));
        EXPECT_EQ (curve.kernelLists.valueCount, 8);
    }

    TEST (ChainAttachmentTest, GroupListsAndTheirHash)
    {
        CurveModel curve;
        curve.setChain (chain::makeChain ({ makeOp ("tame.soften", { 0.5f, 0.5f }), makeOp ("tame.round", { 0.2f }) }));
        EXPECT_EQ (curve.groupKernels.tableCount, 1) << "tame.soften never makes a group record";
        // tame.round comes second in the chain but takes table entry 0, because tame.soften leaves
        // no empty place.
        EXPECT_FLOAT_EQ (curve.groupKernels.table[0].values[0], 0.2f);

        algo::GroupKernel a;
        a.values[0] = 0.0f;
        algo::GroupKernel b;
        b.values[0] = -0.0f;
        // 0.0 and -0.0 compare equal as floats, yet their sign bits differ and the hash has to
        // tell them apart.
        EXPECT_NE (algo::hashKernelList (&a, 1), algo::hashKernelList (&b, 1));
    }
} // namespace
} // namespace shaper::model
