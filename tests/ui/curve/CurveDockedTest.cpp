/*
 * Exercises the curve editor through the controls docked beside it: the node pad, the segment pad,
 * the segment preview and the fold ring. Each test builds a CurveViewRig, which pairs a curve
 * model with an editor, then changes the model directly or through the editor and reads back node
 * fields, callbacks or pixels. Several tests reach the editor's inner state through internals(),
 * for instance to choose the active node or the pad's segment without a mouse. Segment i starts at
 * node i, so its bend and fold are read from that node. Callbacks must be installed before the
 * action whose reports are counted.
 */
#include "ui/curve/CurveViewRig.h"

#include "editor/PixelProbe.h"
#include "ui/curve/CurveEditorTestAccess.h"
#include "ui/curve/FoldLabels.h"

#include <cmath>
#include <string>
#include <vector>

namespace shaper::test
{
namespace
{
    // Holds the latest report of a segment and the number of reports so far. A segment of -1 means
    // that nothing has been published yet.
    struct Published
    {
        int count = 0;
        int segment = -1;
        float bendS = 0, bendEL = 0, foldShape = 0, foldCount = 0;
        bool rising = false;
    };

    // Installs a callback that overwrites the record at each report and carries its counter
    // forward. The record is captured by reference, so it must still exist whenever the editor
    // publishes.
    void listen (ui::CurveEditor& editor, Published& published)
    {
        editor.onSegmentPublished = [&published] (int s, float bS, float bEL, float shape, float count, bool rising)
        { published = { published.count + 1, s, bS, bEL, shape, count, rising }; };
    }

    // Fold shapes are stored as positions in the curve's bank, while the tests name them by code.
    // This turns a code into its first position, or -1 if the bank does not hold it.
    int bankPositionOf (const model::CurveModel& curve, std::uint8_t code)
    {
        for (size_t i = 0; i < curve.foldBank.size(); ++i)
            if (curve.foldBank[i] == code)
                return (int) i;
        return -1;
    }

    TEST (CurveDocked, ALegacyRampsSegmentPublishesItsFoldAndConvertsAtItsFirstEdit)
    {
        CurveViewRig rig;
        rig.setPoints ({ { -1, -1 }, { 0, 0.2f }, { 1, 1 } });
        ASSERT_TRUE (rig.curve.setSegmentType (0, 3, 0.0f, 4));
        Published published;
        listen (rig.editor, published);

        rig.editor.publishSegment (0);
        const int saw = bankPositionOf (rig.curve, 0);
        // Position 0 is also the value of a shape that was never set, so a SAW found there could
        // not be told apart from a missing conversion.
        ASSERT_GT (saw, 0) << "the default bank holds SAW away from its start";
        EXPECT_EQ (published.count, 1);
        EXPECT_EQ (published.foldShape, (float) saw);
        EXPECT_EQ (published.foldCount, 3.0f) << "(4 + 1) / 2 taken away from zero";
        EXPECT_EQ (published.bendS, 0.0f);
        EXPECT_TRUE (published.rising);
        EXPECT_EQ (rig.node (0).type, 3) << "publishing changes nothing";
        EXPECT_EQ (rig.node (0).foldCount, 0.0f);

        // The first edit through the editor turns the stored segment into type 0 and writes the
        // equivalent fold into the node together with the new bend. Without that the fold seen so
        // far would vanish as soon as the bend is touched.
        rig.editor.setSegmentBend (0, 0.5f, 0.0f, true);
        EXPECT_EQ (rig.node (0).type, 0);
        EXPECT_EQ (rig.node (0).tension, 0.0f);
        EXPECT_EQ (rig.node (0).count, 4) << "the count is kept";
        EXPECT_EQ (rig.node (0).foldShape, (float) saw);
        EXPECT_EQ (rig.node (0).foldCount, 3.0f);
        EXPECT_FLOAT_EQ (rig.node (0).bendS, 0.5f);
        // The edit has itself published once, which takes the counter from 1 to 2.
        EXPECT_EQ (published.count, 2);
        EXPECT_FLOAT_EQ (published.bendS, 0.5f);
    }

    TEST (CurveDocked, EveryLegacyTypePublishesItsEquivalent)
    {
        struct Case
        {
            int type;
            float tension;
            int count;
            float bendS, bendEL;
            int foldCode; // -1: no fold
            float foldCount;
        };
        // Types 0, 1 and 7 turn their tension into a bend and have no fold. Types 2, 4, 5 and 6
        // turn into a fold: type 2 makes 3 out of a count of 5, the other three keep their count.
        // Type 3 is covered by the test above.
        const Case cases[] = {
            { 0, 0.5f, 4, 0.0f, -0.3595f, -1, 0 },
            { 1, 0.4f, 4, 0.4f, 0.0f, -1, 0 },
            { 2, 0.0f, 5, 0, 0, 4, 3 },
            { 4, 0.0f, 3, 0, 0, 1, 3 },
            { 5, 0.0f, 2, 0, 0, 3, 2 },
            { 6, 0.0f, 6, 0, 0, 2, 6 },
            { 7, -0.5f, 4, 0.0f, 0.241f, -1, 0 },
        };
        for (const auto& c : cases)
        {
            CurveViewRig rig;
            ASSERT_TRUE (rig.curve.setSegmentType (0, c.type, c.tension, c.count)) << c.type;
            // Reads the equivalent without publishing or editing, so the segment keeps its legacy
            // type.
            const auto recipe = internals (rig.editor).segmentRecipe (0);
            EXPECT_NEAR (recipe.bendS, c.bendS, 1e-6f) << c.type;
            EXPECT_NEAR (recipe.bendEL, c.bendEL, 1e-6f) << c.type;
            // The table holds codes but the recipe holds bank positions, hence the conversion.
            // With no fold the expected shape is 0, which is a valid position too, so it is the
            // fold count of 0 that marks the absence.
            EXPECT_EQ (recipe.foldShape,
                       c.foldCode < 0 ? 0.0f : (float) bankPositionOf (rig.curve, (std::uint8_t) c.foldCode))
                << c.type;
            EXPECT_EQ (recipe.foldCount, c.foldCount) << c.type;
        }
    }

    TEST (CurveDocked, ABendTooSmallToCountPublishesTheLegacyEquivalent)
    {
        CurveViewRig rig;
        ASSERT_TRUE (rig.curve.setSegmentType (0, 1, 0.4f, 4));
        // The stored bend is not zero but below the threshold, so it is ignored and the type's
        // tension of 0.4 is published. At 0.0002 the stored bend wins, although the type is still
        // 1.
        rig.curve.nodes[0].bendS = 0.00005f;
        Published published;
        listen (rig.editor, published);
        rig.editor.publishSegment (0);
        EXPECT_FLOAT_EQ (published.bendS, 0.4f);

        rig.curve.nodes[0].bendS = 0.0002f;
        rig.editor.publishSegment (0);
        EXPECT_FLOAT_EQ (published.bendS, 0.0002f) << "above the threshold the stored bend is shown";
    }

    TEST (CurveDocked, OnAnEndNodeTheBypassSetterDoesNothingTheTiltSetterWorks)
    {
        CurveViewRig rig;
        internals (rig.editor).setActiveNode (0);
        ASSERT_TRUE (rig.editor.dockedNode().isEnd());
        int edits = 0;
        rig.editor.onCurveEdited = [&] { ++edits; };
        // A refused change must not be reported as an edit either, or listeners would record a
        // change that did not happen.
        rig.editor.dockedNode().setBypass (2);
        EXPECT_EQ (rig.node (0).bypass, 0);
        EXPECT_EQ (edits, 0);
        rig.editor.dockedNode().setSkewSqueeze (0.2f, 0.9f);
        EXPECT_EQ (rig.node (0).skew, 0.5f);
        rig.editor.dockedNode().setTilt (0.8f);
        EXPECT_FLOAT_EQ (rig.node (0).tilt, 0.8f);
        EXPECT_FLOAT_EQ (rig.editor.dockedNode().tilt(), 0.8f);
        // The count is still 1 after three calls on the end node, so the skew and squeeze setter
        // was silent too and the tilt alone was reported.
        EXPECT_EQ (edits, 1);

        // Node 1 is an inner node, where the same bypass call takes effect.
        internals (rig.editor).setActiveNode (1);
        rig.editor.dockedNode().setBypass (2);
        EXPECT_EQ (rig.node (1).bypass, 2);
        EXPECT_EQ (rig.editor.dockedNode().bypass(), 2);
        rig.editor.dockedNode().setHardnessSmooth (0.3f, 0.9f);
        EXPECT_EQ (rig.editor.dockedNode().hardnessSmooth(), std::make_pair (0.3f, 0.9f));
    }

    TEST (CurveDocked, WithoutAnActiveNodeTheGettersGiveTheirDefaults)
    {
        CurveViewRig rig;
        EXPECT_EQ (rig.editor.dockedNode().index(), -1);
        EXPECT_EQ (rig.editor.dockedNode().tilt(), 0.5f);
        EXPECT_EQ (rig.editor.dockedNode().bypass(), 0);
        EXPECT_EQ (rig.editor.dockedNode().skewSqueeze(), std::make_pair (0.5f, 0.5f));
        EXPECT_EQ (rig.editor.dockedNode().padPosition(), std::make_pair (0.0f, 0.0f));
        // Moving the pad with no active node must leave the curve alone; node 1 stays at x 0.
        rig.editor.dockedNode().moveFromPad (0.5f, 0.5f);
        EXPECT_EQ (rig.node (1).x, 0.0f);

        // A uid that is gone is no active node either.
        internals (rig.editor).setActiveNode (1);
        rig.setPoints ({ { -1, -1 }, { 0.3f, 0.3f }, { 1, 1 } });
        // The active node is remembered by its uid and not by its index. There is still a node 1
        // here, but none of the three carries the remembered uid, so the lookup gives -1.
        rig.curve.nodes[1].uid = 9999;
        rig.curve.nodes[0].uid = 9998;
        rig.curve.nodes[2].uid = 9997;
        EXPECT_EQ (rig.editor.dockedNode().index(), -1);
    }

    TEST (CurveDocked, MovingAnEndNodeFromThePadSetsItsTiltAndHeightNeverItsX)
    {
        CurveViewRig rig;
        internals (rig.editor).setActiveNode (2);
        // The pad runs from -1 to 1 on both axes. On an end node x 0.5 becomes a tilt of (0.5 + 1)
        // / 2 = 0.75, and y -0.2 becomes (-0.2 + 1) / 2 = 0.4 of the visible height. The
        // horizontal position stays at 1.
        rig.editor.dockedNode().moveFromPad (0.5f, -0.2f);
        EXPECT_EQ (rig.node (2).x, 1.0f);
        EXPECT_FLOAT_EQ (rig.node (2).tilt, 0.75f);
        const float lowest = rig.editor.screenToCurve ({ 0.0f, 500.0f }).y;
        const float highest = rig.editor.screenToCurve ({ 0.0f, 0.0f }).y;
        EXPECT_NEAR (rig.node (2).y, lowest + (highest - lowest) * 0.4f, 1e-5f);

        // Reading the pad position is the inverse: a tilt of 0.75 gives 0.75 * 2 - 1 = 0.5.
        const auto pad = rig.editor.dockedNode().padPosition();
        EXPECT_FLOAT_EQ (pad.first, 0.5f) << "an end node's pad x is its tilt";
        EXPECT_NEAR (pad.second, -0.2f, 1e-5f);
    }

    TEST (CurveDocked, ADockedNodeMovedAcrossANeighbourKeepsItsUidAndTheSelectionItsNodes)
    {
        CurveViewRig rig;
        rig.setPoints ({ { -1, -1 }, { -0.5f, -0.5f }, { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
        // Looks a uid up by the current index. The uids are noted before the move, because the
        // indices mean other nodes afterwards.
        const auto uidOf = [&] (int i) { return rig.node (i).uid; };
        const auto movedUid = uidOf (1);
        const std::vector<std::uint32_t> selectedUids{ uidOf (2), uidOf (3) };
        internals (rig.editor).setActiveNode (1);
        rig.editor.setSelection ({ 2, 3 });
        int gestures = 0;
        rig.editor.onNodeGestureBegin = [&] (int) { ++gestures; };
        rig.editor.dockedNode().beginGesture();

        // The pad square is the whole component, so x 0.25 lies a little inside the pad's range.
        const float left = rig.editor.screenToCurve ({ 0.0f, 0.0f }).x;
        const float right = rig.editor.screenToCurve ({ 500.0f, 0.0f }).x;
        // Inverts the pad's mapping: the share of the visible width left of x 0.25 is stretched
        // from 0 to 1 onto -1 to 1.
        rig.editor.dockedNode().moveFromPad ((0.25f - left) / (right - left) * 2.0f - 1.0f, 0.0f);

        EXPECT_EQ (internals (rig.editor).getActiveNodeUid(), (int) movedUid);
        // Going from -0.5 to 0.25 passes the node at 0, so the moved node changes from index 1 to
        // 2 and the passed one from 2 to 1. The selection has to be renumbered with them, or it
        // would now contain the moved node.
        EXPECT_EQ (rig.editor.dockedNode().index(), 2);
        EXPECT_NEAR (rig.node (2).x, 0.25f, 1e-5f);
        ASSERT_EQ (rig.editor.getSelection().size(), 2u);
        EXPECT_EQ (uidOf (rig.editor.getSelection()[0]), selectedUids[0]);
        EXPECT_EQ (uidOf (rig.editor.getSelection()[1]), selectedUids[1]);
        // A docked gesture is not a drag in the view, so no drag node is set.
        EXPECT_EQ (rig.editor.getDragNode(), -1);
        int changed = -1;
        // Installed just before the end of the gesture, so it shows that ending it reports the
        // node under its new index.
        rig.editor.onNodeChanged = [&] (int node) { changed = node; };
        rig.editor.dockedNode().endGesture();
        EXPECT_EQ (gestures, 1);
        EXPECT_EQ (changed, 2);
    }

    TEST (CurveDocked, ADockedGestureSilencesTheActiveNodeNoticeAndKeepsTheNodeOnPublish)
    {
        CurveViewRig rig;
        internals (rig.editor).setActiveNode (1);
        int notices = 0;
        rig.editor.onActiveNodeChanged = [&] { ++notices; };
        rig.editor.dockedNode().beginGesture();
        rig.editor.dockedNode().setTilt (0.6f);
        // Outside a gesture this call would release the active node, as the end of the test shows.
        // During a gesture the node has to stay, or the control being dragged would lose its
        // target halfway.
        rig.editor.publishSegment (0);
        EXPECT_EQ (notices, 0);
        EXPECT_NE (internals (rig.editor).getActiveNodeUid(), 0);
        rig.editor.dockedNode().endGesture();
        rig.editor.dockedNode().setTilt (0.7f);
        // Ending the gesture and changing the tilt make one notice together, so the changes held
        // back during the gesture are not delivered later one by one.
        EXPECT_EQ (notices, 1);
        rig.editor.publishSegment (0);
        // A uid of 0 stands for no active node.
        EXPECT_EQ (internals (rig.editor).getActiveNodeUid(), 0) << "working on a segment releases the docked node";
        EXPECT_EQ (notices, 2);
    }

    TEST (CurveDocked, TheSegmentPadEditsThePadSegmentWithTheDefaultDragFeel)
    {
        CurveViewRig rig;
        auto& pad = rig.editor.getSegmentPad();
        const auto& feel = rig.editor.dragConfig();
        // Compares addresses, not values: the editor hands out the pad's own settings object, so a
        // change made there is seen by both.
        EXPECT_EQ (&feel, &pad.options().ownConfig);
        EXPECT_EQ (std::make_tuple (feel.stepsX, feel.stepsY, feel.angleSteps, feel.countSteps),
                   std::make_tuple (8, 8, 5, 16));
        EXPECT_EQ (std::make_tuple (feel.shiftX, feel.shiftY, feel.shiftAngle, feel.shiftCount),
                   std::make_tuple (2, 2, 1, 1));
        EXPECT_FALSE (feel.snapX || feel.snapY || feel.snapAngle || feel.snapCount);

        Published published;
        listen (rig.editor, published);
        int finished = 0;
        rig.editor.onEditFinished = [&] { ++finished; };
        // The callbacks are called directly in place of the mouse. They act on the segment stored
        // here, which is why segment 0 must keep its bend of 0.
        internals (rig.editor).padSegment() = 1;
        pad.callbacks().onMainMoved (0.5f, -0.25f);
        EXPECT_FLOAT_EQ (rig.node (1).bendS, 0.5f);
        EXPECT_FLOAT_EQ (rig.node (1).bendEL, -0.25f);
        EXPECT_EQ (rig.node (0).bendS, 0.0f);
        EXPECT_EQ (published.segment, 1);
        // The second handle sets the fold: the first value is the shape as a bank position, the
        // second the count.
        pad.callbacks().onAltMoved (2.0f, 7.0f);
        EXPECT_EQ (rig.node (1).foldShape, 2.0f);
        EXPECT_EQ (rig.node (1).foldCount, 7.0f);
        pad.callbacks().onGestureEnd();
        EXPECT_EQ (finished, 1);

        // Three nodes make the segments 0 and 1, so 5 is out of range, as after nodes have been
        // removed. The callback has to check the index before it writes.
        internals (rig.editor).padSegment() = 5; // stale: nothing happens
        pad.callbacks().onMainMoved (0.1f, 0.1f);
        EXPECT_FLOAT_EQ (rig.node (1).bendS, 0.5f);
    }

    TEST (CurveDocked, SegmentsOfTheSelectionAreReportedWhenTouched)
    {
        CurveViewRig rig;
        rig.setPoints ({ { -1, -1 }, { -0.5f, -0.5f }, { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
        // The nodes are given out of order, and the segments come back sorted. A segment counts
        // when both its end nodes are selected, so the one from node 3 to node 4 is left out.
        rig.editor.setSelection ({ 3, 0, 1, 2 });
        EXPECT_EQ (rig.editor.selectedSegments(), (std::vector<int>{ 0, 1, 2 }));
        std::vector<int> touched;
        rig.editor.onSegmentTouched = [&] (int s) { touched.push_back (s); };
        rig.editor.notifySegmentTouched (1);
        rig.editor.notifySegmentTouched (2);
        // Touching segment 1 reports it first and then the other segments of the selection.
        // Touching 2 within the same gesture adds nothing, since it has been reported already.
        EXPECT_EQ (touched, (std::vector<int>{ 1, 0, 2 }));
        int ended = 0;
        rig.editor.onSegmentGestureEnd = [&] { ++ended; };
        internals (rig.editor).closeSegmentGesture();
        EXPECT_EQ (ended, 1);
        EXPECT_FALSE (internals (rig.editor).isSegmentGestureOpen());
    }

    TEST (CurveDocked, CopyingARecipeCarriesEveryShapeField)
    {
        CurveViewRig rig;
        rig.setPoints ({ { -1, -1 }, { 0, 0 }, { 1, 1 } });
        // Bend, fold, span and both tapers get values that differ from their defaults, so a field
        // left out of the copy shows up in the comparison.
        rig.editor.setSegmentBend (0, 0.4f, -0.6f, false);
        rig.editor.setSegmentFold (0, 3.0f, 5.0f, false);
        rig.curve.setSegmentFoldSpan (0, 2.0f, true);
        rig.editor.setSegmentHeightTaperAt (0, 0.25f, 0.5f);
        rig.editor.setSegmentNodeTaperAt (0, 0.8f);
        internals (rig.editor).copySegmentRecipe (0, 1);
        EXPECT_TRUE (rig.node (1).continuousEquals (rig.node (0).continuous()));
        internals (rig.editor).currentSegment() = 1;
        EXPECT_FLOAT_EQ (rig.editor.currentSegmentNodeTaper(), 0.8f);
        EXPECT_EQ (rig.editor.currentSegmentTaperHeight(), std::make_pair (0.25f, 0.5f));
        // With five segments too few for index 7, the getter falls back to 0 and 1, the heights of
        // an untapered segment.
        internals (rig.editor).currentSegment() = 7;
        EXPECT_EQ (rig.editor.currentSegmentTaperHeight(), std::make_pair (0.0f, 1.0f));
    }

    TEST (CurveDocked, TheSegmentPreviewSamplesAtLeastSixteenSteps)
    {
        CurveViewRig rig;
        auto image = blankImage (120, 80);
        juce::Graphics g (image);
        EXPECT_TRUE (rig.editor.paintSegmentPreview (g, { 0.0f, 0.0f, 3.0f, 60.0f }, 0));
        // Sixteen steps have seventeen sample points. A box 3 pixels wide would otherwise be
        // sampled far too coarsely.
        EXPECT_EQ (internals (rig.editor).previewValues().size(), 17u);
        EXPECT_TRUE (rig.editor.paintSegmentPreview (g, { 0.0f, 0.0f, 120.0f, 80.0f }, 1));
        // The inset is 8 % of the width, 9.6 pixels on each side. That leaves 100.8 pixels,
        // truncated to 100 steps, and so 101 samples.
        EXPECT_EQ (internals (rig.editor).previewValues().size(), (size_t) (120 - 2 * 9.6f) + 1);

        // Nothing is drawn for a missing segment, an empty rectangle or a segment of no width.
        auto untouched = blankImage (120, 80);
        juce::Graphics h (untouched);
        EXPECT_FALSE (rig.editor.paintSegmentPreview (h, { 0.0f, 0.0f, 120.0f, 80.0f }, 2));
        EXPECT_FALSE (rig.editor.paintSegmentPreview (h, { 0.0f, 0.0f, 0.0f, 80.0f }, 0));
        // Puts node 1 at the x of node 0, so the segment has no width to divide by when it is
        // sampled.
        rig.curve.nodes[1].x = -1.0f;
        EXPECT_FALSE (rig.editor.paintSegmentPreview (h, { 0.0f, 0.0f, 120.0f, 80.0f }, 0));
        EXPECT_EQ (paintedPixels (untouched), 0);
    }

    TEST (CurveDocked, TheSegmentPreviewDrawsTheCurveInTheAccentWithDotsAtItsEnds)
    {
        CurveViewRig rig;
        rig.setPoints ({ { -1, -1 }, { 1, 1 } });
        auto image = blankImage (100, 100);
        {
            juce::Graphics g (image);
            ASSERT_TRUE (rig.editor.paintSegmentPreview (g, { 0.0f, 0.0f, 100.0f, 100.0f }, 0));
        }
        // The straight segment runs corner to corner of the 8 px inset box, its value range widened
        // by 4 % at both ends, its ends marked.
        const auto& values = internals (rig.editor).previewValues();
        const float lo = -1.0f - 0.08f, hi = 1.0f + 0.08f;
        ASSERT_EQ (*std::min_element (values.begin(), values.end()), -1.0f);
        ASSERT_EQ (*std::max_element (values.begin(), values.end()), 1.0f);
        // Maps a value to a row of the box from 8 to 92, with larger values further up. The value
        // -1 gives 92 - 0.08 / 2.16 * 84 = 88.9, so row 88, and the value 1 gives row 11.
        const auto yOf = [&] (float v) { return (int) (92.0f - (v - lo) / (hi - lo) * 84.0f); };
        const auto middle = image.getPixelAt (50, 50);
        const auto accent = internals (rig.editor).palette().accent;
        // The centre pixel may be partly covered by the edge of the stroke, so its opacity is only
        // bounded from below while its colour is compared closely.
        EXPECT_GT (middle.getAlpha(), 128);
        EXPECT_LE (std::abs (middle.getRed() - accent.getRed()) + std::abs (middle.getGreen() - accent.getGreen()) +
                       std::abs (middle.getBlue() - accent.getBlue()),
                   6)
            << "the stroke over the faint diagonal";
        EXPECT_EQ (image.getPixelAt (8, yOf (-1.0f)), internals (rig.editor).palette().accent2);
        EXPECT_EQ (image.getPixelAt (91, yOf (1.0f)), internals (rig.editor).palette().accent2);
        EXPECT_EQ (alphaAt (image, 50, 20), 0);
    }

    TEST (CurveDocked, AFoldRingWithASpanOfTheWholeBankIsAFullCircle)
    {
        struct Case
        {
            float span;
            bool full;
        };
        // The bank has five entries, so a span of 5 goes all the way round and 1.25 is a quarter
        // of it. The full circle is a case of its own because its start and end angles coincide.
        for (const auto c : { Case{ 5.0f, true }, Case{ 1.25f, false } })
        {
            CurveViewRig rig;
            ASSERT_EQ (rig.curve.foldBank.size(), 5u);
            rig.curve.nodes[0].foldSpan = c.span;
            auto image = blankImage (100, 100);
            {
                juce::Graphics g (image);
                rig.editor.paintFoldRing (g, { 50.0f, 50.0f }, 30.0f, 0);
            }
            // Clockwise from 12 o'clock: a quarter span covers the upper right only.
            const int covered[][2] = { { 50, 20 }, { 80, 50 }, { 50, 80 }, { 20, 50 }, { 71, 29 }, { 29, 71 } };
            for (int k = 0; k < 6; ++k)
            {
                const bool inQuarter = covered[k][0] >= 50 && covered[k][1] <= 50;
                const bool expected = c.full || inQuarter;
                EXPECT_EQ (alphaAt (image, covered[k][0], covered[k][1]) > 0, expected)
                    << "span " << c.span << " at " << covered[k][0] << ", " << covered[k][1];
            }
            // The middle stays empty, so a ring is drawn and not a filled sector.
            EXPECT_EQ (alphaAt (image, 50, 50), 0);
        }
        CurveViewRig rig;
        auto image = blankImage (100, 100);
        juce::Graphics g (image);
        rig.editor.paintFoldRing (g, { 50.0f, 50.0f }, 30.0f, 0);
        rig.editor.paintFoldRing (g, { 50.0f, 50.0f }, 30.0f, 9);
        EXPECT_EQ (paintedPixels (image), 0) << "no span, or no such segment: nothing";
    }

    TEST (FoldLabels, CodesTurnIntoTheirLabelsAndUnknownOnesIntoAQuestionMark)
    {
        // Labels follow the code and not the position in the array, and 9 has no label. A null
        // pointer and a negative count must give an empty list without reading any codes.
        const std::uint8_t codes[] = { 0, 4, 9, 2 };
        EXPECT_EQ (ui::foldLabels (codes, 4), juce::StringArray ({ "SAW", "STEP", "?", "TRI" }));
        EXPECT_TRUE (ui::foldLabels (nullptr, 3).isEmpty());
        EXPECT_TRUE (ui::foldLabels (codes, -1).isEmpty());
        EXPECT_EQ (ui::defaultRingLabels(), juce::StringArray ({ "SINE", "TRI", "SQR", "STEP", "SAW" }));
    }

    TEST (CurveDocked, AnExternalEditEndsTheOpenSegmentTouchOnceAndIsCounted)
    {
        CurveViewRig rig;
        rig.setPoints ({ { -1, -1 }, { 0, 0.2f }, { 1, 1 } });
        // The three callbacks write into one list, so their order can be checked as well as their
        // number.
        std::vector<std::string> calls;
        rig.editor.onSegmentTouched = [&calls] (int segment) { calls.push_back ("touch " + std::to_string (segment)); };
        rig.editor.onSegmentGestureEnd = [&calls] { calls.push_back ("end"); };
        rig.editor.onExternalEdit = [&calls] { calls.push_back ("external"); };

        rig.editor.notifySegmentTouched (1);
        // The first external edit finds the touch on segment 1 open and closes it before reporting
        // itself. The second finds nothing open, so it adds no further end, but both are counted.
        rig.editor.noteExternalEdit();
        rig.editor.noteExternalEdit();
        EXPECT_EQ (calls, (std::vector<std::string>{ "touch 1", "end", "external", "external" }));
        EXPECT_EQ (internals (rig.editor).getExternalEditCount(), 2u);
    }
} // namespace
} // namespace shaper::test
