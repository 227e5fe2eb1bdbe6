/*
 * Checks how the curve editor moves its view, eases its playback marker, peeks at another curve,
 * changes models and drops its low-detail layer. A CurveViewRig owns the curve and the editor, and
 * internals() reaches the members that are not public. A zoom sets target values first and
 * animationStep() then moves the shown values towards them, so tests read the target at once and
 * the shown view after settleView(). Clock and timer callbacks are called by hand, with no message
 * loop. The domain is synced lazily by the first mapping call, so the order of calls within a test
 * matters.
 */
#include "ui/curve/CurveViewRig.h"

#include "ui/RepaintCounter.h"
#include "ui/curve/CurveEditorTestAccess.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    // A step of 1.1 from 1.9 would give 2.09, which has passed 2, so it stops on 2. Going down,
    // 2.1 / 1.1 is 1.909 and stops there as well. From 1.8 the step ends at 1.98 without crossing,
    // and from 2.0 it starts on the value and must be free to leave it, or the zoom would stick.
    TEST (CurveEditorView, AZoomStepThatCrossesTwoAndEndsNearItLandsOnTwo)
    {
        struct Case
        {
            float from, expected;
        };
        for (const auto [from, expected] :
             { Case{ 1.9f, 2.0f }, Case{ 2.0f, 2.2f }, Case{ 1.8f, 1.98f }, Case{ 2.1f, 2.0f } })
        {
            CurveViewRig rig;
            // The first sync puts the home view in place at once, so it is done before the
            // starting zoom is set.
            rig.editor.syncDomainView();
            rig.editor.setView (from, 0.5f, 0.5f);
            // Only the 2.1 case zooms out. The float comparison is exact because both sides come
            // from the same literal.
            internals (rig.editor).zoomAt ({ 250.0f, 250.0f }, from == 2.1f ? 1.0f / 1.1f : 1.1f);
            EXPECT_FLOAT_EQ (rig.editor.getView().targetZoom, expected) << "from " << from;
            EXPECT_TRUE (rig.editor.getView().animating);
            EXPECT_FALSE (rig.editor.getView().atHome);
            rig.settleView();
            EXPECT_FLOAT_EQ (rig.editor.getView().zoom, expected) << "from " << from;
        }
    }

    // The anchor is off centre on purpose. At zoom 1 its x is (120 - 250) / 248, about -0.524. A
    // zoom about the middle would leave about -0.477 under the same pixel, far outside the
    // tolerance, so the centre has to move together with the zoom.
    TEST (CurveEditorView, TheAnchorOfAZoomStaysUnderThePointer)
    {
        CurveViewRig rig;
        const juce::Point<float> anchor{ 120.0f, 340.0f };
        const auto before = rig.editor.screenToCurve (anchor);
        internals (rig.editor).zoomAt (anchor, 1.1f);
        rig.settleView();
        const auto after = rig.editor.screenToCurve (anchor);
        EXPECT_NEAR (after.x, before.x, 1e-4f);
        EXPECT_NEAR (after.y, before.y, 1e-4f);
    }

    // View centres run from 0 to 1 over the whole curve domain, and a view spans 1 / zoom of it.
    // At zoom 2 a centre of 0.75 shows 0.5 to 1, which is curve 0 to 1, so it is the only centre
    // that fits the positive quadrant.
    TEST (CurveEditorView, TheMirroredDomainNeverShowsMoreThanThePositiveQuadrant)
    {
        CurveViewRig rig (500, 500, true);
        EXPECT_FLOAT_EQ (rig.editor.getView().zoom, 1.0f) << "not synced before the first map";
        // This call does the lazy sync, so it has to stand between the two zoom checks.
        EXPECT_EQ (internals (rig.editor).visibleLeft(), 0.0f);
        EXPECT_FLOAT_EQ (rig.editor.getView().zoom, 2.0f);

        // Zooming out about every corner, and setting a wide view, keep zoom 2 and centres 0.75.
        for (const juce::Point<float> anchor : { juce::Point<float>{ 0, 500 }, { 500, 0 }, { 0, 0 }, { 250, 250 } })
        {
            // Without the limit, six notches would bring the zoom down to 2 / 1.1^6, about 1.13.
            for (int notch = 0; notch < 6; ++notch)
                internals (rig.editor).zoomAt (anchor, 1.0f / 1.1f);
            // The limit applies to the target itself, so it is read before the animation runs.
            // Limiting only the shown values would let the view drift out and come back.
            EXPECT_FLOAT_EQ (rig.editor.getView().targetZoom, 2.0f);
            EXPECT_GE (rig.editor.getView().targetCentreX, 0.75f);
            EXPECT_GE (rig.editor.getView().targetCentreY, 0.75f);
            rig.settleView();
            EXPECT_GE (internals (rig.editor).visibleLeft(), 0.0f);
            EXPECT_GE (internals (rig.editor).visibleBottom(), 0.0f);
        }
        rig.editor.setView (1.0f, 0.1f, 0.2f);
        EXPECT_FLOAT_EQ (rig.editor.getView().zoom, 2.0f);
        EXPECT_FLOAT_EQ (rig.editor.getView().centreX, 0.75f);
        EXPECT_FLOAT_EQ (rig.editor.getView().centreY, 0.75f);

        // Zoomed in further the centre may move, never so far that the origin's far side shows.
        rig.editor.setView (3.0f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ (rig.editor.getView().centreX, 0.5f / 3.0f + 0.5f);
        // The lowest centre, 0.5 / 3 + 0.5, is not exact in float, so the left edge may fall a
        // rounding error below zero.
        EXPECT_GE (internals (rig.editor).visibleLeft(), -1e-6f);
    }

    // The first sync has no earlier view to start from and jumps. Once a view is shown, a change
    // of domain sets the new home as the target and eases towards it.
    TEST (CurveEditorView, TheFirstSyncSetsHomeAtOnceALaterDomainChangeAnimates)
    {
        CurveViewRig rig (500, 500, true);
        int viewChanges = 0;
        rig.editor.onViewChanged = [&] { ++viewChanges; };
        rig.editor.syncDomainView();
        EXPECT_FLOAT_EQ (rig.editor.getView().zoom, 2.0f);
        EXPECT_FLOAT_EQ (rig.editor.getView().centreX, 0.75f);
        EXPECT_FLOAT_EQ (rig.editor.getView().centreY, 0.75f);
        EXPECT_FALSE (rig.editor.getView().animating);
        EXPECT_TRUE (rig.editor.getView().atHome);
        EXPECT_EQ (viewChanges, 1);

        // Leaves home, from 2.0 to 2.2, so that the later return is visible.
        internals (rig.editor).zoomAt ({ 400.0f, 100.0f }, 1.1f);
        rig.settleView();
        EXPECT_FALSE (rig.editor.getView().atHome);

        rig.editor.setMirroredDomain (false);
        EXPECT_FLOAT_EQ (rig.editor.getView().zoom, 2.2f) << "the domain follows lazily";
        // The mapped point is not used. The call is made because mapping brings the view in line
        // with the changed domain.
        rig.editor.curveToScreen (0.0f, 0.0f);
        EXPECT_TRUE (rig.editor.getView().atHome);
        EXPECT_TRUE (rig.editor.getView().animating);
        EXPECT_FLOAT_EQ (rig.editor.getView().targetZoom, 1.0f);
        EXPECT_GT (rig.editor.getView().zoom, 1.0f) << "animates, does not jump";
        internals (rig.editor).animationStep (16.0);
        EXPECT_GT (rig.editor.getView().zoom, 1.0f);
        EXPECT_LT (rig.editor.getView().zoom, 2.2f);
        rig.settleView();
        // The exact comparisons require the animation to end by taking on its target, not merely
        // by coming close.
        EXPECT_EQ (rig.editor.getView().zoom, 1.0f);
        EXPECT_EQ (rig.editor.getView().centreX, 0.5f);
        EXPECT_EQ (rig.editor.getView().centreY, 0.5f);
    }

    TEST (CurveEditorView, ResetViewAnimatesHomeAndStopsTheGlide)
    {
        CurveViewRig rig;
        rig.editor.setView (3.0f, 0.3f, 0.7f);
        int viewChanges = 0;
        // Installed after setView(), so the count covers the reset alone.
        rig.editor.onViewChanged = [&] { ++viewChanges; };
        rig.editor.resetView();
        // The home flag describes where the view is heading: it is set while the shown zoom is
        // still 3.
        EXPECT_TRUE (rig.editor.getView().atHome);
        EXPECT_EQ (viewChanges, 1);
        EXPECT_FLOAT_EQ (rig.editor.getView().zoom, 3.0f);
        rig.settleView();
        EXPECT_EQ (rig.editor.getView().zoom, 1.0f);
        EXPECT_EQ (rig.editor.getView().centreX, 0.5f);
        EXPECT_FALSE (rig.editor.isTimerRunning()) << "the fallback timer stops when nothing animates";
    }

    // With a clock attached, a zoom must register for frames there and leave the fallback timer
    // off, or both would advance the same animation.
    TEST (CurveEditorView, TheRenderClockDrivesTheAnimationInsteadOfTheTimer)
    {
        CurveViewRig rig;
        scope::kit::RenderClock clock;
        rig.editor.attachClock (clock);
        internals (rig.editor).zoomAt ({ 250.0f, 250.0f }, 1.1f);
        EXPECT_FALSE (rig.editor.isTimerRunning());
        EXPECT_TRUE (internals (rig.editor).renderClockActive());
        // The frame limit turns an animation that does not end into a failed check instead of a
        // hang.
        for (int frame = 0; frame < 200 && internals (rig.editor).renderClockActive(); ++frame)
            internals (rig.editor).renderClockTick (16.0);
        EXPECT_FALSE (internals (rig.editor).renderClockActive());
        EXPECT_FLOAT_EQ (rig.editor.getView().zoom, 1.1f);
    }

    // The inner scope destroys the clock in the middle of an animation. The editor has to notice
    // and start its own timer, otherwise the view would stay stuck between two zooms.
    TEST (CurveEditorView, AGoneClockHandsAnAnimationToTheTimer)
    {
        CurveViewRig rig;
        {
            scope::kit::RenderClock clock;
            rig.editor.attachClock (clock);
            internals (rig.editor).zoomAt ({ 250.0f, 250.0f }, 1.1f);
            EXPECT_FALSE (rig.editor.isTimerRunning());
        }
        EXPECT_TRUE (rig.editor.isTimerRunning());
        internals (rig.editor).timerCallback();
        EXPECT_GT (rig.editor.getView().zoom, 1.0f);
    }

    // The curve area is 4 px smaller than the component, 496 of 500, so a side of 4 px or less
    // leaves nothing to divide by. One such side is enough: 3 x 500 answers with the view centre
    // for both coordinates.
    TEST (CurveEditorView, NonFiniteViewsAndTinySizesNeverReachTheView)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        for (const auto& [width, height] :
             { std::pair{ 4, 4 }, std::pair{ 0, 0 }, std::pair{ 3, 500 }, std::pair{ 500, 2 } })
        {
            CurveViewRig rig (width, height);
            const auto c = rig.editor.screenToCurve ({ 1.0f, 1.0f });
            EXPECT_EQ (c, juce::Point<float> (0.0f, 0.0f)) << width << " x " << height << ": the view centre";
            const auto p = rig.editor.curveToScreen (0.5f, -0.5f);
            EXPECT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));
            internals (rig.editor).zoomAt ({ 1.0f, 1.0f }, 1.1f);
            rig.settleView();
            rig.editor.zoomAtCentre (1.1f);
            rig.settleView();
            EXPECT_TRUE (std::isfinite (rig.editor.getView().centreX) && std::isfinite (rig.editor.getView().centreY));
            EXPECT_TRUE (std::isfinite (rig.editor.getView().zoom));
        }
        CurveViewRig rig;
        // Each of these factors, and the anchor that is not a number, must be dropped before a
        // target is set, so no animation begins.
        for (const float factor : { nan, inf, 0.0f, -1.1f })
            internals (rig.editor).zoomAt ({ 250.0f, 250.0f }, factor);
        internals (rig.editor).zoomAt ({ nan, 250.0f }, 1.1f);
        EXPECT_FALSE (rig.editor.getView().animating);
        rig.editor.setView (nan, 0.5f, 0.5f);
        // One bad argument rejects the whole call: the zoom of 2 is valid by itself and still must
        // not be taken over.
        rig.editor.setView (2.0f, inf, nan);
        EXPECT_EQ (rig.editor.getView().zoom, 1.0f);
        EXPECT_EQ (rig.editor.getView().centreX, 0.5f);
    }
} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    // One step of 16 ms with a time constant of 20 ms covers 1 - exp(-0.8), about 55 % of the way,
    // so the marker goes from 0 to about 0.275. Each strip must hold the old and the new position,
    // or a trace of the old marker would remain.
    TEST (CurveEditorMarker, TheMarkerEasesToItsTargetRepaintingOnlyTheStripsAroundItAndItsMirror)
    {
        CurveViewRig rig;
        rig.editor.syncDomainView();
        // JUCE ignores repaint requests of an invisible component, so nothing would be recorded
        // without this.
        rig.editor.setVisible (true);
        auto& repaints = countRepaints (rig.editor);
        rig.editor.markerSource = [] { return 0.5f; };
        internals (rig.editor).markerMoving() = true;
        internals (rig.editor).animationStep (16.0);

        const float expected = 0.5f * (1.0f - std::exp (-16.0f / 20.0f));
        EXPECT_NEAR (internals (rig.editor).marker(), expected, 1e-6f);
        EXPECT_TRUE (internals (rig.editor).markerMoving());
        const float newX = 250.0f + expected * 248.0f;
        const float mirroredX = 250.0f - expected * 248.0f;
        // The marker moves from x 250 to about 318.3 and its mirror to about 181.7. With 12 px to
        // either side, rounded outwards, the strips cover 238 to 331 and 169 to 262.
        const std::vector<juce::Rectangle<int>> strips{
            { 238, 0, (int) std::ceil (newX + 12.0f) - 238, 500 },
            { (int) std::floor (mirroredX - 12.0f), 0, 262 - (int) std::floor (mirroredX - 12.0f), 500 },
        };
        EXPECT_EQ (repaints.areas, strips);

        // While the overview shows, the marker snaps to its target and repaints nothing itself.
        repaints.areas.clear();
        internals (rig.editor).overviewShown() = true;
        internals (rig.editor).animationStep (16.0);
        EXPECT_EQ (internals (rig.editor).marker(), 0.5f);
        EXPECT_FALSE (internals (rig.editor).markerMoving());
        EXPECT_TRUE (repaints.areas.empty());
        EXPECT_FALSE (internals (rig.editor).renderClockActive());
    }

    TEST (CurveEditorMarker, AMarkerWithinAQuarterPixelOfItsTargetStops)
    {
        CurveViewRig rig;
        internals (rig.editor).marker() = 0.3f;
        internals (rig.editor).markerTarget() = 0.3005f; // 0.12 px on a 496 px curve area
        internals (rig.editor).markerMoving() = true;
        internals (rig.editor).animationStep (16.0);
        // An ordinary easing step would cover only about 55 % of the gap and stop near 0.30028, so
        // exact equality shows that the marker was set on its target.
        EXPECT_EQ (internals (rig.editor).marker(), 0.3005f);
        EXPECT_FALSE (internals (rig.editor).markerMoving());
    }

    // The peek is put together by hand: the editor's own model, selection and segment go into the
    // peek members, then the model pointer moves to the other curve. While it lasts, setters must
    // not write to the curve being shown, and endPeek() restores the three saved values.
    TEST (CurveEditorPeek, APeekTakesNoEventsAndNoSettersAndEndsWithTheOwnStateBack)
    {
        CurveViewRig rig;
        model::CurveModel other;
        internals (rig.editor).setActiveNode (1);
        rig.editor.setSelection ({ 1 });
        internals (rig.editor).currentSegment() = 1;
        internals (rig.editor).peekModel() = &rig.curve;
        internals (rig.editor).peekSelection() = rig.editor.getSelection();
        internals (rig.editor).peekSegment() = internals (rig.editor).currentSegment();
        internals (rig.editor).peeking() = true;
        internals (rig.editor).model() = &other;
        // JUCE uses hitTest() to find the component under the mouse, so false lets events pass
        // through the editor.
        EXPECT_FALSE (internals (rig.editor).hitTest (250, 250));
        rig.editor.dockedNode().setTilt (0.9f);
        rig.editor.setSegmentBend (0, 0.5f, 0.5f, false);
        EXPECT_EQ (other.nodes[1].tilt, 0.5f);
        EXPECT_EQ (other.nodes[0].bendS, 0.0f);

        // An attempt to clear the selection during the peek must not cost the editor its own one,
        // which endPeek() has to give back.
        rig.editor.setSelection ({});
        rig.editor.endPeek();
        EXPECT_FALSE (internals (rig.editor).peeking());
        EXPECT_EQ (rig.editor.curveModel(), &rig.curve);
        EXPECT_EQ (rig.editor.getSelection(), std::vector<int>{ 1 });
        EXPECT_EQ (rig.editor.getCurrentSegment(), 1);
        EXPECT_TRUE (internals (rig.editor).peekSelection().empty());
        EXPECT_TRUE (internals (rig.editor).hitTest (250, 250));
    }

    // Setting the same model again keeps what still refers to it, but clears selection and hover
    // and publishes the segment once more. Another model resets the docked node, where uid 0 means
    // none, and the segment.
    TEST (CurveEditorRepoint, TheSameModelKeepsViewNodeAndSegmentAnotherStartsAfresh)
    {
        CurveViewRig rig;
        rig.editor.setView (2.0f, 0.6f, 0.4f);
        internals (rig.editor).setActiveNode (1);
        internals (rig.editor).currentSegment() = 1;
        rig.editor.setSelection ({ 0, 1 });
        // Starts at a value that is no segment, so a missing callback is not mistaken for segment
        // 0.
        int published = -1;
        rig.editor.onSegmentPublished = [&] (int s, float, float, float, float, bool) { published = s; };

        rig.editor.setModel (&rig.curve);
        EXPECT_EQ (rig.editor.getView().zoom, 2.0f);
        EXPECT_NE (internals (rig.editor).getActiveNodeUid(), 0) << "the same curve keeps its docked node";
        EXPECT_EQ (rig.editor.getCurrentSegment(), 1);
        EXPECT_TRUE (rig.editor.getSelection().empty());
        EXPECT_EQ (internals (rig.editor).hoverNode(), -1);
        EXPECT_EQ (published, 1);

        model::CurveModel other;
        rig.editor.setModel (&other);
        EXPECT_EQ (internals (rig.editor).getActiveNodeUid(), 0);
        EXPECT_EQ (rig.editor.getCurrentSegment(), 0);
        EXPECT_EQ (published, 0);
        // Called for its lazy sync. A new model jumps to its home view, unlike a change of domain
        // on the same model.
        rig.editor.curveToScreen (0.0f, 0.0f);
        EXPECT_EQ (rig.editor.getView().zoom, 1.0f) << "the new curve's home view, at once";
        EXPECT_FALSE (rig.editor.getView().animating);
    }
} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    TEST (CurveEditorLowDetail, TheSettleTimerTurnsTheLowDetailLayerOffAndRepaints)
    {
        CurveViewRig rig;
        rig.editor.setVisible (true);
        auto& repaints = countRepaints (rig.editor);
        // With low detail off, a late timer callback must not cause a repaint.
        internals (rig.editor).lodSettleTimer().timerCallback();
        EXPECT_TRUE (repaints.areas.empty()) << "nothing to settle";

        internals (rig.editor).lowDetail() = true;
        // The image is valid and the key differs from a default one, so the checks below can tell
        // that both were dropped.
        internals (rig.editor).layerImage() = juce::Image (juce::Image::ARGB, 8, 8, true);
        internals (rig.editor).layerKey().width = 42;
        internals (rig.editor).lodSettleTimer().startTimer (ui::CurveEditor::LodSettleTimer::intervalMs);
        internals (rig.editor).lodSettleTimer().timerCallback();
        EXPECT_FALSE (internals (rig.editor).lodSettleTimer().isTimerRunning());
        EXPECT_FALSE (internals (rig.editor).lowDetail());
        EXPECT_FALSE (internals (rig.editor).layerImage().isValid());
        EXPECT_TRUE (internals (rig.editor).layerKey() == ui::CurveEditor::LayerKey{});
        EXPECT_EQ (repaints.areas.size(), 1u);
    }
} // namespace
} // namespace shaper::test
