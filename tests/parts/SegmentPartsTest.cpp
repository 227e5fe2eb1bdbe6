/*
 * Tests segment parts, which carry the recipe of one curve segment together with the ring of fold
 * shape ids it was made with. The first tests cover the helpers alone: mapping a fold position
 * from one ring to another, parsing a ring and reading numbers from a tree. The fixture then
 * captures parts from a live processor, or builds them with recipe(), applies them and compares
 * the nodes. A segment belongs to the node at its left end, so a curve of five nodes has four.
 * Capturing reads the address's single segment, while applying reads its list.
 */
#include "ShapedCurve.h"
#include "support/ProcessorFixture.h"

#include "curve/CurveNodeCompare.h"
#include "parts/PartApply.h"
#include "parts/PartFiles.h"
#include "parts/SegmentParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace shaper::parts
{
namespace
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    // A fold position is an index into a ring plus a fraction. The whole part picks an id from the
    // source ring, the result is the place of that id in the destination ring, and the fraction is
    // carried over.
    TEST (RemapFoldShape, FindsTheSameShapeByIdWithItsFraction)
    {
        const std::vector<int> standard{ 1, 2, 3, 4, 0 };
        struct Case
        {
            std::vector<int> source;
            std::vector<int> destination;
            double position;
            double expected;
        };
        // In the first row 1.25 is index 1, id 2, which the destination holds at index 2, giving
        // 2.25. Positions outside the source ring wrap by its size of five: 7.5 becomes 2.5 and
        // -0.75 becomes 4.25. When the destination lacks the id, the original position comes back,
        // not the wrapped one, so 7.5 stays 7.5.
        const Case cases[] = {
            { standard, { 3, 1, 2 }, 1.25, 2.25 }, // id 2 at 1 -> at 2
            { standard, { 0, 3 }, 7.5, 1.5 },      // wraps to 2.5: id 3 -> at 1
            { standard, { 0, 1 }, 7.5, 7.5 },      // no id 3: as given, not wrapped
            { standard, { 0 }, -0.75, 0.25 },      // wraps to 4.25: id 0
            { standard, { 3, 1, 2 }, -0.75, -0.75 },
            { standard, standard, 4.999, 4.999 },
            { {}, { 3, 1, 2 }, 1.25, 1.25 }, // an empty ring changes nothing
            { standard, {}, 1.25, 1.25 },
            { standard, { 3, 1, 2 }, inf, inf },
            { standard, { 3, 1, 2 }, -inf, -inf },
        };
        for (const auto& c : cases)
        {
            EXPECT_DOUBLE_EQ (remapFoldShape (c.source, c.destination, c.position), c.expected) << c.position;
        }
        // NaN compares unequal even to itself, so it cannot be a row of the table above, whereas
        // the infinities can.
        EXPECT_TRUE (std::isnan (remapFoldShape (standard, { 3, 1, 2 }, nan)));

        // A huge position stays inside the ring (or is returned as given), never out of it.
        const double huge = remapFoldShape (standard, standard, 1.0e30);
        EXPECT_TRUE ((huge >= 0.0 && huge < 5.0) || huge == 1.0e30) << huge;
    }

    TEST (RemapFoldShape, RingsAreReadAsDecimalIdsBetweenSingleSpaces)
    {
        EXPECT_EQ (parseRing ("1 2 3 4 0"), (std::vector<int>{ 1, 2, 3, 4, 0 }));
        // A word that is no number reads as 0, which is also a real shape id, and a number too
        // large for an int reads as -1. Neither is skipped, so the positions of the other ids in
        // the ring hold.
        EXPECT_EQ (parseRing ("3 x 99999999999999"), (std::vector<int>{ 3, 0, -1 }));
        EXPECT_TRUE (parseRing ("").empty());
    }

    TEST (PartProperties, NumbersAreReadAtSinglePrecision)
    {
        // The value 0.1 has no exact binary form, so its float and double versions differ, and the
        // exact comparison below passes only if the value went through float.
        juce::ValueTree tree ("T", { { "d", 0.1 }, { "i", 3 }, { "s", "2.5" }, { "big", 1.0e300 } });
        EXPECT_EQ (doubleProperty (tree, "d", 7.0), static_cast<double> (0.1f));
        EXPECT_EQ (doubleProperty (tree, "i", 7.0), 3.0);
        EXPECT_EQ (doubleProperty (tree, "s", 7.0), 7.0); // a text is not a number
        EXPECT_EQ (doubleProperty (tree, "absent", 7.0), 7.0);
        EXPECT_EQ (doubleProperty ({}, "d", 7.0), 7.0);
        // The largest float is about 3.4e38, so 1.0e300 becomes infinite. Code that applies a part
        // must therefore check for finite values after reading, not before.
        EXPECT_TRUE (std::isinf (doubleProperty (tree, "big", 0.0)));
        EXPECT_EQ (floatProperty (tree, "d"), 0.1f);
        EXPECT_EQ (floatProperty (tree, "absent"), 0.0f);
        EXPECT_EQ (floatProperty ({}, "d"), 0.0f);
    }

    // Segment parts on a live processor.
    class SegmentPartsTest : public test::ProcessorFixture
    {
    protected:
        // Returns the live model, not a copy. Tests that need the earlier nodes copy them with a
        // plain auto before they apply anything.
        model::CurveModel& layer (int stage, int l)
        {
            return processor->stageArea().stage (stage).layers[static_cast<size_t> (l)];
        }

        // An empty list stands for every segment of the curve, not for none.
        static Address at (int stage, int l = 0, std::vector<int> segments = {})
        {
            Address address;
            address.stage = stage;
            address.layer = l;
            address.segments = std::move (segments);
            return address;
        }

        juce::ValueTree capture (int stage, int l, int segment)
        {
            auto address = at (stage, l);
            address.segment = segment;
            // The qualifier is needed because the parameter named segment hides the part kind of
            // the same name.
            return capturePartFromProcessor (*processor, parts::segment, address, "s", {});
        }

        // The returned tree shares its data with the part, so setting a property on it edits the
        // part itself.
        static juce::ValueTree segOf (const juce::ValueTree& part)
        {
            return part.getChildWithName ("PAYLOAD").getChild (0).getChildWithName ("SEG");
        }

        /** A segment part of a bent, folded recipe at the given fold position and source ring. */
        static juce::ValueTree recipe (double foldShape, const juce::String& bank = "1 2 3 4 0")
        {
            // Nearly every value differs from what an untouched segment holds, so a field that is
            // not written shows up in expectRecipe. There is no foldNodeTaper here, as captured
            // parts do not carry one either.
            juce::ValueTree seg ("SEG");
            seg.setProperty ("type", 1, nullptr);
            seg.setProperty ("tension", 0.3, nullptr);
            seg.setProperty ("count", 6, nullptr);
            seg.setProperty ("bendS", 0.5, nullptr);
            seg.setProperty ("bendEL", -0.25, nullptr);
            seg.setProperty ("foldShape", foldShape, nullptr);
            seg.setProperty ("foldCount", 2.0, nullptr);
            seg.setProperty ("foldSpan", 0.5, nullptr);
            seg.setProperty ("foldHeight", 0.75, nullptr);
            seg.setProperty ("foldTaper", 0.125, nullptr);
            seg.setProperty ("shapeW0", 0.125, nullptr);
            seg.setProperty ("shapeW1", 0.875, nullptr);
            seg.setProperty ("shapeRev", true, nullptr);
            seg.setProperty ("bank", bank, nullptr);
            juce::ValueTree payload ("SEGMENT");
            payload.appendChild (seg, nullptr);
            return buildPartTree (parts::segment, "r", {}, 0, payload);
        }

        // Changes the ring in the model directly and then commits it as a curve edit. Tests that
        // count steps or compare bytes clear the history and take their state after this call.
        void setRing (int stage, int l, std::initializer_list<std::uint8_t> ids)
        {
            const std::vector<std::uint8_t> ring (ids);
            layer (stage, l).setFoldBank (ring.data(), static_cast<int> (ring.size()));
            processor->model().commitCurveEdit (stage, l, -1.0f);
        }

        // The fold shape is a parameter of its own because it is the one value that depends on the
        // target's ring; the others must arrive as recipe() stores them.
        static void expectRecipe (const model::CurveNode& node, float foldShape)
        {
            EXPECT_EQ (node.type, 1);
            EXPECT_FLOAT_EQ (node.tension, 0.3f);
            EXPECT_EQ (node.count, 6);
            EXPECT_FLOAT_EQ (node.bendS, 0.5f);
            EXPECT_FLOAT_EQ (node.bendEL, -0.25f);
            EXPECT_FLOAT_EQ (node.foldShape, foldShape);
            EXPECT_FLOAT_EQ (node.foldCount, 2.0f);
            EXPECT_FLOAT_EQ (node.foldSpan, 0.5f);
            EXPECT_FLOAT_EQ (node.foldHeight, 0.75f);
            EXPECT_FLOAT_EQ (node.foldTaper, 0.125f);
            // This value does not come from the part, since recipe() stores none.
            EXPECT_FLOAT_EQ (node.foldNodeTaper, 0.5f);
            EXPECT_FLOAT_EQ (node.shapeW0, 0.125f);
            EXPECT_FLOAT_EQ (node.shapeW1, 0.875f);
            EXPECT_EQ (node.shapeRev, 1);
        }
    };

    TEST_F (SegmentPartsTest, ACapturedSegmentCarriesItsRecipeInOrderWithTheRing)
    {
        test::shapeCurve (*processor, 0, 0);
        const auto seg = segOf (capture (0, 0, 2));
        ASSERT_TRUE (seg.isValid());
        // The order of the properties is part of what is tested, because it decides the bytes of a
        // written part. A new property has to be added here at its exact place.
        const char* order[] = { "type",     "tension",    "count",     "bendS",   "bendEL",  "foldShape", "foldCount",
                                "foldSpan", "foldHeight", "foldTaper", "shapeW0", "shapeW1", "shapeRev",  "bank" };
        ASSERT_EQ (seg.getNumProperties(), static_cast<int> (std::size (order)));
        for (int i = 0; i < seg.getNumProperties(); ++i)
        {
            EXPECT_EQ (seg.getPropertyName (i).toString(), order[i]);
        }
        const auto& node = layer (0, 0).nodes[2];
        // Widening a float to double is exact, so equality holds without a tolerance if the stored
        // value is the node's own.
        EXPECT_EQ (static_cast<double> (seg["foldShape"]), static_cast<double> (node.foldShape));
        EXPECT_EQ (static_cast<double> (seg["foldCount"]), static_cast<double> (node.foldCount));
        EXPECT_EQ (seg["bank"].toString(), "3 1 2");
    }

    TEST_F (SegmentPartsTest, ASegmentBeyondTheNodesGivesTheDefaultsAndStillTheRing)
    {
        test::shapeCurve (*processor, 0, 0);
        struct Case
        {
            int stage;
            int segment;
            const char* bank;
        };
        // Segments 5, 9 and -1 lie outside the shaped curve, whose ring is 3 1 2. Stage 4 has not
        // been shaped, so its ring is the default one. The ring comes from the curve and not from
        // the segment, which is why it is there even when the segment is not.
        const Case cases[] = { { 0, 5, "3 1 2" }, { 0, 9, "3 1 2" }, { 0, -1, "3 1 2" }, { 4, 1, "1 2 3 4 0" } };
        for (const auto& c : cases)
        {
            const auto seg = segOf (capture (c.stage, 0, c.segment));
            EXPECT_EQ (static_cast<int> (seg["type"]), 0);
            EXPECT_EQ (static_cast<int> (seg["count"]), 4);
            EXPECT_EQ (static_cast<double> (seg["foldHeight"]), 1.0);
            EXPECT_EQ (static_cast<double> (seg["shapeW1"]), 1.0);
            EXPECT_EQ (static_cast<double> (seg["bendS"]), 0.0);
            EXPECT_FALSE (seg.hasProperty ("foldNodeTaper"));
            EXPECT_FALSE (static_cast<bool> (seg["shapeRev"]));
            EXPECT_EQ (seg["bank"].toString(), c.bank) << c.stage << " " << c.segment;
        }
    }

    TEST_F (SegmentPartsTest, AnEmptyListWritesEverySegmentOfFiveNodesInOneStep)
    {
        test::shapeCurve (*processor, 3, 0);
        // The same ring as the one in recipe(), so the fold position 1.25 maps to itself. With the
        // ring that shapeCurve leaves, 3 1 2, it would become 2.25.
        setRing (3, 0, { 1, 2, 3, 4, 0 });
        const auto before = layer (3, 0).nodes;
        // Both the shaping and the ring change come before this point, so steps() counts the apply
        // alone.
        processor->history().undoManager().clearUndoHistory();
        const auto state = wholeState();

        ASSERT_TRUE (applyPart (*processor, recipe (1.25), at (3, 0)));
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Apply Segment part");
        EXPECT_EQ (steps(), 1);
        const auto& nodes = layer (3, 0).nodes;
        ASSERT_EQ (nodes.size(), 5u);
        for (size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (i);
            expectRecipe (nodes[i], 1.25f);
            // Position, shaping and identity stay.
            EXPECT_EQ (nodes[i].x, before[i].x);
            EXPECT_EQ (nodes[i].y, before[i].y);
            EXPECT_EQ (nodes[i].smooth, before[i].smooth);
            EXPECT_EQ (nodes[i].uid, before[i].uid);
            EXPECT_EQ (nodes[i].link, before[i].link);
        }
        // The fifth node only ends the fourth segment, so writing every segment must still leave
        // it untouched.
        EXPECT_TRUE (model::nodeFieldsEqual (nodes[4], before[4], true)); // the last node has no segment

        ASSERT_TRUE (processor->history().undo());
        EXPECT_EQ (wholeState(), state);
    }

    TEST_F (SegmentPartsTest, OnlyTheListedSegmentsInRangeAreWritten)
    {
        test::shapeCurve (*processor, 3, 0);
        setRing (3, 0, { 1, 2, 3, 4, 0 });
        const auto before = layer (3, 0).nodes;
        // Of the four entries 7 and -1 are out of range and skipped without failing the apply, and
        // the list need not be sorted. Position 0.0 picks id 1, which both rings hold first.
        ASSERT_TRUE (applyPart (*processor, recipe (0.0), at (3, 0, { 2, 7, -1, 0 })));
        const auto& nodes = layer (3, 0).nodes;
        expectRecipe (nodes[0], 0.0f);
        expectRecipe (nodes[2], 0.0f);
        for (size_t i : { size_t (1), size_t (3), size_t (4) })
        {
            EXPECT_TRUE (model::nodeFieldsEqual (nodes[i], before[i], true)) << i;
        }
        // Nothing in range still applies (and changes nothing).
        EXPECT_TRUE (applyPart (*processor, recipe (0.0), at (3, 0, { 4, 12 })));
    }

    TEST_F (SegmentPartsTest, TheFoldPositionIsMappedIntoTheTargetsRing)
    {
        struct Case
        {
            double stored;
            std::initializer_list<std::uint8_t> ring;
            float expected;
        };
        // Stored position 1.25 means id 2, found at index 2 of the first ring. Position 7.5 wraps
        // to 2.5 and means id 3, found at index 1 of the second.
        const Case cases[] = {
            { 1.25, { 3, 1, 2 }, 2.25f },
            { 7.5, { 0, 3 }, 1.5f },
            { 7.5, { 0, 1 }, 7.5f }, // the ring lacks shape 3: stored as given
        };
        for (const auto& c : cases)
        {
            setRing (6, 1, c.ring);
            ASSERT_TRUE (applyPart (*processor, recipe (c.stored), at (6, 1, { 0 })));
            EXPECT_FLOAT_EQ (layer (6, 1).nodes[0].foldShape, c.expected) << c.stored;
        }
        // An unknown id in the source ring, or no ring at all, leaves the position as stored.
        setRing (6, 1, { 3, 1, 2 });
        // Position 0.5 picks id 9 from the ring 9 8, and the target has no such shape. The next
        // case has no source ring at all, so there is no id to look up.
        ASSERT_TRUE (applyPart (*processor, recipe (0.5, "9 8"), at (6, 1, { 0 })));
        EXPECT_FLOAT_EQ (layer (6, 1).nodes[0].foldShape, 0.5f);
        ASSERT_TRUE (applyPart (*processor, recipe (1.5, ""), at (6, 1, { 0 })));
        EXPECT_FLOAT_EQ (layer (6, 1).nodes[0].foldShape, 1.5f);
    }

    TEST_F (SegmentPartsTest, ANonFiniteFoldPositionLeavesThatSegmentAsItWas)
    {
        test::shapeCurve (*processor, 3, 0);
        setRing (3, 0, { 1, 2, 3, 4, 0 });
        processor->history().undoManager().clearUndoHistory();
        const auto state = wholeState();
        // Remapping hands a non-finite position back unchanged, so it is the write to the node
        // that has to refuse it. The part as a whole still counts as applied.
        for (const double bad : { nan, inf, -inf })
        {
            const auto before = layer (3, 0).nodes;
            EXPECT_TRUE (applyPart (*processor, recipe (bad), at (3, 0, { 1 })));
            // Goes over all nodes, not just the listed one, to show that the refusal does not
            // spill over to its neighbours.
            for (size_t i = 0; i < before.size(); ++i)
            {
                EXPECT_TRUE (model::nodeFieldsEqual (layer (3, 0).nodes[i], before[i], true)) << bad << " " << i;
            }
        }
        EXPECT_EQ (wholeState(), state);
        EXPECT_FALSE (processor->history().undoManager().canUndo()); // nothing changed, nothing recorded
    }

    TEST_F (SegmentPartsTest, ValuesOutsideTheCurvesRangesAreHeldToThem)
    {
        auto part = recipe (0.0);
        // A handle into part, so every change below, including the later removal of foldTaper, is
        // seen by the next applyPart.
        auto seg = segOf (part);
        seg.setProperty ("type", 200, nullptr);
        seg.setProperty ("count", 0, nullptr);
        seg.setProperty ("tension", 9.0, nullptr);
        seg.setProperty ("bendS", -4.0, nullptr);
        seg.setProperty ("foldCount", 99.0, nullptr);
        seg.setProperty ("foldSpan", 50.0, nullptr);
        seg.setProperty ("foldHeight", 3.0, nullptr);
        seg.setProperty ("foldNodeTaper", -1.0, nullptr);
        // Each edge lies within 0 to 1, but the start is after the end. The pair is therefore
        // replaced as a whole by 0 and 1, rather than swapped or clamped edge by edge.
        seg.setProperty ("shapeW0", 0.8, nullptr);
        seg.setProperty ("shapeW1", 0.2, nullptr);
        seg.setProperty ("foldTaper", 1.0e300, nullptr); // beyond single precision: infinite, refused
        ASSERT_TRUE (applyPart (*processor, part, at (4, 0, { 0 })));
        // Had the node been written, its type would be 7, the value to which 200 is held below.
        // Finite values out of range are clamped, but one infinite value keeps the entire recipe
        // from being written, so a node never ends up with half of it.
        EXPECT_EQ (layer (4, 0).nodes[0].type, 0); // the infinite taper refused the node whole

        // With the infinite value gone, the same part goes through and the limits on the other
        // fields can be seen.
        seg.removeProperty ("foldTaper", nullptr);
        ASSERT_TRUE (applyPart (*processor, part, at (4, 0, { 0 })));
        const auto& node = layer (4, 0).nodes[0];
        EXPECT_EQ (node.type, 7);
        EXPECT_EQ (node.count, 1);
        EXPECT_EQ (node.tension, 1.0f);
        EXPECT_EQ (node.bendS, -1.0f);
        EXPECT_EQ (node.foldCount, 16.0f);
        EXPECT_EQ (node.foldSpan, 5.0f); // the default ring's size
        EXPECT_EQ (node.foldHeight, 1.0f);
        EXPECT_EQ (node.foldNodeTaper, 0.0f);
        EXPECT_EQ (node.foldTaper, 0.0f); // absent reads 0
        EXPECT_EQ (node.shapeW0, 0.0f);   // a window that is not one reads as the whole segment
        EXPECT_EQ (node.shapeW1, 1.0f);
    }

    TEST_F (SegmentPartsTest, APayloadWithoutARecipeIsRefusedAndChangesNothing)
    {
        processor->history().undoManager().clearUndoHistory();
        const auto state = wholeState();
        const auto part = buildPartTree (parts::segment, "e", {}, 0, juce::ValueTree ("SEGMENT"));
        EXPECT_FALSE (applyPart (*processor, part, at (3, 0)));
        // The first part has an empty payload; this one has a child of another type, so having
        // some child is not enough and the recipe is looked up by its type.
        auto other = buildPartTree (parts::segment, "e", {}, 0, juce::ValueTree ("SEGMENT"));
        other.getChildWithName ("PAYLOAD").getChild (0).appendChild (juce::ValueTree ("NODE"), nullptr);
        EXPECT_FALSE (applyPart (*processor, other, at (3, 0)));
        EXPECT_EQ (wholeState(), state);
        EXPECT_FALSE (processor->history().undoManager().canUndo());
    }

} // namespace
} // namespace shaper::parts
