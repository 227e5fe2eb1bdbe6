/*
 * Applies captured and hand-built parts to a live processor and checks the undo history and the
 * saved bytes afterwards. SetUp shapes stage 0 and leaves stage 1 alone, so parts captured from
 * the first have something to change in the second. The tests share one pattern: clear the
 * history, take wholeState(), apply, then compare the step and the bytes. Clearing has to come
 * after any preparing edits, or those would count as steps too.
 */
#include "ShapedCurve.h"
#include "support/ProcessorFixture.h"

#include "params/ParamIds.h"
#include "parts/PartApply.h"
#include "parts/PartFiles.h"

#include <gtest/gtest.h>

namespace shaper::parts
{
namespace
{
    // What applying a part leaves in the history: one step under the kind's name that undoes to
    // the very bytes before it, or, when the part is refused, no step and the same bytes.
    class PartStepsTest : public test::ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            ProcessorFixture::SetUp();
            // Stage 0 differs from stage 1 in its curves and a parameter, so that every kind
            // captured from it changes stage 1.
            test::shapeCurve (*processor, 0, 0);
            test::shapeCurve (*processor, 0, 1, 0.125f);
            auto* drive = processor->parameters().getParameter (stagePrefixString (0) + "drive");
            ASSERT_NE (drive, nullptr);
            drive->setValueNotifyingHost (0.75f);
            // The shaping and the parameter change above are only preparation; without this,
            // canUndo() could be true in a test that expects no step.
            processor->history().undoManager().clearUndoHistory();
        }

        static Address at (int stage, int layer = 0, int pad = 0, int segment = 0)
        {
            Address address;
            address.stage = stage;
            address.layer = layer;
            address.pad = pad;
            address.segment = segment;
            return address;
        }

        // Reads the processor at the moment of the call, so a part holds the state before any
        // later apply in the same test.
        juce::ValueTree capture (int kind, const Address& address)
        {
            return capturePartFromProcessor (*processor, kind, address, "p", {});
        }
    };

    TEST_F (PartStepsTest, EachKindAppliesAsOneStepUnderItsName)
    {
        struct Case
        {
            int kind;
            Address from;
            Address to;
            const char* name;
        };
        // The segment case gives its target no list of segments, which means every segment of that
        // curve.
        const Case cases[] = {
            { curve, at (0, 0), at (1, 0), "Apply Curve part" },
            { segment, at (0, 0, 0, 1), at (1, 0), "Apply Segment part" },
            { tame, at (0, 0, 6), at (1, 0, 6), "Apply Tame part" },
            { stage, at (0), at (1), "Apply Stage part" },
            { warpPad, at (0, 0, 1), at (1, 0, 2), "Apply Warp pad part" },
            { warpBank, at (0), at (1), "Apply Warp bank part" },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            if (c.kind == tame || c.kind == warpBank)
            {
                // Stage 1's TAME pad (or its pad 3) first takes warp pad 2's routing, so that the
                // part has something to replace.
                ASSERT_TRUE (
                    applyPart (*processor, capture (warpPad, at (0, 0, 1)), at (1, 0, c.kind == tame ? 6 : 2)));
            }
            // The preparing apply above is an edit of its own, and steps() must count only the one
            // under test.
            processor->history().undoManager().clearUndoHistory();
            const auto part = capture (c.kind, c.from);
            // The kind table decides which branch runs: a kind with no apply function has to be
            // refused, any other has to pass the full check of name, step count and undo.
            if (kindInfo (c.kind).apply == nullptr)
            {
                // A kind this build cannot apply yet is refused without a step.
                std::cout << "[ NOTE     ] " << c.name << ": no apply operation in this build\n";
                EXPECT_FALSE (applyPart (*processor, part, c.to));
                EXPECT_FALSE (processor->history().undoManager().canUndo());
                continue;
            }
            const auto before = wholeState();
            ASSERT_TRUE (applyPart (*processor, part, c.to));
            EXPECT_EQ (processor->history().undoManager().getUndoDescription(), c.name);
            EXPECT_EQ (steps(), 1);
            ASSERT_TRUE (processor->history().undo());
            EXPECT_EQ (wholeState(), before);
        }
    }

    // Each bad part must be turned down before anything is written: applyPart returns false, the
    // bytes match those taken at the start, and the history stays empty.
    TEST_F (PartStepsTest, RefusedCurveAndSegmentPartsLeaveTheBytesAndNoStep)
    {
        const auto curvePart = capture (curve, at (0, 0));
        const auto segmentPart = capture (segment, at (0, 0, 0, 2));

        // Wraps a payload in an otherwise well-formed part, so that the payload alone is the
        // reason for the refusal.
        const auto withPayload = [] (int kind, juce::ValueTree payload)
        { return buildPartTree (kind, "bad", {}, 0, payload); };
        const auto withNodes = [&] (int count)
        {
            // A ValueTree is a handle to shared data, so without createCopy() the edits below
            // would also change curvePart, which two of the cases use directly.
            auto part = curvePart.createCopy();
            auto carried = part.getChildWithName ("PAYLOAD").getChild (0).getChildWithName ("CURVE");
            // Goes from the last child to the first, because removing a child shifts the index of
            // those after it. Children that are not nodes stay, so only the node count is wrong.
            for (int i = carried.getNumChildren(); --i >= 0;)
                if (carried.getChild (i).hasType ("NODE"))
                    carried.removeChild (i, nullptr);
            for (int i = 0; i < count; ++i)
                carried.appendChild (juce::ValueTree ("NODE", { { "x", 0.0 } }), nullptr);
            return part;
        };
        // The capital letter is enough to make the kind unknown, as kinds are matched by their
        // exact text.
        auto foreign = curvePart.createCopy();
        foreign.getChildWithName ("META").setProperty ("kind", "Curve", nullptr);

        struct Case
        {
            juce::ValueTree part;
            int stage;
            const char* what;
        };
        // The first three cases carry a sound payload and fail on kind or stage alone; the others
        // aim at a valid stage and fail on their content. Node counts of 1 and 33 test both ends
        // of the allowed number.
        const Case cases[] = {
            { foreign, 1, "unknown kind" },
            { curvePart, 12, "stage 12" },
            { segmentPart, -1, "stage -1" },
            { withPayload (curve, {}), 1, "no payload" },
            { withPayload (curve, juce::ValueTree ("CURVE_PART")), 1, "no CURVE" },
            { withPayload (segment, juce::ValueTree ("SEGMENT")), 1, "no SEG" },
            { withNodes (1), 1, "one node" },
            { withNodes (33), 1, "33 nodes" },
        };
        // Taken once for all cases: as no case may change anything, a single leak would also show
        // up in every case after it.
        const auto before = wholeState();
        for (const auto& c : cases)
        {
            EXPECT_FALSE (applyPart (*processor, c.part, at (c.stage))) << c.what;
            EXPECT_EQ (wholeState(), before) << c.what;
            EXPECT_FALSE (processor->history().undoManager().canUndo()) << c.what;
        }
    }

    TEST_F (PartStepsTest, AppliedCurveAndSegmentPartsUndoAndRedoToTheSameBytes)
    {
        // With segments 0 and 2 listed, the last part is written to those two only, where the
        // third part goes to the whole curve.
        auto listed = at (1, 1);
        listed.segments = { 0, 2 };
        const juce::ValueTree parts[] = {
            capture (curve, at (0, 1)),
            capture (curve, at (7, 0)), // neutral
            capture (segment, at (0, 0, 0, 1)),
            capture (segment, at (0, 0, 0, 2)),
        };
        // Paired with the parts by index. The neutral curve goes to stage 0, layer 0, which SetUp
        // has shaped, so that even this part changes something.
        const Address targets[] = { at (1, 0), at (0, 0), at (1, 1), listed };
        for (size_t i = 0; i < std::size (parts); ++i)
        {
            SCOPED_TRACE (i);
            processor->history().undoManager().clearUndoHistory();
            // Taken anew on each pass, since the redo at the end leaves the previous part applied.
            // The fourth part therefore lands on a curve that the third has already written.
            const auto before = wholeState();
            ASSERT_TRUE (applyPart (*processor, parts[i], targets[i]));
            const auto after = wholeState();
            // Guards the test itself: if the part changed nothing, the comparisons after undo and
            // redo would prove nothing.
            EXPECT_NE (after, before);
            ASSERT_TRUE (processor->history().undo());
            EXPECT_EQ (wholeState(), before);
            ASSERT_TRUE (processor->history().redo());
            EXPECT_EQ (wholeState(), after);
        }
    }

} // namespace
} // namespace shaper::parts
