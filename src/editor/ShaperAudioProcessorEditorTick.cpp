/*
 * Runs one frame of the editor's display. tickFrame polls the modifiers, Escape and the shown
 * stage once into a Frame, then hands it to the FrameSteps functions in a fixed order. Many steps
 * compare a live value with the one remembered in tickState and repaint only on a difference. The
 * order carries data: motionInFlight is stored before the spectrum overlay reads it, and the
 * curve's motion rate is set before later steps ask whether it is running. Repaints held by the
 * children's image caches are flushed after everything else.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/KeyState.h"
#include "params/ParamIds.h"
#include "processor/QualityPreset.h"
#include "processor/ShaperAudioProcessor.h"
#include "processor/audio/AudioEngine.h"
#include "ui/PaintDim.h"
#include "ui/PhasedImageCache.h"
#include "ui/skin/Palette.h"

#include <algorithm>
#include <cmath>

namespace shaper
{
namespace
{
    // The curve editor runs at the motion rate while a curve drag lasts and this long after the
    // processor last published curves.
    constexpr double motionHoldMs = 140.0;
    // This is measured on the square root taken in curveUsage, so 0.02 corresponds to a bin at
    // 0.0004 of the peak.
    constexpr double usageLiveLevel = 0.02;
    // About 15 repaints a second at most.
    constexpr double usageRepaintMs = 66.667;
    // Two repaint intervals. A backlog this long is dropped rather than worked off.
    constexpr double usageResetMs = 133.333;
    constexpr float detailOnAlpha = 1.0f;
    constexpr float detailOffAlpha = 0.35f;
    // A host tempo at or below this is taken as no usable tempo.
    constexpr double minimumTempo = 1.0;
    constexpr double tempoStep = 0.01;
    constexpr float scrollWindowMinMs = 5.0f;
    constexpr float scrollWindowMaxMs = 4000.0f;

    bool lentTo (const ui::DockBroker& broker, const char* title)
    {
        // False as well while no claim holds the dock.
        const auto* claim = broker.activeClaim();
        return claim != nullptr && claim->title == title;
    }

    // A claim reads its target into the docked control when it is installed; running that again
    // brings the control up to date with a target that changed meanwhile.
    void refreshClaim (ui::DockClaim* claim)
    {
        // Null is accepted, so callers can pass activeClaim() straight in.
        if (claim != nullptr && claim->onInstall)
            claim->onInstall();
    }

    float readRaw (const std::atomic<float>* value, float absent)
    {
        // A relaxed load is enough, because the value stands alone and no other data is read on
        // the strength of it. A null pointer yields the caller's fallback.
        return value != nullptr ? value->load (std::memory_order_relaxed) : absent;
    }
} // namespace

// The frame tick's steps, in the order they run. Each step is one small piece of the frame; what a
// child component animates by itself stays in that child.
struct ShaperAudioProcessorEditor::FrameSteps
{
    using Editor = ShaperAudioProcessorEditor;

    struct Frame
    {
        double dtMs = 0.0;
        double nowMs = 0.0;
        juce::ModifierKeys mods;
        bool escape = false;
        int shownStage = -1;
    };

    // 1
    static void staleFramesAndKeyRing (Editor& e, const Frame&)
    {
        e.curveSide.checkStaleFrames();
        e.keyRouting.updateKeyRing();
    }

    // 2
    static void curveMotionBoost (Editor& e, const Frame& frame)
    {
        const bool curveHeld = e.curveEditor.getDragNode() >= 0 || e.curveEditor.getDragSegment() >= 0;
        // The revision is tested only for being different, so narrowing it to 32 bits and wrapping
        // round do no harm.
        const auto count = (std::uint32_t) e.processor.curveBridge().getCurvesRevision();
        if (count != e.lastPublicationCount)
        {
            e.lastPublicationCount = count;
            e.lastPublicationMs = frame.nowMs;
        }
        // Renewing the time throughout a drag makes the hold period start when the drag ends, not
        // when it began.
        if (curveHeld)
            e.lastPublicationMs = frame.nowMs;
        // With the last publication at 1000 ms and no drag, motion is still on at 1139 ms and goes
        // off at 1140 ms.
        e.curveMotion.setMotion (curveHeld || frame.nowMs - e.lastPublicationMs < motionHoldMs);
    }

    // 3
    static void motionInFlight (Editor& e, const Frame&)
    {
        bool any = false;
        // The search ends at the first stage in motion, since one is enough.
        for (int stage = 0; stage < numStages && !any; ++stage)
            any = e.processor.motion().motionInFlight (stage);
        // Stored before the early return, so that a later step also learns that motion has
        // stopped.
        e.tickState.motionInFlight = any;
        if (!any)
            return;
        for (auto& pad : e.warpPads)
            pad.repaint();
        e.dockedGizmo.repaint();
    }

    // 4
    static void fullAreaPopup (Editor& e, const Frame&)
    {
        if (!e.overlayLayer.fullAreaPopupShowing())
            return;
        // The pop-up polls Escape and Alt itself; only its closing asks more of the frame.
        if (!e.overlayLayer.getFullAreaPopup()->pollKeys() || e.overlayLayer.fullAreaPopupShowing())
            return;
        // Reached only on the frame in which the pop-up closes. If the docked control is on the
        // curve, it then reads its target again.
        if (lentTo (e.dockBroker, "curve"))
            refreshClaim (e.dockBroker.activeClaim());
    }

    // 5
    static void frameGridEditor (Editor& e, const Frame& frame)
    {
        if (e.frameGridEditor != nullptr)
            e.frameGridEditor->tick (frame.escape);
    }

    // 6
    static void fullScopeMode (Editor& e, const Frame& frame)
    {
        if (!e.editorState.fullScope())
            return;
        // Anything that opens over the editor ends full scope, just as Escape does.
        const bool transientUp = e.overlayLayer.fullAreaPopupShowing() || e.morphPad.isVisible() ||
                                 (e.frameGridEditor != nullptr && e.frameGridEditor->isEditorOpen());
        if (frame.escape || transientUp)
            e.scopes.fullScopeMode().setFullScope (false);
    }

    // 7
    static void scopeTaps (Editor& e, const Frame&)
    {
        const auto& feed = e.processor.getTapFeed();
        // The published request itself is compared, not a remembered copy, so the taps are applied
        // again whichever side of the comparison changed.
        if (feed.probeStageRequest.load (std::memory_order_relaxed) == e.editorState.editedStage() &&
            feed.tap2.load (std::memory_order_relaxed) == e.scopes.scopeSideCode())
            return;
        e.scopes.applyScopeTaps();
        e.scopes.updateScopeVisuals();
        if (e.editorState.fullScope())
            e.scopes.fullScopeMode().publishFullScopeValues();
    }

    // 8: the first-run sequence arms once the editor is on screen and shows the next notice on a
    // frame with no pop-up open.
    static void startupNotice (Editor& e, const Frame&) { e.overlayLayer.runStartupSequence(); }

    // 8 (the keys): focus left on the holding window comes back to the editor.
    static void keyboardFocus (Editor& e, const Frame&) { e.dialogHost.reclaimKeyboardFocus(); }

    // 9
    static void popups (Editor& e, const Frame& frame)
    {
        e.overlayLayer.pollPopupCloses();
        // Escape dismisses the pop-out before the sync below, which therefore works from the
        // closed state in the same frame. A negative node means no pop-out is open.
        if (frame.escape && e.eqDock.getSpectrumOverlay().eqPopoutNode() >= 0)
            e.eqDock.getSpectrumOverlay().dismissEqPopout();
        e.eqDock.getSpectrumOverlay().syncEqPopout();
    }

    // 10
    static void spectrumOverlayHold (Editor& e, const Frame&) { e.eqDock.advanceOverlayHold(); }

    // 11
    static void tourKeys (Editor& e, const Frame&) { e.overlayLayer.getTourOverlay().pollKeys(); }

    // 12
    static void stageOverview (Editor& e, const Frame& frame)
    {
        auto& overview = e.stageOverview;
        if (!overview.isVisible())
            return;
        // A pop-up closes only an unpinned overview; Escape closes a pinned one too.
        const bool transientUp = e.morphPad.isVisible() || e.overlayLayer.fullAreaPopupShowing();
        if (frame.escape || (!overview.isPinned() && transientUp))
        {
            e.editorState.setOverviewHovered (false);
            e.setOverviewPinned (false);
        }
    }

    // 12 (the glyph's pull) and 13
    static void stageGlyphAndLinkBadge (Editor& e, const Frame&) { e.stageSide.followEditedStageViews(); }

    // 14: the stage peek follows the pointer over the stage overview. Other peeks (a held stage
    // key, a curve drag's resume) are left alone while the overview is hidden: only the end of an
    // overview peek is sent.
    static void overviewPeek (Editor& e, const Frame&)
    {
        // peekFromOverview records that the current peek came from the overview. It lets the
        // hidden branch send -1 exactly once and then stay quiet.
        auto& state = e.tickState;
        if (e.stageOverview.isVisible())
        {
            e.peekStage (e.stageOverview.hoveredStage());
            state.peekFromOverview = true;
        }
        else if (state.peekFromOverview)
        {
            state.peekFromOverview = false;
            e.peekStage (-1);
        }
    }

    // 15
    static void escapeWithPads (Editor& e, const Frame& frame)
    {
        // A single Escape hides the pads whichever of the three is up.
        if (frame.escape && (e.morphPad.isVisible() || e.gridPad.isVisible() || e.miniGrid.isOpen()))
            e.keyRouting.hidePads();
    }

    // 16
    static void drawKey (Editor& e, const Frame& frame)
    {
        auto& curve = e.curveEditor;
        curve.tickDraw();
        // With a modifier down, the key counts as not held, so a key combination that includes it
        // does not start drawing.
        const bool anyModifier = frame.mods.isShiftDown() || frame.mods.isCtrlDown() || frame.mods.isAltDown();
        const bool held = ui::isKeyDownNow (ui::drawKeyCode()) && !anyModifier;
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // With nothing focused the cast yields null and this is false.
        const bool textFocus = dynamic_cast<juce::TextEditor*> (focused) != nullptr;
        auto* under = ui::componentUnderPointer();
        // The pointer may rest on one of the curve editor's children, which still counts as being
        // over the curve.
        const bool over = under != nullptr && (under == &curve || curve.isParentOf (under));
        curve.pollDrawKey (held, over, textFocus);
        if (frame.escape && curve.isDrawMode())
            curve.setDrawMode (false);
    }

    // 17
    static void scopeEye (Editor& e, const Frame& frame)
    {
        // The frame time is in milliseconds and the blink wants seconds. The eye is repainted only
        // when the blink reports a change.
        if (e.scopeEye.advanceBlink (frame.dtMs / 1000.0))
            e.scopeEye.repaint();
    }

    // 18
    static void headerButtons (Editor& e, const Frame&)
    {
        e.levelStrip.refreshCeilingButton();
        e.levelStrip.refreshQualityBox();
        e.refreshUndoButtons();
    }

    // 19
    static void curveUsage (Editor& e, const Frame& frame)
    {
        // The shown stage is stored for the meters even when it is no real stage; usage then stays
        // at zero and the display winds down.
        auto& levels = e.processor.model().getLevelMeters();
        const int stage = frame.shownStage;
        levels.selectedStage.store (stage, std::memory_order_relaxed);
        double usage = 0.0;
        if (isStageId (stage))
        {
            const float peak = levels.displayPeak[(size_t) stage].load (std::memory_order_relaxed);
            // A near-silent stage counts as unused, which also keeps the division below away from
            // zero.
            if (peak > 1.0e-6f)
            {
                float highest = 0.0f;
                for (const auto& bin : levels.display[(size_t) stage])
                    highest = std::max (highest, bin.load (std::memory_order_relaxed));
                // A highest bin of 0.25 against a peak of 1.0 gives 0.5, so the root lifts low
                // levels. Bins and peak are loaded one by one and may not belong together, hence
                // the clamp.
                usage = std::sqrt (std::clamp ((double) highest / peak, 0.0, 1.0));
            }
        }
        auto& state = e.tickState;
        const bool live = usage > usageLiveLevel;
        const bool overviewUp = e.stageOverview.isVisible() || e.stageOverview.isPinned();
        // Testing the previous state as well gives one more pass after the signal fades, which
        // draws the emptied display.
        if ((live || state.usageLive) && !overviewUp)
        {
            state.usageAccumulatorMs += frame.dtMs;
            if (state.usageAccumulatorMs >= usageRepaintMs || !live)
            {
                // The remainder is carried over to keep the average rate: 70 ms leaves about 3.3
                // ms. At 140 ms the total is reset to zero. When the signal has just faded at 20
                // ms, the subtraction would go negative, so it stops at zero.
                state.usageAccumulatorMs = state.usageAccumulatorMs >= usageResetMs
                                               ? 0.0
                                               : std::max (state.usageAccumulatorMs - usageRepaintMs, 0.0);
                e.curveEditor.markHeatStale();
                // A running curve motion repaints the editor by itself, so marking the heat stale
                // is enough then.
                if (!e.curveMotion.isRunning())
                    e.curveEditor.repaint();
                ++state.usageRepaints;
            }
        }
        // Updated even while the overview is up and nothing is drawn, so the next frame compares
        // with the true last state.
        state.usageLive = live;
    }

    // 20-22
    static void analysisFeed (Editor& e, const Frame&)
    {
        e.scopes.prepareAnalysisViews();
        e.scopes.followAnalysisIdle();
        e.scopes.feedAnalysisViews();
    }

    // 23
    static void layerBInUse (Editor& e, const Frame&)
    {
        const bool inUse = e.processor.model().anyStageUsesChanInd();
        // Only the change from none to some, or back, refreshes the edit target.
        if (inUse == e.tickState.layerBInUse)
            return;
        e.tickState.layerBInUse = inUse;
        e.curveSide.refreshEditTarget();
    }

    // 24
    static void resetClusterFlash (Editor& e, const Frame& frame) { e.resetCluster.tickFlash (frame.dtMs); }

    // 25
    static void spectrumOverlayRepaint (Editor& e, const Frame& frame)
    {
        // Uses the motion flag stored by motionInFlight earlier in this frame, so it has to run
        // after that step.
        e.eqDock.refreshSpectrumOverlay (frame.dtMs, frame.nowMs, e.tickState.motionInFlight);
    }
    // 26: the undo and redo buttons follow the history once they draw their state.

    // 27
    static void smoothSyncText (Editor& e, const Frame&)
    {
        // The text depends on the whole part only: moving from 3.2 to 3.9 changes nothing, while
        // reaching 4.0 updates it.
        const int whole = (int) std::floor (readRaw (e.rawSmoothSync, 0.0f));
        if (whole == e.tickState.smoothSyncSeen)
            return;
        e.tickState.smoothSyncSeen = whole;
        e.smoothKnob.updateText();
    }

    // 28
    static void modifierDisplay (Editor& e, const Frame& frame)
    {
        // Ctrl takes precedence. With both keys down, only the Ctrl display is on.
        const bool alt = frame.mods.isAltDown() && !frame.mods.isCtrlDown();
        const bool ctrl = frame.mods.isCtrlDown();
        e.tickState.altDisplay = alt;
        e.tickState.ctrlDisplay = ctrl;
        auto show = [alt, ctrl] (zemra::DualXYControl& control)
        {
            // The step runs every frame, so the comparison prevents a repaint unless a key state
            // really changed.
            if (control.options().altKey == alt && control.options().ctrlKey == ctrl)
                return;
            control.options().altKey = alt;
            control.options().ctrlKey = ctrl;
            control.repaint();
        };
        show (e.dockedGizmo);
        show (e.curveEditor.getSegmentPad());
        for (auto& pad : e.warpPads)
            show (pad);
    }

    // 29
    static void tameGlyph (Editor& e, const Frame&) { e.tameGlyph.repaintIfFaceChanged(); }

    // 30
    static void padsSeeThrough (Editor& e, const Frame& frame)
    {
        auto& state = e.tickState;
        // Looking through hides the pads, so the current state has to count as "pads up";
        // otherwise the mode would switch itself off on the next frame.
        const bool padsUp = e.morphPad.isVisible() || e.gridPad.isVisible() || state.padsSeeThrough;
        // A null source tells JUCE that the point is in screen coordinates.
        const auto pointer = e.content.getLocalPoint (nullptr, ui::pointerOnScreen());
        const bool inside = e.padSide.padsRevealArea().contains (pointer);
        const bool curveDrag = e.curveEditor.getDragNode() >= 0 || e.curveEditor.getDragSegment() >= 0;
        // A drag that began while looking through keeps looking through until Alt goes.
        const bool on = frame.mods.isAltDown() && padsUp && (inside || (state.padsSeeThrough && curveDrag));
        // While the mode stays on, the pads are hidden again each frame, because other steps keep
        // syncing them.
        if (on == state.padsSeeThrough)
        {
            if (on)
                e.padSide.hidePadsForSeeThrough();
            return;
        }
        state.padsSeeThrough = on;
        e.curveEditor.setPadsSeeThrough (on);
        if (on)
        {
            e.padSide.hidePadsForSeeThrough();
            return;
        }
        // On leaving the mode, the two syncs bring the grid and the morph pad back in line with
        // the current state.
        e.padSide.syncFrameGrid();
        e.padSide.syncMorphPad();
    }

    // 31
    static void segmentBendFace (Editor& e, const Frame& frame)
    {
        auto& docked = e.dockedGizmo;
        auto& curve = e.curveEditor;
        const bool onCurveClaim = lentTo (e.dockBroker, "curve");
        // The docked control drives the selected segment's bend while no node is active on it.
        const bool bendTarget = curve.dockedNode().index() < 0;
        const bool on = frame.mods.isCtrlDown() && frame.mods.isAltDown() && onCurveClaim && bendTarget;
        auto& state = e.tickState;
        if (!on)
        {
            // With the bend face not in use there is nothing to restore, which is the case on
            // nearly all frames.
            if (!state.bendFace)
                return;
            state.bendFace = false;
            // The bend face replaced the control's face and its move callback. The claim is
            // therefore adopted again first, and only then reads its values. If another claim has
            // taken the dock meanwhile, the refresh alone is done.
            if (onCurveClaim)
                e.dockBroker.readoptActive();
            refreshClaim (e.dockBroker.activeClaim());
            return;
        }
        // Face, callback and position are set again on every frame the keys are held, so the
        // control follows a segment that is changed elsewhere.
        state.bendFace = true;
        docked.setFace (bendFace());
        // The captured reference is to the editor's own curve editor, not to a local of this step,
        // so the callback stays usable after the step returns.
        docked.callbacks().onMainMoved = [&curve] (float x, float y)
        {
            // The segment is looked up at each move, so a new selection takes effect without
            // setting the callback again.
            const int segment = curve.getCurrentSegment();
            curve.setSegmentHeightTaperAt (segment, x, y);
        };
        const auto [taper, height] = curve.currentSegmentTaperHeight();
        docked.setPosition (taper, height);
    }

    static const zemra::DualXYFace& bendFace()
    {
        // Built once, on first use, and shared from then on. normalise() runs after all the fields
        // are filled in.
        static const zemra::DualXYFace face = []
        {
            zemra::DualXYFace f;
            f.kind = zemra::DualXYFace::pad;
            f.xCaption = "RAMP";
            f.yCaption = "HEIGHT";
            f.name = "TAPER";
            f.unipolar = true;
            f.normalise();
            return f;
        }();
        return face;
    }

    // 32
    static void eqNodeDock (Editor& e, const Frame& frame) { e.eqDock.followEqNodeDock (frame.mods); }

    // 33-34
    static void levelMeters (Editor& e, const Frame& frame)
    {
        e.levelStrip.updateLevelMeters (frame.dtMs);
        e.curveSide.updateDriveGlow();
        e.curveSide.updateDynamicsActivity();
        e.levelStrip.updateGainReductionReadout (frame.dtMs);
    }

    // 35
    static void overSlope (Editor& e, const Frame&)
    {
        // This step, curveMotionBoost and curveView each remember their own count. With a shared
        // one, the first to run would use up the change and the others would miss it.
        const auto count = (std::uint32_t) e.processor.curveBridge().getCurvesRevision();
        if (count == e.tickState.overSlopePublicationSeen)
            return;
        e.tickState.overSlopePublicationSeen = count;
        e.overSlopeSlider.repaint();
        if (lentTo (e.dockBroker, "over"))
        {
            refreshClaim (e.dockBroker.activeClaim());
            e.dockedGizmo.repaint();
        }
    }

    // 36
    static void glideDot (Editor& e, const Frame& frame)
    {
        auto& docked = e.dockedGizmo;
        if (!lentTo (e.dockBroker, "smooth") || !docked.isVisible())
            return;
        // One trip of the dot takes six glide times, kept between half a second and five seconds.
        const double period = std::clamp (6.0 * (double) e.glideSeconds(), 0.5, 5.0);
        e.tickState.glidePhase = (float) std::fmod (e.tickState.glidePhase + frame.dtMs * 0.001 / period, 1.0);
        // While a mouse button is down on the control or its children, the target is not read
        // back, so a drag is not overwritten.
        if (!docked.isMouseButtonDown (true) && lentTo (e.dockBroker, "smooth"))
            refreshClaim (e.dockBroker.activeClaim());
        docked.repaint();
    }
    // 37-40
    static void clipDisplays (Editor& e, const Frame& frame)
    {
        e.levelStrip.updateClipGlow (frame.dtMs);
        e.levelStrip.updateClipOvers (frame.dtMs, frame.nowMs);
        e.levelStrip.updateCeilingFlashes (frame.dtMs);
        e.centreClipBands.updateFade (frame.dtMs);
    }

    // 41
    static void scrollWindowByTempo (Editor& e, const Frame&) { e.syncScopeWindowToTempo(); }

    // 42
    static void detailSections (Editor& e, const Frame&)
    {
        // Each section remembers what it last showed as 0 or 1, and the components are touched
        // only on a change. Any other remembered value forces the first pass through.
        auto dim = [] (int& shown, bool on, std::initializer_list<juce::Component*> components)
        {
            if (shown == (on ? 1 : 0))
                return;
            shown = on ? 1 : 0;
            for (auto* component : components)
                ui::setPaintDim (*component, on ? detailOnAlpha : detailOffAlpha);
        };
        auto& state = e.tickState;
        auto& controls = e.levelStrip.controls();
        dim (state.inDetailOn, readRaw (e.rawInDpOn, 0.0f) > 0.5f,
             { &controls.dpCutoff(), &controls.dpAmount(), &controls.dpMixKnob(), &e.captions[7], &e.captions[9],
               &e.captions[10] });
        dim (state.outDetailOn, readRaw (e.rawOutDpOn, 0.0f) > 0.5f,
             { &controls.outDpCutoff(), &controls.outDpAmount(), &controls.outDpCharacter(),
               &controls.outDpCutoffLabel(), &controls.outDpAmountLabel(), &controls.outDpCharacterLabel() });
        // This follows the state the processor reports, while the two sections above read a raw
        // parameter value.
        dim (state.dcEngagedShown, e.processor.dcBlockerEngaged(), { &controls.dcBlockBtn() });
    }

    // 43
    static void shapeGlyphs (Editor& e, const Frame&)
    {
        e.bipolarGlyph.repaintIfMoved();
        e.compGlyph.repaintIfMoved();
    }

    // 44
    static void symmetryMark (Editor& e, const Frame&) { e.syncSymWarpFull(); }

    // 45
    static void outputPeakReadout (Editor& e, const Frame& frame)
    {
        e.levelStrip.updateOutputPeakReadout (frame.nowMs);
    }

    // 46
    static void morphPad (Editor& e, const Frame&)
    {
        e.padSide.syncFrameGrid();
        e.padSide.syncMorphPad();
        e.miniGrid.tick();
    }

    // 47
    static void editRevision (Editor& e, const Frame&)
    {
        // Several revisions between two frames lead to a single refresh, since only the latest
        // number is compared.
        const int revision = e.processor.frames().ghostRevision.load (std::memory_order_relaxed);
        if (revision == e.tickState.editRevisionSeen)
            return;
        e.tickState.editRevisionSeen = revision;
        e.curveSide.refreshEditTarget();
        e.padSide.syncWarpPadDots();
        e.curveEditor.repaint();
    }

    // 48
    static void inputPeakReadout (Editor& e, const Frame& frame) { e.levelStrip.updateInputPeakReadout (frame.nowMs); }

    // 49
    static void curveView (Editor& e, const Frame&)
    {
        const auto count = (std::uint32_t) e.processor.curveBridge().getCurvesRevision();
        if (count == e.tickState.curveViewPublicationSeen)
            return;
        e.tickState.curveViewPublicationSeen = count;
        // With the curve motion running, the repaint comes from there. The pad dots are synced in
        // both cases.
        if (!e.curveMotion.isRunning())
            e.curveEditor.repaint();
        e.padSide.syncWarpPadDots();
    }

    // 50
    static void stereoRing (Editor& e, const Frame&) { e.stageSide.refreshStereoRing(); }

    // 51
    static void flushHeldRepaints (Editor& e)
    {
        // Only direct children of the content are visited. A child with no cached image, or with
        // another kind of cache, fails the cast and is skipped.
        for (auto* child : e.content.getChildren())
            if (auto* cache = dynamic_cast<ui::PhasedImageCache*> (child->getCachedComponentImage()))
                cache->flushHeldRepaint();
    }
};

void ShaperAudioProcessorEditor::renderClockTick (double elapsedMs)
{
    // The elapsed time comes from the render clock, and the absolute time from JUCE's
    // high-resolution counter. Steps use the first to advance animations and the second to measure
    // ages.
    tickFrame (elapsedMs, juce::Time::getMillisecondCounterHiRes());
}

void ShaperAudioProcessorEditor::tickFrame (double dtMs, double nowMs)
{
    using Steps = FrameSteps;

    // The held repaints go out however the frame ends.
    struct FlushAtEnd
    {
        ShaperAudioProcessorEditor& editor;
        // The object is created before the first step and destroyed after the last statement, so
        // repaints asked for by any step, and by the background check at the end, are included.
        ~FlushAtEnd() { Steps::flushHeldRepaints (editor); }
    } flushAtEnd{ *this };

    Steps::Frame frame;
    frame.dtMs = dtMs;
    frame.nowMs = nowMs;
    // Read once, so a key released in the middle of a frame cannot make two steps disagree.
    frame.mods = ui::modifiersNow();
    // Every poller of the frame sees the same answer, so one poll serves them all.
    frame.escape = ui::escapePressed();
    // Fixed for the whole frame. A peek that overviewPeek starts later in the frame reaches the
    // usage display on the next one.
    frame.shownStage = editorState.peekedOrEditedStage();

    Steps::staleFramesAndKeyRing (*this, frame);
    Steps::curveMotionBoost (*this, frame);
    Steps::motionInFlight (*this, frame);
    Steps::fullAreaPopup (*this, frame);
    Steps::frameGridEditor (*this, frame);
    Steps::fullScopeMode (*this, frame);
    Steps::scopeTaps (*this, frame);
    Steps::startupNotice (*this, frame);
    Steps::keyboardFocus (*this, frame);
    Steps::popups (*this, frame);
    Steps::spectrumOverlayHold (*this, frame);
    Steps::tourKeys (*this, frame);
    Steps::stageOverview (*this, frame);
    Steps::stageGlyphAndLinkBadge (*this, frame);
    Steps::overviewPeek (*this, frame);
    Steps::escapeWithPads (*this, frame);
    Steps::drawKey (*this, frame);
    Steps::scopeEye (*this, frame);
    Steps::headerButtons (*this, frame);
    Steps::curveUsage (*this, frame);
    Steps::analysisFeed (*this, frame);
    Steps::layerBInUse (*this, frame);
    Steps::resetClusterFlash (*this, frame);
    Steps::spectrumOverlayRepaint (*this, frame);
    Steps::smoothSyncText (*this, frame);
    Steps::modifierDisplay (*this, frame);
    Steps::tameGlyph (*this, frame);
    Steps::padsSeeThrough (*this, frame);
    Steps::segmentBendFace (*this, frame);
    Steps::eqNodeDock (*this, frame);
    Steps::levelMeters (*this, frame);
    Steps::overSlope (*this, frame);
    Steps::glideDot (*this, frame);
    Steps::clipDisplays (*this, frame);
    Steps::scrollWindowByTempo (*this, frame);
    Steps::detailSections (*this, frame);
    Steps::shapeGlyphs (*this, frame);
    Steps::symmetryMark (*this, frame);
    Steps::outputPeakReadout (*this, frame);
    Steps::morphPad (*this, frame);
    Steps::editRevision (*this, frame);
    Steps::inputPeakReadout (*this, frame);
    Steps::curveView (*this, frame);
    Steps::stereoRing (*this, frame);
    // A tune change in the background redraws the whole content, not just one child.
    if (skinBackground.followTuneChanges())
        content.repaint();
}

void ShaperAudioProcessorEditor::syncScopeWindowToTempo()
{
    // In free mode the window length is not tied to the tempo and is left as it is.
    if (editorState.freeWindow())
        return;
    const double tempo = processor.audioEngine().hostTempo();
    // Without a usable tempo the last window stays. Differences of up to 0.01 are ignored, so tiny
    // tempo jitter does not resize the window frame after frame.
    if (tempo <= minimumTempo || std::abs (tempo - tickState.tempoUsed) <= tempoStep)
        return;
    tickState.tempoUsed = tempo;
    static constexpr double beatsByIndex[]{ 0.25, 0.5, 1.0, 2.0, 4.0, 8.0 };
    // The setting counts from 1, and the clamp keeps the lookup inside the table of six.
    const int index = std::clamp (scopes.editScopeValues().beatsIndex, 1, 6);
    // Index 3 is one beat, which at 120 beats per minute lasts 1.0 x 60000 / 120 = 500 ms.
    const double windowMs = beatsByIndex[index - 1] * 60000.0 / tempo;
    // Eight beats at 60 beats per minute would be 8000 ms and are cut to 4000.
    editorState.setScrollWindowMs (std::clamp ((float) windowMs, scrollWindowMinMs, scrollWindowMaxMs));
}

} // namespace shaper
