/*
 * Places the editor's child components on its content surface and lets tuning code find them by
 * key. buildControls adds them in a deliberate sequence, because JUCE draws later siblings over
 * earlier ones, and it calls addScopeViews first so that the scopes lie underneath. Row numbers in
 * the caption table double as indexes into captions, and buildKeyTable relies on the same numbers.
 * buildKeyTable fills componentsByKey, which registerTuneComponents reads through componentForKey,
 * so the table must be built before registration. presetBarServices separately hands the preset
 * bar its callbacks into the editor.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/EditorTuneDefaults.h"
#include "editor/FileChoosers.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/TuneKeys.h"
#include "ui/FontShim.h"
#include "ui/PhasedImageCache.h"

namespace shaper
{
namespace
{
    // The captions of the editor in the order it makes them; a null key marks a caption no tune entry
    // names.
    struct CaptionRow
    {
        const char* key;
        const char* text;
        // Font height handed to ui::makeFont, not the height of the label's bounds.
        float height;
        // True aligns the text to the left edge, false centres it; both centre it vertically.
        bool left;
    };

    // A row's position is its index in captions: "KEEP DETAILS" is row 8, and buildKeyTable maps
    // "detailLabel" to captions[8]. Inserting or moving a row shifts the ones after it, so the
    // fixed indexes in buildControls and buildKeyTable must move too.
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
    // Catches a row added or dropped by accident. The loop in buildControls runs to
    // captions.size() and reads this table at each index, so captions must not have more elements
    // than there are rows.
    static_assert (std::size (captionRows) == 23);

    // The parent does not take ownership, so the label has to be a member that lives as long as it
    // is shown. The label is also made visible here, which means that a caption meant to stay
    // hidden must be hidden after this call.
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
    // addChildComponent leaves visibility as it is, unlike addAndMakeVisible. The same distinction
    // holds throughout buildControls: components added this way are not shown by the call.
    content.addChildComponent (scopeFloor);
    for (juce::Component* view :
         { (juce::Component*) &scopes.getOscilloscope(), (juce::Component*) &scopes.getVectorscope() })
    {
        content.addChildComponent (*view);
        // Each call sends the view below its siblings, so the vectorscope, handled last, ends up
        // at the very bottom, then the oscilloscope, then the floor.
        view->toBack();
        // With both flags false, neither the view nor its children take clicks, and the mouse
        // reaches whatever else lies there.
        view->setInterceptsMouseClicks (false, false);
        // The component takes ownership of the cache object passed to it, so the bare new needs no
        // matching delete.
        view->setCachedComponentImage (new ui::PhasedImageCache (*view));
    }
    // The scroll scope is a child of the veil and is therefore clipped to the veil's bounds and
    // moves with it. The chrome is added to content after the veil, so it is drawn on top of both.
    content.addAndMakeVisible (scrollScopeVeil);
    scrollScopeVeil.addAndMakeVisible (scopes.getScrollScope());
    content.addAndMakeVisible (scrollScopeChrome);
    content.addChildComponent (scopeOpacitySlider);
    content.addAndMakeVisible (scopeEye);
}

// Meant to run once while the editor is set up. The groups below are also a stacking order, so
// moving a component from one to another can put it over or under its neighbours. The casts in the
// lists give every element the same type, which a braced list in a range-based for needs.
void ShaperAudioProcessorEditor::buildControls()
{
    auto& level = levelStrip.controls();
    addScopeViews();

    // First group: gain and clip knobs, quality, bands, band strips and knobs, layers, detail.
    for (juce::Component* c :
         { (juce::Component*) &level.inGain(), (juce::Component*) &level.outGain(),
           (juce::Component*) &level.outClipLevelKnob(), (juce::Component*) &level.osBox(),
           (juce::Component*) &level.ceilBtn(), (juce::Component*) &bandsBox, (juce::Component*) &xover1,
           (juce::Component*) &xover2, (juce::Component*) &bandInStrip, (juce::Component*) &bandOutStrip,
           (juce::Component*) &bandInStripLabel, (juce::Component*) &bandOutStripLabel })
        content.addAndMakeVisible (*c);
    // The box lists the band choices so that its attachment can show and set them.
    if (auto* bands = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters().getParameter ("bands")))
        bandsBox.addItemList (bands->choices, 1);
    makeCaption (content, bandInStripLabel, "IN", 11.0f, false);
    makeCaption (content, bandOutStripLabel, "OUT", 11.0f, false);
    // The count comes from bandOutKnobs, but the solo and mute arrays are indexed with it as well,
    // so they must have at least as many elements.
    for (size_t band = 0; band < bandOutKnobs.size(); ++band)
    {
        content.addAndMakeVisible (bandOutKnobs[band]);
        bandSoloButtons[band].setButtonText ("S");
        bandMuteButtons[band].setButtonText ("M");
        content.addAndMakeVisible (bandSoloButtons[band]);
        content.addAndMakeVisible (bandMuteButtons[band]);
    }
    content.addChildComponent (editAButton);
    content.addChildComponent (editBButton);
    for (juce::Component* c :
         { (juce::Component*) &level.dpOn(), (juce::Component*) &level.outDpBtn(), (juce::Component*) &dpEqBtn,
           (juce::Component*) &outDpEqBtn, (juce::Component*) &level.deltaButton(),
           (juce::Component*) &level.dcBlockBtn(), (juce::Component*) &level.autoGain(),
           (juce::Component*) &level.dpCutoff(), (juce::Component*) &level.dpAmount(),
           (juce::Component*) &level.dpMixKnob(), (juce::Component*) &level.mixKnob(), (juce::Component*) &kneeKnob,
           (juce::Component*) &smoothKnob, (juce::Component*) &level.outDpCutoff(),
           (juce::Component*) &level.outDpAmount(), (juce::Component*) &level.outDpCharacter(),
           (juce::Component*) &level.outCeilKneeSlider(), (juce::Component*) &radialKnob,
           (juce::Component*) &curveMixSlider })
        content.addAndMakeVisible (*c);
    // CURVE MIX writes its own caption and percentage: a value box would cover them.
    curveMixSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    curveMixSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The range has to come before the value: a JUCE slider starts with a range of 0 to 10, and a
    // value of 100 set first would be cut to 10. The value is set without notification, so
    // listeners do not take it for a user's edit.
    curveMixSlider.setRange (0.0, 100.0);
    curveMixSlider.setValue (100.0, juce::dontSendNotification);

    // Pads: hosted in the pop-up layer, visible; a press edits them where they sit.
    for (auto& pad : padSide.getWarpPads())
    {
        dockSet.hostPopupInLayer (pad);
        pad.setInteractive();
        content.addAndMakeVisible (pad);
    }
    padSide.wireWarpPadDrops();

    // Second group: bipolar, norm and reset buttons, the reset cluster, captions, OVER slope.
    content.addChildComponent (bipolarButton);
    for (juce::Component* c : { (juce::Component*) &driveNormBtn, (juce::Component*) &level.normalizeButton(),
                                (juce::Component*) &level.resetPeakButton(), (juce::Component*) &resetCurveButton,
                                (juce::Component*) &resetCluster, (juce::Component*) &invLinkBtn,
                                (juce::Component*) &overSlopeSlider, (juce::Component*) &drawModeBtn })
        content.addAndMakeVisible (*c);
    // Pairs each label with the row of the same index, for instance captions[12] with "MIX" at
    // height 18, centred.
    for (size_t i = 0; i < captions.size(); ++i)
        makeCaption (content, captions[i], captionRows[i].text, captionRows[i].height, captionRows[i].left);
    // The title and subtitle are hidden only now because makeCaption has just made them visible.
    // They stay children of content and can still be found by their keys.
    captions[0].setVisible (false);
    captions[1].setVisible (false);
    // Captions 5 and 20 are the two fixed "PEAK" words. They let clicks through to whatever lies
    // beneath them.
    captions[5].setInterceptsMouseClicks (false, false);
    captions[20].setInterceptsMouseClicks (false, false);
    // These labels belong to the level strip and have no row in captionRows. Their text, size and
    // alignment repeat those of captions 7 to 10 and 15, so a change to one set should be made to
    // the other as well.
    makeCaption (content, level.outDpCutoffLabel(), "Cutoff", 17.0f, true);
    makeCaption (content, level.outDpAmountLabel(), "Amount", 17.0f, true);
    makeCaption (content, level.outDpCharacterLabel(), "Character", 17.0f, true);
    makeCaption (content, level.outDetailLabel(), "KEEP DETAILS", 15.0f, true);
    makeCaption (content, level.outKneeLabel(), "Knee", 17.0f, true);

    // Glyph row, overlay, meters, ceiling handles and the clip bands.
    content.addAndMakeVisible (waterfallBtn);
    content.addAndMakeVisible (level.slideReadBtn());
    content.addAndMakeVisible (eqDock.getSpectrumOverlay());
    content.addAndMakeVisible (stereoRingIcon);
    for (juce::Component* glyph :
         { (juce::Component*) &bipolarGlyph, (juce::Component*) &compGlyph, (juce::Component*) &tameGlyph })
        content.addAndMakeVisible (*glyph);
    content.addAndMakeVisible (levelStrip.getGainMeter());
    // toBehind works between siblings, so the meter must already be in content, as the knob is
    // from the first group. The meter then sits directly below its knob instead of on top, where
    // its later add would have left it.
    levelStrip.getGainMeter().toBehind (&level.inGain());
    content.addAndMakeVisible (levelStrip.getOutMeter());
    levelStrip.getOutMeter().toBehind (&level.outGain());
    content.addAndMakeVisible (levelStrip.getCeilingHandle (true));
    content.addAndMakeVisible (levelStrip.getCeilingHandle (false));
    content.addChildComponent (centreClipBands);
    // The clip bands hear the mouse events of the curve editor and the gizmo, nested children
    // included (the true argument), while those components still handle the events themselves. A
    // listener is not owned, so centreClipBands must stay alive while it is registered.
    curveEditor.addMouseListener (&centreClipBands, true);
    dockedGizmo.addMouseListener (&centreClipBands, true);

    // Third group: preset buttons, curve time section, settings, pop-ups, pop-up layer, frames.
    for (juce::Component* c :
         { (juce::Component*) &presetLibraryBar.prevButton(), (juce::Component*) &presetLibraryBar.menuButton(),
           (juce::Component*) &presetLibraryBar.nextButton(), (juce::Component*) &curveTimeKnob,
           (juce::Component*) &curveTimeAsymBtn, (juce::Component*) &curveTimeLookKnob,
           (juce::Component*) &curveTimeAtkKnob, (juce::Component*) &curveTimeScSrcBtn,
           (juce::Component*) &settingsButton })
        content.addAndMakeVisible (*c);
    makeCaption (content, curveTimeLabel, "RELEASE", 14.0f, false);
    makeCaption (content, curveTimeGrLabel, "GR --", 13.0f, false);
    makeCaption (content, curveTimeLookLabel, "LOOK", 14.0f, false);
    makeCaption (content, curveTimeAtkLabel, "ATTACK", 14.0f, false);
    sizer.applyTooltipSetting();
    overlayLayer.wireSettingsMenu();
    overlayLayer.addToHost();
    // The layer spans the whole design area. The first flag lets clicks on its empty parts reach
    // the controls below, and the second still lets its child pop-ups receive theirs.
    popupLayer.setInterceptsMouseClicks (false, true);
    content.addAndMakeVisible (popupLayer);
    // Always on top keeps the layer above siblings added after it, such as the save-frame button
    // and the mini grid below.
    popupLayer.setAlwaysOnTop (true);
    popupLayer.setBounds (0, 0, ui::designWidth, ui::designHeight);
    frameGridEditor = ui::makeFrameGridEditor (processor, *this);
    // The look-and-feel is only referenced, not owned, so mainLookAndFeel must outlive its use by
    // the grid editor.
    frameGridEditor->setLookAndFeel (&mainLookAndFeel);
    // An edit in the grid is visible in several places at once: the warp pads are brought in line
    // first, then the grid pad, mini grid and curve are marked for redrawing.
    frameGridEditor->onChanged = [this]
    {
        padSide.syncFrameGrid();
        gridPad.repaint();
        miniGrid.repaint();
        curveEditor.repaint();
    };
    frameGridEditor->onImport = [this] { padSide.chooseWavetableFile(); };
    // A press on a pad pop-up, a call-out or the editor's dialog (an import's notice) is no press
    // outside the grid editor, and neither is one on the mini grid, whose LOAD and IMPORT chips
    // serve the wavetable editor while it is open.
    frameGridEditor->keepOpenFor = [this] (juce::Component* pressed)
    {
        // isParentOf is false for the component itself, so the direct comparison is needed to
        // count a press on the container's own surface.
        const auto within = [pressed] (const juce::Component& c) { return pressed == &c || c.isParentOf (pressed); };
        // The null test comes first because isOnFloatingPanel is given a dereferenced pointer.
        // Likewise the open dialog is tested before it is dereferenced, as there may be none.
        return pressed != nullptr && (overlayLayer.isOnFloatingPanel (*pressed) || within (miniGrid) ||
                                      (dialogHost.getOpenDialog() != nullptr && within (*dialogHost.getOpenDialog())));
    };
    popupLayer.addChildComponent (*frameGridEditor);
    content.addAndMakeVisible (saveFrameBtn);
    content.addChildComponent (gridRevealSlider);
    content.addChildComponent (morphRevealSlider);
    content.addAndMakeVisible (miniGrid);
    makeCaption (content, framesCaption, "GRID", 16.0f, false);
    framesCaption.setInterceptsMouseClicks (false, false);
    for (juce::Component* c : { (juce::Component*) &presetLibraryBar.saveButton(), (juce::Component*) &undoBtn,
                                (juce::Component*) &redoBtn })
        content.addAndMakeVisible (*c);
    // Sets the default open chooser, which may be replaced later. chooseSaveFile gets no default
    // here; presetBarServices falls back to launchSaveChooser when it is empty.
    chooseFile = launchOpenChooser;
}

// The callbacks capture the editor by plain pointer, so whoever holds the returned bundle must not
// call it after the editor is destroyed.
ui::PresetBar::Services ShaperAudioProcessorEditor::presetBarServices()
{
    // Each service reads the editor's seam when it runs, so that a chooser or menu capture set
    // later (by a test) is the one used.
    ui::PresetBar::Services services;
    services.showMenu = childMenuShower();
    services.presetFolderMenu = [this] {
        return overlayLayer.buildFolderMenu ("Presets", "presetFolder", ui::OverlayLayer::shownFolder ("presetFolder"));
    };
    services.chooseFile = [this] (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                  std::function<void (const juce::File&)> done)
    { chooseFile (title, start, patterns, std::move (done)); };
    // The choice between the replacement and the standard save chooser is made on each call. An
    // empty chooseSaveFile is therefore a normal state and never gets invoked.
    services.chooseSaveFile = [this] (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                      std::function<void (const juce::File&)> done)
    { (chooseSaveFile ? chooseSaveFile : launchSaveChooser) (title, start, patterns, std::move (done)); };
    services.partTarget = [this] (int kind) { return curveSide.slotClaims().partAddressFor (kind); };
    // An applied part can change what the pads show and which frames are current, so the pad
    // widgets are refreshed and then the curve side checks for stale frames.
    services.partApplied = [this]
    {
        padSide.refreshPadWidgets();
        curveSide.checkStaleFrames();
    };
    return services;
}

// Stores plain pointers without ownership, so entries are valid only while the components they
// name exist. The four pad rows need getWarpPads to hold at least four pads.
void ShaperAudioProcessorEditor::buildKeyTable()
{
    auto& level = levelStrip.controls();
    // Keys are independent of member names: "tR" leads to radialKnob and "settingsBtn" to
    // settingsButton. They have to match the row keys from editorTuneDefaults, since a key that
    // differs is simply not found. The order of rows has no effect on lookup.
    const std::pair<const char*, juce::Component*> keyed[]{
        { "autoGain", &level.autoGain() },
        { "bandInStrip", &bandInStrip },
        { "bandInStripLabel", &bandInStripLabel },
        { "bandOutStrip", &bandOutStrip },
        { "bandOutStripLabel", &bandOutStripLabel },
        { "bipolarButton", &bipolarButton },
        { "bipolarGlyph", &bipolarGlyph },
        { "ceilBtn", &level.ceilBtn() },
        { "compGlyph", &compGlyph },
        { "curveEditor", &curveEditor },
        { "curveMixSlider", &curveMixSlider },
        { "curveTimeAsymBtn", &curveTimeAsymBtn },
        { "curveTimeAtkKnob", &curveTimeAtkKnob },
        { "curveTimeAtkLabel", &curveTimeAtkLabel },
        { "curveTimeGrLabel", &curveTimeGrLabel },
        { "curveTimeKnob", &curveTimeKnob },
        { "curveTimeLabel", &curveTimeLabel },
        { "curveTimeLookKnob", &curveTimeLookKnob },
        { "curveTimeLookLabel", &curveTimeLookLabel },
        { "curveTimeScSrcBtn", &curveTimeScSrcBtn },
        { "dcBlockBtn", &level.dcBlockBtn() },
        { "deltaButton", &level.deltaButton() },
        { "detailLabel", &captions[8] },
        { "dockedGizmo", &dockedGizmo },
        { "dpAmount", &level.dpAmount() },
        { "dpAmountLabel", &captions[9] },
        { "dpCutoff", &level.dpCutoff() },
        { "dpCutoffLabel", &captions[7] },
        { "dpEqBtn", &dpEqBtn },
        { "dpMixKnob", &level.dpMixKnob() },
        { "dpMixLabel", &captions[10] },
        { "dpOn", &level.dpOn() },
        { "drawModeBtn", &drawModeBtn },
        { "driveNormBtn", &driveNormBtn },
        { "editAButton", &editAButton },
        { "editBButton", &editBButton },
        { "framesCaption", &framesCaption },
        { "fullScopeRoot", &scopes.fullScopeMode().getFullScopeView() },
        { "gridRevealSlider", &gridRevealSlider },
        { "helpPopupRoot", &overlayLayer.getHelpPopup() },
        { "inGain", &level.inGain() },
        { "inGainReadout", &level.inGainReadout() },
        { "inLabel", &captions[2] },
        { "invLinkBtn", &invLinkBtn },
        { "kneeKnob", &kneeKnob },
        { "kneeLabel", &captions[15] },
        { "miniGrid", &miniGrid },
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
        { "outDpEqBtn", &outDpEqBtn },
        { "outGain", &level.outGain() },
        { "outGainReadout", &level.outGainReadout() },
        { "outKneeLabel", &level.outKneeLabel() },
        { "outLabel", &captions[4] },
        { "outPeakLabel", &captions[21] },
        { "overSlopeSlider", &overSlopeSlider },
        { "pad1Widget", &padSide.getWarpPads()[0] },
        { "pad2Widget", &padSide.getWarpPads()[1] },
        { "pad3Widget", &padSide.getWarpPads()[2] },
        { "pad4Widget", &padSide.getWarpPads()[3] },
        { "peakLabel", &captions[6] },
        { "presetMenuBtn", &presetLibraryBar.menuButton() },
        { "presetNextBtn", &presetLibraryBar.nextButton() },
        { "presetPrevBtn", &presetLibraryBar.prevButton() },
        { "presetSaveBtn", &presetLibraryBar.saveButton() },
        { "redoBtn", &redoBtn },
        { "resetCluster", &resetCluster },
        { "resetCurveButton", &resetCurveButton },
        { "saveFrameBtn", &saveFrameBtn },
        { "scopeEye", &scopeEye },
        { "scopeOpacitySlider", &scopeOpacitySlider },
        { "settingsBtn", &settingsButton },
        { "slideReadBtn", &level.slideReadBtn() },
        { "smoothKnob", &smoothKnob },
        { "smoothLabel", &captions[11] },
        { "spectrum", &scopes.getSpectrumView() },
        { "stageGlyph", &stageSide.overview().getStageGlyph() },
        { "stageOverview", &stageSide.overview().getStageOverview() },
        { "stereoRingIcon", &stereoRingIcon },
        { "subtitleLabel", &captions[1] },
        { "tameGlyph", &tameGlyph },
        { "titleLabel", &captions[0] },
        { "tourOverlay", &overlayLayer.getTourOverlay() },
        { "tR", &radialKnob },
        { "tRLabel", &captions[22] },
        { "undoBtn", &undoBtn },
        { "waterfallBtn", &waterfallBtn },
    };
    // Assignment replaces an existing entry, so if a key were listed twice the later row would win
    // without any notice.
    for (const auto& [key, component] : keyed)
        componentsByKey[key] = component;
}

// Uses find instead of the index operator, which would insert an empty entry for an unknown key
// and could not be used in a const method. Callers must be ready for nullptr.
juce::Component* ShaperAudioProcessorEditor::componentForKey (const juce::String& key) const
{
    const auto found = componentsByKey.find (key);
    return found == componentsByKey.end() ? nullptr : found->second;
}

// Needs buildKeyTable to have run; with an empty table every lookup fails and nothing is
// registered.
void ShaperAudioProcessorEditor::registerTuneComponents()
{
    // Rows with a negative mode are passed over, while mode 0 counts as a real mode and is
    // registered. A row whose key has no component is skipped silently, so a misspelt key shows up
    // only as a component that cannot be tuned.
    for (const auto& row : ui::editorTuneDefaults())
        if (row.mode >= 0)
            if (auto* component = componentForKey (row.key))
                ui::registerTuneComponentWithMode (row.key, *component, row.mode);
}

} // namespace shaper
