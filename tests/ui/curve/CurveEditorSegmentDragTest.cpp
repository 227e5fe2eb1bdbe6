/*
 * Sends hand-timed mouse events to a curve editor and checks what segment drags, wheel turns and
 * clicks write into its curve. A test builds a rig, lays nodes on the identity line, takes a pixel
 * on the curve from segmentPoint and presses there before it drags, because the rig counts dragBy
 * from the last press. The results are read from the node at the segment's left end: nodes[0]
 * holds the recipe of the segment between nodes 0 and 1. Pixels turn into values at fixed rates,
 * so drag results are written as pixels over a divisor, such as 50 / 160.
 */
#include "ui/curve/CurveEditorRig.h"
#include "ui/curve/CurveEditorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using shaper::test::altKey;
using shaper::test::ctrlKey;
using shaper::test::CurveEditorRig;
using shaper::test::shiftKey;

// Drags run at 300 px/s, where the drag speed scale is 1; the values then follow the pointer within
// float rounding.
constexpr float tolerance = 1.0e-4f;

// The raw flags are or-ed, so a key given twice changes nothing. No mouse button is included; the
// rig's press and moveWith add the left one.
juce::ModifierKeys with (juce::ModifierKeys a, juce::ModifierKeys b)
{
    return juce::ModifierKeys (a.getRawFlags() | b.getRawFlags());
}

// The middle of segment 0 of the line through -1, 0 and 1.
juce::Point<float> segmentPoint (CurveEditorRig& rig, float x = -0.5f)
{
    // The height is read from the curve at the time of the call, so set the segment's bend or fold
    // first if the point has to lie on it. On this line x = 0.5 gives a point of segment 1.
    return rig.at (x, rig.curve.evaluate (x));
}

TEST (CurveEditorSegmentDrag, EightyPixelsRightBendByHalf)
{
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    rig.press (segmentPoint (rig));
    ASSERT_EQ (rig.editor.getDragSegment(), 0);
    // dragBy makes 20 steps of 4 pixels, 13.3 ms apart, which holds the speed at 300 px/s. The
    // bend ends at 80 / 160 = 0.5.
    rig.dragBy ({ 80.0f, 0.0f });
    EXPECT_NEAR (rig.curve.nodes[0].bendS, 0.5f, tolerance);
    EXPECT_EQ (rig.curve.nodes[0].bendEL, 0.0f);
    EXPECT_EQ (rig.sink.engageCount, 1) << "the pointer hides for the drag";
    rig.release (rig.pressPoint + juce::Point<float> (80.0f, 0.0f));
    EXPECT_EQ (rig.sink.releaseCount, 1);
    EXPECT_EQ (rig.curve.nodes.size(), 3u) << "a drag is no click";
    // The kind falls back to 0 on release; during a fold drag it reads 2.
    EXPECT_EQ (internals (rig.editor).getSegmentDragKind(), 0);
}

TEST (CurveEditorSegmentDrag, DefaultFeelSnapsNothingAndShiftLocksOneBendAxisAfterFourPixels)
{
    {
        CurveEditorRig rig;
        rig.setLine ({ 0.0f });
        rig.press (segmentPoint (rig));
        // Screen y grows downwards, so -30 is a move up and raises bendEL by 30 / 160 = 0.1875.
        rig.dragBy ({ 50.0f, -30.0f });
        EXPECT_NEAR (rig.curve.nodes[0].bendS, 50.0f / 160.0f, tolerance);
        EXPECT_NEAR (rig.curve.nodes[0].bendEL, 30.0f / 160.0f, tolerance);
    }
    {
        CurveEditorRig rig;
        rig.setLine ({ 0.0f });
        const auto start = segmentPoint (rig);
        rig.press (start, shiftKey);
        // This move is about 3.6 pixels long (the root of 9 + 4), just short of the four that
        // decide the axis.
        rig.moveTo (start + juce::Point<float> (3.0f, -2.0f));
        EXPECT_EQ (rig.curve.nodes[0].bendS, 0.0f) << "waiting for the axis";
        EXPECT_EQ (rig.curve.nodes[0].bendEL, 0.0f);
        rig.moveTo (start + juce::Point<float> (40.0f, -20.0f));
        // The longer side, 40 against 20, picks the axis. The bend counts from the press, not from
        // where the axis was decided, so the first pixels are not lost: 40 / 160 = 0.25.
        EXPECT_NEAR (rig.curve.nodes[0].bendS, 40.0f / 160.0f, tolerance);
        EXPECT_EQ (rig.curve.nodes[0].bendEL, 0.0f) << "locked across";
    }
}

TEST (CurveEditorSegmentDrag, AltShiftSnapsTheFoldToWholeBankPositionsAndCounts)
{
    for (const bool shift : { false, true })
    {
        CurveEditorRig rig;
        rig.setLine ({ 0.0f });
        ASSERT_EQ (rig.curve.foldBank.size(), 5u);
        rig.press (segmentPoint (rig), shift ? with (altKey, shiftKey) : altKey);
        rig.dragBy ({ 100.0f, -30.0f });
        const auto& recipe = rig.curve.nodes[0];
        // Without Shift the fold follows the pointer, to 100 / 80 = 1.25 positions and 30 / 26 =
        // 1.15 counts; with Shift both round to 1.
        EXPECT_NEAR (recipe.foldShape, shift ? 1.0f : 100.0f / 80.0f, tolerance);
        EXPECT_NEAR (recipe.foldCount, shift ? 1.0f : 30.0f / 26.0f, tolerance);
        EXPECT_EQ (recipe.bendS, 0.0f) << "a fold drag leaves the bend";
    }
}

TEST (CurveEditorSegmentDrag, EightSnappingStepsGiveBendsInQuarters)
{
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    auto& feel = rig.editor.dragConfig();
    feel.snapX = feel.snapY = true;
    feel.stepsX = feel.stepsY = 8;
    const auto start = segmentPoint (rig);
    rig.press (start);
    for (int i = 1; i <= 12; ++i)
    {
        rig.moveTo (start + juce::Point<float> (7.0f * (float) i, -6.0f * (float) i));
        const auto& recipe = rig.curve.nodes[0];
        // Quarters are exact in binary floating point, so a snapped bend times four is a whole
        // number and needs no tolerance.
        EXPECT_EQ (recipe.bendS * 4.0f, std::round (recipe.bendS * 4.0f)) << "step " << i;
        EXPECT_EQ (recipe.bendEL * 4.0f, std::round (recipe.bendEL * 4.0f)) << "step " << i;
    }
    // The last move is (84, -72) from the press: 84 / 160 = 0.525 and 72 / 160 = 0.45 both snap to
    // 0.5.
    EXPECT_EQ (rig.curve.nodes[0].bendS, 0.5f);
    EXPECT_EQ (rig.curve.nodes[0].bendEL, 0.5f);
}

TEST (CurveEditorSegmentDrag, AltMidBendStartsAFoldFromTheCurrentValues)
{
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    const auto start = segmentPoint (rig);
    rig.press (start);
    rig.dragBy ({ 80.0f, 0.0f });
    const float bent = rig.curve.nodes[0].bendS;
    ASSERT_NEAR (bent, 0.5f, tolerance);

    const auto there = start + juce::Point<float> (80.0f, 0.0f);
    // The pointer is already at this point, so distance and added time are zero and the modifier
    // is all that changes.
    rig.moveWith (there, altKey);
    EXPECT_EQ (internals (rig.editor).getSegmentDragKind(), 2);
    EXPECT_EQ (rig.curve.nodes[0].foldShape, 0.0f) << "no jump at the switch";
    EXPECT_EQ (rig.curve.nodes[0].foldCount, 0.0f);
    rig.moveWith (there + juce::Point<float> (40.0f, -26.0f), altKey);
    // The fold counts from the point of the switch: 40 / 80 = 0.5. Counted from the press it would
    // be 120 / 80 = 1.5.
    EXPECT_NEAR (rig.curve.nodes[0].foldShape, 0.5f, tolerance);
    EXPECT_NEAR (rig.curve.nodes[0].foldCount, 1.0f, tolerance);
    EXPECT_EQ (rig.curve.nodes[0].bendS, bent) << "the bend stays as it was";
}

TEST (CurveEditorSegmentDrag, ThreeSelectedSegmentsTakeTheDraggedRecipeAtEveryStep)
{
    CurveEditorRig rig;
    rig.setLine ({ -0.5f, 0.0f, 0.5f });
    // A segment belongs to the selection when both its end nodes do: nodes 0 to 3 cover segments
    // 0, 1 and 2, while segment 3 ends at the unselected node 4.
    rig.editor.setSelection ({ 0, 1, 2, 3 });
    const auto start = segmentPoint (rig, -0.25f);
    rig.press (start);
    ASSERT_EQ (rig.editor.getDragSegment(), 1);
    for (int i = 1; i <= 5; ++i)
    {
        rig.moveTo (start + juce::Point<float> (9.0f * (float) i, -6.0f * (float) i));
        for (const int other : { 0, 2 })
        {
            EXPECT_EQ (rig.curve.nodes[(size_t) other].bendS, rig.curve.nodes[1].bendS) << "step " << i;
            EXPECT_EQ (rig.curve.nodes[(size_t) other].bendEL, rig.curve.nodes[1].bendEL) << "step " << i;
        }
        EXPECT_EQ (rig.curve.nodes[3].bendS, 0.0f) << "the segment past the selection is left alone";
    }
    // Keeps the comparisons above from passing on bends that all stayed at zero; 45 pixels give
    // about 0.28.
    EXPECT_GT (rig.curve.nodes[1].bendS, 0.2f);
}

TEST (CurveEditorSegmentDrag, CtrlAltSetsHeightAndTaperNeverSnappedOrLocked)
{
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    auto& feel = rig.editor.dragConfig();
    feel.snapX = feel.snapY = feel.snapAngle = feel.snapCount = true;
    const auto start = segmentPoint (rig);
    // Shift and all four snap switches are on together, so a lock or a rounding from either source
    // would show in the values below.
    rig.press (start, with (with (ctrlKey, altKey), shiftKey));
    rig.moveTo (start + juce::Point<float> (3.0f, -2.0f));
    EXPECT_NEAR (rig.curve.nodes[0].foldTaper, 3.0f / 160.0f, tolerance) << "moves at once, both ways";
    EXPECT_NEAR (rig.curve.nodes[0].foldHeight, 1.0f, tolerance) << "the height is already at its top";
    rig.moveTo (start + juce::Point<float> (5.0f, 30.0f));
    EXPECT_NEAR (rig.curve.nodes[0].foldTaper, 5.0f / 160.0f, tolerance);
    // The height too counts from the press. The 2 pixels spent above the top cost nothing: the
    // result is 1 - 30 / 160 = 0.8125, not 1 - 32 / 160.
    EXPECT_NEAR (rig.curve.nodes[0].foldHeight, 1.0f - 30.0f / 160.0f, tolerance);
}

TEST (CurveEditorSegmentWheel, AltWheelStopsTheFoldSpanAtZeroBeforeItChangesSign)
{
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    rig.curve.setSegmentFoldShapeRest (0, 0.0f, 2.0f);
    rig.curve.commitSegmentFoldSpan (0, 0.05f);
    const auto p = segmentPoint (rig);
    // One notch is 5 / 60 = 0.083, so 0.05 would drop to -0.033; the span stops at 0 and the next
    // notch crosses.
    rig.wheel (p, -1.0f, altKey);
    EXPECT_EQ (rig.curve.nodes[0].foldSpan, 0.0f);
    rig.wheel (p, -1.0f, altKey);
    EXPECT_NEAR (rig.curve.nodes[0].foldSpan, -5.0f / 60.0f, 1.0e-6f);
    // Two notches up are needed: the first returns the span to 0, the second takes it to 5 / 60.
    rig.wheel (p, 1.0f, altKey);
    rig.wheel (p, 1.0f, altKey);
    EXPECT_NEAR (rig.curve.nodes[0].foldSpan, 5.0f / 60.0f, 1.0e-6f);
    EXPECT_EQ (rig.editor.getCurrentSegment(), 0);
}

TEST (CurveEditorSegmentWheel, AltWheelOnAnUnfoldedSegmentNeedsAFoldSegmentAlready)
{
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    const auto unfolded = segmentPoint (rig, 0.5f);
    // No fold segment has been chosen yet, so the notch has nothing to act on.
    rig.wheel (unfolded, 1.0f, altKey);
    EXPECT_EQ (rig.curve.nodes[1].foldSpan, 0.0f);

    rig.curve.setSegmentFoldShapeRest (0, 0.0f, 2.0f);
    rig.wheel (segmentPoint (rig), 1.0f, altKey);
    // The pointer is over segment 1, yet this second notch goes to segment 0 as well, hence the
    // two steps expected there.
    rig.wheel (unfolded, 1.0f, altKey);
    EXPECT_NEAR (rig.curve.nodes[0].foldSpan, 2.0f * 5.0f / 60.0f, 1.0e-6f) << "Alt kept the fold segment";
    EXPECT_EQ (rig.curve.nodes[1].foldSpan, 0.0f);
}

TEST (CurveEditorSegmentClicks, AltDoubleClickStraightensTheSegment)
{
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    // These calls move the fields off their resting values first; otherwise the checks for a reset
    // would pass with no reset done.
    rig.curve.setSegmentBendRest (0, 0.4f, -0.3f);
    rig.curve.setSegmentFoldHeightTaperRest (0, 0.5f, 0.25f);
    rig.curve.setSegmentNodeTaperRest (0, 0.8f);
    rig.curve.setSegmentType (0, 1, 0.5f, 3);
    const auto p = segmentPoint (rig);
    // script() builds its events from pressPoint and pressMods. No press() runs here to fill them,
    // so they are set by hand.
    rig.pressPoint = p;
    rig.pressMods = juce::ModifierKeys (altKey.getRawFlags() | shaper::test::leftButton.getRawFlags());
    internals (rig.editor).mouseDoubleClick (rig.script().event (p, rig.pressMods, false));
    const auto& recipe = rig.curve.nodes[0];
    EXPECT_EQ (recipe.bendS, 0.0f);
    EXPECT_EQ (recipe.bendEL, 0.0f);
    EXPECT_EQ (recipe.foldCount, 0.0f);
    EXPECT_EQ (recipe.foldHeight, 1.0f);
    EXPECT_EQ (recipe.foldTaper, 0.0f);
    EXPECT_EQ (recipe.foldNodeTaper, 0.5f);
    EXPECT_EQ (recipe.type, 0);
    EXPECT_EQ (recipe.tension, 0.0f);
    EXPECT_EQ (recipe.count, 3) << "the count is kept";
    EXPECT_EQ (rig.count ("finished"), 1);
}

TEST (CurveEditorSegmentClicks, ShiftClickTogglesTheSegmentsTwoNodes)
{
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    rig.click (segmentPoint (rig), shiftKey);
    EXPECT_EQ (rig.editor.getSelection(), (std::vector<int>{ 0, 1 }));
    // The second click takes both nodes out again. Neither click inserts a node, unlike a click
    // without Shift.
    rig.click (segmentPoint (rig), shiftKey);
    EXPECT_TRUE (rig.editor.getSelection().empty());
    EXPECT_EQ (rig.curve.nodes.size(), 3u);
}

TEST (CurveEditorSegmentClicks, ASegmentClickInsertsANodeOnTheCurve)
{
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    rig.curve.setSegmentBendRest (0, 0.5f, 0.0f);
    rig.click (segmentPoint (rig));
    // Stops the test before nodes[1] is read as the new node, which sits between the old nodes at
    // -1 and 0.
    ASSERT_EQ (rig.curve.nodes.size(), 4u);
    EXPECT_NEAR (rig.curve.nodes[1].x, -0.5f, 2.0f / 496.0f);
    EXPECT_EQ (rig.editor.getCurrentSegment(), 0);
}

} // namespace
