/*
 * Runs the full-size scope view as a mode that is entered, edited and left again. Entering
 * remembers the scope mode and whether the spectrum was in front, switches both, then places,
 * fills and shows the panel; leaving puts them back. While the mode is on, each record the panel
 * reports goes through applyFullScopeValues, which limits it, stores it and publishes the stored
 * result, so the sliders show what was accepted. The look panel writes to the same display
 * settings, and padHitOwner decides whether the full-scope panel or another layer gets a press.
 * setUp has to run first, because the hooks and callbacks come from it.
 */
#include "editor/FullScopeMode.h"

#include "editor/DockBroker.h"
#include "editor/EditorState.h"
#include "editor/FrameTickState.h"
#include "editor/KeyState.h"
#include "editor/PadBase.h"
#include "editor/ScopeFloor.h"
#include "editor/ScopePanel.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/TuneKeys.h"
#include "state/TuneRegistry.h"
#include "ui/CurveEditor.h"
#include "ui/FrameGridEditor.h"
#include "ui/StageOverview.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace shaper::ui
{
namespace
{
    constexpr float maxOpacity = 1.8f;
    constexpr float minLineWidth = 0.35f;
    constexpr float maxLineWidth = 4.0f;
    constexpr float minWindowMs = 5.0f;
    constexpr float maxWindowMs = 4000.0f;
    constexpr float maxCentralSpanMs = 200.0f;
    // Window lengths in beats for the choices 1 to 6. A lookup subtracts one, because choice 0
    // stands for a window in free milliseconds.
    constexpr double beatLengths[]{ 0.25, 0.5, 1.0, 2.0, 4.0, 8.0 };

    // Expects a finite value; the caller replaces NaN first, since clamping can't repair it.
    float clamp01 (float v) noexcept
    {
        return std::clamp (v, 0.0f, 1.0f);
    }
} // namespace

// Keeps references, so the owner, the processor, the state and the views must outlive this object.
// Areas are read from the views at each use, not copied here.
FullScopeMode::FullScopeMode (ScopePanel& owner, ShaperAudioProcessor& audioProcessor, EditorState& state,
                              const ScopeAreaViews& areaViews)
    : scopes (owner)
    , processor (audioProcessor)
    , editorState (state)
    , views (areaViews)
{
}

FullScopeMode::~FullScopeMode() = default;

// Call once before the mode is used. repaintEditor, hidePads, dismissFullAreaPopup and
// fullAreaPopupShowing are called without a test for an empty function, so they must be set;
// frameGridEditor may be empty or return null.
void FullScopeMode::setUp (Hooks editorHooks)
{
    hooks = std::move (editorHooks);
    scopeLookPanel.setVisible (false);
    adoptScopeLookControls();
    setUpFullScopePanel();
    wireScopePanels();
}

// The panel covers the union of the large scope and the curve area, unless the tune registry holds
// bounds for its root. Both inner areas are passed on relative to the panel's own corner: with the
// panel at (100, 40), a curve area at (100, 240) becomes (0, 200).
void FullScopeMode::placeFullScopePanel()
{
    const auto area = views.curveArea;
    auto outer = area;
    // An empty rectangle is kept out of the union, so a scope without an extent leaves the curve
    // area alone as the outline.
    if (!views.scopeExtent.isEmpty() && !area.isEmpty())
        outer = views.scopeExtent.getUnion (area);
    if (const auto* entry = tuneRegistry().find ("fullScopeRoot"); entry != nullptr && entry->hasBounds)
        outer = entry->bounds;

    const auto top = views.scopeExtent - outer.getPosition();
    const auto central = area - outer.getPosition();
    const bool moved = top != placedTopScope || central != placedCentralScope;
    if (moved)
    {
        placedTopScope = top;
        placedCentralScope = central;
        fullScopePanel.setTopScopeArea (top);
        fullScopePanel.setCentralScopeArea (central);
    }
    fullScopePanel.setBounds (outer);
    // setBounds lays a component out again just when its size changes. The inner areas can shift
    // while the size stays the same, so the layout is asked for explicitly.
    if (moved)
        fullScopePanel.resized();
}

// The order matters: the pop-up layer is raised after the panel, so pop-ups stay above it. Passing
// false leaves the keyboard focus where it is.
void FullScopeMode::bringFullScopeToFront()
{
    fullScopePanel.toFront (false);
    views.popupLayer.toFront (false);
    for (auto* child : views.popupLayer.getChildren())
        if (child->getParentComponent() == &views.content)
            child->toFront (false);
}

// Works field by field: replace what isn't finite, limit, store, and then bring scopes, docked
// claim and panel up to date. Publishing comes last, so the panel receives the limited values
// rather than the ones it sent.
void FullScopeMode::applyFullScopeValues (const FullScopePanel::Values& values)
{
    // NaN and infinity fall back to the stored value, so one bad field leaves its setting
    // unchanged while the others still apply.
    const auto finiteOr = [] (float value, float fallback) { return std::isfinite (value) ? value : fallback; };
    scopes.editScopeValues().traceASource = std::clamp (values.point1, 0, 4);
    scopes.editScopeValues().traceBSource = std::clamp (values.point2, 0, 4);
    scopes.editScopeValues().traceAChannel = std::clamp (values.signal1, 0, 3);
    scopes.editScopeValues().traceBChannel = std::clamp (values.signal2, 0, 3);
    scopes.applyScopeTaps();

    auto& ui = processor.editorSide().uiProperties();
    ui.scopeOpacity = std::clamp (finiteOr (values.opacity, ui.scopeOpacity), 0.0f, maxOpacity);
    ui.scopeCrossfade = std::clamp (finiteOr (values.prePost, ui.scopeCrossfade), -1.0f, 1.0f);
    editorState.setTypeMix (clamp01 (finiteOr (values.oscVec, editorState.typeMix())));
    editorState.setScrollLineWidth (
        std::clamp (finiteOr (values.line, editorState.scrollLineWidth()), minLineWidth, maxLineWidth));
    editorState.setScrollTraceCrossfade (
        std::clamp (finiteOr (values.inOut, editorState.scrollTraceCrossfade()), -1.0f, 1.0f));
    // The trace width is just checked for being finite here; its limits are left to
    // clampScopeLook, which therefore has to follow this write.
    ui.oscTraceW = finiteOr (values.trace, ui.oscTraceW);
    processor.stateCodec().clampScopeLook();

    const float span = finiteOr (values.spanMs, scopes.editScopeValues().centralSpan);
    // The oscilloscope is touched just for a real change of span. Below 1 ms the span is stored as
    // exactly 0, which the test below relies on: 0.6 becomes 0 and selects span mode 3, while 350
    // becomes 200 and selects mode 1 with a 200 ms window.
    if (std::abs (span - scopes.editScopeValues().centralSpan) > 0.0001f)
    {
        scopes.editScopeValues().centralSpan = span < 1.0f ? 0.0f : std::min (span, maxCentralSpanMs);
        if (scopes.editScopeValues().centralSpan == 0.0f)
        {
            scopes.getOscilloscope().setSpanMode (3);
        }
        else
        {
            scopes.getOscilloscope().setSpanMode (1);
            scopes.getOscilloscope().setWindowMs (scopes.editScopeValues().centralSpan);
        }
    }

    // Choices above 6 are cut to 6, the end of the beat table. Choice 4 means 2 beats, so at 120
    // BPM the window is 2 * 60000 / 120 = 1000 ms; choice 6 at 100 BPM gives 4800 ms and is
    // limited to 4000.
    if (values.beats > 0)
    {
        editorState.setFreeWindow (false);
        scopes.editScopeValues().beatsIndex = std::min (values.beats, 6);
        const double tempo = processor.audioEngine().hostTempo();
        // Without a usable tempo the choice is still stored, but the window keeps its present
        // length; this also avoids a division by zero.
        if (tempo > 1.0)
        {
            // Records the tempo this window was worked out from in the state shared with the frame
            // tick.
            views.tickState.tempoUsed = tempo;
            const double ms = beatLengths[scopes.editScopeValues().beatsIndex - 1] * 60000.0 / tempo;
            scopes.getScrollScope().setWindowMs (std::clamp ((float) ms, minWindowMs, maxWindowMs));
        }
    }
    else
    {
        editorState.setFreeWindow (true);
        scopes.getScrollScope().setWindowMs (
            std::clamp (finiteOr (values.windowMs, editorState.scrollWindowMs()), minWindowMs, maxWindowMs));
    }
    // Reads the length back from the scope, so the stored value agrees with it in the free, the
    // beat-based and the no-tempo case alike.
    editorState.setScrollWindowMs (scopes.getScrollScope().getWindowMs());

    scopes.applyScopeTraceColours();
    scopes.updateScopeVisuals();
    hooks.repaintEditor();
    // Running onInstall again lets a docked claim take up the changed settings.
    if (auto* claim = views.dockBroker.activeClaim(); claim != nullptr && claim->onInstall)
        claim->onInstall();
    publishFullScopeValues();
}

// The inverse of applyFullScopeValues, built from the stored settings and the scroll scope's
// window. A free window is reported as beats 0, whatever beat index is still stored, which is the
// form the apply step reads as free.
void FullScopeMode::publishFullScopeValues()
{
    const auto& ui = processor.editorSide().uiProperties();
    FullScopePanel::Values values;
    values.point1 = scopes.editScopeValues().traceASource;
    values.point2 = scopes.editScopeValues().traceBSource;
    values.signal1 = scopes.editScopeValues().traceAChannel;
    values.signal2 = scopes.editScopeValues().traceBChannel;
    values.opacity = ui.scopeOpacity;
    values.prePost = ui.scopeCrossfade;
    values.oscVec = editorState.typeMix();
    values.windowMs = scopes.getScrollScope().getWindowMs();
    values.beats = editorState.freeWindow() ? 0 : scopes.editScopeValues().beatsIndex;
    values.line = editorState.scrollLineWidth();
    values.inOut = editorState.scrollTraceCrossfade();
    values.trace = ui.oscTraceW;
    values.spanMs = scopes.editScopeValues().centralSpan;
    fullScopePanel.setValues (values);
}

// Saved values are taken on the way in and used on the way out, so the two branches must stay
// matched: a setting changed by the first needs its return in the second.
void FullScopeMode::setFullScope (bool on)
{
    // Entering twice would save mode 2 as the mode to return to, and the user's own mode would be
    // lost.
    if (on == editorState.fullScope())
        return;
    if (on)
    {
        // Transient pop-ups would close the full-size view again at the next frame.
        closeTransientPopups();
        if (views.stageOverview.isPinned())
            views.stageOverview.setPinned (false);
        // Saved before the spectrum is sent back below; the other way round the saved value would
        // be false each time.
        editorState.setSavedSpectrumFront (editorState.spectrumFront());
        if (editorState.spectrumFront())
        {
            editorState.setSpectrumFront (false);
            scopes.layoutSpectrumArea();
        }
        editorState.setSavedScopeMode (editorState.scopeMode());
        editorState.setScopeMode (2);
        scopes.layoutScopeArea();
        editorState.setScopeOnly (false);
        fullScopePanel.setScopeOnly (false, false);
        // The panel is placed and filled while it is still hidden, so it first shows with its
        // final bounds and values.
        placeFullScopePanel();
        loadScopeLookPanel();
        publishFullScopeValues();
        editorState.setFullScope (true);
        fullScopePanel.setVisible (true);
        bringFullScopeToFront();
    }
    else
    {
        editorState.setFullScope (false);
        fullScopePanel.setVisible (false);
        editorState.setScopeOnly (false);
        // Brings back what scope-only hid; if nothing was hidden, the list is empty and this does
        // nothing.
        showControlsOverScopes (true);
        // A mode other than 2 was chosen in the meantime and is kept.
        if (editorState.scopeMode() == 2)
            editorState.setScopeMode (editorState.savedScopeMode());
        scopes.layoutScopeArea();
        // The spectrum returns to the front if it was there on entry, isn't there already, and the
        // restored scope mode permits it. The mode therefore has to be restored before this test.
        if (editorState.savedSpectrumFront() && !editorState.spectrumFront() && editorState.scopeMode() != 2 &&
            scopes.spectrumFrontAllowed())
        {
            editorState.setSpectrumFront (true);
            scopes.layoutSpectrumArea();
        }
        // Cleared even when the spectrum could not return, so an old request isn't carried over.
        editorState.setSavedSpectrumFront (false);
    }
    scopes.updateScopeVisuals();
    scopes.chrome().getScopeEye().repaint();
    if (auto* claim = views.dockBroker.activeClaim(); claim != nullptr && claim->onInstall)
        claim->onInstall();
}

void FullScopeMode::showControlsOverScopes (bool shown)
{
    if (shown)
    {
        // The entries are safe pointers: a component deleted while hidden reads as null and is
        // skipped.
        for (auto& hidden : hiddenForScopeOnly)
            if (hidden != nullptr)
                hidden->setVisible (true);
        hiddenForScopeOnly.clear();
        return;
    }
    // The two scopes and what draws on them stay; the curve goes with its opacity. Everything
    // else of the editor's that sits over the panel (its centre inside it) is in the way.
    auto& chrome = scopes.chrome();
    const juce::Component* keepers[]{ &fullScopePanel,
                                      &scopes.getScrollScope(),
                                      &chrome.getScrollScopeVeil(),
                                      &chrome.getScrollScopeChrome(),
                                      &scopes.getOscilloscope(),
                                      &scopes.getVectorscope(),
                                      &chrome.getScopeFloor(),
                                      &chrome.getCentreClipBands(),
                                      &views.curveEditor,
                                      &views.popupLayer };
    // Panel and children are compared in the content's coordinates. With a panel from x = 100 to
    // 500, a control from 60 to 120 has its centre at 90 and stays visible although it overlaps.
    const auto area = fullScopePanel.getBounds();
    for (auto* child : views.content.getChildren())
    {
        const bool kept = std::find (std::begin (keepers), std::end (keepers), child) != std::end (keepers);
        // Controls that are already invisible are not recorded; otherwise showing the list again
        // would reveal something hidden for another reason. It also keeps a second call from
        // adding duplicates.
        if (kept || !child->isVisible() || !area.contains (child->getBounds().getCentre()))
            continue;
        child->setVisible (false);
        hiddenForScopeOnly.emplace_back (child);
    }
}

void FullScopeMode::closeFullScopeOnOutsideClick (juce::Component* clicked)
{
    // Presses outside the content's tree, such as those in a separate window, don't end the mode.
    if (!editorState.fullScope() || clicked == nullptr ||
        (clicked != &views.content && !views.content.isParentOf (clicked)))
        return;
    const auto within = [clicked] (const juce::Component& c) { return clicked == &c || c.isParentOf (clicked); };
    auto& chrome = scopes.chrome();
    // Parts that belong to working with the scopes, including the docked control, count as inside
    // together with all their descendants.
    for (const juce::Component* keeper :
         { (const juce::Component*) &fullScopePanel, (const juce::Component*) &chrome.getScrollScopeVeil(),
           (const juce::Component*) &chrome.getScrollScopeChrome(), (const juce::Component*) &chrome.getScopeEye(),
           (const juce::Component*) &views.dockedControl, (const juce::Component*) &views.popupLayer })
        if (within (*keeper))
            return;
    for (const auto* popup : views.popupLayer.getChildren())
        if (popup->isVisible() && within (*popup))
            return;
    setFullScope (false);
}

// The trace width comes from oscTraceW, the same setting the full-scope panel edits as its trace
// value.
void FullScopeMode::loadScopeLookPanel()
{
    const auto& ui = processor.editorSide().uiProperties();
    ScopeLookPanel::Values values;
    values.decay = ui.vecDecay;
    values.bright = ui.vecBright;
    values.contrast = ui.vecContrast;
    values.beamWidth = ui.vecBeamW;
    values.traceWidth = ui.oscTraceW;
    values.brush = ui.vecBrush;
    scopeLookPanel.setValues (values);
}

void FullScopeMode::adoptScopeLookControls()
{
    scopeLookPanel.hideCloseButton();
    fullScopePanel.adoptLookPanel (scopeLookPanel);
    fullScopePanel.setColourGlyph (&views.colourGlyph);
}

// The callback is attached after the starting record is set, so that record can't reach
// applyFullScopeValues through it and overwrite stored settings.
void FullScopeMode::setUpFullScopePanel()
{
    // Double-click values of the panel's sliders, then its starting record.
    FullScopePanel::Values defaults;
    defaults.opacity = 0.5f;
    defaults.prePost = 0.0f;
    defaults.oscVec = 0.0f;
    defaults.windowMs = 150.0f;
    defaults.line = 1.0f;
    defaults.inOut = 0.35f;
    defaults.trace = 1.12f;
    fullScopePanel.setSliderDefaults (defaults);

    FullScopePanel::Values start;
    start.point1 = 0;
    start.point2 = 4;
    start.signal1 = 0;
    start.signal2 = 0;
    start.opacity = 0.5f;
    start.prePost = 0.0f;
    start.oscVec = 0.0f;
    start.windowMs = 150.0f;
    start.beats = 4;
    start.line = 1.0f;
    start.inOut = 0.35f;
    start.trace = 1.12f;
    start.spanMs = 0.0f;
    fullScopePanel.setValues (start);
    fullScopePanel.onValuesChanged = [this] (const FullScopePanel::Values& values) { applyFullScopeValues (values); };
}

void FullScopeMode::wireScopePanels()
{
    // The panel takes presses just while it is the topmost layer; a full-area pop-up or the open
    // frame grid editor takes precedence.
    fullScopePanel.hitGate = [this] { return padHitOwner() == 1; };
    fullScopePanel.boundsFor = [] (const juce::String& key, juce::Rectangle<int> fallback)
    {
        const auto* entry = tuneRegistry().find (key);
        return entry != nullptr && entry->hasBounds ? entry->bounds : fallback;
    };
    fullScopePanel.onReset = [this]
    {
        scopes.resetScrollScope();
        // The reset may change the scope mode. The mode it leaves becomes the one to return to,
        // and mode 2 is set again because the full-size view is still showing.
        if (editorState.fullScope())
        {
            editorState.setSavedScopeMode (editorState.scopeMode());
            editorState.setScopeMode (2);
            scopes.layoutScopeArea();
        }
        publishFullScopeValues();
    };
    fullScopePanel.onScopeOnlyChanged = [this] (bool on)
    {
        editorState.setScopeOnly (on);
        // Controls are hidden just when both conditions hold; turning scope-only off, or a report
        // outside the mode, shows them again.
        showControlsOverScopes (!(editorState.fullScope() && on));
        scopes.updateScopeVisuals();
    };

    scopeLookPanel.onValuesChanged = [this] (const ScopeLookPanel::Values& values)
    {
        auto& ui = processor.editorSide().uiProperties();
        ui.vecDecay = values.decay;
        ui.vecBright = values.bright;
        ui.vecContrast = values.contrast;
        ui.vecBeamW = values.beamWidth;
        ui.oscTraceW = values.traceWidth;
        ui.vecBrush = values.brush;
        scopes.updateScopeVisuals();
        scopes.applyVectorscopeLook();
        // Keeps the full-scope panel's trace value in step, since both panels write oscTraceW.
        if (editorState.fullScope())
            publishFullScopeValues();
        // Handles and readouts of a docked scope claim follow the new look values.
        if (auto* claim = views.dockBroker.activeClaim(); claim != nullptr && claim->onInstall)
            claim->onInstall();
    };
}

void FullScopeMode::registerFullScopeControls()
{
    // The panel decides which of its controls show; the tune registry may only hide them.
    fullScopePanel.registerIds ([] (const juce::String& key, juce::Component& component)
                                { registerTuneComponentWithMode (internTuneKey (key), component, 1); });
}

// The tests run from the top layer down and the first match wins: with the overview pinned and the
// morph pad visible the answer is 2. With Alt held and nothing above the pads, both pad tests fail
// and the answer is 5.
int FullScopeMode::padHitOwner() const noexcept
{
    // One layer over the curve area owns presses, the topmost that is up; Alt lets presses through
    // a live pad to the curve.
    const auto* frameGridEditor = hooks.frameGridEditor ? hooks.frameGridEditor() : nullptr;
    if (hooks.fullAreaPopupShowing() || (frameGridEditor != nullptr && frameGridEditor->isEditorOpen()))
        return 0;
    if (editorState.fullScope())
        return 1;
    if (views.stageOverview.isPinned())
        return 2;
    const bool alt = modifiersNow().isAltDown();
    if (views.morphPad.backdrop() > 0.0f && !alt)
        return 3;
    if (views.gridPad.backdrop() > 0.0f && !alt)
        return 4;
    return 5;
}

// Called on entry before the full-scope state is set.
void FullScopeMode::closeTransientPopups()
{
    hooks.hidePads();
    hooks.dismissFullAreaPopup();
    if (auto* frameGridEditor = hooks.frameGridEditor ? hooks.frameGridEditor() : nullptr)
        frameGridEditor->setVisible (false);
}

} // namespace shaper::ui
