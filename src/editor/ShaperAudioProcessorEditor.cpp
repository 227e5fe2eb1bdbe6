/*
 * Builds the plug-in's editor window out of its panels and keeps them in step with each other and
 * the processor. The wiring functions hand the panels references and callbacks; a callback also
 * lets a panel reach one that is built after it. The constructor's body then adds the controls,
 * restores the last view, runs the layout and joins the render clock, whose ticks end in
 * tickFrame. The panels share one editor state for the edited, previewed and shown stage, which
 * selectStage and peekStage change. The destructor ends open edits, unhooks callbacks and stores
 * the view for the next window.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/ControlLooks.h"
#include "editor/EditorTuneDefaults.h"
#include "editor/KeyState.h"
#include "editor/ParameterBinding.h"
#include "parts/PartKinds.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/TuneKeys.h"
#include "ui/FontShim.h"
#include "ui/PhasedImageCache.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"
#include "ui/skin/SkinLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <typeinfo>

namespace shaper
{
namespace
{
    // The reference frame of the first tick: one frame at the editor's own rate.
    constexpr double firstTickMs = 1000.0 / ShaperAudioProcessorEditor::framesPerSecond;
    // The publication time is set back past the curve motion client's 140 ms hold, so the first tick
    // does not start it.
    constexpr double publicationHoldPastMs = 141.0;
    // The highest stage a stored view may name. restoreViewState ignores a stored stage outside 0
    // to this value and keeps the default one.
    constexpr int lastStage = numStages - 1;
    using DockClaimId = ui::DockedControl::Claim;
    // Upper ends of the trace choices that restoreViewState accepts; the lower end is 0 for both.
    // A stored source of 7 becomes 4, a stored channel of 5 becomes 3, and -1 becomes 0 for
    // either.
    constexpr int lastTraceSource = 4;
    constexpr int lastTraceChannel = 3;
    // Overlay targets that are no stage: 12 is the input's detail view and 13 the output's. The
    // stored view keeps them as 0 and 1, with -1 when a stage was shown; storeViewState and
    // restoreViewState convert between the two forms, so a change here must suit both.
    constexpr int inputDetailTarget = 12;
    constexpr int outputDetailTarget = 13;
} // namespace

// C++ builds members in the order the class declares them, whatever the order written here, so
// code that runs in this list may only use members that exist by then. A lambda puts its access
// off until it is called, which is why levelStrip gets stageSide's label through a function and
// not as a reference. Moving a member in the class, or turning such a function into a direct call,
// can reach an object that is not built yet.
ShaperAudioProcessorEditor::ShaperAudioProcessorEditor (ShaperAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , processor (owner)
    , mainLookAndFeel (ui::skin::attachEditor())
    , sizer ({ *this, owner.editorSide().uiProperties(), tooltipWindow })
    , levelStrip (
          owner, editorState,
          { [this]() -> juce::Label& { return stageSide.controls().curveTimeGrLabel(); }, captions[6], captions[21],
            menuShower.childMenuShower(), [this] { scopes.chrome().getScrollScopeChrome().repaint(); },
            [this]
            {
                // The null test comes first because the broker may have no active claim and the
                // look-up may find none: two null pointers would compare equal and repaint the
                // docked control for nothing. Only when the "ctc" claim is the docked one does its
                // picture depend on this notice.
                if (dockSet.getDockBroker().activeClaim() != nullptr &&
                    dockSet.getDockBroker().activeClaim() == dockSet.findDockClaim ("ctc"))
                    dockSet.getDockedControl().repaint();
            } },
          { valueBoxLookAndFeel, [this] (ui::VelocitySlider& slider) { stageSide.installNoGlideHooks (slider); },
            [this] (int target, bool on) { eqDock.followPreserveSwitch (target, on); },
            [this] (int target) { eqDock.showOverlayTarget (target); } })
    , eqDock ({ owner, editorState, dockSet.getDockedControl(), dockSet.getDockBroker(), menuShower.childMenuShower(),
                [this] { repaint(); }, levelStrip.controls().dpEqBtn(), levelStrip.controls().outDpEqBtn(),
                [this] (int stage) { selectStage (stage); }, [this] { stageSide.stageBinding().syncOverlayBand(); },
                [this] { scopes.toggleSpectrumFront(); }, [this] { stageSide.resetFromCluster (1, false); },
                [this] (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
                { menuShower.showEditorMenu (std::move (menu), target, std::move (onResult), true); } })
    , stageSide (stagePanelWiring())
    , overlayLayer ({ content, [this] { return getPeer() != nullptr; },
                      [this] (const juce::String& key) { return tuneKeyTable.elementRectForKey (key); },
                      [this] (ui::SkinPicker& picker) { placeSkinPicker (picker); }, *this, owner,
                      menuShower.childMenuShower(), [this] { sizer.applyTooltipSetting(); },
                      [this] (int percent) { sizer.setUiScreenPercent (percent); },
                      [this] (int percent) { sizer.setUiScalePercent (percent); },
                      [this] { presetLibraryBar.promptPresetAuthor(); },
                      [this] { return scopes.fullScopeMode().padHitOwner() == 0; }, popupLayer,
                      scopes.fullScopeMode().getScopeLookView() })
    , historyButtons ({ owner.history(), menuIconLookAndFeel, menuShower.childMenuShower() })
    , tooltipWindow (this)
    , skinApplication ({ *this,
                         content,
                         mainLookAndFeel,
                         valueBoxLookAndFeel,
                         menuIconLookAndFeel,
                         curveParts.getCurveEditor(),
                         [this]() -> std::array<zemra::DualXYControl, 4>& { return padSide.getWarpPads(); },
                         dockSet.getDockedControl(),
                         { &captions[2], &captions[4], &captions[3], &captions[8],
                           &levelStrip.controls().outDetailLabel(), &captions[17], &captions[18], &captions[19] },
                         scopes.chrome().getScrollScopeVeil(),
                         editorState,
                         scopes,
                         skinBackground,
                         owner.editorSide().uiProperties(),
                         [this]() -> juce::Component* { return overlayLayer.getFullAreaPopup(); } })
    , curveSide (curvePanelWiring())
{
    // The members all exist from here on, so the frame tick can take its references straight from
    // the panels. It is connected before anything is attached to the render clock, so no tick can
    // find it without them.
    framePump.connect (frameTickWiring());
    // Paired with the opposite call in the destructor, which tells the processor that the window
    // has gone.
    processor.editorSide().setEditorOpen (true);
    // An Escape still held from before the window opened closes nothing until it is let go.
    ui::clearEscapeLatch();
    buildKeyTable();
    // Completes the scope panel, which was built with references to its views only. The callbacks
    // it gets here lead to the other panels, and they have to be in place before the analysis
    // views and the scope layout are set up further down.
    wireScopePanel();
    setLookAndFeel (&mainLookAndFeel);
    skinApplication.startFollowingSkins();
    addAndMakeVisible (content);
    // The content paints the baked background, so the picture is scaled and moved together with
    // the controls on it. The editor's own paint leaves that area out and fills only what lies
    // around it.
    content.onPaint = [this] (juce::Graphics& g) { skinBackground.paint (g); };
    content.onContextClick = [this] (const juce::MouseEvent& event) { return padSide.showPadStripMenu (event); };

    addViewsAndClaims();

    // The pump is a clock client of its own, apart from the editor's frame tick. It passes the
    // clock's elapsed time on to the processor's tick, so that one keeps its own measure of time
    // even when frames come unevenly.
    automationPump.pump = [this] (double elapsedMs)
    {
        // driveTick itself does nothing while the processor's own timer drives the tick.
        processor.driveTick (elapsedMs);
    };
    renderClock.attach (automationPump);
    // The analysis request: the audio side feeds the two-stream ring (the spectrum's taps).
    processor.getTapFeed().feedWanted2.store (true, std::memory_order_relaxed);
    // A previewed stage goes before the edited one. A negative peeked stage means that no preview
    // is on.
    processor.editorSide().setDisplayStage (editorState.peekedStage() >= 0 ? editorState.peekedStage()
                                                                           : editorState.editedStage());

    buildControls();
    setUpControlLooks();
    levelStrip.wireHeaderButtons();
    wireControlCallbacks();
    curveSide.slotClaims().wireSlotFaces();
    dockSet.loadUiPrefs();
    attachParameters();
    // The callback captures this editor, so the destructor has to clear it before the editor goes.
    processor.history().setStateRestoredCallback ([this] { handleStateRestored(); });
    stageSide.bandControls().hideUnplacedControls();
    // buildControls has just made these visible, so they can only be hidden after it. They stay
    // built, which keeps the caption indices and the references to the knob valid for the code
    // that uses them.
    for (juce::Component* banded : { (juce::Component*) &levelStrip.controls().outClipLevelKnob(),
                                     (juce::Component*) &captions[13], (juce::Component*) &captions[16] })
        banded->setVisible (false);

    // The record's flag is read only if the record is valid; without a stored view the pre side
    // counts as not shown.
    editorState.setPreSideShown (processor.editorSide().editorViewState().valid &&
                                 processor.editorSide().editorViewState().preSideShown);
    // The default has to be set before the view is restored: restoreViewState keeps the stage it
    // finds when the stored one is missing or out of range, and then points the spectrum overlay
    // at it.
    editorState.setEditedStage (ui::EditorState::defaultEditedStage());
    restoreViewState();
    // The button only shows the state of the restored stage. With a notification JUCE would treat
    // the change like a click, and opening the window could then alter the curve's symmetry.
    stageSide.glyphs().getBipolarButton().setToggleState (curveSide.curveSymmetryBelowFull (editorState.editedStage()),
                                                          juce::dontSendNotification);

    ui::fillEditorTuneDefaults();
    runLayoutPass();

    sizer.sizeWindow();

    // The editor joins the clock only now, with controls, callbacks, view and layout in place,
    // because a frame tick works on the panels throughout.
    renderClock.attach (*this);
    // Curves published before the window opened count as seen, so opening it is not animated as if
    // a curve had just changed. If the counter reads 10000 ms, the publication is booked at 9859
    // ms, which is already outside the 140 ms hold.
    framePump.takeCurvesAsSeen (juce::Time::getMillisecondCounterHiRes() - publicationHoldPastMs);
    curveParts.attachToClock (renderClock);
    renderClock.setVBlankAnchor (this);
    renderClock.setFrameCap (60);
    // setUpAnalysisViews runs first, as the argument of the call: what it returns is the spectrum
    // look that the skin code needs from then on. The calls after it put the current look and
    // colours on the views it has set up.
    skinApplication.setSpectrumLook (scopes.setUpAnalysisViews (renderClock));
    scopes.applyVectorscopeLook();
    scopes.applyScopeTraceColours();
    scopes.layoutSpectrumArea();

    tuneKeyTable.registerTuneComponents();
    scopes.fullScopeMode().registerFullScopeControls();
    curveParts.watchBounds (
        [this]
        {
            // While the followers are being placed, a change of the curve editor's bounds is left
            // alone. Otherwise placing them could move the curve editor, which would call this
            // again and start the placing anew from inside itself.
            if (placingFollowers)
                return;
            // The new bounds go into the layout result before the followers are placed, so that
            // placing starts from where the curve editor is now and not from where the last layout
            // pass put it.
            layoutResult.curveArea = curveParts.getCurveEditor().getBounds();
            placeCurveAreaFollowers();
        });
    ui::setTuneRoot (content);

    // The overrides come after the components are registered and the curve editor's bounds are
    // watched. An override that moves the curve editor therefore also takes along what is placed
    // around it.
    tuneKeyTable.applyTuneOverrides();
    // Comes after the layout and the tune overrides because each child is judged by its size at
    // this moment. A child that is resized later is not judged again by this call.
    installImageCaches();
    // The true asks JUCE for the events of nested children too, so a press on a control deep
    // inside the window still reaches the tracker. JUCE keeps only the bare pointer, so a listener
    // added here needs its removal in the destructor.
    addMouseListener (&keyRouting.getKeyTracker(), true);
    listenToPressedReadouts (true);
    addMouseListener (&scopes.chrome().getFullScopeOutside(), true);
    content.addChildComponent (keyRouting.getKeyRing());
    setWantsKeyboardFocus (true);
    // JUCE can give the keyboard focus only to a component that is on screen, and a window still
    // being created often is not.
    if (isShowing())
        grabKeyboardFocus();
    assignTooltips();

    curveSide.wireCurveEditor();
    curveSide.wireEditTargetControls (
        { levelStrip.controls().dpEqBtn(), levelStrip.controls().outDpEqBtn(), morphRevealSlider, gridRevealSlider,
          stageSide.controls().curveMixSlider(), [this] (int which) { eqDock.focusDetailEq (which); },
          [this] { padSide.saveFrameToGrid(); }, [this] { stageSide.resetCurveOf (editorState.editedStage()); } });
    // The edit target is refreshed after both wiring calls, once the curve editor and the target's
    // controls have their callbacks.
    curveSide.refreshEditTarget();
    stageSide.stageBinding().bindClipControls();
    stageSide.stageBinding().syncOverlayBand();
    processor.setMetersWanted (true);
    // The editor takes over the processor's tick only at the very end, when the panels can show
    // its results. The destructor gives the tick back if the editor still has it.
    processor.setEditorDrivesTick (true);
    // One frame is run at once, with the nominal frame length as its elapsed time, so that the
    // window first shows up with current values and does not wait for the clock.
    renderClockTick (firstTickMs);
}

// The curve panel is built last and so destroyed first, which keeps the references it gets here
// valid through its own destructor. The callbacks by which other panels reach it must not run once
// it has gone. Among the callbacks given here, those that name curveSide itself may run only after
// its constructor has finished.
ui::CurvePanel::Wiring ShaperAudioProcessorEditor::curvePanelWiring()
{
    // Built last of the members: only references and callbacks are taken all the same.
    return { processor,
             editorState,
             curveParts,
             dialogHost,
             dockSet.getDockBroker(),
             dockSet.getDockedControl(),
             [this] (const juce::String& title) { return dockSet.findDockClaim (title); },
             stageSide.glyphs().getStereoRing(),
             [this] (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult, bool atMouse)
             { menuShower.showEditorMenu (std::move (menu), target, std::move (onResult), atMouse); },
             [this] (juce::PopupMenu& menu)
             {
                 // The part entries of one open menu are numbered afresh, so their ids never collide.
                 presetLibraryBar.clearPartMenuItems();
                 auto& slots = curveSide.slotClaims();
                 presetLibraryBar.addPartsSubmenu (menu, parts::curve, slots.partAddressFor (parts::curve));
                 presetLibraryBar.addPartsSubmenu (menu, parts::segment, slots.partAddressFor (parts::segment));
             },
             [this] (int id) {
                 // The part menu is asked first, and the roll command sees an id only if no part
                 // entry took it. The result says whether either of them handled the choice.
                 return presetLibraryBar.handlePartMenuItem (id) ||
                        padSide.runRollCommand (id, editorState.editedStage(), -1);
             },
             padSide.getMorphPad(),
             padSide.getGridPad(),
             eqDock.getSpectrumOverlay(),
             [this]
             {
                 // No pop-up at all and a pop-up that exists but is hidden both count as none
                 // showing.
                 const auto* popup = overlayLayer.getFullAreaPopup();
                 return popup != nullptr && popup->isVisible();
             },
             [this] { padSide.syncFrameGrid(); },
             [this] { padSide.syncWarpPadDots(); },
             [this] { padSide.openFrameGridEditor(); },
             [this] (int frames) { padSide.wavetableExportToFile (frames); },
             [this] (int stage) { peekStage (stage); },
             [this] (int stage) { stageSide.stageBinding().setStageLabels (stage); },
             [this]
             {
                 // The slot table holds the values of one stage. It is read again only when
                 // another stage is shown than the one it was filled from; during a preview the
                 // shown stage is the previewed one.
                 if (editorState.shownStage() != curveSide.slotClaims().getSlotTableStage())
                     curveSide.slotClaims().resyncSlotTable();
             },
             [this] { eqDock.retargetOverlayToEditedStage(); },
             [this] { dockSet.saveUiPrefs(); },
             [this] { return levelStrip.getStageLevelHold(); },
             { curveParts.getCurveEditor(),
               dockSet.getDockedControl(),
               dockSet.getDockBroker(),
               [this] (const juce::String& title) { return dockSet.findDockClaim (title); },
               [this] { return curveSide.dockGizmoTarget(); },
               [this] { return curveSide.segmentBridge(); },
               [this] { return curveParts.curvePointer(); },
               padSide.getWarpPads(),
               dockSet.claim (DockClaimId::tame),
               dockSet.getDragConfig (ui::DockedControl::DragConfig::tame),
               stageSide.glyphs().getTameGlyph(),
               content,
               popupLayer,
               padSide.algoPages(),
               [this] { stageSide.watchEditedStage(); },
               [this] (const juce::String& undoName) { curveSide.commitCurveEdit (undoName); },
               [this] (const char* algoId, int control, float value)
               { padSide.setCurveAlgoControl (algoId, control, value); },
               [this] (int host) { padSide.repaintPad (host); },
               [this] (int pad, juce::Point<int> screen) { padSide.showPadObjectMenu (pad, screen); },
               [this] (int slotId, int kind, float step) { return keyRouting.applyWheelStep (slotId, kind, step); },
               [this] { return frameGridEditorArea(); } } };
}

// Adds the views that go into the content ahead of the controls and shares out the dock claims.
// The docked control is set up first and its claims are configured next; only then do the scope
// and stage panels take single claims to fill in. Views added with addChildComponent stay hidden
// until something shows them, unlike those added with addAndMakeVisible.
void ShaperAudioProcessorEditor::addViewsAndClaims()
{
    content.addAndMakeVisible (curveParts.getCurveEditor());
    dockSet.hostPopupInLayer (curveParts.getCurveEditor().getSegmentPad());
    content.addAndMakeVisible (padSide.getGridPad());
    content.addChildComponent (padSide.getMorphPad());
    content.addChildComponent (stageSide.overview().getStageOverview());
    content.addAndMakeVisible (stageSide.overview().getStageGlyph());
    content.addChildComponent (stageSide.overview().getStageSendLayer());
    stageSide.overview().wireStageOverview (renderClock);
    stageSide.wireStageGlyph();
    content.addChildComponent (curveParts.getLinkBadge());
    content.addChildComponent (scopes.fullScopeMode().getFullScopeView());
    dockSet.hostPopupInLayer (dockSet.getDockedControl());
    dockSet.setUpDockedControl();
    content.addAndMakeVisible (dockSet.getDockedControl());
    dockSet.configureDockClaims();
    scopes.configureScopeClaims (dockSet.claim (DockClaimId::eye), dockSet.claim (DockClaimId::scroll),
                                 dockSet.getDockedControl());
    scopes.initScopeColourClaim (dockSet.claim (DockClaimId::scopeColour),
                                 dockSet.getDragConfig (ui::DockedControl::DragConfig::scopeColour),
                                 dockSet.getDockBroker());
    overlayLayer.setUpFullAreaPopup();
    stageSide.wireStereoClaim (dockSet.claim (DockClaimId::ring));
    eqDock.wireSpectrumOverlay (scopes.getSpectrumView(), curveParts.getCurveEditor().getPalette());
    content.addAndMakeVisible (scopes.getSpectrumView());
    // JUCE puts a new child in front of the earlier ones, so the spectrum has to be sent behind
    // the views just added. addScopeViews later sends the oscilloscope and then the vectorscope
    // behind it, which leaves the order from the back as vectorscope, oscilloscope, spectrum.
    scopes.getSpectrumView().toBack();
}

namespace
{
    // A menu or call-out still open when the host closes the window lives on until its own timer
    // sees the editor gone; from here it draws with the framework's look, not with ours, which goes
    // with the editor.
    void releaseLooksFromOpenWindows (std::initializer_list<const juce::LookAndFeel*> looks)
    {
        // Counting down means that a window leaving the list during the loop does not make it skip
        // another one, and a null from getComponent is passed over. Setting a null look makes the
        // window fall back to JUCE's default. Windows that use some other look, such as those of
        // another plug-in in the same process, are left as they are.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* window = desktop.getComponent (i))
                if (std::find (looks.begin(), looks.end(), &window->getLookAndFeel()) != looks.end())
                    window->setLookAndFeel (nullptr);
    }
} // namespace

// Runs while the members still exist, and keeps an order: edits that are still open finish while
// the parameters can take them, then callbacks, listeners and looks are unhooked, and then the
// view is stored and the data requests end. After this body the members go in the reverse of the
// order they were built in, so nothing may be left that calls from one panel into another that has
// already gone.
ShaperAudioProcessorEditor::~ShaperAudioProcessorEditor()
{
    // A send still running is cancelled first, its open connection with it, so that the thread
    // stops without waiting for the service's answer; its completion is skipped.
    presetLibraryBar.cancelSend();
    // Leaving draw mode calls back into controls that go before the curve editor does.
    curveParts.getCurveEditor().setDrawMode (false);
    stageSide.unwatchEditedStage();
    // Send drags still open end their gestures and commit while the processor's parameters are there.
    stageSide.overview().getStageOverview().flushPendingEdits();
    // An open node pop-out ends its placement edit while the parameters are there.
    eqDock.getSpectrumOverlay().closeEqPopout();
    // Closing the wavetable editor may still record its pending selection step; the shell is not
    // told about a close it causes itself.
    curveParts.closeFrameGridEditor();
    // An empty function takes the callback's place, so that replacing the model later calls
    // nothing in a window that has gone.
    processor.editorSide().setModelReplacedCallback ({});
    // JUCE holds listeners as bare pointers. The key tracker, the full scope's outside listener
    // and the clip bands belong to members of this editor, so they are taken off here, before
    // those members are destroyed. The removals answer the additions made in the constructor, in
    // listenToPressedReadouts and in buildControls.
    removeMouseListener (&keyRouting.getKeyTracker());
    listenToPressedReadouts (false);
    removeMouseListener (&scopes.chrome().getFullScopeOutside());
    curveParts.getCurveEditor().removeMouseListener (&scopes.chrome().getCentreClipBands());
    dockSet.getDockedControl().removeMouseListener (&scopes.chrome().getCentreClipBands());
    curveParts.stopWatchingBounds();
    // The tick goes back to the processor only if this editor still drives it, so that the
    // processor's own timer carries on without a window.
    if (processor.isTickDrivenByEditor())
        processor.setEditorDrivesTick (false);
    overlayLayer.closeSkinPicker();
    overlayLayer.closeFullAreaPopup();
    ui::clearTuneRoot (content);
    processor.editorSide().setEditorOpen (false);
    skinApplication.stopFollowingSkins();
    ui::skin::editorClosed();
    // The look is a member and is destroyed before the base class part of the editor. Without this
    // the component would still point at it, and JUCE asserts when a look is deleted while
    // something uses it.
    setLookAndFeel (nullptr);
    releaseLooksFromOpenWindows ({ &mainLookAndFeel, &valueBoxLookAndFeel, &menuIconLookAndFeel });
    processor.history().setStateRestoredCallback (nullptr);
    // Stored while the panels are still whole, since it reads the overlay's target and the scope
    // values. A preview or the full scope may still be on at this point, and storeViewState allows
    // for both.
    storeViewState();
    scopes.stopAnalysisViews();
    // Both requests are withdrawn here, although the constructor raises only the first. Relaxed
    // order is enough for them: each flag only asks the audio side for data, and no other memory
    // has to become visible together with it.
    processor.getTapFeed().feedWanted2.store (false, std::memory_order_relaxed);
    processor.getTapFeed().feedWanted4.store (false, std::memory_order_relaxed);
    processor.setMetersWanted (false);
    // The stage panel outlives the stage controls; their attachments go before them.
    stageSide.stageBinding().unbindClipControls();
}

//==============================================================================
void ShaperAudioProcessorEditor::handleStateRestored()
{
    ++stateRestoredNotices;
    // The panels take over the restored values first and the content is then repainted as a whole,
    // because some glyphs repaint by themselves only when their own values have moved.
    refreshAfterRestore();
    content.repaint();
}

// Brings back what storeViewState kept in the processor when the last window closed. Without a
// valid record the editor state stays as the constructor set it, but the overlay is still given
// its view state and pointed at the edited stage. The constructor calls this before the layout
// pass, so the first layout already suits the restored view.
void ShaperAudioProcessorEditor::restoreViewState()
{
    const auto& view = processor.editorSide().editorViewState();
    if (view.valid)
    {
        // A stage outside the range is ignored and not clamped: the default stage set just before
        // is a better start than the nearest stage to a meaningless number.
        if (view.editedStage >= 0 && view.editedStage <= lastStage)
            editorState.setEditedStage (view.editedStage);
        editorState.setTypeMix (view.typeMix);
        editorState.setEqDisplayRange (view.eqDisplayRange);
        editorState.setWaterfall (view.waterfall);
        // The button follows the restored state without a notification, so it does not act as if
        // the user had switched the waterfall.
        scopes.chrome().getWaterfallButton().setToggleState (view.waterfall, juce::dontSendNotification);
        editorState.setSpectrumFront (view.spectrumFront);
        editorState.setScrollLineWidth (view.scrollLineWidth);
        editorState.setScrollTraceCrossfade (view.scrollTraceCrossfade);
        editorState.setScopeMode (view.scopeMode);
        editorState.setFreeWindow (view.freeWindow);
        // The stored length counts only for a window the user zoomed. One that is not free takes
        // its length from the tempo, so the old length would be out of place after a tempo change.
        if (editorState.freeWindow())
            editorState.setScrollWindowMs (view.windowMs);
        // These four choices are clamped to their ranges, while the other scope values are taken
        // over as they were stored.
        scopes.editScopeValues().traceASource = std::clamp (view.traceASource, 0, lastTraceSource);
        scopes.editScopeValues().traceBSource = std::clamp (view.traceBSource, 0, lastTraceSource);
        scopes.editScopeValues().traceAChannel = std::clamp (view.traceAChannel, 0, lastTraceChannel);
        scopes.editScopeValues().traceBChannel = std::clamp (view.traceBChannel, 0, lastTraceChannel);
        scopes.editScopeValues().centralSpan = view.centralSpan;
        scopes.editScopeValues().beatsIndex = view.beatsIndex;
    }

    eqDock.applyOverlayViewState();
    // The overlay starts on the edited stage and side. A stored detail view replaces only the
    // stage: detailView 1 gives target 13, detailView 0 gives 12, and -1 leaves the edited stage.
    // The side stays as it is in each case.
    ui::SpectrumOverlay::Target shown{ editorState.editedStage(), editorState.preSideShown() };
    if (view.valid && (view.detailView == 0 || view.detailView == 1))
        shown.stage = view.detailView == 0 ? inputDetailTarget : outputDetailTarget;
    eqDock.getSpectrumOverlay().setTarget (shown);
}

// Writes the view into the processor, which outlives the window, and marks the record valid.
// Values that a preview or the full scope has changed for a while are replaced by those kept from
// before, so the next window opens on the user's own view and not on a passing one.
void ShaperAudioProcessorEditor::storeViewState()
{
    auto& view = processor.editorSide().editorViewState();
    view.valid = true;
    view.editedStage = editorState.editedStage();
    // During a preview the overlay shows the previewed stage, so its target is taken from what
    // peekStage put aside when the preview began.
    const int target =
        editorState.peekedStage() >= 0 ? editorState.peekKeptTarget() : eqDock.getSpectrumOverlay().getTarget().stage;
    // Target 12 is stored as 0 and 13 as 1. A stage, say 5, is stored as -1, because the edited
    // stage already has its own field.
    view.detailView = target == inputDetailTarget ? 0 : (target == outputDetailTarget ? 1 : -1);
    view.preSideShown = editorState.preSideShown();
    view.typeMix = editorState.typeMix();
    view.eqDisplayRange = editorState.eqDisplayRange();
    view.waterfall = editorState.waterfall();
    // The full scope can hold its own setting here, so while it is on the value saved from before
    // is the one to keep.
    view.spectrumFront = editorState.fullScope() ? editorState.savedSpectrumFront() : editorState.spectrumFront();
    view.scrollLineWidth = editorState.scrollLineWidth();
    view.scrollTraceCrossfade = editorState.scrollTraceCrossfade();
    // Only mode 2 is exchanged for the saved mode, and only while the full scope is on. Another
    // mode found there is stored as it is, and so is mode 2 outside the full scope.
    view.scopeMode = (editorState.fullScope() && editorState.scopeMode() == 2) ? editorState.savedScopeMode()
                                                                               : editorState.scopeMode();
    view.freeWindow = editorState.freeWindow();
    // The length is stored whether or not the window is free; restoreViewState uses it only when
    // the free flag is set too.
    view.windowMs = editorState.scrollWindowMs();
    view.traceASource = scopes.editScopeValues().traceASource;
    view.traceBSource = scopes.editScopeValues().traceBSource;
    view.traceAChannel = scopes.editScopeValues().traceAChannel;
    view.traceBChannel = scopes.editScopeValues().traceBChannel;
    view.centralSpan = scopes.editScopeValues().centralSpan;
    view.beatsIndex = scopes.editScopeValues().beatsIndex;
}

//==============================================================================
void ShaperAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto background = mainLookAndFeel.palette().bg;
    // Leaving the middle out works only if the content covers it with a baked image on an opaque
    // ground. With a translucent background colour or no baked image yet, the whole window is
    // filled.
    if (background.getAlpha() < 0xff || !skinBackground.getBakedBackground().isValid())
    {
        g.fillAll (background);
        return;
    }
    // The content paints the baked background; fill only the bars around it, one pixel into its
    // edge so that no unpainted seam shows while it is scaled.
    const auto shown = content.getBoundsInParent();
    // A content at (100, 0) sized 800 by 600 gives an inner area at (101, 1) sized 798 by 598, so
    // the fill reaches one pixel under each edge. The lower limit of 0 keeps a content narrower
    // than two pixels from giving a negative size.
    const juce::Rectangle<int> inner (shown.getX() + 1, shown.getY() + 1, std::max (0, shown.getWidth() - 2),
                                      std::max (0, shown.getHeight() - 2));
    // Puts the clip region back when it goes out of scope, so the excluded area does not affect
    // what is painted with this context afterwards.
    juce::Graphics::ScopedSaveState saved (g);
    g.excludeClipRegion (inner);
    g.fillAll (background);
}

void ShaperAudioProcessorEditor::paintOverChildren (juce::Graphics&) {}

bool ShaperAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One WAV file among those dragged is enough to accept the drag; filesDropped sorts out the
    // others. JUCE compares the extension without regard to case, so "loop.WAV" counts as well.
    return std::any_of (files.begin(), files.end(),
                        [] (const juce::String& path) { return juce::File (path).hasFileExtension ("wav"); });
}

void ShaperAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // Only the first WAV file is imported. Dropping notes.txt, a.wav and b.wav together imports
    // a.wav, passes over the text file and never gets to b.wav.
    for (const auto& path : files)
    {
        const juce::File file (path);
        if (file.hasFileExtension ("wav"))
        {
            padSide.importWavetableFile (file);
            return;
        }
    }
}

//==============================================================================
void ShaperAudioProcessorEditor::wireScopePanel()
{
    // The wiring is filled field by field and then moved into the panel. The lambdas look their
    // panels up when they run, so they see the state of that moment, and none of them is called
    // here.
    ui::ScopePanel::Wiring wiring;
    wiring.overviewCoversScopes = [this]
    {
        // A pinned overview counts as covering the scopes even at a moment when it is not visible.
        const auto& overview = stageSide.overview().getStageOverview();
        return overview.isVisible() || overview.isPinned();
    };
    wiring.onIdle = [this] { eqDock.getSpectrumOverlay().resetHistory(); };
    wiring.overlayTarget = [this]
    {
        const auto target = eqDock.getSpectrumOverlay().getTarget();
        return std::pair<int, bool>{ target.stage, target.pre };
    };
    wiring.repaintColourGlyph = [this] { stageSide.glyphs().getScopeColourGlyph().repaint(); };
    wiring.popupHost = this;
    wiring.refreshDockedClaim = [this] (const juce::String& title)
    {
        // The look-up by title may find no claim, and then there is nothing to refresh. A claim
        // that is found is refreshed only if it is the docked one.
        if (auto* claim = dockSet.findDockClaim (title))
            dockSet.refreshClaimIfDocked (*claim);
    };
    wiring.stageColour = [this] (int stage) { return stageSide.stageColour (stage); };
    wiring.resetScrollScope = [this] { resetScrollScope(); };
    wiring.drawClipBands = [this] (juce::Graphics& g, const scope::kit::ScopeView& view, float bottom, bool mirror,
                                   float inputWeight, float outputWeight)
    {
        // The first intensity is the input side's, asked for with false, and the second the output
        // side's. They are read anew at each drawing, so the bands follow the level without being
        // told of changes.
        ui::drawClipBands (processor.parameters(),
                           { levelStrip.getChromeIntensity (false), levelStrip.getChromeIntensity (true) }, g, view,
                           bottom, mirror, inputWeight, outputWeight);
    };
    wiring.syncBakedVeil = [this] { skinApplication.syncBakedVeil(); };
    wiring.fullScope.repaintEditor = [this] { repaint(); };
    wiring.fullScope.hidePads = [this] { keyRouting.hidePads(); };
    wiring.fullScope.dismissFullAreaPopup = [this] { overlayLayer.dismissFullAreaPopup(); };
    wiring.fullScope.fullAreaPopupShowing = [this] { return overlayLayer.fullAreaPopupShowing(); };
    wiring.fullScope.frameGridEditor = [this] { return curveParts.getFrameGridEditor(); };
    scopes.setWiring (std::move (wiring));
}

// Gathers what the key handling needs from the panels. Objects that can be absent, such as the
// frame grid editor, are given as functions that are asked at each use, because a pointer taken
// now could be null or out of date later.
ui::KeyRouter::Wiring ShaperAudioProcessorEditor::keyRouterWiring()
{
    return { processor,
             editorState,
             *this,
             content,
             overlayLayer,
             stageSide.overview().getStageOverview(),
             stageSide.overview().getStageGlyph(),
             curveParts.getCurveEditor(),
             eqDock.getSpectrumOverlay(),
             dockSet.getDockedControl(),
             dockSet.getDockBroker(),
             [this]() -> std::array<zemra::DualXYControl, 4>& { return padSide.getWarpPads(); },
             padSide.getMorphPad(),
             padSide.getGridPad(),
             padSide.getMiniGrid(),
             { &stageSide.glyphs().getStereoRing(), &stageSide.glyphs().getBipolarGlyph(),
               &stageSide.glyphs().getTameGlyph(), &stageSide.glyphs().getCompGlyph() },
             [this] { return curveParts.getFrameGridEditor(); },
             [this] (const juce::String& title) { return dockSet.findDockClaim (title); },
             [this] (ui::DockClaim& claim) { dockSet.refreshClaimIfDocked (claim); },
             [this] (bool on) { scopes.fullScopeMode().setFullScope (on); },
             [this] (bool on) { stageSide.overview().setOverviewPinned (on); },
             [this] (int stage) { stageSide.stageBinding().deleteStage (stage); },
             [this] (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult, bool atMouse,
                     bool reportDismissal)
             { menuShower.showEditorMenu (std::move (menu), target, std::move (onResult), atMouse, reportDismissal); },
             [this] (slot::Slot::Id id, const slot::AlgoInstance& instance, int control) {
                 // The router knows slots by their id while the slot claims count pads, so the id
                 // is turned into a pad index before the value is asked for.
                 return curveSide.slotClaims().padControlValue (ui::SlotClaims::padIndexOfSlot (id), instance, control,
                                                                false);
             },
             [this] (slot::Slot::Id id, const slot::AlgoInstance& instance) -> std::optional<int>
             {
                 // An empty optional means that no instance matched. That way no uid value has to
                 // double as the sign for "not found", which an ordinary uid could be mistaken
                 // for.
                 if (const auto match =
                         curveSide.slotClaims().findPadInstance (ui::SlotClaims::padIndexOfSlot (id), instance, false);
                     match.found)
                     return match.uid;
                 return std::nullopt;
             },
             [this] (const char* algoId, int control, float value)
             { padSide.setCurveAlgoControl (algoId, control, value); },
             [this] (int host) { padSide.repaintPad (host); } };
}

//==============================================================================
// The window's own keys, presses, visibility and renderer

bool ShaperAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // The result tells JUCE whether the key was used. With false the key goes on to the next
    // component and in the end may reach the host.
    return keyRouting.keyPressed (key);
}

void ShaperAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    auto* pressed = event.eventComponent;
    // The editor listens to the two peak readouts, so eventComponent says which of them was
    // pressed; a press on the editor itself also arrives here and matches neither. In getPeakLabel
    // false stands for the input and true for the output, and each side has its own way to restart
    // its peak.
    if (pressed == &levelStrip.getPeakLabel (false))
    {
        // The readout shows the restarted hold at the next frame.
        processor.clearPeakHold();
        return;
    }
    if (pressed == &levelStrip.getPeakLabel (true))
    {
        levelStrip.resetOutputPeak();
    }
}

// The constructor calls this with true and the destructor with false, so both readouts are always
// added and removed as a pair. The false given to addMouseListener asks for the labels' own events
// only, not those of children inside them.
void ShaperAudioProcessorEditor::listenToPressedReadouts (bool listen)
{
    for (auto* readout : { &levelStrip.getPeakLabel (false), &levelStrip.getPeakLabel (true) })
    {
        if (listen)
            readout->addMouseListener (this, false);
        else
            readout->removeMouseListener (this);
    }
}

// isShowing also asks the parents, so an editor that is visible by itself but sits in a hidden
// window takes the first path.
void ShaperAudioProcessorEditor::visibilityChanged()
{
    // A hidden window's waterfall would show stale rows when it comes back; it starts empty.
    if (!isShowing())
    {
        eqDock.getSpectrumOverlay().resetHistory();
        return;
    }
    scopes.startShownAnalysisViews();
}

void ShaperAudioProcessorEditor::parentHierarchyChanged()
{
    // The software renderer is the only one this build draws with; it is the framework's first.
    auto* peer = getPeer();
    if (peer == nullptr && getParentComponent() != nullptr)
        peer = getParentComponent()->getPeer();
    // This is also called when the editor is taken out of its window. There is no peer then, and
    // so no renderer to choose.
    if (peer == nullptr)
        return;
    // The engine is changed only if it is not already the wanted one, because this runs at each
    // change in the hierarchy. The list is tested first, so that index 0 is a valid choice.
    if (!peer->getAvailableRenderingEngines().isEmpty() && peer->getCurrentRenderingEngine() != 0)
        peer->setCurrentRenderingEngine (0);
}

// The clock supplies the time since the last frame, and the absolute time is added here. It comes
// from the same counter that the constructor uses to book the curves as seen, so the tick can
// compare the two.
void ShaperAudioProcessorEditor::renderClockTick (double elapsedMs)
{
    tickFrame (elapsedMs, juce::Time::getMillisecondCounterHiRes());
}

// Collects what one frame reads and updates. The three raw parameter values are looked up by their
// id once, here, so that the tick does not have to search by name at each frame. The frame grid
// editor is given as a function because it may not exist at a given moment.
ui::FrameTick::Wiring ShaperAudioProcessorEditor::frameTickWiring()
{
    auto& controls = levelStrip.controls();
    return { processor,
             editorState,
             scopes,
             eqDock,
             curveSide,
             padSide,
             stageSide,
             levelStrip,
             overlayLayer,
             keyRouting,
             dialogHost,
             content,
             curveParts.getCurveEditor(),
             curveParts.getCurveMotion(),
             dockSet.getDockedControl(),
             dockSet.getDockBroker(),
             eqDock.getSpectrumOverlay(),
             padSide.getWarpPads(),
             padSide.getMorphPad(),
             padSide.getGridPad(),
             padSide.getMiniGrid(),
             stageSide.overview().getStageOverview(),
             scopes.chrome().getScopeEyeGlyph(),
             stageSide.glyphs().getResetCluster(),
             stageSide.glyphs().getTameGlyph(),
             stageSide.glyphs().getBipolarGlyph(),
             stageSide.glyphs().getCompGlyph(),
             scopes.chrome().getCentreClipBands(),
             dockSet.glide().knob(),
             stageSide.controls().overSlopeSlider(),
             skinBackground,
             { &controls.dpCutoff(), &controls.dpAmount(), &controls.dpMixKnob(), &captions[7], &captions[9],
               &captions[10] },
             { &controls.outDpCutoff(), &controls.outDpAmount(), &controls.outDpCharacter(),
               &controls.outDpCutoffLabel(), &controls.outDpAmountLabel(), &controls.outDpCharacterLabel() },
             controls.dcBlockBtn(),
             processor.parameterSet().rawParameterValue ("smoothSync"),
             processor.parameterSet().rawParameterValue ("inDpOn"),
             processor.parameterSet().rawParameterValue ("outDpOn"),
             [this] { return curveParts.getFrameGridEditor(); },
             [this] (bool on) { stageSide.overview().setOverviewPinned (on); },
             [this] (int stage) { peekStage (stage); },
             [this] { historyButtons.refreshUndoButtons(); },
             [this] { return dockSet.glide().glideSeconds(); } };
}

// The tick state handed over is the one the frame pump owns and shares: the glyph row gets the
// same object, and resetScrollScope writes to it. The pads are wrapped in functions, which puts
// off the access to the pad panel until the scopes ask for them.
ui::ScopePanel::Views ShaperAudioProcessorEditor::scopeAreaViews()
{
    // Called while the members are built: only references are taken.
    auto& tickState = framePump.sharedTickState();
    return { content,
             popupLayer,
             curveParts.getCurveEditor(),
             stageSide.overview().getStageOverview(),
             [this]() -> const ui::PadBase& { return padSide.getMorphPad(); },
             [this]() -> const ui::PadBase& { return padSide.getGridPad(); },
             eqDock.getSpectrumOverlay(),
             dockSet.getDockedControl(),
             stageSide.glyphs().getScopeColourGlyph(),
             dockSet.getDockBroker(),
             tickState,
             layoutResult.curveArea,
             layoutResult.oscPanel,
             layoutResult.scopeExtent,
             layoutResult.spectrumCopy,
             layoutResult.fullWidthScopeStrip };
}

ui::ScopeChrome::Wiring ShaperAudioProcessorEditor::scopeChromeWiring()
{
    // Called while the members are built: only references are taken.
    return { curveParts.getCurveEditor(), [this] (bool output) { return levelStrip.getChromeIntensity (output); },
             [this] (bool on)
             {
                 // Switching the waterfall off also drops its rows, so that it starts empty when
                 // it is switched on again and does not join old rows to new ones.
                 eqDock.getSpectrumOverlay().setHistoryOn (on);
                 if (!on)
                     eqDock.getSpectrumOverlay().resetHistory();
                 eqDock.getSpectrumOverlay().repaint();
             } };
}

// The components from other panels come as functions returning a plain juce::Component, since
// those panels may not be built when this runs. The callbacks that take claims let each panel fill
// in its own ones, so the dock does not need to know what a claim edits.
ui::DockedControl::Wiring ShaperAudioProcessorEditor::dockWiring()
{
    // Called while the members are built: only references are taken, and the callbacks run from
    // the constructor's body on.
    return { processor,
             content,
             popupLayer,
             renderClock,
             curveParts.getCurveEditor(),
             [this]() -> juce::Component& { return padSide.getGridPad(); },
             [this]() -> juce::Component& { return padSide.getMorphPad(); },
             [this]() -> juce::Component& { return scopes.chrome().getScopeEye(); },
             [this]() -> juce::Component& { return scopes.chrome().getScrollScopeChrome(); },
             [this]() -> juce::Component& { return eqDock.getSpectrumOverlay(); },
             [this]() -> juce::Component& { return stageSide.controls().overSlopeSlider(); },
             [this] (ui::DockClaim& curve) { curveSide.wireCurveClaim (curve); },
             [this] (ui::DockClaim& eqNode) { eqDock.configureEqNodeClaim (eqNode); },
             [this] (ui::DockClaim& quad, ui::DockClaim& tame, ui::DockClaim& ctc)
             { stageSide.wireGlyphClaims (quad, tame, ctc); },
             [this] (ui::DockClaim& claim) { stageSide.glyphs().bindScopeColourClaim (claim); },
             [this] (ui::DockClaim& over)
             {
                 // The slope control works on -1 to 1 and the curve editor expects 0 to 1: -1
                 // becomes 0, 0 becomes 0.5 and 1 becomes 1.
                 stageSide.wireOverClaim (over, stageSide.controls().overSlopeSlider(),
                                          [this] (float x)
                                          { return curveParts.getCurveEditor().displayedValueAt ((x + 1.0f) / 2.0f); });
             },
             [this] (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
             { menuShower.showEditorMenu (std::move (menu), target, std::move (onResult), true); } };
}

// The stage panel is still being built when this runs, so its own parts, and those of the curve
// and pad panels, appear only inside lambdas here. The glyph row's wiring is made in the same call
// and keeps to the same rule.
ui::StagePanel::Wiring ShaperAudioProcessorEditor::stagePanelWiring()
{
    // Only references and callbacks are taken: the panel is built before the editor's constructor body.
    // The band strips among the stage controls are the panel's own band controls'.
    auto stageControls = [this] (ui::BandControls& bands) -> ui::StageBinding::Controls
    {
        // The band controls come in as an argument because they belong to the panel under
        // construction: it can call this once they exist, while a reference taken through
        // stageSide would be too early.
        return { bands.bandInStrip(), bands.bandOutStrip(),        bands.bandOutStripLabel(),  captions[2],
                 captions[3],         curveParts.getCurveEditor(), eqDock.getSpectrumOverlay() };
    };
    // The first function puts the no-glide hooks on a band's slider. The second ties a slider's
    // drag to the undo history under a step name and a key, with the editor state at hand.
    ui::BandControls::Wiring bandWiring{
        [this] (ui::VelocitySlider& slider) { stageSide.installNoGlideHooks (slider); },
        [this] (juce::Slider& slider, const juce::String& stepName, int key)
        { ui::coalesceDragSteps (slider, processor.history(), editorState, stepName, key); }
    };
    return {
        processor,
        editorState,
        dockSet.getDockBroker(),
        dockSet.getDockedControl(),
        [this] { curveSide.refreshEditTarget(); },
        [this] (juce::PopupMenu menu, juce::Component& target, bool atMouse)
        { menuShower.showEditorMenu (std::move (menu), target, {}, atMouse); },
        *this,
        [this] { return levelStrip.getGainReductionText(); },
        [this] (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult, bool atMouse)
        { menuShower.showEditorMenu (std::move (menu), target, std::move (onResult), atMouse); },
        curveParts.getCurveEditor(),
        eqDock.getSpectrumOverlay(),
        scopes,
        presetLibraryBar,
        glyphRowWiring(),
        curveParts.getLinkBadge(),
        [this] (int stage) { selectStage (stage); },
        std::move (stageControls),
        std::move (bandWiring),
        [this] (int stage) { return curveSide.overlayBandOf (stage); },
        [this] { padSide.syncWarpPadDots(); },
        [this] (int stage, bool on)
        {
            curveSide.setSymResetMark (stage, on);
            curveSide.syncSymWarpFull();
        },
        [this] (int kind) { return curveSide.slotClaims().partAddressFor (kind); },
        [this] (int id, int stage) { return padSide.runRollCommand (id, stage, -1); },
        [this] (int stage, int a, int b, const juce::String& undoName)
        { padSide.swapPadsNamed (stage, a, b, undoName); },
        [this] (int stage, int from, int to) { padSide.copyPadInStage (stage, from, to); },
    };
}

// Runs inside the building of the stage panel, so each use of stageSide sits in a lambda. The
// panels named directly must be ones whose references can already be taken. The stereo and bipolar
// entries follow one pattern: a menu of the no-glide settings for their parameters, and a test
// whether one of these is set.
ui::GlyphRow::Wiring ShaperAudioProcessorEditor::glyphRowWiring()
{
    // Called while the stage panel is built: only references and callbacks are taken.
    return { { dockSet.getDockBroker(), processor, curveParts.getCurveEditor() },
             { dockSet.getDockBroker(), editorState, [this] (int stage) { return stageSide.stereoValuesOf (stage); },
               [this] (juce::Component* anchor)
               { return stageSide.showNoGlideMenu (stageSide.stereoGlideParams(), anchor); },
               [this] { return stageSide.anyNoGlide (stageSide.stereoGlideParams()); },
               [this] { stageSide.resetStereo(); }, [this] (float delta) { stageSide.nudgeStereoSpread (delta); } },
             editorState,
             [this] (juce::Component* anchor)
             { return stageSide.showNoGlideMenu (stageSide.bipolarGlideParams(), anchor); },
             [this] { return stageSide.anyNoGlide (stageSide.bipolarGlideParams()); },
             [this] (int stage)
             {
                 curveSide.setSymResetMark (stage, false);
                 curveSide.syncSymWarpFull();
             },
             framePump.sharedTickState(),
             [this] (juce::Point<int> screenPosition)
             { padSide.showPadObjectMenu (slot::Slot::tameId, screenPosition); },
             [this] (juce::Component& glyph) { menuShower.showEditorMenu (stageSide.buildCompGlyphMenu(), glyph); },
             { [this] (int trace) { scopes.openScopeColourPicker (trace); },
               [this] (int trace) { return scopes.scopeTraceColour (trace); } },
             { [this] { stageSide.showResetClusterMenu(); },
               [this] (int part, bool everyStage) { stageSide.resetFromCluster (part, everyStage); } } };
}

// The curve panel is built after this one, so each use of curveSide is put off into a callback.
// The last group gives the pads access to the slot table that the curve panel owns: they read and
// change its entries in place and call back to have it written or read again, so there is one
// table and not two copies to keep alike.
ui::PadPanel::Wiring ShaperAudioProcessorEditor::padPanelWiring()
{
    // Called while the members are built: only references and callbacks are taken.
    return { processor,
             editorState,
             [this] (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult, bool atMouse,
                     bool reportDismissal)
             { menuShower.showEditorMenu (std::move (menu), target, std::move (onResult), atMouse, reportDismissal); },
             mainLookAndFeel,
             [this] { scopes.updateScopeVisuals(); },
             [this] { return scopes.fullScopeMode().padHitOwner(); },
             [this]() -> zemra::DualXYControl& { return dockSet.getDockedControl(); },
             content,
             *this,
             curveParts.getCurveEditor(),
             stageSide.controls().radialKnob(),
             stageSide.glyphs().getTameGlyph(),
             curveParts.saveFrameButton(),
             curveParts.framesCaption(),
             presetLibraryBar,
             dialogHost,
             [this] (bool on) { curveParts.getCurveEditor().setPadsSeeThrough (on); },
             [this] { return curveSide.isTransformDrag(); },
             [this] { return curveSide.slotClaims().isPadDragging(); },
             [this] (int pad) -> const slot::Slot* { return curveSide.slotClaims().slotEntry (pad); },
             [this] (int pad) -> const ui::DockClaim& { return curveSide.slotClaims().getWarpPadClaim (pad); },
             [this]
             {
                 // A title that is not found gives null and is passed over. A claim that is not
                 // docked needs no refresh, since it is read again when it is docked.
                 if (auto* claim = dockSet.findDockClaim ("curve"))
                     dockSet.refreshClaimIfDocked (*claim);
             },
             [this] { dockSet.refreshClaimIfDocked (dockSet.claim (DockClaimId::tame)); },
             [this] { curveSide.refreshEditTarget(); },
             [this] { curveSide.checkStaleFrames(); },
             [this] (int stage)
             {
                 // The slot table holds one stage only. A change in another stage does not touch
                 // it, and that stage is read when the table moves to it.
                 if (stage == curveSide.slotClaims().getSlotTableStage())
                     curveSide.slotClaims().resyncSlotTable();
             },
             [this] { return stageSide.existingCells(); },
             [this] { return curveParts.getFrameGridEditor(); },
             [this] { return frameGridEditorArea(); },
             [this] { overlayLayer.dismissFullAreaPopup(); },
             [this] { scopes.fullScopeMode().setFullScope (false); },
             { [this]() -> std::vector<slot::Slot>& { return curveSide.slotClaims().entries(); },
               [this] { curveSide.slotClaims().resyncSlotTable(); },
               [this] (int id) { return curveSide.slotClaims().slotEntry (id); },
               [this] { return curveSide.slotClaims().writeSlotTable(); },
               [this] { return curveSide.slotClaims().getSlotTableStage(); },
               [this]
               {
                   // The claims are refreshed first, since what follows reads them. Then the curve
                   // claim's install step is run again if it is the docked one and has such a
                   // step, so that the docked control takes over the new values; the open pop-up
                   // is repainted last.
                   curveSide.slotClaims().refreshSlotClaims();
                   if (auto* curve = dockSet.findDockClaim ("curve");
                       curve != nullptr && dockSet.getDockBroker().activeClaim() == curve && curve->onInstall)
                       curve->onInstall();
                   if (auto* popup = overlayLayer.getFullAreaPopup())
                       popup->repaint();
               },
               [this] { curveSide.slotClaims().pullSegmentSlot(); },
               [this] { return curveSide.selectedSegmentIndex(); },
               [this]() -> slot::Slot& { return curveSide.slotClaims().getWorkingSegmentSlot(); },
               [this] (const juce::String& undoName) { curveSide.slotClaims().commitSegmentSlot (undoName); },
               [this] (int slotId, int uid, int control) { keyRouting.showWheelMenu (slotId, uid, control); },
               [this] (int kind) { return curveSide.slotClaims().partAddressFor (kind); } } };
}

//==============================================================================
// Stage selection and stage peek

void ShaperAudioProcessorEditor::selectStage (int stage)
{
    // An id that is no stage changes nothing at all: the edited stage stays, and even a running
    // preview goes on.
    if (!isStageId (stage))
        return;
    // A selection never leaves a preview of another stage behind.
    peekStage (-1);

    // The preview has to end before the edited stage changes. Ending it puts back the overlay
    // target kept from before the preview, and the lines below then replace that target with the
    // new stage's. The other way round, the overlay would finish on the old stage while the rest
    // of the window shows the new one.
    editorState.setEditedStage (stage);
    const auto target = eqDock.overlayTargetFor (stage);
    eqDock.getSpectrumOverlay().setTarget ({ target.stage, target.pre });
    editorState.setOverlayBand (curveSide.overlayBandOf (stage));

    // From here on the controls are moved over to the new stage, which they find in the editor
    // state; that is why these calls come after setEditedStage.
    stageSide.stageBinding().bindClipControls();
    curveSide.refreshEditTarget();
    stageSide.refreshStereoRing();
    auto& glyphs = stageSide.glyphs();
    // Without a notification the button only shows the new stage's symmetry. A notification would
    // count as a click and could change the curve just because a stage was selected.
    glyphs.getBipolarButton().setToggleState (curveSide.curveSymmetryBelowFull (stage), juce::dontSendNotification);

    // A glyph and its docked enlargement are updated apart from each other: the glyph repaints
    // only if its values moved, and the claim is refreshed only if it is the one docked.
    glyphs.getBipolarGlyph().repaintIfMoved();
    curveSide.syncSymWarpFull();
    dockSet.refreshClaimIfDocked (dockSet.claim (DockClaimId::quad));
    glyphs.getTameGlyph().repaintIfMoved();
    dockSet.refreshClaimIfDocked (dockSet.claim (DockClaimId::tame));
    glyphs.getCompGlyph().repaintIfMoved();
    dockSet.refreshClaimIfDocked (dockSet.claim (DockClaimId::ctc));

    eqDock.syncDetailEqButtons();
    eqDock.getSpectrumOverlay().repaint();
}

// Shows another stage for a while without selecting it. With stage 2 edited, peekStage (4) keeps
// the overlay's target and shows 4; peekStage (5) then changes the shown stage but leaves the kept
// target alone; peekStage (-1) or peekStage (2) returns to stage 2 and the kept target. The edited
// stage never changes here, so edits still belong to it.
void ShaperAudioProcessorEditor::peekStage (int stage)
{
    // The edited stage, -1 or anything that is no stage ends a preview: the edited stage is shown
    // anyway, so a preview of it would only dim the curve editor.
    const int target = isStageId (stage) && stage != editorState.editedStage() ? stage : -1;
    const bool ending = target < 0;
    // True when the peeking flag differs from what is wanted now. The flag and the curve editor's
    // dimming change only at the start and end of a preview, not on the way from one previewed
    // stage to the next.
    if (editorState.peeking() != !ending)
    {
        editorState.setPeeking (!ending);
        const float alpha = editorState.peeking() ? 0.5f : 1.0f;
        if (curveParts.getCurveEditor().getAlpha() != alpha)
            curveParts.getCurveEditor().setAlpha (alpha);
    }
    // Asking again for the stage that is already previewed, or ending when there is no preview,
    // stops here, so repeated calls cost no rebinding or repainting.
    if (target == editorState.peekedStage())
        return;

    // Read before the peeked stage is overwritten, because both the keeping and the giving back of
    // the overlay target depend on what was going on until now.
    const bool wasPeeking = editorState.peekedStage() >= 0;
    if (!wasPeeking && !ending)
    {
        // Kept only when a preview starts. Doing it on each change of stage would store a
        // previewed stage as the one to return to. The target is kept as it stands, so a detail
        // view that was showing comes back too.
        editorState.setPeekKeptTarget (eqDock.getSpectrumOverlay().getTarget().stage);
        editorState.setPeekKeptPre (eqDock.getSpectrumOverlay().getTarget().pre);
    }
    editorState.setPeekedStage (target);

    if (ending)
    {
        curveParts.getCurveEditor().endPeek();
        // Back to the layer the user was editing, not simply to the first one, since the preview
        // has set the shown layer to false.
        editorState.setShownStageLayer (editorState.editedStage(), editorState.editLayerB());
        // Only a preview that was really on has left a target to give back; without one the kept
        // value could be from an earlier preview.
        if (wasPeeking)
        {
            eqDock.getSpectrumOverlay().setTarget ({ editorState.peekKeptTarget(), editorState.peekKeptPre() });
            editorState.setOverlayBand (curveSide.overlayBandOf (editorState.editedStage()));
        }
    }
    else
    {
        // The second pointer stays null unless the stage has a split curve, and showPeek then gets
        // a single curve to draw.
        model::CurveModel* curve = nullptr;
        model::CurveModel* other = nullptr;
        {
            // The curves are looked up under the processor's edit lock. The inner block lets go of
            // it before the editor's views are updated, so the lock is not held during that work.
            ShaperAudioProcessor::EditLock lock (processor);
            auto& stages = processor.model();
            curve = &stages.curveForEdit (target, 0);
            if (stages.curveSplitOn (target))
                other = &stages.curveForEdit (target, 1);
        }
        curveParts.getCurveEditor().showPeek (curve, other);
        // A preview always shows the first layer, whichever layer the user is editing in the
        // edited stage.
        editorState.setShownStageLayer (target, false);
        const auto shownTarget = eqDock.overlayTargetFor (target);
        eqDock.getSpectrumOverlay().setTarget ({ shownTarget.stage, shownTarget.pre });
        editorState.setOverlayBand (curveSide.overlayBandOf (target));
    }

    // Everything that shows the target stage follows the preview.
    const int shown = editorState.peekedOrEditedStage();
    // The labels, clip controls and glyphs below use the shown stage: the previewed one during a
    // preview, otherwise the edited one. The same lines therefore serve both the start and the end
    // of a preview.
    stageSide.stageBinding().setStageLabels (shown);
    eqDock.getSpectrumOverlay().repaint();
    stageSide.stageBinding().bindClipControls();
    auto& glyphs = stageSide.glyphs();
    glyphs.getBipolarButton().setToggleState (curveSide.curveSymmetryBelowFull (shown), juce::dontSendNotification);
    glyphs.getBipolarGlyph().repaintIfMoved();
    glyphs.getCompGlyph().repaintIfMoved();
    stageSide.refreshStereoRing();
    // These claims show values of the shown stage, so whichever of them is docked has to follow
    // the preview as well.
    for (const auto claim : { DockClaimId::quad, DockClaimId::ctc, DockClaimId::ring })
        dockSet.refreshClaimIfDocked (dockSet.claim (claim));
}

//==============================================================================
// The scrolling scope's defaults

void ShaperAudioProcessorEditor::resetScrollScope()
{
    // The window has to stop being free first, or the tempo would not set its length. The tempo
    // used last is set to 0.0 and the beats choice to 4 before the last call works the length out
    // anew from them. The colours are applied after the crossfade and line width they depend on,
    // and the layout after the mode.
    editorState.setFreeWindow (false);
    framePump.sharedTickState().tempoUsed = 0.0;
    scopes.editScopeValues().beatsIndex = 4;
    editorState.setScrollTraceCrossfade (0.35f);
    editorState.setScrollLineWidth (1.0f);
    scopes.applyScopeTraceColours();
    editorState.setScopeMode (0);
    scopes.layoutScopeArea();
    scopes.syncScopeWindowToTempo();
}

//==============================================================================
// The controls' creation, the preset bar's services and the tune keys

namespace
{
    // The captions of the editor in the order it makes them; a null key marks a caption no tune entry
    // names.
    struct CaptionRow
    {
        const char* key;
        // The text at the start; the two peak readouts begin at "-inf" until a level is shown.
        const char* text;
        // Font height handed to makeCaption, not the height of the label's box.
        float height;
        // True sets the text against the left edge, false centres it.
        bool left;
    };

    // A row's position is the caption's index everywhere else: captions[6] is the input's peak
    // readout, captions[21] the output's, and captions[15] the one keyed "kneeLabel" in
    // buildKeyTable. A row put in the middle shifts all later ones, so the indices in the
    // constructor, the wirings, the colours and the key table would have to move with it.
    constexpr CaptionRow captionRows[]{
        { "titleLabel", "QUORVANEL", 22.0f, true },
        { "subtitleLabel", "", 14.0f, true },
        { "inLabel", "IN", 19.0f, false },
        { nullptr, "CURVE", 18.0f, true },
        { "outLabel", "OUT", 19.0f, false },
        { nullptr, "PEAK", 16.0f, false },
        { "peakLabel", "-inf", 20.0f, false },
        { "dpCutoffLabel", "Cutoff", 17.0f, true },
        { "detailLabel", "KEEP DETAILS", 15.0f, true },
        { "dpAmountLabel", "Amount", 17.0f, true },
        { "dpMixLabel", "Character", 17.0f, true },
        { "smoothLabel", "GLIDE", 18.0f, false },
        { "mixLabel", "MIX", 18.0f, false },
        { nullptr, "LEVEL", 18.0f, false },
        { "osLabel", "QUALITY", 15.0f, false },
        { "kneeLabel", "Knee", 17.0f, true },
        { nullptr, "BANDS", 18.0f, true },
        { nullptr, "XFORM", 17.0f, false },
        { nullptr, "WARP", 17.0f, false },
        { nullptr, "MIX-SLEW", 17.0f, false },
        { nullptr, "PEAK", 16.0f, false },
        { "outPeakLabel", "-inf", 20.0f, false },
        { "tRLabel", "RADIAL", 17.0f, false },
    };
    // Checks the number of rows but not their order. buildControls reads a row for each caption,
    // so a table shorter than the caption array would be read past its end.
    static_assert (std::size (captionRows) == 23);

    // Makes the label visible as well, so a caption that should start hidden must be hidden after
    // this call, as buildControls does with the first two.
    void makeCaption (juce::Component& parent, juce::Label& label, const juce::String& text, float height, bool left)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (ui::makeFont (height, juce::Font::bold));
        label.setJustificationType (left ? juce::Justification::centredLeft : juce::Justification::centred);
        parent.addAndMakeVisible (label);
    }
} // namespace

// Scopes: floor, the two cached scope views at the back, the scrolling scope inside its veil.
void ShaperAudioProcessorEditor::addScopeViews()
{
    // The floor is added hidden, and so are the two cached views. The scrolling scope becomes a
    // child of its veil: JUCE paints a parent before its children, so the veil's ground lies under
    // the traces. The chrome is added after the veil as its neighbour and so takes the mouse above
    // both.
    auto& chrome = scopes.chrome();
    content.addChildComponent (chrome.getScopeFloor());
    for (juce::Component* view :
         { (juce::Component*) &scopes.getOscilloscope(), (juce::Component*) &scopes.getVectorscope() })
    {
        // Each view is sent to the very back, so the one handled last, the vectorscope, ends up
        // behind the oscilloscope. Neither takes the mouse, which goes to whatever lies beneath or
        // around them. The component takes ownership of the cache and deletes it.
        content.addChildComponent (*view);
        view->toBack();
        view->setInterceptsMouseClicks (false, false);
        view->setCachedComponentImage (new ui::PhasedImageCache (*view));
    }
    content.addAndMakeVisible (chrome.getScrollScopeVeil());
    chrome.getScrollScopeVeil().addAndMakeVisible (scopes.getScrollScope());
    content.addAndMakeVisible (chrome.getScrollScopeChrome());
    content.addChildComponent (chrome.getScopeOpacitySlider());
    content.addAndMakeVisible (chrome.getScopeEye());
}

// JUCE draws a later child over an earlier one, so the order of the groups is also the stacking
// order, apart from the calls that send a component behind another. The casts are needed because a
// braced list in a loop must hold one type. The hiding of single controls comes after this, in the
// constructor, since most groups here are made visible.
void ShaperAudioProcessorEditor::buildControls()
{
    auto& level = levelStrip.controls();
    auto& bands = stageSide.bandControls();
    auto& stage = stageSide.controls();
    addScopeViews();

    // First group: gain and clip knobs, quality, bands, band strips and knobs, layers, detail.
    for (juce::Component* c :
         { (juce::Component*) &level.inGain(), (juce::Component*) &level.outGain(),
           (juce::Component*) &level.outClipLevelKnob(), (juce::Component*) &level.osBox(),
           (juce::Component*) &level.ceilBtn(), (juce::Component*) &bands.bandsBox(),
           (juce::Component*) &bands.xover1(), (juce::Component*) &bands.xover2(),
           (juce::Component*) &bands.bandInStrip(), (juce::Component*) &bands.bandOutStrip(),
           (juce::Component*) &bands.bandInStripLabel(), (juce::Component*) &bands.bandOutStripLabel() })
        content.addAndMakeVisible (*c);
    makeCaption (content, bands.bandInStripLabel(), "IN", 11.0f, false);
    makeCaption (content, bands.bandOutStripLabel(), "OUT", 11.0f, false);
    for (size_t band = 0; band < ui::BandControls::bandCount; ++band)
    {
        content.addAndMakeVisible (bands.bandOutKnob (band));
        content.addAndMakeVisible (bands.bandSoloButton (band));
        content.addAndMakeVisible (bands.bandMuteButton (band));
    }
    // Added without being shown: these two buttons stay hidden until other code makes them
    // visible.
    content.addChildComponent (curveParts.editAButton());
    content.addChildComponent (curveParts.editBButton());
    for (juce::Component* c :
         { (juce::Component*) &level.dpOn(), (juce::Component*) &level.outDpBtn(), (juce::Component*) &level.dpEqBtn(),
           (juce::Component*) &level.outDpEqBtn(), (juce::Component*) &level.deltaButton(),
           (juce::Component*) &level.dcBlockBtn(), (juce::Component*) &level.autoGain(),
           (juce::Component*) &level.dpCutoff(), (juce::Component*) &level.dpAmount(),
           (juce::Component*) &level.dpMixKnob(), (juce::Component*) &level.mixKnob(),
           (juce::Component*) &stage.kneeKnob(), (juce::Component*) &dockSet.glide().knob(),
           (juce::Component*) &level.outDpCutoff(), (juce::Component*) &level.outDpAmount(),
           (juce::Component*) &level.outDpCharacter(), (juce::Component*) &level.outCeilKneeSlider(),
           (juce::Component*) &stage.radialKnob(), (juce::Component*) &stage.curveMixSlider() })
        content.addAndMakeVisible (*c);
    stage.build();

    // Pads: hosted in the pop-up layer, visible; a press edits them where they sit.
    for (auto& pad : padSide.getWarpPads())
    {
        dockSet.hostPopupInLayer (pad);
        pad.setInteractive();
        content.addAndMakeVisible (pad);
    }
    padSide.wireWarpPadDrops();

    // Second group: bipolar, norm and reset buttons, the reset cluster, captions, OVER slope.
    auto& glyphs = stageSide.glyphs();
    content.addChildComponent (glyphs.getBipolarButton());
    for (juce::Component* c :
         { (juce::Component*) &level.driveNormBtn(), (juce::Component*) &level.normalizeButton(),
           (juce::Component*) &level.resetPeakButton(), (juce::Component*) &curveParts.resetCurveButton(),
           (juce::Component*) &glyphs.getResetCluster(), (juce::Component*) &stage.invLinkBtn(),
           (juce::Component*) &stage.overSlopeSlider(), (juce::Component*) &curveParts.drawModeButton() })
        content.addAndMakeVisible (*c);
    for (size_t i = 0; i < captions.size(); ++i)
        makeCaption (content, captions[i], captionRows[i].text, captionRows[i].height, captionRows[i].left);
    // makeCaption has just shown all captions, so the title and the subtitle are hidden
    // afterwards. They keep their places in the array and in the key table.
    captions[0].setVisible (false);
    captions[1].setVisible (false);
    // The two small PEAK captions let clicks through, so a press on them reaches what lies below.
    captions[5].setInterceptsMouseClicks (false, false);
    captions[20].setInterceptsMouseClicks (false, false);
    // The output side's captions belong to the level controls and not to the caption array. Their
    // texts, heights and left alignment repeat those of the input side's rows, so the two sides
    // look alike only as long as both places agree.
    makeCaption (content, level.outDpCutoffLabel(), "Cutoff", 17.0f, true);
    makeCaption (content, level.outDpAmountLabel(), "Amount", 17.0f, true);
    makeCaption (content, level.outDpCharacterLabel(), "Character", 17.0f, true);
    makeCaption (content, level.outDetailLabel(), "KEEP DETAILS", 15.0f, true);
    makeCaption (content, level.outKneeLabel(), "Knee", 17.0f, true);

    // Glyph row, overlay, meters, ceiling handles and the clip bands.
    content.addAndMakeVisible (scopes.chrome().getWaterfallButton());
    content.addAndMakeVisible (level.slideReadBtn());
    content.addAndMakeVisible (eqDock.getSpectrumOverlay());
    content.addAndMakeVisible (glyphs.getStereoRing());
    for (juce::Component* glyph :
         { (juce::Component*) &glyphs.getBipolarGlyph(), (juce::Component*) &glyphs.getCompGlyph(),
           (juce::Component*) &glyphs.getTameGlyph() })
        content.addAndMakeVisible (*glyph);
    content.addAndMakeVisible (levelStrip.getGainMeter());
    // A component can be put behind another only if both have the same parent, so the meter is
    // added first. Lying behind the knob, it neither covers the knob nor takes its presses.
    levelStrip.getGainMeter().toBehind (&level.inGain());
    content.addAndMakeVisible (levelStrip.getOutMeter());
    levelStrip.getOutMeter().toBehind (&level.outGain());
    content.addAndMakeVisible (levelStrip.getCeilingHandle (true));
    content.addAndMakeVisible (levelStrip.getCeilingHandle (false));
    content.addChildComponent (scopes.chrome().getCentreClipBands());
    // The clip bands are added hidden, yet they listen to the curve editor and the docked control,
    // nested children included. The destructor takes them off both again.
    curveParts.getCurveEditor().addMouseListener (&scopes.chrome().getCentreClipBands(), true);
    dockSet.getDockedControl().addMouseListener (&scopes.chrome().getCentreClipBands(), true);

    // Third group: preset buttons, curve time section, settings, pop-ups, pop-up layer, frames.
    for (juce::Component* c :
         { (juce::Component*) &presetLibraryBar.prevButton(), (juce::Component*) &presetLibraryBar.menuButton(),
           (juce::Component*) &presetLibraryBar.nextButton(), (juce::Component*) &stage.curveTimeKnob(),
           (juce::Component*) &stage.curveTimeAsymBtn(), (juce::Component*) &stage.curveTimeLookKnob(),
           (juce::Component*) &stage.curveTimeAtkKnob(), (juce::Component*) &stage.curveTimeScSrcBtn(),
           (juce::Component*) &overlayLayer.getSettingsButton(), (juce::Component*) &stage.curveTimeLabel(),
           (juce::Component*) &stage.curveTimeGrLabel(), (juce::Component*) &stage.curveTimeLookLabel(),
           (juce::Component*) &stage.curveTimeAtkLabel() })
        content.addAndMakeVisible (*c);
    sizer.applyTooltipSetting();
    overlayLayer.wireSettingsMenu();
    overlayLayer.addToHost();
    // The layer covers the whole content, so it lets clicks on its empty area pass to the controls
    // below; only the pop-ups inside it take the mouse.
    popupLayer.setInterceptsMouseClicks (false, true);
    content.addAndMakeVisible (popupLayer);
    // Children added after this, such as the mini grid and the undo buttons, would otherwise be
    // put in front of the layer and cover its pop-ups.
    popupLayer.setAlwaysOnTop (true);
    popupLayer.setBounds (0, 0, ui::designWidth, ui::designHeight);
    curveParts.buildFrameGridEditor (
        processor, *this, mainLookAndFeel,
        { [this]
          {
              padSide.syncFrameGrid();
              padSide.getGridPad().repaint();
              padSide.getMiniGrid().repaint();
          },
          [this] { padSide.chooseWavetableFile(); },
          // A press on a pad pop-up, a call-out or the editor's dialog (an import's notice) is no
          // press outside the grid editor, and neither is one on the mini grid, whose LOAD and
          // IMPORT chips serve the wavetable editor while it is open.
          [this] (juce::Component* pressed)
          {
              // True for the component itself and for what lies inside it at any depth; isParentOf
              // alone is false for the component itself.
              const auto within = [pressed] (const juce::Component& c)
              { return pressed == &c || c.isParentOf (pressed); };
              // A press on no known component counts as outside. The open dialog is tested for
              // null before it is used, as there often is none.
              return pressed != nullptr &&
                     (overlayLayer.isOnFloatingPanel (*pressed) || within (padSide.getMiniGrid()) ||
                      (dialogHost.getOpenDialog() != nullptr && within (*dialogHost.getOpenDialog())));
          } },
        popupLayer);
    content.addAndMakeVisible (curveParts.saveFrameButton());
    content.addChildComponent (gridRevealSlider);
    content.addChildComponent (morphRevealSlider);
    content.addAndMakeVisible (padSide.getMiniGrid());
    makeCaption (content, curveParts.framesCaption(), "GRID", 16.0f, false);
    for (juce::Component* c :
         { (juce::Component*) &presetLibraryBar.saveButton(), (juce::Component*) &historyButtons.undoButton(),
           (juce::Component*) &historyButtons.redoButton() })
        content.addAndMakeVisible (*c);
}

ui::PresetBar::Services ShaperAudioProcessorEditor::presetBarServices()
{
    // Each service reads the editor's seam when it runs, so that a menu capture set later (by a
    // test) is the one used; the bar asks the dialog host for files itself.
    ui::PresetBar::Services services;
    services.showMenu = menuShower.childMenuShower();
    services.presetFolderMenu = [this] {
        return overlayLayer.buildFolderMenu ("Presets", "presetFolder", ui::OverlayLayer::shownFolder ("presetFolder"));
    };
    services.partTarget = [this] (int kind) { return curveSide.slotClaims().partAddressFor (kind); };
    services.partApplied = [this]
    {
        padSide.refreshPadWidgets();
        curveSide.checkStaleFrames();
    };
    return services;
}

// Gives the tune system a name for each component it can address. The names are what tune entries
// use, so they stay as they are even where an accessor is called differently. The caption indices
// must agree with captionRows. The table takes the components by reference, so a component listed
// here has to live as long as the editor.
void ShaperAudioProcessorEditor::buildKeyTable()
{
    auto& level = levelStrip.controls();
    auto& stage = stageSide.controls();
    auto& glyphs = stageSide.glyphs();
    auto& bands = stageSide.bandControls();
    const std::pair<const char*, juce::Component*> keyed[]{
        { "autoGain", &level.autoGain() },
        { "bandInStrip", &bands.bandInStrip() },
        { "bandInStripLabel", &bands.bandInStripLabel() },
        { "bandOutStrip", &bands.bandOutStrip() },
        { "bandOutStripLabel", &bands.bandOutStripLabel() },
        { "bipolarButton", &glyphs.getBipolarButton() },
        { "bipolarGlyph", &glyphs.getBipolarGlyph() },
        { "ceilBtn", &level.ceilBtn() },
        { "compGlyph", &glyphs.getCompGlyph() },
        { "curveEditor", &curveParts.getCurveEditor() },
        { "curveMixSlider", &stage.curveMixSlider() },
        { "curveTimeAsymBtn", &stage.curveTimeAsymBtn() },
        { "curveTimeAtkKnob", &stage.curveTimeAtkKnob() },
        { "curveTimeAtkLabel", &stage.curveTimeAtkLabel() },
        { "curveTimeGrLabel", &stage.curveTimeGrLabel() },
        { "curveTimeKnob", &stage.curveTimeKnob() },
        { "curveTimeLabel", &stage.curveTimeLabel() },
        { "curveTimeLookKnob", &stage.curveTimeLookKnob() },
        { "curveTimeLookLabel", &stage.curveTimeLookLabel() },
        { "curveTimeScSrcBtn", &stage.curveTimeScSrcBtn() },
        { "dcBlockBtn", &level.dcBlockBtn() },
        { "deltaButton", &level.deltaButton() },
        { "detailLabel", &captions[8] },
        { "dockedGizmo", &dockSet.getDockedControl() },
        { "dpAmount", &level.dpAmount() },
        { "dpAmountLabel", &captions[9] },
        { "dpCutoff", &level.dpCutoff() },
        { "dpCutoffLabel", &captions[7] },
        { "dpEqBtn", &level.dpEqBtn() },
        { "dpMixKnob", &level.dpMixKnob() },
        { "dpMixLabel", &captions[10] },
        { "dpOn", &level.dpOn() },
        { "drawModeBtn", &curveParts.drawModeButton() },
        { "driveNormBtn", &level.driveNormBtn() },
        { "editAButton", &curveParts.editAButton() },
        { "editBButton", &curveParts.editBButton() },
        { "framesCaption", &curveParts.framesCaption() },
        { "fullScopeRoot", &scopes.fullScopeMode().getFullScopeView() },
        { "gridRevealSlider", &gridRevealSlider },
        { "helpPopupRoot", &overlayLayer.getHelpPopup() },
        { "inGain", &level.inGain() },
        { "inGainReadout", &level.inGainReadout() },
        { "inLabel", &captions[2] },
        { "invLinkBtn", &stage.invLinkBtn() },
        { "kneeKnob", &stage.kneeKnob() },
        { "kneeLabel", &captions[15] },
        { "miniGrid", &padSide.getMiniGrid() },
        { "mixKnob", &level.mixKnob() },
        { "mixLabel", &captions[12] },
        { "morphRevealSlider", &morphRevealSlider },
        { "normalizeButton", &level.normalizeButton() },
        { "osBox", &level.osBox() },
        { "osLabel", &captions[14] },
        { "outCeilKneeSlider", &level.outCeilKneeSlider() },
        { "outDetailLabel", &level.outDetailLabel() },
        { "outDpAmount", &level.outDpAmount() },
        { "outDpAmountLabel", &level.outDpAmountLabel() },
        { "outDpBtn", &level.outDpBtn() },
        { "outDpCharacter", &level.outDpCharacter() },
        { "outDpCharacterLabel", &level.outDpCharacterLabel() },
        { "outDpCutoff", &level.outDpCutoff() },
        { "outDpCutoffLabel", &level.outDpCutoffLabel() },
        { "outDpEqBtn", &level.outDpEqBtn() },
        { "outGain", &level.outGain() },
        { "outGainReadout", &level.outGainReadout() },
        { "outKneeLabel", &level.outKneeLabel() },
        { "outLabel", &captions[4] },
        { "outPeakLabel", &captions[21] },
        { "overSlopeSlider", &stage.overSlopeSlider() },
        { "pad1Widget", &padSide.getWarpPads()[0] },
        { "pad2Widget", &padSide.getWarpPads()[1] },
        { "pad3Widget", &padSide.getWarpPads()[2] },
        { "pad4Widget", &padSide.getWarpPads()[3] },
        { "peakLabel", &captions[6] },
        { "presetMenuBtn", &presetLibraryBar.menuButton() },
        { "presetNextBtn", &presetLibraryBar.nextButton() },
        { "presetPrevBtn", &presetLibraryBar.prevButton() },
        { "presetSaveBtn", &presetLibraryBar.saveButton() },
        { "redoBtn", &historyButtons.redoButton() },
        { "resetCluster", &glyphs.getResetCluster() },
        { "resetCurveButton", &curveParts.resetCurveButton() },
        { "saveFrameBtn", &curveParts.saveFrameButton() },
        { "scopeEye", &scopes.chrome().getScopeEye() },
        { "scopeOpacitySlider", &scopes.chrome().getScopeOpacitySlider() },
        { "settingsBtn", &overlayLayer.getSettingsButton() },
        { "slideReadBtn", &level.slideReadBtn() },
        { "smoothKnob", &dockSet.glide().knob() },
        { "smoothLabel", &captions[11] },
        { "spectrum", &scopes.getSpectrumView() },
        { "stageGlyph", &stageSide.overview().getStageGlyph() },
        { "stageOverview", &stageSide.overview().getStageOverview() },
        { "stereoRingIcon", &glyphs.getStereoRing() },
        { "subtitleLabel", &captions[1] },
        { "tameGlyph", &glyphs.getTameGlyph() },
        { "titleLabel", &captions[0] },
        { "tourOverlay", &overlayLayer.getTourOverlay() },
        { "tR", &stage.radialKnob() },
        { "tRLabel", &captions[22] },
        { "undoBtn", &historyButtons.undoButton() },
        { "waterfallBtn", &scopes.chrome().getWaterfallButton() },
    };
    for (const auto& [key, component] : keyed)
        tuneKeyTable.addComponent (key, *component);
}

ui::TuneKeys::Wiring ShaperAudioProcessorEditor::tuneKeysWiring()
{
    return { layoutResult,
             content,
             [this]
             {
                 // The overlay host and the pop-up layer take on the content's size before the
                 // open pop-up is placed inside them; the other way round it would be placed by
                 // the old size.
                 overlayLayer.fillHost();
                 popupLayer.setBounds (content.getLocalBounds());
                 overlayLayer.placeFullAreaPopup();
             },
             [this] { placeCurveAreaFollowers(); },
             [this] { placeCurveMixGroup(); },
             [this] { placeStageGlyphFollowers(); },
             [this] { placeOscPanel(); },
             [this] { levelStrip.controls().fitGainValueBoxes(); },
             [this] { repaint(); } };
}

//==============================================================================
// Parameter attachments, tooltips and image caches

namespace
{
    // Children larger than this draw straight through: a cached image would cost more than it saves.
    constexpr int largestCachedPixels = 8000;

    // Covers JUCE's four rotary styles, which differ in how a drag turns the knob but are drawn
    // alike. installImageCaches uses it to leave knobs out.
    bool isRotary (const juce::Slider& slider)
    {
        const auto style = slider.getSliderStyle();
        return style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag ||
               style == juce::Slider::RotaryVerticalDrag || style == juce::Slider::RotaryHorizontalVerticalDrag;
    }
} // namespace

void ShaperAudioProcessorEditor::attachParameters()
{
    levelStrip.controls().attachParameters();
    dockSet.glide().attachKnob ([this] (ui::VelocitySlider& slider) { stageSide.installNoGlideHooks (slider); });
    stageSide.bandControls().attachParameters();
}

// The sum over the level controls, the band controls and the glide knob, which adds 1 or 0. The
// clip controls that are bound anew on a change of stage are not part of it.
int ShaperAudioProcessorEditor::attachmentCount() const noexcept
{
    return levelStrip.controls().attachmentCount() + stageSide.bandControls().attachmentCount() +
           (dockSet.glide().isKnobAttached() ? 1 : 0);
}

void ShaperAudioProcessorEditor::assignTooltips()
{
    // These rows cover the readouts, preset buttons and reveal sliders; each group called below
    // sets the tooltips of its own controls. The keys must exist in the tooltip table, since the
    // text is found by them alone.
    const std::pair<const char*, juce::SettableTooltipClient*> rows[]{
        { "peakLabel.tooltip", &captions[6] },
        { "outPeakLabel.tooltip", &captions[21] },
        { "presetMenuBtn.tooltip", &presetLibraryBar.menuButton() },
        { "presetPrevBtn.tooltip", &presetLibraryBar.prevButton() },
        { "presetNextBtn.tooltip", &presetLibraryBar.nextButton() },
        { "presetSaveBtn.tooltip", &presetLibraryBar.saveButton() },
        { "gridRevealSlider.tooltip", &gridRevealSlider },
        { "morphRevealSlider.tooltip", &morphRevealSlider },
    };
    for (const auto& [key, control] : rows)
        control->setTooltip (ui::tooltipText (key));
    stageSide.bandControls().assignTooltips();
    scopes.chrome().assignTooltips();
    historyButtons.assignTooltips();
    levelStrip.controls().assignTooltips();
    stageSide.controls().assignTooltips();
    curveParts.assignTooltips();
}

// Gives small, plain children of the content a cached image, so that they are not drawn anew when
// only something around them repaints. It looks at direct children only and returns how many
// caches it added. A child that has a cache keeps it, so a second call adds nothing for it.
int ShaperAudioProcessorEditor::installImageCaches()
{
    int installed = 0;
    for (auto* child : content.getChildren())
    {
        if (child == nullptr || child->getCachedComponentImage() != nullptr)
            continue;
        // The limit is on the area: 100 by 80 is 8000 and still cached, 100 by 81 is not. A child
        // without a size yet counts as small.
        if (child->getWidth() * child->getHeight() > largestCachedPixels)
            continue;
        // typeid compares the exact class, not the base. SettingsButton, for one, derives from
        // juce::TextButton and is therefore passed over; a class with painting of its own has to
        // be added here on purpose.
        const auto& type = typeid (*child);
        const bool plainSlider = type == typeid (ui::VelocitySlider);
        if (!plainSlider && type != typeid (juce::Label) && type != typeid (juce::TextButton))
            continue;
        if (plainSlider && isRotary (*static_cast<juce::Slider*> (child)))
            continue;
        // The component owns the cache from here on and deletes it, so the bare new needs no
        // delete.
        child->setCachedComponentImage (new ui::PhasedImageCache (*child));
        ++installed;
    }
    return installed;
}

//==============================================================================
// Control looks

namespace
{
    // Section captions draw in the label colour (the accent when a skin has none) a little muted.
    constexpr float sectionCaptionAlpha = 0.8f;
    constexpr float eqButtonOnAlpha = 0.85f;
} // namespace

void ShaperAudioProcessorEditor::setUpControlLooks()
{
    namespace colours = ui::colours;
    // The colours are read at this moment, not looked up at each painting, so a later change of
    // skin has to set them again.
    const auto section = colours::label.withAlpha (sectionCaptionAlpha);
    stageSide.controls().setUpLooks (valueBoxLookAndFeel, colours::accent.withAlpha (eqButtonOnAlpha));
    levelStrip.controls().setUpLooks (section);
    stageSide.bandControls().setUpLooks();

    captions[0].setColour (juce::Label::textColourId, colours::accent);
    // These section captions are also in the list the constructor gives to skinApplication, which
    // has the output's detail label besides. A section caption added to one list belongs in the
    // other too.
    ui::setTextColour (
        { &captions[2], &captions[3], &captions[4], &captions[8], &captions[17], &captions[18], &captions[19] },
        section);
    ui::setTextColour ({ &captions[6], &captions[21] }, colours::text);
    // With this list each of the 23 captions has been given its colour: one in the accent, seven
    // as sections, two readouts in the full text colour and these thirteen dimmed.
    ui::setTextColour ({ &captions[1], &captions[5], &captions[7], &captions[9], &captions[10], &captions[11],
                         &captions[12], &captions[13], &captions[14], &captions[15], &captions[16], &captions[20],
                         &captions[22] },
                       colours::textDim);
    historyButtons.setUpLooks();

    // The reveal sliders start at -1: their pads fully hidden.
    for (auto* reveal : { &gridRevealSlider, &morphRevealSlider })
    {
        reveal->setSliderStyle (juce::Slider::LinearHorizontal);
        reveal->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        reveal->setRange (-1.0, 1.0);
        // The range must be set before the value. A JUCE slider limits its value to its range,
        // which by default starts at 0, so -1 would otherwise become 0 and leave the pads half
        // revealed. Without a notification nothing reacts to this first value.
        reveal->setValue (-1.0, juce::dontSendNotification);
    }
}

//==============================================================================
// Control callbacks, the undo history and the restore refresh

void ShaperAudioProcessorEditor::wireControlCallbacks()
{
    levelStrip.controls().wireCallbacks();
    // The stage controls do not know the other panels, so a radial move is passed on as an
    // algorithm value, and a finished edit goes to the curve panel with its undo name. The drag
    // flag set here is the one the pad panel asks for through isTransformDrag.
    stageSide.controls().wireCallbacks (
        { stageSide.bandControls().bandOutStrip(),
          [this] (float radial) { padSide.setCurveAlgoControl ("xform.radial", 0, radial); },
          [this] (const juce::String& undoName) { curveSide.commitCurveEdit (undoName); },
          [this] (bool dragging) { curveSide.setTransformDrag (dragging); },
          [this] { stageSide.watchEditedStage(); } });
    stageSide.bandControls().wireCallbacks();

    historyButtons.wireCallbacks();
}

void ShaperAudioProcessorEditor::refreshAfterRestore()
{
    // The preview and the draw mode end first, because both belong to the state that has just been
    // replaced. The slot table is then read again before the controls are bound to the restored
    // values.
    peekStage (-1);
    curveParts.getCurveEditor().setDrawMode (false);
    curveSide.slotClaims().resyncSlotTable();
    dockSet.loadUiPrefs();
    stageSide.stageBinding().syncOverlayBand();
    stageSide.stageBinding().bindClipControls();

    auto& glyphs = stageSide.glyphs();
    // The button is set without a notification, so showing the restored symmetry does not itself
    // become an edit.
    glyphs.getBipolarButton().setToggleState (curveSide.curveSymmetryBelowFull (editorState.editedStage()),
                                              juce::dontSendNotification);
    glyphs.getBipolarGlyph().repaintIfMoved();
    curveSide.syncSymWarpFull();

    eqDock.getSpectrumOverlay().repaint();
    curveParts.getCurveEditor().repaint();
    // The restore's own republication is not a curve motion to animate.
    framePump.takeCurvesAsSeen();

    scopes.updateScopeVisuals();
    scopes.applyVectorscopeLook();
    // The full scope's panel holds values of its own, which are loaded again and passed on only
    // while it is up.
    if (editorState.fullScope())
    {
        scopes.fullScopeMode().loadScopeLookPanel();
        scopes.fullScopeMode().publishFullScopeValues();
    }
    levelStrip.controls().showSlideReadState();
}

} // namespace shaper
