/*
 * Captures warp pads and banks from one stage of a live processor and applies them to another,
 * checking where each routing lands and what the undo history records. A captured pad does not
 * remember its source number; the target address decides the id it gets. Banks are checked for
 * their shape and then filtered by the layout mask, and a list of parts runs in order under one
 * undo step. Expected routings are read from stage 0, which these tests never write to.
 */
#include "support/ProcessorFixture.h"

#include "parts/PadApply.h"
#include "parts/PadPayload.h"
#include "parts/PartApply.h"
#include "parts/PartFiles.h"
#include "state/SlotTree.h"

#include <gtest/gtest.h>

namespace shaper::parts
{
namespace
{
    // Pad parts applied through applyPart on a live processor: routings move between pads, one
    // step each, refusals change nothing.
    class PadApplyTest : public test::ProcessorFixture
    {
    protected:
        // Both masks default to 15, all four pads ticked.
        static Address at (int stage, int pad, unsigned layout = 15, unsigned values = 15)
        {
            Address address;
            address.stage = stage;
            address.pad = pad;
            address.layoutPads = layout;
            address.valuePads = values;
            return address;
        }

        juce::ValueTree routingOf (int stage, int id)
        {
            return slot::writeSlot (effectiveStageSlots (*processor, stage)[static_cast<size_t> (id)]);
        }
    };

    TEST_F (PadApplyTest, APadFromTameLandsOnPadTwoAsIdTwoInOneStepThatUndoes)
    {
        const auto part = capturePartFromProcessor (*processor, warpPad, at (0, 6), "t", {});
        const auto payload = part.getChildWithName ("PAYLOAD").getChild (0);
        EXPECT_EQ (payload.getType().toString(), "WARP_PAD");
        // The pad was captured from slot 6, yet its routing is stored under id 0.
        EXPECT_EQ (static_cast<int> (payload.getChild (0).getProperty ("id")), 0);

        const auto before = wholeState();
        // Starts with text in it to show that a successful apply clears the message.
        juce::String error = "old";
        ASSERT_TRUE (applyPart (*processor, part, at (5, 2), &error));
        EXPECT_TRUE (error.isEmpty());
        auto expected = routingOf (0, 6);
        expected.setProperty ("id", 2, nullptr);
        EXPECT_TRUE (routingOf (5, 2).isEquivalentTo (expected));
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Apply Warp pad part");
        EXPECT_EQ (steps(), 1);

        ASSERT_TRUE (processor->history().undo());
        EXPECT_EQ (wholeState(), before);
    }

    TEST_F (PadApplyTest, PadNumbersAreNormalised)
    {
        const auto part = capturePartFromProcessor (*processor, warpPad, at (0, 1), "p", {});
        // Numbers outside the pads are pulled to the nearest of 0..3, so 9 lands on 3 and -1 on 0,
        // while 6 is a slot of its own and stays.
        const std::pair<int, int> cases[] = { { 9, 3 }, { -1, 0 }, { 6, 6 } };
        for (const auto& [pad, landed] : cases)
        {
            ASSERT_TRUE (applyPart (*processor, part, at (7, pad)));
            auto expected = routingOf (0, 1);
            expected.setProperty ("id", landed, nullptr);
            EXPECT_TRUE (routingOf (7, landed).isEquivalentTo (expected)) << pad;
        }
    }

    TEST_F (PadApplyTest, BadBanksAreRefusedAndAnEmptyLayoutChangesNothing)
    {
        auto bank = capturePartFromProcessor (*processor, warpBank, at (0, 0), "b", {});
        // A plain copy of a ValueTree shares its data, so createCopy is needed to keep the good
        // bank intact while the others are spoiled.
        auto three = bank.createCopy();
        auto threePayload = three.getChildWithName ("PAYLOAD").getChild (0);
        threePayload.removeChild (3, nullptr);
        auto six = bank.createCopy();
        // A bank holds ids 0 to 3 only; changing one to 6 keeps the count right but makes the set
        // wrong.
        six.getChildWithName ("PAYLOAD").getChild (0).getChild (1).setProperty ("id", 6, nullptr);

        const auto before = wholeState();
        EXPECT_FALSE (applyPart (*processor, three, at (4, 0)));
        EXPECT_FALSE (applyPart (*processor, six, at (4, 0)));
        // With no pad ticked there is nothing to install. That counts as success, but it must not
        // add an undo step.
        EXPECT_TRUE (applyPart (*processor, bank, at (4, 0, 0, 15)));
        EXPECT_FALSE (processor->history().undoManager().canUndo());
        EXPECT_EQ (wholeState(), before);
    }

    TEST_F (PadApplyTest, ABankInstallsOnlyTheTickedPads)
    {
        // Stage 0's bank with its pads turned around: pad 1 carries pad 4's routing, and so on.
        auto bank = capturePartFromProcessor (*processor, warpBank, at (0, 0), "b", {});
        // The payload refers to the bank's own data, so the new ids below change the bank itself.
        auto payload = bank.getChildWithName ("PAYLOAD").getChild (0);
        for (int pad = 0; pad < 4; ++pad)
            payload.getChild (pad).setProperty ("id", 3 - pad, nullptr);

        const juce::ValueTree untouched[] = { routingOf (2, 1), routingOf (2, 3) };
        // Layout 5 is 0101 in binary, so pads 0 and 2 are installed. After the turn they carry
        // stage 0's routings 3 and 1, which is the 3 - id below.
        ASSERT_TRUE (applyPart (*processor, bank, at (2, 0, 5, 1)));
        for (const int id : { 0, 2 })
        {
            auto expected = slot::writeSlot (effectiveStageSlots (*processor, 0)[static_cast<size_t> (3 - id)]);
            expected.setProperty ("id", id, nullptr);
            EXPECT_TRUE (routingOf (2, id).isEquivalentTo (expected)) << id;
        }
        EXPECT_TRUE (routingOf (2, 1).isEquivalentTo (untouched[0]));
        EXPECT_TRUE (routingOf (2, 3).isEquivalentTo (untouched[1]));
    }

    TEST_F (PadApplyTest, AListStopsAtTheFirstFailureAndKeepsWhatCameBeforeInOneStep)
    {
        const auto tamePad = capturePartFromProcessor (*processor, warpPad, at (0, 6), "t", {});
        auto broken = tamePad.createCopy();
        auto brokenPayload = broken.getChildWithName ("PAYLOAD").getChild (0);
        // A pad part must hold exactly one routing, so a second copy makes this one fail.
        brokenPayload.addChild (brokenPayload.getChild (0).createCopy(), 0, nullptr); // two SLOTs
        const auto untouched = routingOf (8, 1);

        // The bad part stands in the middle: the first result must stay and the third must not be
        // tried. Both good parts use the same source, so only the order can explain a difference.
        juce::Array<AddressedTree> list;
        list.add ({ tamePad, at (8, 0) });
        list.add ({ broken, at (8, 2) });
        list.add ({ tamePad, at (8, 1) });
        EXPECT_FALSE (applyParts (*processor, list, "Apply pads"));
        auto expected = routingOf (0, 6);
        expected.setProperty ("id", 0, nullptr);
        EXPECT_TRUE (routingOf (8, 0).isEquivalentTo (expected));
        EXPECT_TRUE (routingOf (8, 1).isEquivalentTo (untouched)); // the third never ran
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Apply pads");
        EXPECT_EQ (steps(), 1);

        // Taking out the bad entry, at index 1, shows that it alone made the list fail.
        list.remove (1);
        EXPECT_TRUE (applyParts (*processor, list, "Apply pads"));
    }

    TEST_F (PadApplyTest, FindControlPrefersTheIndexAmongSameNames)
    {
        algo::AlgoDesc desc;
        desc.controlCount = 3;
        desc.controls[0].name = "A";
        desc.controls[1].name = "B";
        desc.controls[2].name = "A";
        // The index wins when the name at that place matches. Index 1 holds B, so the search for A
        // falls back to the first A at 0, as it does for -1. A name that is not there gives -1.
        EXPECT_EQ (findControl (desc, "A", 2), 2);
        EXPECT_EQ (findControl (desc, "A", 1), 0);
        EXPECT_EQ (findControl (desc, "A", -1), 0);
        EXPECT_EQ (findControl (desc, "C", 0), -1);
    }

} // namespace
} // namespace shaper::parts
