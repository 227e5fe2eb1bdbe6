/*
 * Checks how the curve editor maps between curve units and pixels, what it finds under the
 * pointer, and that its entry points run inside the model scope. The tests share a 500 by 500 view
 * in which the curve square is inset by 2 pixels, so one curve unit is 248 pixels and the centre
 * is at (250, 250). Points are put through curveToScreen() first and the resulting pixels are fed
 * to the hit tests or mouse handlers, so a wrong mapping would show up in the hit results as well.
 * Input handlers are called directly through the test access, without a window.
 */
#include "ui/curve/CurveViewRig.h"

#include "chain/Chain.h"
#include "chain/algo/AlgoCatalogue.h"
#include "curve/ChainLowering.h"
#include "curve/DisplayMapping.h"
#include "ui/SliderTestSupport.h"
#include "ui/curve/CurveEditorTestAccess.h"

namespace shaper::test
{
namespace
{
    // Returns void because ASSERT_TRUE needs that. A failed assert leaves this helper but not the
    // test that called it.
    void giveTransform (model::CurveModel& curve)
    {
        chain::Op op;
        op.setAlgoId ("xform.stretch");
        // The defaults are written first and the first control is changed afterwards; the other
        // way round the 0.5 would be overwritten and the transform might leave nodes where they
        // are.
        algo::defaultControlValues ("xform.stretch", op.values);
        op.values[0] = 0.5f;
        curve.setChain (chain::makeChain ({ op }));
        ASSERT_TRUE (model::hasTransform (curve));
    }

    TEST (CurveEditorMaps, AtHomeTheCurveSquareFillsTheInsetArea)
    {
        CurveViewRig rig;
        struct Case
        {
            float x, y, px, py;
        };
        // Screen y runs down, so its sign flips: (0.5, -0.5) goes to 250 + 0.5 * 248 = 374 in both
        // directions. The corners land on 2 and 498, the inset edges, and each point is mapped
        // back as well to check the inverse.
        for (const auto c :
             { Case{ 0, 0, 250, 250 }, Case{ -1, -1, 2, 498 }, Case{ 1, 1, 498, 2 }, Case{ 0.5f, -0.5f, 374, 374 } })
        {
            const auto p = rig.editor.curveToScreen (c.x, c.y);
            EXPECT_FLOAT_EQ (p.x, c.px) << c.x << ", " << c.y;
            EXPECT_FLOAT_EQ (p.y, c.py) << c.x << ", " << c.y;
            const auto back = rig.editor.screenToCurve (p);
            EXPECT_NEAR (back.x, c.x, 1e-6f);
            EXPECT_NEAR (back.y, c.y, 1e-6f);
        }
        // The pixel lies left of and below the square, and both coordinates are clamped on their
        // own, which gives the lower left corner.
        EXPECT_EQ (internals (rig.editor).clampedCurvePoint ({ -40.0f, 600.0f }), juce::Point<float> (-1.0f, -1.0f));
        EXPECT_EQ (internals (rig.editor).zoomPercent(), 50.0f);
        EXPECT_EQ (internals (rig.editor).visibleLeft(), -1.0f);
        EXPECT_EQ (internals (rig.editor).visibleTop(), 1.0f);
    }

    // In the mirrored domain the lower left corner of the view is the origin instead of (-1, -1).
    // A point placed beyond that corner must stop at 0 on both axes and not run into negative
    // values.
    TEST (CurveEditorMaps, ThePlacedPointOfTheMirroredDomainStaysInItsQuadrant)
    {
        CurveViewRig rig (500, 500, true);
        const auto p = internals (rig.editor).clampedCurvePoint ({ -50.0f, 900.0f });
        EXPECT_EQ (p, juce::Point<float> (0.0f, 0.0f));
        EXPECT_EQ (rig.editor.curveToScreen (0.0f, 0.0f), juce::Point<float> (2.0f, 498.0f));
    }

    TEST (CurveEditorHits, OfTwoNodesAtTheSameDistanceTheLowerIndexWins)
    {
        CurveViewRig rig;
        // The offset 0.0625 * 248 is exactly 15.5 and has an exact float value, so the two
        // distances from x = 250 are truly equal and the tie rule is what gets tested.
        rig.setPoints ({ { -1, -1 }, { -0.0625f, 0 }, { 0.0625f, 0 }, { 1, 1 } });
        struct Case
        {
            float px;
            int node;
        };
        // The inner nodes sit exactly 15.5 px either side of the centre; 18 px away is a miss.
        ASSERT_EQ (internals (rig.editor).nodeDisplayPoint (1), juce::Point<float> (234.5f, 250.0f));
        ASSERT_EQ (internals (rig.editor).nodeDisplayPoint (2), juce::Point<float> (265.5f, 250.0f));
        // Half a pixel to the right of the centre the distances are 16 and 15, so node 2 wins. At
        // 283.4 node 2 is 17.9 pixels away and hit; at 283.5 it is 18 away and missed, so the
        // radius itself is outside.
        for (const auto c :
             { Case{ 250, 1 }, Case{ 250.5f, 2 }, Case{ 249.5f, 1 }, Case{ 283.4f, 2 }, Case{ 283.5f, -1 } })
        {
            const auto hit = rig.editor.nodeAt ({ c.px, 250.0f });
            EXPECT_EQ (hit.node, c.node) << c.px;
            // Holds for the miss as well: a result with node -1 still carries the flag as true, so
            // the flag means nothing without a look at the node.
            EXPECT_TRUE (hit.atDisplayedPosition);
        }
    }

    TEST (CurveEditorHits, WithATransformANodeIsHitAtItsStoredPositionToo)
    {
        CurveViewRig rig;
        rig.setPoints ({ { -1, -1 }, { 0.6f, -0.2f }, { 1, 1 } });
        giveTransform (rig.curve);
        const auto shown = internals (rig.editor).nodeDisplayPoint (1);
        const auto stored = rig.editor.curveToScreen (0.6f, -0.2f);
        // The hit radius is below 18 pixels, so with more than 40 between the two positions their
        // hit areas cannot overlap. Each probe below can then be answered by one position alone.
        ASSERT_GT (shown.getDistanceFrom (stored), 40.0f) << "the transform moves the node";

        const auto atStored = rig.editor.nodeAt (stored);
        EXPECT_EQ (atStored.node, 1);
        EXPECT_FALSE (atStored.atDisplayedPosition);
        const auto atShown = rig.editor.nodeAt (shown);
        EXPECT_EQ (atShown.node, 1);
        EXPECT_TRUE (atShown.atDisplayedPosition);
    }

    // The height comes from displayedCurveAt() so that the probe sits on the curve as drawn. A
    // probe 5 pixels off still hits and one 30 pixels off misses, while segmentUnderX() looks at x
    // alone and takes a pixel left of the view as the curve's first segment.
    TEST (CurveEditorHits, SegmentsAreHitNearTheDisplayedCurveOnly)
    {
        CurveViewRig rig;
        rig.setPoints ({ { -1, -1 }, { 0, 0.5f }, { 1, 1 } });
        const float y = rig.editor.curveToScreen (-0.5f, internals (rig.editor).displayedCurveAt (-0.5f)).y;
        const float x = rig.editor.curveToScreen (-0.5f, 0.0f).x;
        EXPECT_EQ (rig.editor.segmentAt ({ x, y + 5.0f }), 0);
        EXPECT_EQ (rig.editor.segmentAt ({ x, y - 30.0f }), -1);
        const float x2 = rig.editor.curveToScreen (0.6f, 0.0f).x;
        const float y2 = rig.editor.curveToScreen (0.6f, internals (rig.editor).displayedCurveAt (0.6f)).y;
        EXPECT_EQ (rig.editor.segmentAt ({ x2, y2 }), 1);
        EXPECT_EQ (internals (rig.editor).segmentUnderX ({ x2, 0.0f }), 1) << "ignores y";
        EXPECT_EQ (internals (rig.editor).segmentUnderX ({ -20.0f, 0.0f }), 0) << "clamped to the curve";
    }

    TEST (CurveEditorHits, HoverFollowsMovesAndStaysWhenThePointerLeaves)
    {
        CurveViewRig rig;
        rig.setPoints ({ { -1, -1 }, { 0, 0.5f }, { 1, 1 } });
        MouseScript mouse{ rig.editor, {}, {} };
        const auto nodePoint = rig.editor.curveToScreen (0.0f, 0.5f);

        // The node lies on the curve, so a segment is under the pointer too. The node comes first
        // and the segment hover stays at -1.
        internals (rig.editor).mouseMove (mouse.event (nodePoint, {}, false));
        EXPECT_EQ (internals (rig.editor).hoverNode(), 1);
        EXPECT_EQ (internals (rig.editor).hoverSegment(), -1);
        EXPECT_EQ (rig.editor.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

        const float x = rig.editor.curveToScreen (-0.5f, 0.0f).x;
        const float y = rig.editor.curveToScreen (-0.5f, internals (rig.editor).displayedCurveAt (-0.5f)).y;
        internals (rig.editor).mouseMove (mouse.event ({ x, y }, {}, false));
        EXPECT_EQ (internals (rig.editor).hoverNode(), -1);
        EXPECT_EQ (internals (rig.editor).hoverSegment(), 0);
        EXPECT_EQ (rig.editor.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));

        // Leaving does not clear the hover; the next move does. The point (450, 450) is about
        // (0.81, -0.81) in curve units, far below the curve, so both the hover and the cursor go
        // back to nothing.
        internals (rig.editor).mouseExit (mouse.event ({ 600.0f, 600.0f }, {}, false));
        EXPECT_EQ (internals (rig.editor).hoverSegment(), 0);

        internals (rig.editor).mouseMove (mouse.event ({ 450.0f, 450.0f }, {}, false));
        EXPECT_EQ (internals (rig.editor).hoverSegment(), -1);
        EXPECT_EQ (rig.editor.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    }

    // Wraps the model scope with a counter and a depth. Each entry must open at least one scope,
    // nested ones being allowed, and the change callbacks must not fire while the depth is 0.
    TEST (CurveEditorHits, HandlersClockStepsAndDockedSettersRunInsideTheModelScope)
    {
        CurveViewRig rig;
        // The docked node setters act on the active node, so one has to be chosen before the tilt
        // and pad entries run.
        internals (rig.editor).setActiveNode (1);
        int scopes = 0;
        int depth = 0;
        int notifiedOutside = 0;
        rig.editor.modelScope = [&] (const std::function<void()>& body)
        {
            ++scopes;
            ++depth;
            // The editor's work is in the body, so a scope that did not call it would count
            // correctly and change nothing. The tilt check at the end covers that.
            body();
            --depth;
        };
        rig.editor.onActiveNodeChanged = [&] { notifiedOutside += depth == 0 ? 1 : 0; };
        rig.editor.onCurveEdited = [&] { notifiedOutside += depth == 0 ? 1 : 0; };
        MouseScript mouse{ rig.editor, {}, {} };
        auto image = juce::Image (juce::Image::ARGB, 500, 500, true);
        juce::Graphics g (image);

        const std::pair<const char*, std::function<void()>> entries[] = {
            { "mouseMove",
              [&] {
                  internals (rig.editor).mouseMove (mouse.event ({ 250.0f, 250.0f }, {}, false));
              } },
            { "paint", [&] { internals (rig.editor).paint (g); } },
            { "timer", [&] { internals (rig.editor).timerCallback(); } },
            { "clock", [&] { internals (rig.editor).renderClockTick (16.0); } },
            { "tilt", [&] { rig.editor.dockedNode().setTilt (0.7f); } },
            { "pad", [&] { rig.editor.dockedNode().moveFromPad (0.2f, 0.1f); } },
            { "bend", [&] { rig.editor.setSegmentBend (0, 0.5f, 0.0f, true); } },
        };
        for (const auto& [name, entry] : entries)
        {
            const int before = scopes;
            entry();
            EXPECT_GE (scopes, before + 1) << name;
        }
        // Every scope that was opened has been closed again, so no entry left the depth raised for
        // the ones after it.
        EXPECT_EQ (depth, 0);
        EXPECT_EQ (notifiedOutside, 0);
        EXPECT_NE (rig.node (1).tilt, 0.5f) << "the bodies ran";
    }
} // namespace
} // namespace shaper::test
