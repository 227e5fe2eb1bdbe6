/*
 * Checks the payloads captured for one pad or a whole bank: SLOT children followed by a VALUES
 * child that holds one V per chain-valued control. The fixture tests read a live processor's state
 * and compare the V count with one worked out independently from the algo registry. The plain test
 * feeds hand-made CHAIN trees to appendInstanceValues to show when stored floats are used and when
 * defaults are. The last test ties the two capture routes together, since a pad cut from a bank
 * must equal the same pad captured alone.
 */
#include "support/ProcessorFixture.h"

#include "chain/algo/AlgoRegistry.h"
#include "parts/PadParts.h"
#include "parts/PadPayload.h"
#include "parts/PartFiles.h"
#include "state/SlotTree.h"

#include <gtest/gtest.h>

namespace shaper::parts
{
namespace
{
    // Pad payloads are captured from the state tree the processor serialises.
    class PadPayloadTest : public test::ProcessorFixture
    {
    protected:
        static Address at (int stage, int pad, int layer = 0)
        {
            Address address;
            address.stage = stage;
            address.pad = pad;
            address.layer = layer;
            return address;
        }

        /** The V children a routing's chain-valued instances get, counted from the registry. */
        static int expectedValues (const slot::Slot& routing)
        {
            int count = 0;
            // Shared by both walks, so an instance present on the main and the alt side is counted
            // once. Uid 0 is exempt: two instances with uid 0 both count.
            std::set<std::int32_t> seen;
            const auto walk = [&] (const slot::Slot::Side& side)
            {
                for (const auto& instance : side.instances)
                {
                    if (instance.uid != 0 && !seen.insert (instance.uid).second)
                        continue;
                    const auto* desc = algo::find (instance.algoId.toRawUTF8());
                    // Unknown algo ids and algos with a non-zero valueHolding add nothing, the
                    // same rule the last part of ChainValuesAreReadByPadInstanceAndIdElseDefaults
                    // checks on appendInstanceValues.
                    if (desc != nullptr && desc->valueHolding == 0)
                        count += desc->controlCount;
                }
            };
            walk (routing.main);
            // An alt side that is not switched on must not add to the count, even if it lists
            // instances.
            if (routing.hasAlt)
                walk (routing.alt);
            return count;
        }
    };

    TEST_F (PadPayloadTest, OnePadIsStoredWithIdZeroAndEveryChainValuedControl)
    {
        const auto state = stateForParts (*processor);
        // 9 and -1 are outside the known pads and still give a full payload: they normalise to 3
        // and 0, and the expected routing is looked up under those ids.
        for (const int pad : { 0, 2, 6, 9, -1 })
        {
            const auto payload = buildPadPayload (state, at (1, pad), false);
            EXPECT_EQ (payload.getType().toString(), "WARP_PAD");
            ASSERT_EQ (payload.getNumChildren(), 2) << pad;
            const auto slotTree = payload.getChild (0);
            EXPECT_EQ (slotTree.getType().toString(), "SLOT");
            EXPECT_TRUE (slotTree.getProperty ("id").isInt());
            // The stored id is 0 whichever pad was captured, so the payload does not record where
            // it came from.
            EXPECT_EQ (static_cast<int> (slotTree.getProperty ("id")), 0);
            const auto routing = slotOrDefault (stageSlotsFromState (state, 1), normalisePadId (pad));
            const auto values = payload.getChildWithName ("VALUES");
            EXPECT_EQ (values.getNumChildren(), expectedValues (routing)) << pad;
            for (const auto& v : values)
            {
                EXPECT_EQ (static_cast<int> (v.getProperty ("q")), 0);
                const auto* desc = algo::find (v.getProperty ("a").toString().toRawUTF8());
                ASSERT_NE (desc, nullptr);
                // r is the control's index in its descriptor, so p has to be the name found at
                // that index.
                const int r = v.getProperty ("r");
                EXPECT_EQ (v.getProperty ("p").toString(), desc->controls[static_cast<size_t> (r)].name);
            }
        }
        EXPECT_EQ (captureTame (*processor, state, at (1, 0)).getType().toString(), "TAME");
    }

    TEST_F (PadPayloadTest, ABankHoldsFourPadsInOrderWithTheirPositions)
    {
        // Pad 6 in the address has no effect on a bank: the slots are still 0 to 3, and VALUES
        // makes the fifth child.
        const auto payload = buildPadPayload (stateForParts (*processor), at (4, 6), true);
        EXPECT_EQ (payload.getType().toString(), "WARP_BANK");
        ASSERT_EQ (payload.getNumChildren(), 5);
        for (int pad = 0; pad < 4; ++pad)
        {
            EXPECT_EQ (static_cast<int> (payload.getChild (pad).getProperty ("id")), pad);
        }
        // Starting at 0 also rules out a negative q on the first entry.
        int last = 0;
        for (const auto& v : payload.getChildWithName ("VALUES"))
        {
            const int q = v.getProperty ("q");
            EXPECT_GE (q, last); // routing by routing in payload order
            last = q;
        }
    }

    TEST (PadPayloadValues, ChainValuesAreReadByPadInstanceAndIdElseDefaults)
    {
        const auto* desc = algo::find ("bend.s");
        ASSERT_NE (desc, nullptr);
        // These two checks keep the loop below meaningful: an algo that holds its own values, or
        // has no controls, would yield no V children to compare.
        ASSERT_EQ (desc->valueHolding, 0);
        ASSERT_GT (desc->controlCount, 0);
        slot::AlgoInstance instance;
        instance.uid = 7;
        instance.algoId = "bend.s";

        float block[8];
        // Gives 0.125, 0.25 and so on up to 1.0, all exact in a float, so each control has its own
        // recognisable value.
        for (int c = 0; c < 8; ++c)
            block[c] = 0.125f * static_cast<float> (c + 1); // the machine is little-endian
        // Builds a chain with a single E entry whose blob is the first given number of bytes of
        // block: 32 bytes are all eight floats, 28 only seven.
        const auto chainWith = [&] (int p, int i, const char* k, size_t bytes)
        {
            juce::ValueTree chain ("CHAIN");
            chain.appendChild (
                juce::ValueTree (
                    "E", { { "p", p }, { "i", i }, { "k", k }, { "v", juce::var (juce::MemoryBlock (block, bytes)) } }),
                nullptr);
            return chain;
        };
        struct Case
        {
            juce::ValueTree chain;
            bool stored;
        };
        // Only the first case matches pad 2, instance 7, the algo id and the full 32 bytes. The
        // others each break one of these, or have no chain at all. The 28-byte blob is rejected
        // whole: even the controls it does cover get their defaults.
        const Case cases[] = {
            { chainWith (2, 7, "bend.s", 32), true },  { chainWith (1, 7, "bend.s", 32), false },
            { chainWith (2, 8, "bend.s", 32), false }, { chainWith (2, 7, "bend.el", 32), false },
            { chainWith (2, 7, "bend.s", 28), false }, { juce::ValueTree(), false },
        };
        for (const auto& c : cases)
        {
            juce::ValueTree values ("VALUES");
            // The 2 is the pad looked up in the chain and the 3 is the q written to the V
            // children; they differ so that a mix-up would show.
            appendInstanceValues (c.chain, 2, 3, values, instance);
            ASSERT_EQ (values.getNumChildren(), desc->controlCount);
            for (int r = 0; r < desc->controlCount; ++r)
            {
                const auto v = values.getChild (r);
                EXPECT_EQ (static_cast<int> (v.getProperty ("q")), 3);
                EXPECT_EQ (static_cast<int> (v.getProperty ("i")), 7);
                EXPECT_EQ (v.getProperty ("a").toString(), "bend.s");
                EXPECT_EQ (v.getProperty ("p").toString(), desc->controls[static_cast<size_t> (r)].name);
                EXPECT_EQ (static_cast<int> (v.getProperty ("r")), r);
                const float expected = c.stored ? block[r] : desc->controls[static_cast<size_t> (r)].def;
                EXPECT_FLOAT_EQ (static_cast<float> (static_cast<double> (v.getProperty ("v"))), expected);
            }
        }

        // Instances holding their own values, and unknown ids, get no V children.
        juce::ValueTree values ("VALUES");
        // The chain entry matches in pad, instance, id and size, so it is the kind of algo that
        // keeps the V children out. Both calls append to the same tree, and the final count of 0
        // covers them together.
        instance.algoId = "xform.stretch";
        appendInstanceValues (chainWith (2, 7, "xform.stretch", 32), 2, 0, values, instance);
        instance.algoId = "no.such";
        appendInstanceValues (chainWith (2, 7, "no.such", 32), 2, 0, values, instance);
        EXPECT_EQ (values.getNumChildren(), 0);
    }

    TEST_F (PadPayloadTest, CapturedPartsCarryTheirPayloads)
    {
        Address address = at (5, 1);
        const auto bank = capturePartFromProcessor (*processor, warpBank, address, "Dark", {});
        EXPECT_EQ (kindOf (bank), warpBank);
        EXPECT_EQ (subPartCount (bank), 4);
        const auto pad = extractSubPart (bank, 1);
        // Only the payloads are compared, because the META names differ: "x" here, and a name
        // derived from the bank's for the cut pad.
        const auto direct = capturePartFromProcessor (*processor, warpPad, address, "x", {});
        // Pad 2 cut out of the bank is the pad captured on its own.
        EXPECT_TRUE (pad.getChildWithName ("PAYLOAD").getChild (0).isEquivalentTo (
            direct.getChildWithName ("PAYLOAD").getChild (0)));
    }

} // namespace
} // namespace shaper::parts
