/*
 * Drives the curve editor's freehand draw mode with synthetic mouse, wheel and key input, then
 * checks the fitted nodes, the base table, the readout text and the edit notifications. DrawRig
 * puts recording callbacks and a counting clock on the editor and turns draw mode on, so a test
 * usually lays out nodes first, draws a stroke, and then steps the node count with the wheel or
 * calls tickDraw(). Time is under the test's control: panMs ages notes and key holds, budgetMs
 * meters the fitter. A stroke's release leaves draw state 3, in which the result is still being
 * refined and the edit stays open; ending that phase brings state 1 and one "finished".
 */
#include "ui/curve/CurveEditorRig.h"
#include "ui/curve/CurveEditorTestAccess.h"
#include "ui/curve/DrawStroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using shaper::test::CurveEditorRig;
using DrawStroke = shaper::ui::CurveEditor::DrawStroke;

// A draw-mode rig: the fitter's slice clock advances 1 ms per reading, so a slice of 8 ms is a few
// search steps and never depends on the machine's speed.
struct DrawRig : CurveEditorRig
{
    // Grows by 1 at each reading of drawBudgetClock and is never reset, so the fitter sees time
    // pass just by asking for it.
    double budgetMs = 0.0;
    std::vector<std::pair<int, int>> relinked;
    std::vector<int> unlinked;

    // The callbacks go in before setDrawMode (true), so they are already in place for whatever the
    // editor does from the first moment of draw mode.
    DrawRig()
    {
        editor.drawBudgetClock = [this] { return budgetMs += 1.0; };
        // Stands in for the other layer: it logs the node index and clears the link on this
        // curve's node. The 0 it returns is the partner that relinkPartner is handed later, which
        // is why a restored link 7 shows up as the pair { 0, 7 }.
        editor.unlinkPartner = [this] (int node)
        {
            unlinked.push_back (node);
            curve.nodes[(size_t) node].link = 0;
            return 0;
        };
        editor.relinkPartner = [this] (int partner, int link) { relinked.emplace_back (partner, link); };
        editor.setDrawMode (true);
    }

    // Leaving tells the callbacks, which use the rig's members: leave before they go.
    ~DrawRig() { editor.setDrawMode (false); }

    /** Presses at the first point, drags through the others and releases at the last. */
    void stroke (const std::vector<juce::Point<float>>& curvePoints)
    {
        // The list must hold at least one point, since front() and back() on an empty vector are
        // undefined. The release repeats the last drag position, so it adds no new stretch to the
        // stroke.
        press (at (curvePoints.front().x, curvePoints.front().y));
        for (size_t i = 1; i < curvePoints.size(); ++i)
            drag (at (curvePoints[i].x, curvePoints[i].y));
        release (at (curvePoints.back().x, curvePoints.back().y));
    }

    /** A stroke along y = f(x) from x0 to x1 in the given number of steps. */
    void strokeAlong (float x0, float x1, const std::function<float (float)>& f, int steps = 200)
    {
        // Both ends are included, so 200 steps give 201 points; from -0.5 to 0.5 they lie 0.005
        // apart. The step count must be above zero because it is the divisor.
        std::vector<juce::Point<float>> points;
        for (int i = 0; i <= steps; ++i)
        {
            const float x = x0 + (x1 - x0) * (float) i / (float) steps;
            points.push_back ({ x, f (x) });
        }
        stroke (points);
    }

    // Valid only while draw mode is on: getDrawStroke() gives null once the mode has been left, as
    // the Escape test checks, and this dereferences it without a test.
    const DrawStroke& drawn() { return *internals (editor).getDrawStroke(); }

    void notchUp() { wheel (at (0.0f, 0.0f), 0.5f); }
    void notchDown() { wheel (at (0.0f, 0.0f), -0.5f); }

    /** Nodes at these x on the identity line, the end nodes added. */
    void nodesAt (const std::vector<float>& xs)
    {
        // The empty line clears what was there and leaves the two end nodes, so nodesAt ({}) means
        // a curve of 2 nodes and nodesAt ({ -0.8f }) one of 3, with the given node at index 1.
        // Uids are filled in last, when all the nodes exist.
        setLine ({});
        for (const float x : xs)
            curve.insertNode (x, x);
        curve.ensureNodeUids();
    }
};

// One period is 2/9, about 0.22, so a stroke from 0 to 1 holds four and a half waves. That is more
// detail than the node limits in these tests can follow, which makes the limit and not the shape
// decide the node count. The height of 0.6 keeps it inside the curve's -1 to 1.
float wiggle (float x)
{
    return 0.6f * std::sin (9.0f * juce::MathConstants<float>::pi * x);
}

// The raw bins start at x = -1 with 1024 to a unit of x. The stroke from -0.6 to 0.7 therefore
// covers about bin 0.4 * 1024 = 409.6 to bin 1.7 * 1024 = 1740.8, with 3 bins of slack for pixel
// rounding.
TEST (CurveDrawMode, AStrokeDrawnRightToLeftFillsTheBinsALeftToRightStrokeFills)
{
    const std::vector<juce::Point<float>> points{ { -0.6f, -0.2f }, { -0.1f, 0.5f }, { 0.3f, 0.1f }, { 0.7f, 0.6f } };
    DrawRig forward, backward;
    forward.stroke (points);
    backward.stroke ({ points.rbegin(), points.rend() });

    const auto& a = forward.drawn();
    const auto& b = backward.drawn();
    ASSERT_EQ (forward.editor.getDrawState(), 3);
    ASSERT_EQ (backward.editor.getDrawState(), 3);
    EXPECT_EQ (a.rawFirst, b.rawFirst);
    EXPECT_EQ (a.rawLast, b.rawLast);
    EXPECT_NEAR (a.rawFirst, 0.4f * 1024.0f, 3.0f);
    EXPECT_NEAR (a.rawLast, 1.7f * 1024.0f, 3.0f);
    // Bins outside rawFirst to rawLast are not part of the stroke and are left out. The assert
    // stops at the first differing bin, so a wrong fill does not print a thousand failures.
    for (int bin = a.rawFirst; bin <= a.rawLast; ++bin)
        ASSERT_NEAR (a.raw[bin], b.raw[bin], 1.0e-5f) << "bin " << bin;
}

// The expected totals are 5 + 11 = 16 nodes in the first case and 20 + 12 = 32 in the second, so
// the room for the stroke does not simply shrink as the nodes outside it grow.
TEST (CurveDrawMode, TheFirstFitIsBoundedByTheBudgetLessTheNodesOutsideTheStroke)
{
    struct Case
    {
        int outside;
        int most;
    };
    for (const auto c : { Case{ 5, 11 }, Case{ 20, 12 } })
    {
        DrawRig rig;
        // Left of the stroke: the first node and the inner ones, then the node that splits the
        // segment at the stroke's start; the stroke runs off the right edge and replaces the end.
        std::vector<float> xs;
        // With 5 outside, i runs from 1 to 3 and gives -0.81, -0.62 and -0.43; the first node and
        // the split at 0 make up the five. The factor 0.95 keeps the inner nodes left of x = 0 for
        // both cases, so the stroke replaces none of them.
        for (int i = 1; i < c.outside - 1; ++i)
            xs.push_back (-1.0f + 0.95f * (float) i / (float) c.outside);
        rig.nodesAt (xs);
        rig.strokeAlong (0.0f, 1.2f, wiggle);
        ASSERT_EQ (rig.editor.getDrawState(), 3) << c.outside;
        EXPECT_EQ ((int) rig.curve.nodes.size() - rig.drawn().nodeCount, c.outside);
        EXPECT_EQ (rig.drawn().nodeCount, c.most) << c.outside << " outside: the wiggle asks for more";
    }
}

// Follows one stroke from nodes to the base table and back. Going to the base resets the whole
// node curve, so it also breaks the link of node 1, which the stroke itself never touched;
// stepping back must bring that link back too.
TEST (CurveDrawMode, OneNotchPastTheLargestCountWritesTheBaseAndOneBackRestoresTheCurve)
{
    DrawRig rig;
    rig.nodesAt ({ -0.8f });
    rig.curve.nodes[1].link = 7;
    rig.strokeAlong (-0.5f, 0.5f, [] (float x) { return 0.5f * x + 0.2f; });
    ASSERT_EQ (rig.editor.getDrawState(), 3);
    ASSERT_TRUE (rig.unlinked.empty()) << "the linked node is outside the stroke";
    const int largest = rig.drawn().fit.seedCount;
    ASSERT_GE (largest, 2);

    // Up to the largest count that fits, then one notch more.
    int count = 0;
    // Both copies are refreshed before each notch, so when the loop ends they hold the last state
    // that still had nodes, the one a single notch down must return to. The limit of 64 ends the
    // loop even if base mode never comes, and the assert after it then fails.
    auto nodesBefore = rig.curve.nodes;
    for (int notch = 0; notch < 64 && !rig.drawn().baseMode; ++notch)
    {
        count = rig.drawn().nodeCount;
        nodesBefore = rig.curve.nodes;
        ASSERT_TRUE (rig.curve.baseTable.empty());
        rig.notchUp();
    }
    ASSERT_TRUE (rig.drawn().baseMode);
    EXPECT_LE (count, largest);
    EXPECT_EQ (internals (rig.editor).drawReadoutText(), "linking removed on 1 partner node");
    // The unlink note covers the normal readout for two seconds, so the clock has to move on and a
    // tick has to drop the note before the base text can be read.
    rig.panMs += 2000;
    rig.editor.tickDraw();
    EXPECT_EQ (internals (rig.editor).drawReadoutText(), "base curve - exact - scroll down for nodes");
    EXPECT_FALSE (rig.curve.baseTable.empty());
    EXPECT_EQ (rig.curve.nodes.size(), 3u) << "the nodes went back to the line";
    EXPECT_EQ (rig.unlinked, std::vector<int>{ 1 });
    // The stroke was y = 0.5x + 0.2, which gives 0.2 at x = 0. At -0.9, left of the stroke, the
    // identity line still gives -0.9.
    EXPECT_NEAR (rig.curve.baseAt (0.0f), 0.2f, 0.01f) << "the base table carries the stroke";
    EXPECT_NEAR (rig.curve.baseAt (-0.9f), -0.9f, 0.01f) << "and the old curve outside it";
    rig.notchUp();
    EXPECT_TRUE (rig.drawn().baseMode) << "no step up from the base";

    rig.notchDown();
    EXPECT_FALSE (rig.drawn().baseMode);
    EXPECT_TRUE (rig.curve.baseTable.empty());
    EXPECT_EQ (rig.drawn().nodeCount, count);
    ASSERT_EQ (rig.curve.nodes.size(), nodesBefore.size());
    for (size_t i = 0; i < nodesBefore.size(); ++i)
    {
        EXPECT_EQ (rig.curve.nodes[i].x, nodesBefore[i].x) << i;
        EXPECT_EQ (rig.curve.nodes[i].y, nodesBefore[i].y) << i;
        EXPECT_EQ (rig.curve.nodes[i].link, nodesBefore[i].link) << i;
    }
    // One entry means the link was restored once: partner 0 as returned by unlinkPartner, with the
    // link value 7 that the node had before.
    EXPECT_EQ (rig.relinked, (std::vector<std::pair<int, int>>{ { 0, 7 } }));
}

// The 29 inner nodes and 2 ends make 31, and the last inner one sits at -1 + 1.4 * 29 / 30, about
// 0.35. The stroke from 0.5 to 0.9 lies wholly in the last segment, so it frees no node and has to
// go to the base curve or be dropped; canReplaceBaseCurve decides which.
TEST (CurveDrawMode, WithFramesOnTheBaseAStrokeWithoutRoomKeepsTheNodes)
{
    for (const bool framesUseBase : { true, false })
    {
        DrawRig rig;
        std::vector<float> xs;
        for (int i = 1; i <= 29; ++i)
            xs.push_back (-1.0f + 1.4f * (float) i / 30.0f);
        rig.nodesAt (xs);
        rig.editor.canReplaceBaseCurve = [framesUseBase] { return !framesUseBase; };
        ASSERT_EQ (rig.curve.nodes.size(), 31u);
        const auto before = rig.curve.nodes;
        rig.strokeAlong (0.5f, 0.9f, wiggle);
        ASSERT_EQ (rig.editor.getDrawState(), 3);
        if (framesUseBase)
        {
            EXPECT_EQ (internals (rig.editor).drawReadoutText(), "base curve is in use by frames");
            EXPECT_TRUE (rig.curve.baseTable.empty());
            ASSERT_EQ (rig.curve.nodes.size(), before.size());
            for (size_t i = 0; i < before.size(); ++i)
                EXPECT_EQ (rig.curve.nodes[i].x, before[i].x) << i;
        }
        else
        {
            EXPECT_EQ (internals (rig.editor).drawReadoutText(), "no room for nodes - drawn to base curve");
            EXPECT_FALSE (rig.curve.baseTable.empty());
        }
    }
}

// Node 1 at x = 0 lies under the stroke, so drawing over it removes its link at once, without any
// wheel step. The note is still there at 1999 ms and gone at 2000 ms, and the readout falls back
// to the node counts.
TEST (CurveDrawMode, TheUnlinkNoteShowsTwoSecondsAndGoesAtTheNextTick)
{
    DrawRig rig;
    rig.nodesAt ({ 0.0f });
    rig.curve.nodes[1].link = 3;
    rig.strokeAlong (-0.5f, 0.5f, [] (float x) { return -x; });
    EXPECT_EQ (rig.unlinked, std::vector<int>{ 1 });
    EXPECT_EQ (internals (rig.editor).drawReadoutText(), "linking removed on 1 partner node");
    rig.panMs += 1999;
    rig.editor.tickDraw();
    EXPECT_EQ (internals (rig.editor).drawNote(), "linking removed on 1 partner node");
    rig.panMs += 1;
    rig.editor.tickDraw();
    EXPECT_TRUE (internals (rig.editor).drawNote().isEmpty());
    EXPECT_TRUE (internals (rig.editor).drawReadoutText().contains ("scroll to change"));
}

TEST (CurveDrawMode, TheReadoutCountsDrawnAndCurveNodesWhileTheFitterRefines)
{
    DrawRig rig;
    rig.nodesAt ({});
    // Has to be set before the stroke, whose first fit takes its limit from it. The stroke runs
    // past the right edge and replaces the end node, so 2 + 7 gives the 9 nodes on the curve.
    internals (rig.editor).drawNodeBudget() = 9; // the first node and the split at the start stay: 7 for the stroke
    EXPECT_EQ (internals (rig.editor).drawReadoutText(), "DRAW");
    rig.strokeAlong (-0.6f, 1.2f, wiggle);
    ASSERT_EQ (rig.drawn().nodeCount, 7);
    ASSERT_EQ (rig.curve.nodes.size(), 9u);
    EXPECT_EQ (internals (rig.editor).drawReadoutText(),
               juce::String::fromUTF8 ("7 drawn \xc2\xb7 9 on curve - scroll to change \xc2\xb7 refining"));

    // The slices go on until the final result for 7 nodes is in and applied.
    for (int tick = 0; tick < 100000 && !rig.drawn().exact; ++tick)
        rig.editor.tickDraw();
    // The loop above also ends after 100000 ticks, so this check tells a finished search from one
    // that ran out of ticks. The counts stay at 7 and 9; what goes from the text is the refining
    // part.
    EXPECT_TRUE (rig.drawn().exact);
    EXPECT_EQ (rig.drawn().nodeCount, 7);
    EXPECT_EQ (internals (rig.editor).drawReadoutText(),
               juce::String::fromUTF8 ("7 drawn \xc2\xb7 9 on curve - scroll to change"));
}

TEST (CurveDrawMode, AStrokeAndItsWheelStepsFinishOneEdit)
{
    DrawRig rig;
    rig.nodesAt ({});
    rig.strokeAlong (-0.6f, 0.6f, wiggle);
    rig.notchDown();
    rig.notchDown();
    rig.notchUp();
    // The stroke reports at least one edit and the three notches one each, hence 4 or more. The
    // exact number is left open, while "finished" must stay at 0 until the phase ends.
    EXPECT_GE (rig.count ("edited"), 4);
    EXPECT_EQ (rig.count ("finished"), 0) << "the edit stays open while the stroke is refined";
    // A key press ends the refine phase: the state drops from 3 to 1 and the single "finished"
    // covers the stroke together with its wheel steps.
    internals (rig.editor).keyPressed (juce::KeyPress ('x'));
    EXPECT_EQ (rig.editor.getDrawState(), 1);
    EXPECT_EQ (rig.count ("finished"), 1);
}

TEST (CurveDrawMode, EscapeRightButtonAndTheVetoKeepDrawModeOff)
{
    {
        DrawRig rig;
        bool shown = true;
        rig.editor.onDrawModeChanged = [&shown] (bool on) { shown = on; };
        EXPECT_TRUE (internals (rig.editor).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (rig.editor.isDrawMode());
        EXPECT_FALSE (shown);
        EXPECT_EQ (internals (rig.editor).getDrawStroke(), nullptr);
    }
    {
        DrawRig rig;
        ASSERT_TRUE (rig.editor.isDrawMode());
        rig.nodesAt ({});
        // The right button leaves draw mode and the press is used up by that. Neither the node
        // menu nor a new node may follow, so the 2 end nodes are all there is after the release.
        rig.press (rig.at (-0.5f, 0.5f), {}, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        EXPECT_FALSE (rig.editor.isDrawMode());
        EXPECT_EQ (rig.menusShown, 0) << "the press opened no menu";
        rig.release (rig.at (-0.5f, 0.5f));
        EXPECT_EQ (rig.curve.nodes.size(), 2u) << "the press made no node";
    }
    {
        DrawRig rig;
        // The rig starts in draw mode, so it is left first. The counter goes in after that, so it
        // would count only a change made by the refused entry.
        rig.editor.setDrawMode (false);
        rig.editor.canEnterDrawMode = [] { return false; };
        int changes = 0;
        rig.editor.onDrawModeChanged = [&changes] (bool) { ++changes; };
        rig.editor.setDrawMode (true);
        EXPECT_FALSE (rig.editor.isDrawMode());
        EXPECT_EQ (changes, 0);
    }
}

// The three flags of pollDrawKey are key down, pointer over the editor and text being typed. A
// toggle comes from the change to key down, so each case ends with a key-up poll; without it the
// next true would look like the same press.
TEST (CurveDrawMode, TheBKeyTapsToggleAndAHoldDrawsOneStroke)
{
    DrawRig rig;
    rig.editor.setDrawMode (false);
    rig.editor.pollDrawKey (true, true, false);
    EXPECT_TRUE (rig.editor.isDrawMode());
    rig.panMs += 100;
    rig.editor.pollDrawKey (false, true, false);
    EXPECT_TRUE (rig.editor.isDrawMode()) << "a tap stays on";
    rig.editor.pollDrawKey (true, true, false);
    EXPECT_FALSE (rig.editor.isDrawMode()) << "the next tap leaves";
    rig.editor.pollDrawKey (false, true, false);

    rig.editor.pollDrawKey (true, false, false);
    EXPECT_FALSE (rig.editor.isDrawMode()) << "not with the pointer elsewhere";
    rig.editor.pollDrawKey (false, false, false);
    rig.editor.pollDrawKey (true, true, true);
    EXPECT_FALSE (rig.editor.isDrawMode()) << "not while text is typed";
    rig.editor.pollDrawKey (false, true, true);

    rig.editor.pollDrawKey (true, true, false);
    rig.press (rig.at (-0.5f, 0.0f));
    rig.drag (rig.at (0.5f, 0.3f));
    // The key goes up after 400 ms, against 100 ms for the tap, with a stroke still running. Draw
    // mode therefore outlasts the key and ends with the mouse release, which applies the stroke
    // first.
    rig.panMs += 400;
    rig.editor.pollDrawKey (false, true, false);
    EXPECT_TRUE (rig.editor.isDrawMode()) << "the running stroke is finished first";
    rig.release (rig.at (0.5f, 0.3f));
    EXPECT_FALSE (rig.editor.isDrawMode());
    EXPECT_GT (rig.curve.nodes.size(), 2u) << "the held stroke was applied";
}

TEST (CurveDrawMode, ThePencilCursorShowsItsPartsInTheirColours)
{
    const auto& image = shaper::ui::CurveEditorTestAccess::pencilCursorImage();
    ASSERT_EQ (image.getWidth(), 48);
    ASSERT_EQ (image.getHeight(), 48);
    // Tip and far end are given in a 24 unit square and doubled to reach the 48 pixel image. For
    // 15 units along the 28.3 unit axis the point is about (11.87, 11.66), which doubles and
    // truncates to pixel (23, 23).
    const juce::Point<float> tip (1.0f, 22.0f);
    const auto axis = (juce::Point<float> (21.5f, 2.5f) - tip) / tip.getDistanceFrom ({ 21.5f, 2.5f });
    const auto pixelAt = [&] (float along)
    {
        const auto p = (tip + axis * along) * 2.0f;
        return image.getPixelAt ((int) p.x, (int) p.y);
    };
    EXPECT_EQ (pixelAt (15.0f).getARGB(), 0xFFFFB86Bu) << "body";
    EXPECT_EQ (pixelAt (4.0f).getARGB(), 0xFFF1DCC0u) << "cone";
    EXPECT_EQ (pixelAt (26.8f).getARGB(), 0xFF6D6D6Du) << "cap";
    EXPECT_EQ (image.getPixelAt (46, 46).getAlpha(), 0) << "clear away from the pencil";
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
}

TEST (CurveDrawMode, TheOverlayDrawsTheStrokeInTheTextColour)
{
    DrawRig rig;
    internals (rig.editor).panelFromSkin() = true; // no ground, grain or fill under the stroke
    internals (rig.editor).veiled() = true;
    rig.nodesAt ({});
    // There is no release, so the snapshot catches the stroke while it is being drawn, before any
    // fit replaces it.
    rig.press (rig.at (-0.5f, 0.6f));
    rig.drag (rig.at (0.5f, 0.6f));
    auto snapshot = rig.editor.createComponentSnapshot (rig.editor.getLocalBounds(), true, 1.0f);
    // Away from the grid's lines (every 0.25) and the axes.
    const auto on = rig.at (0.1f, 0.6f).toInt();
    const auto pixel = snapshot.getPixelAt (on.x, on.y);
    EXPECT_NEAR (pixel.getRed(), internals (rig.editor).palette().text.getRed(), 2)
        << "the running stroke over a clear ground";
    EXPECT_NEAR (pixel.getGreen(), internals (rig.editor).palette().text.getGreen(), 2);
    EXPECT_NEAR (pixel.getBlue(), internals (rig.editor).palette().text.getBlue(), 2);
    // An alpha of 0.9 is 0.9 * 255 = 229.5. The slack of 2 here and on the colours takes up the
    // rounding of premultiplied pixels.
    EXPECT_NEAR (pixel.getAlpha(), 229, 2) << "at alpha 0.9";
    const auto off = rig.at (0.1f, -0.6f).toInt();
    EXPECT_EQ (snapshot.getPixelAt (off.x, off.y).getAlpha(), 0);
}

// The listener is called directly with an event that names the pressed component, so no real mouse
// dispatch is needed. It has to tell a sibling of the editor, which ends the phase, from a child
// inside it, which does not.
TEST (CurveDrawMode, APressOutsideTheEditorEndsTheRefinePhaseAndOneInsideDoesNot)
{
    juce::Component parent, other, child;
    for (const bool outside : { false, true })
    {
        DrawRig rig;
        parent.setSize (800, 800);
        parent.addAndMakeVisible (rig.editor);
        parent.addAndMakeVisible (other);
        rig.editor.addAndMakeVisible (child);
        rig.nodesAt ({});
        rig.strokeAlong (-0.6f, 0.6f, wiggle);
        ASSERT_EQ (rig.editor.getDrawState(), 3);

        auto& pressed = outside ? other : child;
        const shaper::test::MouseScript script{ pressed, {}, shaper::test::leftButton };
        internals (rig.editor).outsidePress()->mouseDown (script.press());
        EXPECT_EQ (rig.editor.getDrawState(), outside ? 1 : 3) << (outside ? "outside" : "a child");
        EXPECT_EQ (rig.count ("finished"), outside ? 1 : 0);
        EXPECT_GT (rig.curve.nodes.size(), 2u) << "what the stroke applied stays";
        // The parent, the sibling and the child outlive the rig of each pass, so they are detached
        // here and the next pass starts from an empty tree.
        rig.editor.removeChildComponent (&child);
        parent.removeAllChildren();
    }
}

} // namespace
