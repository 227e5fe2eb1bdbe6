/*
 * Gives applyPart and applyParts input they have to refuse, then checks that the serialised state
 * and the undo history are as they were. The parts are built by hand, because a refusal here
 * depends on kind, stage or an absent payload and not on real content.
 */
#include "support/ProcessorFixture.h"

#include "parts/PartApply.h"
#include "parts/PartFiles.h"

#include <gtest/gtest.h>

namespace shaper::parts
{
namespace
{
    // Refusals are decided before the step runs: nothing changes and no step is recorded.
    class PartApplyTest : public test::ProcessorFixture
    {
    protected:
        // Without a payload an invalid tree is passed on, which leaves PAYLOAD with no children.
        static juce::ValueTree part (int kind, bool withPayload = true)
        {
            return buildPartTree (kind, "p", {}, 0, withPayload ? juce::ValueTree ("ANY") : juce::ValueTree());
        }

        static Address at (int stage)
        {
            Address address;
            address.stage = stage;
            return address;
        }
    };

    TEST_F (PartApplyTest, RefusalsGiveTheirTextAndChangeNothing)
    {
        // Kind ids are case-sensitive, so "Segment" makes this an unknown kind under a correct
        // root.
        auto capital = part (segment);
        capital.getChildWithName ("META").setProperty ("kind", "Segment", nullptr);
        struct Case
        {
            juce::ValueTree tree;
            int stage;
            const char* text;
        };
        // Stages run from 0 to 11, so 12 and -1 are the nearest values outside.
        const Case cases[] = {
            { capital, 0, notAPartText },
            { juce::ValueTree ("ZEMRA"), 0, notAPartText },
            { part (segment), 12, noSuchStageText },
            { part (segment), -1, noSuchStageText },
            { part (curve, false), 0, noPayloadText },
        };
        const auto before = wholeState();
        for (const auto& c : cases)
        {
            // Starts with old text, so a refusal must replace it and not append to it.
            juce::String error = "old";
            EXPECT_FALSE (applyPart (*processor, c.tree, at (c.stage), &error));
            EXPECT_EQ (error, c.text);
            EXPECT_FALSE (applyPart (*processor, c.tree, at (c.stage))); // no text pointer
        }
        EXPECT_FALSE (processor->history().undoManager().canUndo());
        EXPECT_EQ (wholeState(), before);
    }

    TEST_F (PartApplyTest, AListWithABadElementChangesNothing)
    {
        const auto before = wholeState();
        juce::Array<AddressedTree> list;
        // The first stage is in range and the second is not; the list is refused as a whole,
        // before the first element is applied. An empty list is refused too.
        list.add ({ part (stage), at (0) });
        list.add ({ part (stage), at (12) });
        EXPECT_FALSE (applyParts (*processor, list, "Apply list"));
        EXPECT_FALSE (applyParts (*processor, {}, "Apply list"));
        EXPECT_FALSE (processor->history().undoManager().canUndo());
        EXPECT_EQ (wholeState(), before);
    }

} // namespace
} // namespace shaper::parts
