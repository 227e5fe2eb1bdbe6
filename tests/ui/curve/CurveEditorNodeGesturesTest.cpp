/*
 * Drives a curve editor with made-up presses, drags, wheel steps and keys, then checks the curve
 * model, the selection, the view and the notifications that come out. Each test builds its own
 * CurveEditorRig, lays nodes along a line with setLine, and aims the pointer with at (curve units)
 * or atNode (node index). A gesture is a press, some drags and a release, in that order, and the
 * rig logs the editor's callbacks as strings in calls, which count sums up. Timers and clocks are
 * not waited for: the tests call timerCallback themselves or move panMs.
 */
#include "ui/curve/CurveEditorRig.h"
#include "ui/curve/CurveEditorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using shaper::test::altKey;
using shaper::test::ctrlKey;
using shaper::test::CurveEditorRig;
using shaper::test::shiftKey;

// Serves both as the tolerance for a pointer position, since a click lands on a pixel, and as the
// factor between pixels and curve units. One pixel is about 0.00403, so 12 px are about 0.0484.
constexpr float pixelInCurveUnits = 2.0f / 496.0f; // 500 px editor, 2 px inset each side, at home

// setLine takes the inner nodes only. With an empty list the curve has just its two ends, so the
// third node can only come from the click, and it must sit at index 1 between them.
TEST (CurveEditorClicks, BackgroundClickInsertsANodeAtThePointAndFinishesOnce)
{
    CurveEditorRig rig;
    rig.setLine ({});
    rig.click (rig.at (-0.5f, 0.5f));
    ASSERT_EQ (rig.curve.nodes.size(), 3u);
    EXPECT_NEAR (rig.curve.nodes[1].x, -0.5f, pixelInCurveUnits);
    EXPECT_NEAR (rig.curve.nodes[1].y, 0.5f, pixelInCurveUnits);
    EXPECT_EQ (rig.count ("finished"), 1);
}

// One inner node at 0 gives indices 0 and 2 to the ends and 1 to the inner node, so only the last
// case may shrink the curve from three nodes to two.
TEST (CurveEditorClicks, ClickOnANodeRemovesOnlyAnInnerNode)
{
    struct Case
    {
        int node;
        size_t nodesAfter;
    };
    for (const auto c : { Case{ 0, 3u }, Case{ 2, 3u }, Case{ 1, 2u } })
    {
        CurveEditorRig rig;
        rig.setLine ({ 0.0f });
        rig.click (rig.atNode (c.node));
        EXPECT_EQ (rig.curve.nodes.size(), c.nodesAfter) << "node " << c.node;
        if (c.nodesAfter == 3u)
        {
            EXPECT_EQ (rig.count ("finished"), 1) << "an end node is kept and the edit still closes once";
        }
    }
}

TEST (CurveEditorClicks, APressThatClosesTheSegmentPadPopupAddsAndRemovesNothing)
{
    // On the background a click would add a node; on an inner node it would remove it.
    for (const bool onNode : { false, true })
    {
        CurveEditorRig rig;
        rig.setLine ({ 0.0f });
        // The layer is both the parent of the editor and the host of the popup, so the popup opens
        // inside a component the test owns and no desktop window is needed.
        juce::Component layer;
        layer.setSize (800, 800);
        layer.addAndMakeVisible (rig.editor);
        rig.editor.getSegmentPad().popupSetup().host = &layer;
        rig.editor.getSegmentPad().openPopupAt ({ 100, 100 }, false);
        ASSERT_TRUE (rig.editor.getSegmentPad().isPopupOpen());

        // The press that dismisses the popup is used up by that, and the release of the same click
        // must not act either. The point is chosen so that an ordinary click would change the node
        // count.
        rig.click (onNode ? rig.atNode (1) : rig.at (-0.5f, 0.5f));
        EXPECT_FALSE (rig.editor.getSegmentPad().isPopupOpen());
        EXPECT_EQ (rig.curve.nodes.size(), 3u) << (onNode ? "node" : "background");

        // With the popup gone, the same click has its usual effect on the three nodes: the
        // background one adds a node and gives 4, the one on the inner node removes it and gives
        // 2.
        rig.click (onNode ? rig.atNode (1) : rig.at (-0.5f, 0.5f));
        EXPECT_EQ (rig.curve.nodes.size(), onNode ? 2u : 4u) << "the next click acts again";
        // The layer was declared after the rig and is destroyed before it, so the editor is taken
        // out while both still exist.
        layer.removeChildComponent (&rig.editor);
    }
}

// Nodes are stored in order of x, so a node that crosses a neighbour changes its index. The uid
// stays with the node and tells whether the drag still holds the right one.
TEST (CurveEditorNodeDrag, AnInnerNodeDraggedAcrossItsNeighbourStaysTheDraggedNode)
{
    CurveEditorRig rig;
    rig.setLine ({ -0.5f, 0.0f, 0.5f });
    const auto uid = rig.curve.nodes[1].uid;
    rig.press (rig.atNode (1));
    rig.drag (rig.at (-0.2f, -0.2f));
    rig.drag (rig.at (0.25f, 0.1f));
    // The node started at -0.5 as index 1. At 0.25 it has passed the one at 0 but not the one at
    // 0.5, so its index is now 2, and the drag index has to follow or the next step would move the
    // neighbour.
    ASSERT_EQ (rig.editor.getDragNode(), 2);
    EXPECT_EQ (rig.curve.nodes[2].uid, uid);
    rig.drag (rig.at (0.3f, 0.2f));
    EXPECT_EQ (rig.curve.nodes[2].uid, uid) << "the next step moves the same node";
    EXPECT_NEAR (rig.curve.nodes[2].x, 0.3f, pixelInCurveUnits);
    rig.release (rig.at (0.3f, 0.2f));
    EXPECT_EQ (rig.curve.nodes.size(), 5u);
}

// Compares the whole log, so order counts as well as number. Three drag steps give three "edited",
// while "changed 1" and "finished" wait for the release.
TEST (CurveEditorNodeDrag, NotificationsRunBeginEditedPerChangeChangedFinished)
{
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    rig.press (rig.atNode (1));
    rig.drag (rig.at (0.1f, 0.0f));
    rig.drag (rig.at (0.2f, 0.0f));
    rig.drag (rig.at (0.3f, 0.1f));
    rig.release (rig.at (0.3f, 0.1f));
    const std::vector<std::string> expected{ "begin 1", "edited", "edited", "edited", "changed 1", "finished" };
    EXPECT_EQ (rig.calls, expected);
}

TEST (CurveEditorNodeDrag, AGroupDraggedRightMovesItsRightmostNodeFirst)
{
    // Selected nodes at -0.2 and 0 with a free node at 0.2, dragged 0.3 to the right in one step.
    for (const bool keepOrder : { true, false })
    {
        CurveEditorRig rig;
        rig.setLine ({ -0.2f, 0.0f, 0.2f });
        // A click with Shift toggles a node in the selection and does not remove it, unlike a
        // plain click on an inner node.
        rig.click (rig.atNode (1), shiftKey);
        rig.click (rig.atNode (2), shiftKey);
        ASSERT_EQ (rig.editor.getSelection(), (std::vector<int>{ 1, 2 }));
        const auto left = rig.curve.nodes[1].uid, right = rig.curve.nodes[2].uid, free = rig.curve.nodes[3].uid;
        // Drops whatever the two selecting clicks logged, so that the counts below cover the group
        // drag alone.
        rig.calls.clear();

        // 0.3 / (2 / 496) is 74.4 px. The whole distance is covered in one drag event, which makes
        // the order in which the nodes are moved matter.
        const float step = 0.3f / pixelInCurveUnits;
        // Shift on the press would toggle the selection: it is held from the first drag event.
        rig.press (rig.atNode (1));
        rig.dragWith (rig.pressPoint + juce::Point<float> (step, 0.0f), keepOrder ? shiftKey : juce::ModifierKeys());
        rig.release (rig.pressPoint + juce::Point<float> (step, 0.0f));
        // One begin and one changed for each of the two selected nodes. Summing over both leaves
        // open which is reported first.
        EXPECT_EQ (rig.count ("begin 1") + rig.count ("begin 2"), 2);
        EXPECT_EQ (rig.count ("changed 1") + rig.count ("changed 2"), 2);

        // With Shift held nodes may not pass each other. The right node wants to go from 0 to 0.3
        // and is held just below 0.2; the left one goes from -0.2 to 0.1. Were the left node moved
        // first, the right one, still at 0, would block it.
        if (keepOrder)
        {
            // The right node stops short of the free one, which lets the left one travel all the way.
            EXPECT_EQ (rig.curve.nodes[1].uid, left);
            EXPECT_EQ (rig.curve.nodes[2].uid, right);
            EXPECT_EQ (rig.curve.nodes[3].uid, free);
            EXPECT_NEAR (rig.curve.nodes[1].x, 0.1f, 1.0e-4f);
            EXPECT_LT (rig.curve.nodes[2].x, 0.2f);
            EXPECT_GT (rig.curve.nodes[2].x, 0.19f);
            EXPECT_EQ (rig.editor.getSelection(), (std::vector<int>{ 1, 2 }));
        }
        else
        {
            // Without Shift the targets are reached in full: 0.1 for the left node and 0.3 for the
            // right. The free node at 0.2 now lies between them, so the selected indices become 1
            // and 3.
            EXPECT_EQ (rig.curve.nodes[1].uid, left);
            EXPECT_EQ (rig.curve.nodes[2].uid, free);
            EXPECT_EQ (rig.curve.nodes[3].uid, right) << "the right node passed the free one";
            EXPECT_NEAR (rig.curve.nodes[1].x, 0.1f, 1.0e-4f);
            EXPECT_NEAR (rig.curve.nodes[3].x, 0.3f, 1.0e-4f);
            EXPECT_EQ (rig.editor.getSelection(), (std::vector<int>{ 1, 3 })) << "the selection follows its nodes";
        }
    }
}

// One press goes through three phases: move, shape with Alt, move again. Each change of phase has
// to start measuring from the pointer's current place, or the distance covered in the previous
// phase would be applied a second time.
TEST (CurveEditorNodeDrag, AltMidDragShapesTheNodeInPlaceAndTheMoveResumesWithoutAJump)
{
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    const auto start = rig.atNode (1);
    rig.press (start);
    rig.drag (start + juce::Point<float> (12.0f, 0.0f));
    const float x = rig.curve.nodes[1].x, y = rig.curve.nodes[1].y;
    EXPECT_NEAR (x, 12.0f * pixelInCurveUnits, 1.0e-5f);

    // Alt goes down while the pointer stands still, which marks where shaping starts. From there
    // the pointer goes 30 px right and 24 px up; at 240 px for the full range, hardness becomes
    // 0.625 and smooth 0.6.
    rig.dragWith (start + juce::Point<float> (12.0f, 0.0f), altKey);
    rig.dragWith (start + juce::Point<float> (42.0f, -24.0f), altKey);
    EXPECT_EQ (rig.curve.nodes[1].x, x) << "Alt shapes the node without moving it";
    EXPECT_EQ (rig.curve.nodes[1].y, y);
    EXPECT_NEAR (rig.curve.nodes[1].hardness, 0.5f + 30.0f / 240.0f, 1.0e-5f);
    EXPECT_NEAR (rig.curve.nodes[1].smooth, 0.5f + 24.0f / 240.0f, 1.0e-5f);

    // The pointer is now 42 px from the press but the node moved only 12 px. Exact equality shows
    // that the shaping distance is not caught up with when Alt is let go.
    rig.drag (start + juce::Point<float> (42.0f, -24.0f));
    EXPECT_EQ (rig.curve.nodes[1].x, x) << "letting Alt go does not jump to the pointer";
    EXPECT_EQ (rig.curve.nodes[1].y, y);
    // Only the 10 px since Alt was released count, about 0.0403 in curve units.
    rig.drag (start + juce::Point<float> (52.0f, -24.0f));
    EXPECT_NEAR (rig.curve.nodes[1].x, x + 10.0f * pixelInCurveUnits, 1.0e-5f);
    EXPECT_NEAR (rig.curve.nodes[1].y, y, 1.0e-5f);
    EXPECT_NEAR (rig.curve.nodes[1].smooth, 0.5f + 24.0f / 240.0f, 1.0e-5f) << "the shaping stays";
}

// Ctrl is held from the press, so the whole drag is a tilt. Position is compared exactly because
// no step of it may touch x or y.
TEST (CurveEditorNodeDrag, CtrlDragSetsTilt)
{
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    const auto start = rig.atNode (1);
    rig.press (start, ctrlKey);
    rig.drag (start + juce::Point<float> (60.0f, 30.0f));
    EXPECT_NEAR (rig.curve.nodes[1].tilt, 0.75f, 1.0e-6f);
    EXPECT_EQ (rig.curve.nodes[1].x, 0.0f) << "a tilt drag does not move the node";
    EXPECT_EQ (rig.curve.nodes[1].y, 0.0f);
}

// Alt and Shift together shape along one axis only. The axis is picked once the pointer is more
// than 4 px from the press and then stays for the rest of the drag; Ctrl on top switches from
// hardness and smooth to skew and squeeze.
TEST (CurveEditorNodeDrag, AnAxisLockWaitsForMoreThanFourPixelsAndPrefersHorizontal)
{
    struct Case
    {
        const char* what;
        bool skewSqueeze;
        // Both are offsets from the press point, not from each other.
        juce::Point<float> firstMove, secondMove;
        float across, up; // expected change of hardness (skew) and smooth (squeeze)
    };
    // In "exact diagonal" (3, -3) is 4.24 px away, enough to lock, and the tie goes to horizontal.
    // The later 30 px upwards are then ignored and only 3 / 240 arrives. In "vertical" the first
    // move locks upwards, so the later 20 px across are dropped and 30 / 240 arrives. Moves of
    // exactly 4 px lock nothing.
    const Case cases[] = {
        { "4 px across", false, { 4, 0 }, { 4, 0 }, 0.0f, 0.0f },
        { "4 px up", false, { 0, -4 }, { 0, -4 }, 0.0f, 0.0f },
        { "exact diagonal", false, { 3, -3 }, { 3, -30 }, 3.0f / 240.0f, 0.0f },
        { "vertical", false, { 1, -5 }, { 20, -30 }, 0.0f, 30.0f / 240.0f },
        { "skew diagonal", true, { 3, -3 }, { 3, -30 }, 3.0f / 240.0f, 0.0f },
        { "skew 4 px", true, { 0, 4 }, { 0, 4 }, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        CurveEditorRig rig;
        rig.setLine ({ 0.0f });
        const auto start = rig.atNode (1);
        const auto mods = juce::ModifierKeys (altKey.getRawFlags() | shiftKey.getRawFlags() |
                                              (c.skewSqueeze ? ctrlKey.getRawFlags() : 0));
        rig.press (start, mods);
        rig.drag (start + c.firstMove);
        rig.drag (start + c.secondMove);
        const auto& node = rig.curve.nodes[1];
        EXPECT_NEAR ((c.skewSqueeze ? node.skew : node.hardness) - 0.5f, c.across, 1.0e-6f) << c.what;
        EXPECT_NEAR ((c.skewSqueeze ? node.squeeze : node.smooth) - 0.5f, c.up, 1.0e-6f) << c.what;
        EXPECT_EQ (node.x, 0.0f) << c.what;
    }
}

// A wheel delta of 1 is worth 0.22, as 0.5 to 0.72 shows. Upwards from 0 a delta of 0.1 would give
// a mere 0.022 and is raised to 0.05; downwards 0.04 would become 0.018, below that smallest
// rounding, and drops to 0. At the top 0.9 + 0.22 is capped at 1.
TEST (CurveEditorWheel, SmoothStepsFromHardToAVisibleRoundingAndBack)
{
    struct Case
    {
        float smooth, deltaY, expected;
    };
    for (const auto c :
         { Case{ 0.0f, 0.1f, 0.05f }, Case{ 0.04f, -0.1f, 0.0f }, Case{ 0.5f, 1.0f, 0.72f }, Case{ 0.9f, 1.0f, 1.0f } })
    {
        CurveEditorRig rig;
        rig.setLine ({ 0.0f });
        // Written straight into the model, so no edit is open before the wheel turns.
        rig.curve.nodes[1].smooth = c.smooth;
        rig.wheel (rig.atNode (1), c.deltaY);
        EXPECT_NEAR (rig.curve.nodes[1].smooth, c.expected, 1.0e-6f) << c.smooth << " by " << c.deltaY;
    }
}

// A wheel has no release, so a timer stands in for it: the first step opens the edit, later steps
// join it, and the timer running out closes it. A press must close it early so that two edits do
// not overlap.
TEST (CurveEditorWheel, AWheelRunIsOneEditClosedByTheCoalescerOrTheNextPress)
{
    for (const bool byPress : { false, true })
    {
        CurveEditorRig rig;
        rig.setLine ({ 0.0f });
        rig.wheel (rig.atNode (1), 0.5f);
        rig.wheel (rig.atNode (1), 0.5f);
        EXPECT_TRUE (internals (rig.editor).wheelCoalescer().isTimerRunning());
        EXPECT_EQ (rig.count ("begin 1"), 1) << "the node is reported once per run";
        EXPECT_EQ (rig.count ("finished"), 0);
        // The press is not released here. Released, it would be a click that inserts a node and
        // adds a "finished" of its own. In the other case the timer is fired by hand, so the test
        // does not wait.
        if (byPress)
            rig.press (rig.at (-0.5f, 0.5f));
        else
            internals (rig.editor).wheelCoalescer().timerCallback();
        EXPECT_FALSE (internals (rig.editor).wheelCoalescer().isTimerRunning());
        EXPECT_EQ (rig.count ("changed 1"), 1);
        EXPECT_EQ (rig.count ("finished"), 1);
    }
}

// The fourth argument of wheel is the sideways delta. At zoom 1 the whole domain is in view, so
// there is nowhere to pan and not even a glide may start.
TEST (CurveEditorWheel, ASidewaysWheelAtZoomOneDoesNothing)
{
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    rig.wheel (rig.at (-0.5f, 0.5f), 0.0f, {}, 1.0f);
    EXPECT_FALSE (internals (rig.editor).isPanGliding());
    EXPECT_EQ (rig.editor.getView().zoom, 1.0f);
    EXPECT_EQ (rig.editor.getView().centreX, 0.5f);
}

TEST (CurveEditorKeys, DeleteRemovesTheSelectedInnerNodesElseTheHoveredOne)
{
    CurveEditorRig rig;
    rig.setLine ({ -0.5f, 0.0f, 0.5f });
    // Index 0 is an end node, 1 and 3 are the inner nodes at -0.5 and 0.5. Deleting both leaves
    // the ends and the node at 0, which moves up to index 1.
    rig.editor.setSelection ({ 0, 1, 3 });
    EXPECT_TRUE (internals (rig.editor).keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    ASSERT_EQ (rig.curve.nodes.size(), 3u) << "the end node stays";
    EXPECT_EQ (rig.curve.nodes[1].x, 0.0f);
    EXPECT_TRUE (rig.editor.getSelection().empty());
    EXPECT_EQ (rig.count ("finished"), 1);

    // The selection is empty by now. A key with nothing to act on returns false, which in JUCE
    // lets it travel on to other components.
    EXPECT_FALSE (internals (rig.editor).keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)))
        << "nothing hovered";
    EXPECT_FALSE (internals (rig.editor).keyPressed (juce::KeyPress ('a')));
}

} // namespace

namespace
{

using shaper::test::altKey;
using shaper::test::CurveEditorRig;
using shaper::test::shiftKey;

// The nodes lie on the diagonal, so a box from (-0.7, 0.2) to (0.2, -0.7) holds those at -0.5 and
// 0. Node 3 at 0.5 is outside and stays selected only when Shift was held at the press.
TEST (CurveEditorBox, ABackgroundDragSelectsTheNodesInItsBoxAndShiftAddsToTheSelection)
{
    for (const bool adding : { false, true })
    {
        CurveEditorRig rig;
        rig.setLine ({ -0.5f, 0.0f, 0.5f });
        rig.editor.setSelection ({ 3 });
        rig.press (rig.at (-0.7f, 0.2f), adding ? shiftKey : juce::ModifierKeys());
        rig.drag (rig.at (0.2f, -0.7f));
        EXPECT_EQ (rig.editor.getSelection(), adding ? (std::vector<int>{ 1, 2, 3 }) : (std::vector<int>{ 1, 2 }));
        // The right edge moves back to -0.2 and node 2 must drop out again. The selection
        // therefore has to be worked out at each step from what was selected at the press, not
        // added to the previous step's result.
        rig.drag (rig.at (-0.2f, -0.7f));
        EXPECT_EQ (rig.editor.getSelection(), adding ? (std::vector<int>{ 1, 3 }) : (std::vector<int>{ 1 }))
            << "the box shrinks back";
        rig.release (rig.at (-0.2f, -0.7f));
        EXPECT_EQ (rig.curve.nodes.size(), 5u) << "a box adds no node";
    }
}

TEST (CurveEditorPan, AnAltDragReleasedWithinFortyMillisecondsGlidesOn)
{
    // The two sides of the limit: 40 ms between the last move and the release still glides, 41 ms
    // does not.
    for (const juce::uint32 pause : { 40u, 41u })
    {
        CurveEditorRig rig;
        rig.setLine ({ 0.0f });
        rig.editor.syncDomainView();
        // Zoom 2 gives the view room to move; at zoom 1 a pan would have no effect.
        rig.editor.setView (2.0f, 0.5f, 0.5f);
        const auto start = rig.at (-0.2f, 0.6f);
        rig.press (start, altKey);
        rig.drag (start + juce::Point<float> (30.0f, 0.0f));
        EXPECT_LT (rig.editor.getView().centreX, 0.5f) << "the content follows the pointer";
        // Moves the pan clock on between the last drag and the release, as if the pointer had
        // rested there.
        rig.panMs += pause;
        rig.release (start + juce::Point<float> (30.0f, 0.0f));
        EXPECT_EQ (internals (rig.editor).isPanGliding(), pause <= 40u) << pause << " ms";
        EXPECT_EQ (rig.count ("finished"), 0) << "a pan is no edit";
        EXPECT_EQ (rig.curve.nodes.size(), 3u);
    }
}

// The line runs along the diagonal, so (-0.5, -0.5) is on a segment and (-0.5, 0.5) is far off it.
// The node at 0 also lies on the line, and there the node's text has to win.
TEST (CurveEditorTooltip, NamesWhatLiesUnderThePointer)
{
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    EXPECT_EQ (internals (rig.editor).tooltipIdAt (rig.atNode (1)), "curve.node.tooltip");
    EXPECT_EQ (internals (rig.editor).tooltipIdAt (rig.at (-0.5f, -0.5f)), "curve.segment.tooltip");
    EXPECT_EQ (internals (rig.editor).tooltipIdAt (rig.at (-0.5f, 0.5f)), "curve.background.tooltip");
}

} // namespace

namespace
{

using shaper::test::altKey;
using shaper::test::CurveEditorRig;
using shaper::test::rightButton;

// The model is also written by the rendering thread offline and by host restores, so every
// callback of an edit must arrive while the editor's model scope is held.
TEST (CurveEditorModelScope, EveryHandlerMenuAndWheelStepRunsInsideTheScope)
{
    CurveEditorRig rig;
    rig.setLine ({ -0.5f, 0.0f, 0.5f });
    // depth is above zero while a scope is open, scopes counts the openings, and outside counts
    // callbacks that arrived with none open.
    int depth = 0, scopes = 0, outside = 0;
    rig.editor.modelScope = [&depth, &scopes] (const std::function<void()>& body)
    {
        ++scopes;
        ++depth;
        body();
        --depth;
    };
    const auto check = [&depth, &outside] { outside += depth == 0 ? 1 : 0; };
    rig.editor.onCurveEdited = check;
    rig.editor.onEditFinished = check;
    rig.editor.onNodeGestureBegin = [&check] (int) { check(); };
    rig.editor.onNodeChanged = [&check] (int) { check(); };
    rig.editor.onNodeRemoving = [&check] (int) { check(); };

    // The steps build on each other. The click adds a node at -0.5, which takes index 1 and pushes
    // the dragged node at -0.4 to index 2. That one is then selected and deleted, and index 2
    // passes to the node at 0, where the right-click opens the menu.
    rig.press (rig.atNode (1));
    rig.drag (rig.at (-0.4f, -0.3f));
    rig.release (rig.at (-0.4f, -0.3f));
    rig.wheel (rig.atNode (2), 0.5f);
    internals (rig.editor).wheelCoalescer().timerCallback();
    rig.click (rig.at (-0.5f, 0.5f));
    internals (rig.editor).keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)); // nothing selected or hovered
    rig.editor.setSelection ({ 2 });
    internals (rig.editor).keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    rig.press (rig.atNode (2), {}, rightButton);
    rig.release (rig.atNode (2));
    ASSERT_TRUE (rig.choose);
    // The menu's answer arrives after the press has returned and its scope has closed, so the
    // choice has to open a scope itself.
    rig.choose (4);
    // A lower bound on the openings, since outside would also be 0 if hardly any callback had run.
    // A depth of 0 shows that no scope was left open.
    EXPECT_GT (scopes, 10);
    EXPECT_EQ (outside, 0);
    EXPECT_EQ (depth, 0);
}

TEST (CurveEditorNonFinite, APointerAtANonFinitePositionChangesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One point is bad in x and one in y, with NaN and infinity, so a check of a single coordinate
    // or for NaN alone would not pass.
    for (const auto bad : { juce::Point<float> (nan, 100.0f), juce::Point<float> (100.0f, inf) })
    {
        for (const bool onSegment : { false, true })
        {
            CurveEditorRig rig;
            rig.setLine ({ 0.0f });
            const auto start = onSegment ? rig.at (-0.5f, -0.5f) : rig.atNode (1);
            // Two kinds of drag: a plain press moves the node, a press with Alt acts on the
            // segment under the pointer.
            rig.press (start, onSegment ? altKey : juce::ModifierKeys());
            rig.drag (bad);
            rig.release (bad);
            for (const auto& node : rig.curve.nodes)
            {
                EXPECT_TRUE (std::isfinite (node.x) && std::isfinite (node.y));
                EXPECT_TRUE (node.continuousIsFinite());
            }
            // Exact, since the bad position must be dropped and not replaced by some clamped one.
            EXPECT_EQ (rig.curve.nodes[1].x, 0.0f);
            EXPECT_EQ (rig.curve.nodes[1].y, 0.0f);
            EXPECT_EQ (rig.curve.nodes.size(), 3u);
        }
    }
    CurveEditorRig rig;
    rig.setLine ({ 0.0f });
    rig.wheel (rig.atNode (1), nan);
    EXPECT_EQ (rig.curve.nodes[1].smooth, 0.5f);
    EXPECT_EQ (rig.editor.getView().zoom, 1.0f);
    // Zoomed in, so that a sideways wheel would have room to pan. At zoom 1 the last check would
    // hold for any delta.
    rig.editor.setView (2.0f, 0.5f, 0.5f);
    rig.wheel (rig.atNode (1), 0.0f, {}, inf);
    EXPECT_FALSE (internals (rig.editor).isPanGliding());
}

} // namespace
