/*
 * Drives one editor frame as a fixed sequence of small steps. run takes a snapshot of time,
 * modifiers, Escape and shown stage, hands it to the steps that need it, and flushes held repaints
 * on the way out. Several steps compare a revision or value with the one kept in tickState and act
 * only when it differs, which keeps idle frames cheap. Steps that touch a lent docked control
 * first ask the broker which claim holds it. connect must come before run and takeCurvesAsSeen,
 * since these work through wiring.
 */
#include "editor/FrameTick.h"

#include "editor/BipolarGlyph.h"
#include "editor/CentreClipBands.h"
#include "editor/CompGlyph.h"
#include "editor/CurveMotionClient.h"
#include "editor/CurvePanel.h"
#include "editor/DialogHost.h"
#include "editor/DockBroker.h"
#include "editor/DockClaim.h"
#include "editor/EqPanel.h"
#include "editor/GlobalStrip.h"
#include "editor/KeyRouter.h"
#include "editor/KeyState.h"
#include "editor/MiniGrid.h"
#include "editor/OverlayLayer.h"
#include "editor/PadPanel.h"
#include "editor/ResetCluster.h"
#include "editor/ScopeEye.h"
#include "editor/ScopePanel.h"
#include "editor/SkinBackground.h"
#include "editor/SpectrumOverlay.h"
#include "editor/StagePanel.h"
#include "editor/TameGlyph.h"
#include "engine/StageId.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/CurveEditor.h"
#include "ui/FrameGridEditor.h"
#include "ui/FullAreaPopup.h"
#include "ui/PaintDim.h"
#include "ui/PhasedImageCache.h"
#include "ui/StageOverview.h"
#include "ui/TourOverlay.h"
#include "zemra/DualXYControl.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace shaper::ui
{
namespace
{
    // The curve editor runs at the motion rate while a curve drag lasts and this long after the
    // processor last published curves.
    constexpr double motionHoldMs = 140.0;
    // Compared with a square root, so 0.02 here means a bin at 0.0004 of the peak.
    constexpr double usageLiveLevel = 0.02;
    // About fifteen heat repaints a second, whatever the frame rate.
    constexpr double usageRepaintMs = 66.667;
    // Two repaint intervals; a backlog this long is dropped instead of being worked off in a
    // burst.
    constexpr double usageResetMs = 133.333;
    constexpr float detailOnAlpha = 1.0f;
    constexpr float detailOffAlpha = 0.35f;

    // Claims are told apart by title, so the strings used here must match the ones the claims are
    // made with. False when nothing holds the docked control.
    bool lentTo (const DockBroker& broker, const char* title)
    {
        const auto* claim = broker.activeClaim();
        return claim != nullptr && claim->title == title;
    }

    // A claim reads its target into the docked control when it is installed; running that again
    // brings the control up to date with a target that changed meanwhile.
    void refreshClaim (DockClaim* claim)
    {
        if (claim != nullptr && claim->onInstall)
            claim->onInstall();
    }

    // Relaxed order is enough because each value is read alone, with no other data depending on
    // it.
    float readRaw (const std::atomic<float>* value, float absent)
    {
        return value != nullptr ? value->load (std::memory_order_relaxed) : absent;
    }

    // Built and normalised on the first call, then shared, so segmentBendFace can set it on every
    // frame without building it again.
    const zemra::DualXYFace& bendFace()
    {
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
} // namespace

void FrameTick::connect (Wiring frameWiring)
{
    // Wiring holds references and cannot be default-constructed, hence the optional that stays
    // empty until this call.
    jassert (!wiring.has_value());
    wiring.emplace (std::move (frameWiring));
}

// Stops curveMotionBoost from treating the current revision as new. Only its counter moves:
// overSlope and curveView keep their own and still react to the same publication.
void FrameTick::takeCurvesAsSeen() noexcept
{
    lastPublicationCount = (std::uint32_t) wiring->processor.curveBridge().getCurvesRevision();
}

void FrameTick::takeCurvesAsSeen (double publishedMs) noexcept
{
    takeCurvesAsSeen();
    // The motion hold counts from this time: a value 100 ms in the past leaves about 40 ms of
    // motion.
    lastPublicationMs = publishedMs;
}

// The steps run in this order. Each is one small piece of the frame; what a panel or child
// component animates by itself stays in it, and the frame only calls its tick.
void FrameTick::run (double dtMs, double nowMs)
{
    jassert (wiring.has_value());
    if (!wiring.has_value())
        return;
    // The held repaints go out however the frame ends.
    struct FlushAtEnd
    {
        FrameTick& tick;
        ~FlushAtEnd() { tick.flushHeldRepaints(); }
    } flushAtEnd{ *this };

    Frame frame;
    frame.dtMs = dtMs;
    frame.nowMs = nowMs;
    // Read once, so that a key pressed or released during the frame cannot make two steps
    // disagree.
    frame.mods = modifiersNow();
    // Every poller of the frame sees the same answer, so one poll serves them all.
    frame.escape = escapePressed();
    // Taken before overviewPeek runs, so curveUsage measures the stage that was shown when the
    // frame began.
    frame.shownStage = wiring->state.peekedOrEditedStage();

    staleFramesAndKeyRing();                                           // 1
    curveMotionBoost (frame);                                          // 2
    motionInFlight();                                                  // 3
    fullAreaPopup();                                                   // 4
    frameGridEditor (frame);                                           // 5
    fullScopeMode (frame);                                             // 6
    wiring->scopes.followScopeTaps();                                  // 7
    startupNoticeAndFocus();                                           // 8
    popups (frame);                                                    // 9
    wiring->eq.advanceOverlayHold();                                   // 10
    wiring->overlays.getTourOverlay().pollKeys();                      // 11
    stageOverview (frame);                                             // 12
    wiring->stage.followEditedStageViews();                            // 12 (the glyph's pull) and 13
    overviewPeek();                                                    // 14
    escapeWithPads (frame);                                            // 15
    wiring->curve.tickDrawKey (frame.mods, frame.escape);              // 16
    scopeEyeBlink (frame);                                             // 17
    headerButtons();                                                   // 18
    curveUsage (frame);                                                // 19
    analysisFeed();                                                    // 20-22
    layerBInUse();                                                     // 23
    wiring->resetCluster.tickFlash (frame.dtMs);                       // 24
    spectrumOverlayRepaint (frame);                                    // 25
    smoothSyncText();                                                  // 27
    modifierDisplay (frame);                                           // 28
    wiring->tameGlyph.repaintIfFaceChanged();                          // 29
    wiring->pads.tickSeeThrough (frame.mods.isAltDown(), curveHeld()); // 30
    segmentBendFace (frame);                                           // 31
    wiring->eq.followEqNodeDock (frame.mods);                          // 32
    levelMeters (frame);                                               // 33-34
    overSlope();                                                       // 35
    glideDot (frame);                                                  // 36
    clipDisplays (frame);                                              // 37-40
    wiring->scopes.syncScopeWindowToTempo();                           // 41
    detailSections();                                                  // 42
    shapeGlyphs();                                                     // 43
    wiring->curve.syncSymWarpFull();                                   // 44
    wiring->levels.updateOutputPeakReadout (frame.nowMs);              // 45
    morphPad();                                                        // 46
    editRevision();                                                    // 47
    wiring->levels.updateInputPeakReadout (frame.nowMs);               // 48
    curveView();                                                       // 49
    wiring->stage.refreshStereoRing();                                 // 50
    if (wiring->skinBackground.followTuneChanges())
        wiring->content.repaint();
}

// An index below zero means nothing is dragged; node 0 and segment 0 count as held.
bool FrameTick::curveHeld() const
{
    return wiring->curveEditor.getDragNode() >= 0 || wiring->curveEditor.getDragSegment() >= 0;
}

void FrameTick::staleFramesAndKeyRing()
{
    wiring->curve.checkStaleFrames();
    wiring->keys.updateKeyRing();
}

// Keeps the curve editor at the motion rate for 140 ms after the last publication. With one seen
// at 1000 ms, motion lasts while nowMs is below 1140. Runs early in the frame because curveUsage
// and curveView later ask whether the motion client is running.
void FrameTick::curveMotionBoost (const Frame& frame)
{
    const bool held = curveHeld();
    const auto count = (std::uint32_t) wiring->processor.curveBridge().getCurvesRevision();
    // Tested for inequality, not order, so a revision that wraps past 32 bits still counts as new.
    if (count != lastPublicationCount)
    {
        lastPublicationCount = count;
        lastPublicationMs = frame.nowMs;
    }
    // Refreshing the time during a drag makes the 140 ms run from the release, even if the drag
    // published nothing.
    if (held)
        lastPublicationMs = frame.nowMs;
    wiring->curveMotion.setMotion (held || frame.nowMs - lastPublicationMs < motionHoldMs);
}

void FrameTick::motionInFlight()
{
    bool any = false;
    for (int stage = 0; stage < numStages && !any; ++stage)
        any = wiring->processor.motion().motionInFlight (stage);
    // Stored before the early return so that the flag also clears when motion ends;
    // spectrumOverlayRepaint reads it later in the same frame.
    tickState.motionInFlight = any;
    if (!any)
        return;
    for (auto& pad : wiring->warpPads)
        pad.repaint();
    wiring->dockedControl.repaint();
}

void FrameTick::fullAreaPopup()
{
    auto& overlays = wiring->overlays;
    if (!overlays.fullAreaPopupShowing())
        return;
    // The pop-up polls Escape and Alt itself; only its closing asks more of the frame.
    if (!overlays.getFullAreaPopup()->pollKeys() || overlays.fullAreaPopupShowing())
        return;
    // Reached only on the frame whose poll closed the pop-up. Claims other than the curve's are
    // left as they are.
    if (lentTo (wiring->dockBroker, "curve"))
        refreshClaim (wiring->dockBroker.activeClaim());
}

void FrameTick::frameGridEditor (const Frame& frame)
{
    // The editor may not exist yet, so the pointer is asked for on each frame and not kept.
    if (auto* editor = wiring->frameGridEditor())
        editor->tick (frame.escape);
}

void FrameTick::fullScopeMode (const Frame& frame)
{
    if (!wiring->state.fullScope())
        return;
    auto* gridEditor = wiring->frameGridEditor();
    const bool transientUp = wiring->overlays.fullAreaPopupShowing() || wiring->morphPad.isVisible() ||
                             (gridEditor != nullptr && gridEditor->isEditorOpen());
    // Full scope gives way to Escape and to anything that opens over it; the full-area pop-up, the
    // morph pad and the frame-grid editor count, while the grid pad and mini grid do not.
    if (frame.escape || transientUp)
        wiring->scopes.fullScopeMode().setFullScope (false);
}

// The first-run sequence arms once the editor is on screen and shows the next notice on a frame
// with no pop-up open; focus left on the holding window comes back to the editor.
void FrameTick::startupNoticeAndFocus()
{
    wiring->overlays.runStartupSequence();
    wiring->dialogs.reclaimKeyboardFocus();
}

void FrameTick::popups (const Frame& frame)
{
    wiring->overlays.pollPopupCloses();
    auto& overlay = wiring->spectrumOverlay;
    if (frame.escape && overlay.eqPopoutNode() >= 0)
        overlay.dismissEqPopout();
    // Runs after the dismissal so that the sync already sees a pop-out closed by this frame's
    // Escape.
    overlay.syncEqPopout();
}

void FrameTick::stageOverview (const Frame& frame)
{
    auto& overview = wiring->stageOverview;
    if (!overview.isVisible())
        return;
    const bool transientUp = wiring->morphPad.isVisible() || wiring->overlays.fullAreaPopupShowing();
    // Escape closes even a pinned overview. Another transient view closes only an unpinned one, so
    // a pin survives the morph pad and the full-area pop-up.
    if (frame.escape || (!overview.isPinned() && transientUp))
    {
        wiring->state.setOverviewHovered (false);
        wiring->setOverviewPinned (false);
    }
}

// The stage peek follows the pointer over the stage overview. Other peeks (a held stage key, a
// curve drag's resume) are left alone while the overview is hidden: only the end of an overview
// peek is sent.
void FrameTick::overviewPeek()
{
    if (wiring->stageOverview.isVisible())
    {
        wiring->peekStage (wiring->stageOverview.hoveredStage());
        tickState.peekFromOverview = true;
    }
    else if (tickState.peekFromOverview)
    {
        // Dropping the flag here makes the -1 go out once; on later frames a peek started
        // elsewhere is not cancelled.
        tickState.peekFromOverview = false;
        wiring->peekStage (-1);
    }
}

void FrameTick::escapeWithPads (const Frame& frame)
{
    if (frame.escape && (wiring->morphPad.isVisible() || wiring->gridPad.isVisible() || wiring->miniGrid.isOpen()))
        wiring->keys.hidePads();
}

void FrameTick::scopeEyeBlink (const Frame& frame)
{
    // The blink counts in seconds, the frame in milliseconds.
    if (wiring->scopeEye.advanceBlink (frame.dtMs / 1000.0))
        wiring->scopeEye.repaint();
}

// 18; 26, the undo and redo buttons following the history, is part of it.
void FrameTick::headerButtons()
{
    wiring->levels.refreshCeilingButton();
    wiring->levels.refreshQualityBox();
    wiring->refreshUndoButtons();
}

// Decides whether the shown stage's level histogram is active and repaints the curve editor's heat
// at a limited rate while it is. The usage figure serves only the live test; the editor itself is
// just told that its heat is stale.
void FrameTick::curveUsage (const Frame& frame)
{
    auto& levels = wiring->processor.model().getLevelMeters();
    const int stage = frame.shownStage;
    // Stored even when it is no valid stage, so the meters do not keep an earlier selection.
    levels.selectedStage.store (stage, std::memory_order_relaxed);
    double usage = 0.0;
    if (isStageId (stage))
    {
        const float peak = levels.displayPeak[(size_t) stage].load (std::memory_order_relaxed);
        // Treats a tiny peak as silence, which also keeps the division below away from zero.
        if (peak > 1.0e-6f)
        {
            float highest = 0.0f;
            for (const auto& bin : levels.display[(size_t) stage])
                highest = std::max (highest, bin.load (std::memory_order_relaxed));
            // The peak and the bins are separate relaxed loads and may come from different
            // updates, so the ratio can pass 1 and is clamped. A highest bin of 0.25 against a
            // peak of 1 gives 0.5.
            usage = std::sqrt (std::clamp ((double) highest / peak, 0.0, 1.0));
        }
    }
    auto& state = tickState;
    const bool live = usage > usageLiveLevel;
    const bool overviewUp = wiring->stageOverview.isVisible() || wiring->stageOverview.isPinned();
    // The previous frame's state is included so that one more pass runs after usage stops; without
    // it the last heat would stay on screen.
    if ((live || state.usageLive) && !overviewUp)
    {
        state.usageAccumulatorMs += frame.dtMs;
        // That closing pass does not wait for the interval to fill.
        if (state.usageAccumulatorMs >= usageRepaintMs || !live)
        {
            // Keeps the remainder so that the average rate holds: 16 ms frames add up to 80,
            // repaint, and carry 13.333 over. At 133.333 or more it restarts from 0, and the
            // closing pass cannot take it below 0.
            state.usageAccumulatorMs = state.usageAccumulatorMs >= usageResetMs
                                           ? 0.0
                                           : std::max (state.usageAccumulatorMs - usageRepaintMs, 0.0);
            wiring->curveEditor.markHeatStale();
            // A running motion client already redraws the editor, so a second repaint request is
            // left out.
            if (!wiring->curveMotion.isRunning())
                wiring->curveEditor.repaint();
            ++state.usageRepaints;
        }
    }
    state.usageLive = live;
}

void FrameTick::analysisFeed()
{
    wiring->scopes.prepareAnalysisViews();
    wiring->scopes.followAnalysisIdle();
    wiring->scopes.feedAnalysisViews();
}

void FrameTick::layerBInUse()
{
    const bool inUse = wiring->processor.model().anyStageUsesChanInd();
    // The edit target is refreshed only when the answer flips, not on each frame of use.
    if (inUse == tickState.layerBInUse)
        return;
    tickState.layerBInUse = inUse;
    wiring->curve.refreshEditTarget();
}

void FrameTick::spectrumOverlayRepaint (const Frame& frame)
{
    wiring->eq.refreshSpectrumOverlay (frame.dtMs, frame.nowMs, tickState.motionInFlight);
}

void FrameTick::smoothSyncText()
{
    // Only the whole part matters to the text: moving from 2.1 to 2.9 changes nothing, reaching
    // 3.0 updates it. Floor also puts -0.5 at -1, where a plain cast would give 0.
    const int whole = (int) std::floor (readRaw (wiring->smoothSync, 0.0f));
    if (whole == tickState.smoothSyncSeen)
        return;
    tickState.smoothSyncSeen = whole;
    wiring->smoothKnob.updateText();
}

void FrameTick::modifierDisplay (const Frame& frame)
{
    // Ctrl wins: with both keys down only the Ctrl display shows, and segmentBendFace handles the
    // pair for the docked control.
    const bool alt = frame.mods.isAltDown() && !frame.mods.isCtrlDown();
    const bool ctrl = frame.mods.isCtrlDown();
    tickState.altDisplay = alt;
    tickState.ctrlDisplay = ctrl;
    auto show = [alt, ctrl] (zemra::DualXYControl& control)
    {
        // Compares with the control's own options, not with tickState, so a control whose options
        // were replaced is brought back in line and an unchanged one is not repainted.
        if (control.options().altKey == alt && control.options().ctrlKey == ctrl)
            return;
        control.options().altKey = alt;
        control.options().ctrlKey = ctrl;
        control.repaint();
    };
    show (wiring->dockedControl);
    show (wiring->curveEditor.getSegmentPad());
    for (auto& pad : wiring->warpPads)
        show (pad);
}

// Lends the docked control a second face while Ctrl and Alt are both held on the curve claim.
// tickState.bendFace remembers that the face is on, so the release path runs once. While on, face,
// callback and position are set again on each frame, which keeps the dot on the current segment as
// the selection or its bend changes.
void FrameTick::segmentBendFace (const Frame& frame)
{
    auto& docked = wiring->dockedControl;
    auto& curve = wiring->curveEditor;
    auto& broker = wiring->dockBroker;
    const bool onCurveClaim = lentTo (broker, "curve");
    // The docked control drives the selected segment's bend while no node is active on it.
    const bool bendTarget = curve.dockedNode().index() < 0;
    const bool on = frame.mods.isCtrlDown() && frame.mods.isAltDown() && onCurveClaim && bendTarget;
    if (!on)
    {
        if (!tickState.bendFace)
            return;
        tickState.bendFace = false;
        // Only the curve claim needs its own face and callbacks put back; if the control was lent
        // elsewhere meanwhile, readopting is skipped and the new claim is just refreshed.
        if (onCurveClaim)
            broker.readoptActive();
        refreshClaim (broker.activeClaim());
        return;
    }
    tickState.bendFace = true;
    docked.setFace (bendFace());
    // The segment is looked up at each move, so a selection made after this frame is honoured. The
    // callback outlives this call and keeps a reference to the curve editor, which must therefore
    // live as long as it can fire.
    docked.callbacks().onMainMoved = [&curve] (float x, float y)
    {
        const int segment = curve.getCurrentSegment();
        curve.setSegmentHeightTaperAt (segment, x, y);
    };
    // Taper is the horizontal axis and height the vertical one, matching the RAMP and HEIGHT
    // captions.
    const auto [taper, height] = curve.currentSegmentTaperHeight();
    docked.setPosition (taper, height);
}

void FrameTick::levelMeters (const Frame& frame)
{
    wiring->levels.updateLevelMeters (frame.dtMs);
    wiring->curve.updateDriveGlow();
    wiring->curve.updateDynamicsActivity();
    wiring->levels.updateGainReductionReadout (frame.dtMs);
}

void FrameTick::overSlope()
{
    // Has its own counter, as do curveMotionBoost and curveView: with a shared one, the first step
    // to see a publication would hide it from the others.
    const auto count = (std::uint32_t) wiring->processor.curveBridge().getCurvesRevision();
    if (count == tickState.overSlopePublicationSeen)
        return;
    tickState.overSlopePublicationSeen = count;
    wiring->overSlopeSlider.repaint();
    if (lentTo (wiring->dockBroker, "over"))
    {
        refreshClaim (wiring->dockBroker.activeClaim());
        wiring->dockedControl.repaint();
    }
}

void FrameTick::glideDot (const Frame& frame)
{
    auto& docked = wiring->dockedControl;
    // The phase stands still while the control is hidden or lent elsewhere and carries on from
    // there later.
    if (!lentTo (wiring->dockBroker, "smooth") || !docked.isVisible())
        return;
    // One trip of the dot takes six glide times, kept between half a second and five seconds.
    const double period = std::clamp (6.0 * (double) wiring->glideSeconds(), 0.5, 5.0);
    // The phase is a fraction of a trip in 0 to 1: a 16 ms frame of a 1.2 s trip adds about 0.013,
    // and fmod drops whole trips after a long frame.
    tickState.glidePhase = (float) std::fmod (tickState.glidePhase + frame.dtMs * 0.001 / period, 1.0);
    // With a button down the refresh is skipped, so reading the target back does not fight the
    // user's drag; the dot still moves.
    if (!docked.isMouseButtonDown (true) && lentTo (wiring->dockBroker, "smooth"))
        refreshClaim (wiring->dockBroker.activeClaim());
    docked.repaint();
}

void FrameTick::clipDisplays (const Frame& frame)
{
    wiring->levels.updateClipGlow (frame.dtMs);
    wiring->levels.updateClipOvers (frame.dtMs, frame.nowMs);
    wiring->levels.updateCeilingFlashes (frame.dtMs);
    wiring->centreClipBands.updateFade (frame.dtMs);
}

void FrameTick::detailSections()
{
    auto dim = [] (int& shown, bool on, const auto& components)
    {
        // shown is an int so that a value other than 0 or 1 can stand for nothing applied yet;
        // such a value makes the next call set the dim whatever the state. Otherwise the
        // components are touched only on a change.
        if (shown == (on ? 1 : 0))
            return;
        shown = on ? 1 : 0;
        for (auto* component : components)
            setPaintDim (*component, on ? detailOnAlpha : detailOffAlpha);
    };
    dim (tickState.inDetailOn, readRaw (wiring->inDetailOn, 0.0f) > 0.5f, wiring->inDetailControls);
    dim (tickState.outDetailOn, readRaw (wiring->outDetailOn, 0.0f) > 0.5f, wiring->outDetailControls);
    // Wrapped in an array of one so that the single button goes through the same loop.
    dim (tickState.dcEngagedShown, wiring->processor.dcBlockerEngaged(),
         std::array<juce::Component*, 1>{ &wiring->dcBlockButton });
}

void FrameTick::shapeGlyphs()
{
    wiring->bipolarGlyph.repaintIfMoved();
    wiring->compGlyph.repaintIfMoved();
}

void FrameTick::morphPad()
{
    wiring->pads.syncFrameGrid();
    wiring->pads.syncMorphPad();
    wiring->miniGrid.tick();
}

void FrameTick::editRevision()
{
    // Follows edits counted by the frame store, which are separate from curve publications. The
    // edit target is refreshed before the dots and the repaint so that both follow the new target.
    const int revision = wiring->processor.frames().ghostRevision.load (std::memory_order_relaxed);
    if (revision == tickState.editRevisionSeen)
        return;
    tickState.editRevisionSeen = revision;
    wiring->curve.refreshEditTarget();
    wiring->pads.syncWarpPadDots();
    wiring->curveEditor.repaint();
}

void FrameTick::curveView()
{
    const auto count = (std::uint32_t) wiring->processor.curveBridge().getCurvesRevision();
    if (count == tickState.curveViewPublicationSeen)
        return;
    tickState.curveViewPublicationSeen = count;
    // The motion client covers the repaint while it runs, but the warp pads' dots are no part of
    // it and are synced for each new revision.
    if (!wiring->curveMotion.isRunning())
        wiring->curveEditor.repaint();
    wiring->pads.syncWarpPadDots();
}

void FrameTick::flushHeldRepaints()
{
    // Looks at direct children only. One with no cached image, or with another kind, fails the
    // cast and is passed over.
    for (auto* child : wiring->content.getChildren())
        if (auto* cache = dynamic_cast<PhasedImageCache*> (child->getCachedComponentImage()))
            cache->flushHeldRepaint();
}

} // namespace shaper::ui
