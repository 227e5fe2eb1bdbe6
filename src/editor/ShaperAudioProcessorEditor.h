#pragma once

#include "curve/CurveModel.h"
#include "editor/AutomationPumpClient.h"
#include "editor/BipolarGlyph.h"
#include "editor/BoundsRelayListener.h"
#include "editor/CeilingHandle.h"
#include "editor/CentreClipBands.h"
#include "editor/CometSlider.h"
#include "editor/CompGlyph.h"
#include "editor/ContentComp.h"
#include "editor/CurveMixSlider.h"
#include "editor/CurveMotionClient.h"
#include "editor/CurvePanel.h"
#include "editor/DockBroker.h"
#include "editor/DockClaim.h"
#include "editor/EditorState.h"
#include "editor/EqPanel.h"
#include "editor/FitConstrainer.h"
#include "editor/FrameTickState.h"
#include "editor/FullScopeOutside.h"
#include "editor/GlobalStrip.h"
#include "editor/GridPad.h"
#include "editor/HistoryButton.h"
#include "editor/KeyRouter.h"
#include "editor/LinkIconButton.h"
#include "editor/MenuIconLnF.h"
#include "editor/MiniGrid.h"
#include "editor/MorphPad.h"
#include "editor/NoGlide.h"
#include "editor/OverGlyphSlider.h"
#include "editor/OverlayLayer.h"
#include "editor/PadClipboard.h"
#include "editor/PadPanel.h"
#include "editor/PresetBar.h"
#include "editor/ResetCluster.h"
#include "editor/ScopeColourGlyph.h"
#include "editor/ScopeEye.h"
#include "editor/ScopeFloor.h"
#include "editor/ScopePanel.h"
#include "editor/ScrollScopeChrome.h"
#include "editor/ScrollScopeVeil.h"
#include "editor/SettingsButton.h"
#include "editor/SkinBackground.h"
#include "editor/SkinWatcher.h"
#include "editor/StagePanel.h"
#include "editor/StereoRingIcon.h"
#include "editor/TameGlyph.h"
#include "editor/ValueBoxLnF.h"
#include "engine/StageId.h"
#include "parts/WavetableExchange.h"
#include "scope/RenderClock.h"
#include "scope/ScopeView.h"
#include "scope/SpectrumView.h"
#include "scope/VectorscopeView.h"
#include "state/PresetInfo.h"
#include "state/Slot.h"
#include "ui/CurveEditor.h"
#include "ui/EditorSize.h"
#include "ui/FrameGridEditor.h"
#include "ui/FullAreaPopup.h"
#include "ui/FullScopePanel.h"
#include "ui/GainReadout.h"
#include "ui/HelpPopup.h"
#include "ui/InfoPopup.h"
#include "ui/LinkBadge.h"
#include "ui/Randomizer.h"
#include "ui/ScopeLookPanel.h"
#include "ui/SkinPicker.h"
#include "ui/SlotBridge.h"
#include "ui/StageGlyph.h"
#include "ui/StageOverview.h"
#include "ui/StageSendLayer.h"
#include "ui/TourOverlay.h"
#include "ui/VDragBar.h"
#include "ui/VelocitySlider.h"
#include "ui/VowelPad.h"
#include "ui/ZemraLookAndFeel.h"
#include "ui/skin/PlateDrawing.h"
#include "zemra/DualXYConfig.h"
#include "zemra/DualXYControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace shaper
{

class ShaperAudioProcessor;
class CurveTable;
namespace chain
{
    class Chain;
}
namespace ui
{
    class FullAreaPage; // algorithm pages
}

// The plug-in's editor window: builds and owns every control in a fixed order, binds them to the
// processor's parameters, lays them out once in the 911 x 944 design space and shows that space at
// any window size through one uniform scale, and drives all animation from one render clock.
// Created by the processor's createEditor, owned and destroyed by the host before the processor;
// message thread only.
class ShaperAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::FileDragAndDropTarget,
                                   public scope::kit::RenderClock::Client
{
public:
    using ValueBoxLnF = ui::ValueBoxLnF;
    using MenuIconLnF = ui::MenuIconLnF;
    using StereoRingIcon = ui::StereoRingIcon;
    using ScopeEye = ui::ScopeEye;
    using BipolarGlyph = ui::BipolarGlyph;
    using TameGlyph = ui::TameGlyph;
    using CompGlyph = ui::CompGlyph;
    using ScopeColourGlyph = ui::ScopeColourGlyph;
    using ResetCluster = ui::ResetCluster;
    using FitConstrainer = ui::FitConstrainer;
    using ContentComp = ui::ContentComp;
    using CurveMotionClient = ui::CurveMotionClient;
    using DockBroker = ui::DockBroker;
    using DockClaim = ui::DockClaim;
    using AutomationPumpClient = ui::AutomationPumpClient;
    using FullScopeOutside = ui::FullScopeOutside;
    using SettingsButton = ui::SettingsButton;
    using SkinWatcher = ui::SkinWatcher;
    using ScrollScopeVeil = ui::ScrollScopeVeil;
    using ScrollScopeChrome = ui::ScrollScopeChrome;
    using CentreClipBands = ui::CentreClipBands;
    using GridPad = ui::GridPad;
    using MorphPad = ui::MorphPad;
    using MiniGrid = ui::MiniGrid;
    using ScopeFloor = ui::ScopeFloor;
    using CometSlider = ui::CometSlider;
    using CurveMixSlider = ui::CurveMixSlider;
    using PadClipboard = ui::PadClipboard;
    using LinkIconButton = ui::LinkIconButton;
    using OverGlyphSlider = ui::OverGlyphSlider;
    using BoundsRelayListener = ui::BoundsRelayListener;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    explicit ShaperAudioProcessorEditor (ShaperAudioProcessor& owner);
    ~ShaperAudioProcessorEditor() override;

    // juce::Component
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    // juce::FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // scope::kit::RenderClock::Client
    void renderClockTick (double elapsedMs) override;
    double renderClockFps() override { return framesPerSecond; }
    bool renderClockActive() override { return true; }
    void renderClockGone() override {}

    static constexpr double framesPerSecond = 30.0;

    //==============================================================================
    // Member objects

    /** The 15 sync-division choices in menu order. */
    static const std::vector<int>& syncDivisionMenuOrder();
    /** The stage an editor edits until a restored view names another: c2r2. */
    static int defaultEditedStage() noexcept;

    //==============================================================================
    // Window size

    /** 80 percent of the main display's usable area, else 1366 x 1416. */
    static ui::EditorSize defaultSize();
    /** The size for a percentage of the screen; (0, 0) when no area is known. */
    ui::EditorSize sizeForScreenPercent (int percent);
    void setUiScalePercent (int percent);
    void setUiScreenPercent (int percent);
    void scheduleFitRecheck (bool force);
    /** One delayed fit re-check (what the two scheduled calls run). */
    void runFitRecheck (bool force);
    void applyTooltipSetting();
    /** The pop-ups' close, reference and element-rectangle callbacks. */

    //==============================================================================
    // Showing menus

    /** While set, menus hand their item texts here instead of opening (tests read menus this way);
        empty: menus open. */
    void setMenuCapture (std::function<void (const juce::StringArray&)> capture) { menuCapture = std::move (capture); }
    /** What a menu's choice runs on the editor; never called for a closed editor, nor for a
        dismissed menu unless the menu was shown to report its dismissal (as result 0). */
    using MenuResult = std::function<void (ShaperAudioProcessorEditor&, int)>;
    /** Shows every editor menu: to the capture when set, else asynchronously at the target (the
        mouse point as area when atMouse) with the target's look-and-feel. The target makes JUCE
        dismiss the menu with 0 when the control goes, and the result holds a safe pointer to the
        editor. Items may carry their own actions instead of a result. */
    void showEditorMenu (juce::PopupMenu menu, juce::Component& target, MenuResult onResult = {}, bool atMouse = false,
                         bool reportDismissal = false);
    /** showChildMenu as the menu callback a child's wiring takes. */
    std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>)> childMenuShower();

    //==============================================================================
    // The preset bar, the open dialog and the undo history

    /** The preset library's buttons, menus and dialogs, and the part menus. */
    ui::PresetBar& presetBar() noexcept { return presetLibraryBar; }
    /** The editor's one open dialog or notice. */
    ui::DialogHost& dialogs() noexcept { return dialogHost; }
    /** Undo and redo enabled exactly while the history can step back and forward. */
    void refreshUndoButtons();
    /** Undoes (or redoes) this many steps, then refreshes the buttons. */
    void stepHistory (bool redo, int steps);
    /** Asks for a file to open (title, start, patterns); calls back with the choice, empty when
        cancelled. Tests replace it. */
    std::function<void (const juce::String&, const juce::File&, const juce::String&,
                        std::function<void (const juce::File&)>)>
        chooseFile;
    /** Asks for a file to save (title, initial file, pattern); calls back with the choice, empty
        when cancelled. Tests replace it. */
    std::function<void (const juce::String&, const juce::File&, const juce::String&,
                        std::function<void (const juce::File&)>)>
        chooseSaveFile;

    //==============================================================================
    // Skin picker, settings menu, folder menus and their platform seams

    /** A new skin picker's place: over the output column down to the output fader's value box,
        or under the settings button when the column is not laid out. */
    void placeSkinPicker (ui::SkinPicker& picker);
    /** The curve editor's bounds in content coordinates with the top raised by 204, not above 0. */
    juce::Rectangle<int> frameGridEditorArea() const;

    //==============================================================================
    // Tune keys and layout

    void runLayoutPass();
    juce::Rectangle<int> elementRectForKey (const juce::String& key) const;

    //==============================================================================
    // Dock claims and the drag-feel preferences

    /** The drag configurations whose snap settings the user keeps, by section name, in save order. */
    std::vector<std::pair<juce::String, zemra::DualXYConfig*>> uiPrefSections();
    /** Rebuilds the processor's "UIPREFS" tree from the sections (keeping its recent colours). */
    void saveUiPrefs();
    /** Applies the processor's "UIPREFS" tree to the sections; nothing without one. */
    void loadUiPrefs();
    /** The editor's own claim with this title, or null. */
    DockClaim* findDockClaim (const juce::String& title) noexcept;

    //==============================================================================
    // Curve editor wiring and notices

    /** The curve editor's wiring, edit target, commits and notices, and the curve menu. */
    ui::CurvePanel& curvePanel() noexcept { return curveSide; }
    bool isEditLayerB() const noexcept { return editorState.editLayerB(); }
    int getOverlayBand() const noexcept { return editorState.overlayBand(); }
    /** The stage and layer the curve editor was last pointed at. */
    int getShownStage() const noexcept { return editorState.shownStage(); }
    bool isShownLayerB() const noexcept { return editorState.shownLayerB(); }

    // Part actions

    /** The default target of a part action of the kind: the edited stage and layer, the selected
        pad (TAME for tame parts), the chosen segments for segment parts. */
    parts::Address partAddressFor (int kind);
    /** The pointer in the curve editor's coordinates; tests replace it. */
    std::function<juce::Point<float>()> readCurvePointer;
    /** The warp pad (0-3) part actions of the pad strip go to. */
    int getSelectedPad() const noexcept { return editorState.selectedPad(); }
    void setSelectedPad (int pad) { editorState.setSelectedPad (pad); }

    //==============================================================================
    // The scope panel: the analysis views, their feed, the trace taps and the scope values

    ui::ScopePanel& scopePanel() noexcept { return scopes; }
    bool isScopeOnly() const noexcept { return editorState.scopeOnly(); }
    // Stage selection and stage peek (what the overlay shows is the EQ panel's)

    /** Makes a stage 0-11 the edited stage (ending any peek) and brings every view that follows it
        along; other numbers are ignored. */
    void selectStage (int stage);
    /** Previews a stage in the curve editor and the overlay without selecting it; -1 or the edited
        stage ends the preview. */
    void peekStage (int stage);
    int getPeekedStage() const noexcept { return editorState.peekedStage(); }
    bool isPeeking() const noexcept { return editorState.peeking(); }
    ui::MiniGrid& getMiniGrid() noexcept { return miniGrid; }
    /** Takes the curve editor's current segment of the edited curve as the selected segment and
        its host slot as the working segment slot; no segment without two nodes around it. */
    void pullSegmentSlot();
    /** Commits the working segment slot to the selected segment (its fold instances also set the
        stage's fold ring) as one undo step; nothing without a selected segment. */
    void commitSegmentSlot (const juce::String& undoName);
    slot::Slot& getWorkingSegmentSlot() noexcept { return workingSegmentSlot; }
    /** The node uids of the selected segment's ends; 0 and 0 when none. */
    std::pair<std::uint64_t, std::uint64_t> getSelectedSegment() const noexcept
    {
        return { selectedSegmentFrom, selectedSegmentTo };
    }
    /** Runs the claim's install callback again when it holds the docked control. */
    void refreshClaimIfDocked (DockClaim& claim);

    // The pad panel
    /** The pad views' sync, the pad menus and clipboards, the pad strip menu, roll commands and cell menus. */
    ui::PadPanel& padPanel() noexcept { return padSide; }

    // Slot claim chips: the warp pads' and TAME's claims over their slots
    /** What editing a slot's algorithms changes: flags 1 (transform) and 2 change the curve, 0
        does not; the caption names the undo step. */
    struct EditCategory
    {
        int flags = 0;
        juce::String caption;
    };
    /** The category row of the longest prefix that begins the id; flags 0 and no caption when none. */
    static EditCategory editCategoryOf (const juce::String& algoId);
    /** The flags of all instances of both sides, the caption of the first with a row, else "Edit pad". */
    static EditCategory editCategoryOf (const slot::Slot& slot);
    /** How a slot window reads and writes a pad slot's controls on the edited stage layer. */
    slotwin::SlotBridge slotClaimBridge (int slotId, const EditCategory& category);
    /** The warp pad's hover tooltip: the preview text when its shown side holds a motion warp. */
    juce::String warpPadTooltip (int pad);
    /** The warp pad's pop-up summary: its axis labels, custom mark and wheel bindings. */
    juce::String warpPadSummary (int pad);
    const DockClaim& getWarpPadClaim (int pad) const noexcept
    {
        return warpPadClaims[(size_t) juce::jlimit (0, 3, pad)];
    }
    DockClaim& getTameClaim() noexcept { return dockClaims[6]; }
    bool isPadDragging() const noexcept { return padDragging; }

    // Slot face backdrops, the TAME dock sync and the docked control's own callbacks
    /** What a slot's XY control paints under its face: a live waveform for a motion warp, else the
        previews of the face's algorithms; for TAME only on its MAIN face. Nothing for a slot the
        table does not hold. */
    void paintSlotFaceBackdrop (juce::Graphics& g, juce::Rectangle<float> bounds, int slotId,
                                const zemra::DualXYControl& control);
    /** The displays of a pad side's algorithms in the inset bounds, in four palette colours by turn;
        a pad index of 0 or more takes the values of the instances placed on that pad. */
    void paintFacePreview (juce::Graphics& g, juce::Rectangle<float> bounds, const slot::Slot::Side& side, float alpha,
                           float inset, int padIndex);
    /** The shown curve's transfer with the side's algorithms at the pad's values, over the identity. */
    void paintMotionWarpTrace (juce::Graphics& g, juce::Rectangle<float> bounds, const slot::Slot::Side& side,
                               int padIndex);
    /** The docked handles from the TAME claim and the title "TAME " + the shown stage's prefix;
        nothing while the TAME glyph drags. */
    void syncTameDock();
    /** The curve claim's pop-up panel: the selected segment's algorithm page while the docked
        control drives the segment; none otherwise. */
    std::unique_ptr<zemra::DualXYControl::PopupPanel> dockedSegmentPanel();

    //==============================================================================
    // Parameter attachments, tooltips and image caches

    template <typename SliderType>
    void attachParam (std::unique_ptr<SliderAttachment>& holder, const juce::String& id, SliderType& slider);
    void attachCombo (std::unique_ptr<ComboBoxAttachment>& holder, const juce::String& id, juce::ComboBox& box);
    int installImageCaches();

    //==============================================================================
    // No-glide marks and the stage panel (the reset cluster's resets, the stereo ring, the stage menus)

    /** Every control that draws a no-glide step mark repaints. */
    void repaintNoGlideMarks();
    /** The glide time the smoothing knob gives, in seconds, at least a millisecond. */
    float glideSeconds();
    /** The stereo ring's values and claim, the no-glide controls, the resets, the stage menus and
        the glyphs' claims. */
    ui::StagePanel& stagePanel() noexcept { return stageSide; }
    /** The "IN" and "CURVE" captions name the stage. */
    void setStageLabels (int stage);
    ResetCluster& getResetCluster() noexcept { return resetCluster; }
    StereoRingIcon& getStereoRing() noexcept { return stereoRingIcon; }
    CurveMixSlider& getCurveMixSlider() noexcept { return curveMixSlider; }

    //==============================================================================
    // Frame tick, keys, key target and transient surfaces

    /** One frame: dtMs since the previous one, at nowMs on the high-resolution millisecond counter
        (renderClockTick passes the counter; tests pass their own). */
    void tickFrame (double dtMs, double nowMs);
    const ui::FrameTickState& getTickState() const noexcept { return tickState; }
    /** The keys go to the key router. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** Presses on the smoothing knob and the two peak readouts, which the editor listens to. */
    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    /** The keys, the key target and its ring, Escape's transient surfaces and the wheel bindings. */
    ui::KeyRouter& keyRouter() noexcept { return keyRouting; }
    /** The per-stage mark a curve reset sets when it also returned "symWarp" to full. */
    void setSymResetMark (int stage, bool on) noexcept;
    bool hasSymResetMark (int stage) const noexcept;
    /** Tells the curve editor whether the edited stage's symmetry warp is full. */
    void syncSymWarpFull();
    // Control looks, the level buttons and the restore refresh
    /** The compressor menu's "More controls..." action for a right press on the docked control at
        screen on one side: opens the docked control's pop-up there, if the editor still exists. */
    std::function<void()> moreCompressorControlsAt (juce::Point<int> screen, bool altSide);
    bool isWaterfallOn() const noexcept { return editorState.waterfall(); }
    ui::StageOverview& getStageOverview() noexcept { return stageOverview; }
    // Stage overview: its snapshot, link colours, showing and callbacks
    /** Fills a default snapshot for the stage views: the cells' flags, colours and names; with
        `full` (the overview's) also levels, curves, band counts and sends. */
    void collectStageViews (ui::StageOverview::Snapshot& snapshot, bool full);
    /** The stage's link-family colour (ARGB), 0 when it is linked in no group or is no stage. */
    std::uint32_t stageLinkColour (int stage);
    void setOverviewPinned (bool on);
    /** A glyph drag shows the overview without pinning it. */
    void setOverviewHovered (bool on);
    bool isOverviewShown() const noexcept { return editorState.overviewShown(); }
    /** A cell dragged out of the overview and released at position (overview coordinates). */
    void onOverviewDrop (int stage, juce::Point<float> position, bool copy);
    void linkStageWithEdited (int stage);
    void setSendFromOverview (int source, int row, int target, float value);
    void sendGestureFromOverview (int source, int row, int target, bool starting);
    bool isFullScope() const noexcept { return editorState.fullScope(); }

    //==============================================================================
    // Info, help and tour pop-ups and the start-up notices

    ui::OverlayLayer& overlays() noexcept { return overlayLayer; }

    //==============================================================================
    // Level displays: the meters, handles and their frame-tick steps are the global strip's

    ui::GlobalStrip& globalStrip() noexcept { return levelStrip; }
    /** The EQ node dock and the nodes' host slot menus. */
    ui::EqPanel& eqPanel() noexcept { return eqDock; }
    /** The stage the level displays show: the peeked one while a peek lasts, else the edited one. */
    int levelStage() const noexcept { return editorState.peekedOrEditedStage(); }
    ui::CentreClipBands& getCentreClipBands() noexcept { return centreClipBands; }
    /** The number of an EQ side in the processor's per-stage tables: the twelve main EQs first,
        a stage's pre EQ at its index + 14. */
    static int eqSideIndex (int index, bool pre) noexcept
    {
        return pre && index >= 0 && index < 12 ? index + 14 : index;
    }

    //==============================================================================
    // Per-stage collapse flags

    bool stageCollapseFlag (int stage) const noexcept { return isStageId (stage) && collapseFlags[(size_t) stage]; }
    void setStageCollapseFlag (int stage, bool on) noexcept
    {
        if (isStageId (stage))
            collapseFlags[(size_t) stage] = on;
    }

    //==============================================================================
    // Stage control binding, stage reset and delete, column bands

    /** Re-attaches the stage controls to the target stage (the peeked one during a peek). */
    void bindClipControls();
    /** Resets a stage's EQ nodes, curve, frames, gains, mix, look and over slope, and its render
        state; no undo step of its own. */
    void resetStageContents (int stage);
    /** The stage's contents reset as the undo step "Reset stage". */
    void resetStage (int stage);
    /** The stage's contents reset and its cell deleted as one undo step, "Delete " and the stage's
        display name; then the stage is selected. */
    void deleteStage (int stage);
    /** A column's band count 1-3 from its band parameter; column digits below 1 read column 1's,
        above 4 column 4's. */
    int columnBandCount (int column) const;
    /** The band a stage shows in its column: 3 minus its row in the band rows, else -1. */
    int bandOfStage (int stage) const;
    int bandFocusOf (int stage) const { return bandOfStage (stage); }
    /** Points the spectrum overlay's band (and a stage target) at the edited stage. */
    void syncOverlayBand();
    /** Adds a band to the stage's column at a spread crossover and selects the new band's stage. */
    void addBandAndSelect (int stage);

    ui::StageGlyph& getStageGlyph() noexcept { return stageGlyph; }

    /** The holder of one of the controls bindClipControls binds, for tests. */
    enum class StageControl
    {
        knee,
        bandIn,
        bandOut,
        invLink,
        overSlope,
        curveMix,
        time,
        look,
        asym,
        scSrc,
        atk
    };
    bool isStageControlAttached (StageControl control) const noexcept;
    juce::String stageControlParamId (StageControl control);

    //==============================================================================
    // The glyphs (their claims and menus are the stage panel's) and the scrolling-scope chrome

    BipolarGlyph& getBipolarGlyph() noexcept { return bipolarGlyph; }
    TameGlyph& getTameGlyph() noexcept { return tameGlyph; }
    CompGlyph& getCompGlyph() noexcept { return compGlyph; }
    ScopeColourGlyph& getScopeColourGlyph() noexcept { return scopeColourGlyph; }
    ScopeEye& getScopeEyeGlyph() noexcept { return scopeEye; }
    ScrollScopeChrome& getScrollScopeChromeGlyph() noexcept { return scrollScopeChrome; }
    juce::Button& getBipolarButton() noexcept { return bipolarButton; }

    // Glide, compressor and quadrant claims: callbacks, readouts and backdrops
    /** "1.00 s" from 999.95 ms, whole milliseconds from 10 ms, else one decimal. */
    static juce::String glideTimeText (double milliseconds);
    juce::PopupMenu buildSmoothSyncMenu();
    void showSmoothSyncMenu();
    void handleSmoothSyncMenuResult (int id);
    /** The glide backdrop's big line (note name or time) and its line below. */
    std::pair<juce::String, juce::String> glideReadoutLines();

    //==============================================================================
    // Read access for the frame tick, the later wiring and tests

    ShaperAudioProcessor& getProcessor() noexcept { return processor; }
    /** What is selected and how the views are set; children read it instead of the editor's
        getters, which forward to it for now. */
    ui::EditorState& getEditorState() noexcept { return editorState; }
    const ui::EditorState& getEditorState() const noexcept { return editorState; }
    ContentComp& getContent() noexcept { return content; }
    ui::ZemraLookAndFeel& getMainLookAndFeel() noexcept { return mainLookAndFeel; }
    scope::kit::RenderClock& getRenderClock() noexcept { return renderClock; }
    AutomationPumpClient& getAutomationPump() noexcept { return automationPump; }
    CurveMotionClient& getCurveMotion() noexcept { return curveMotion; }
    juce::TooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }
    /** The delay last given to the tooltip window (JUCE 7 cannot tell it back). */
    int getTooltipDelayMs() const noexcept { return tooltipDelayMs; }
    CometSlider& getSmoothKnob() noexcept { return smoothKnob; }
    zemra::DualXYControl& getDockedControl() noexcept { return dockedGizmo; }
    DockBroker& getDockBroker() noexcept { return dockBroker; }
    juce::Component& getPopupLayer() noexcept { return popupLayer; }
    /** The wavetable editor overlay, made with the editor and kept hidden until opened. */
    ui::FrameGridEditor* getFrameGridEditor() noexcept { return frameGridEditor.get(); }
    ui::CurveEditor& getCurveEditor() noexcept { return curveEditor; }
    juce::Component& getScopeEye() noexcept { return scopeEye; }
    juce::Component& getScrollScopeChrome() noexcept { return scrollScopeChrome; }
    juce::Component& getGridPad() noexcept { return gridPad; }
    juce::Component& getMorphPad() noexcept { return morphPad; }
    juce::Component& getOverSlopeSlider() noexcept { return overSlopeSlider; }
    /** The editor's drag configurations in construction order; the last one waits for its claim. */
    enum DragConfigIndex : size_t
    {
        eyeDrag,
        scrollDrag,
        eqDrag,
        eqNodeDrag,
        ringDrag,
        quadDrag,
        tameDrag,
        ctcDrag,
        smoothDrag,
        overDrag
    };
    zemra::DualXYConfig& getDragConfig (DragConfigIndex index) noexcept { return dragConfigs[index]; }
    int getEditedStage() const noexcept { return editorState.editedStage(); }
    juce::Rectangle<int> getCurveArea() const noexcept { return curveArea; }
    juce::Rectangle<int> getFullWidthScopeStrip() const noexcept { return fullWidthScopeStrip; }
    const std::vector<juce::Rectangle<int>>& getPanelRects() const noexcept { return panelRects; }
    const std::vector<juce::Rectangle<int>>& getPadPanelRects() const noexcept { return padPanelRects; }
    juce::Component& getLinkBadge() noexcept { return linkBadge; }
    int getFitRechecksScheduled() const noexcept { return fitRechecksScheduled; }
    /** How many state-restored notices this editor has handled. */
    int getStateRestoredNotices() const noexcept { return stateRestoredNotices; }
    bool isUserSetArmed() const noexcept { return userSetArmed; }
    /** The number of attachments held (every holder that is set). */
    int attachmentCount() const noexcept;
    /** Installs a baked background (the skin's bake does so once it comes). */

    juce::Component& getScopeFloor() noexcept { return scopeFloor; }

private:
    void applySkin();
    void buildControls();
    void attachParameters();
    void buildKeyTable();
    juce::Component* componentForKey (const juce::String& key) const;
    void registerTuneComponents();
    void restoreViewState();
    void storeViewState();
    /** The processor's state was replaced (host restore, preset, undo): the views show it anew. */
    void handleStateRestored();
    void setUpDockedControl();
    void buildDragConfigs();
    void configureDockClaims();
    void sizeWindow();
    void placeRow (juce::Rectangle<int> row, juce::Component& label, juce::Component& control);
    void placeFollowers();
    /** The preset bar's services: the editor's menus, choosers, part targets and refresh. */
    ui::PresetBar::Services presetBarServices();
    /** What the stage panel reads and drives: the editor's views, glyphs and stage actions. */
    ui::StagePanel::Wiring stagePanelWiring();
    /** The components and layout results the scope panel places the scope area among. */
    ui::ScopePanel::Views scopeAreaViews();

    // 1-2: the processor and its raw values read by the frame tick and the control callbacks
    ShaperAudioProcessor& processor;
    // What is selected and how the views are set: built before the children, which read it.
    ui::EditorState editorState{ defaultEditedStage() };
    std::atomic<float>* rawSmoothSync = nullptr;
    std::atomic<float>* rawInDpOn = nullptr;
    std::atomic<float>* rawOutDpOn = nullptr;

    // 3-6: look-and-feels and the background bake state
    ui::ZemraLookAndFeel mainLookAndFeel;
    ValueBoxLnF valueBoxLookAndFeel;
    MenuIconLnF menuIconLookAndFeel;
    std::vector<juce::Rectangle<int>> panelRects;
    std::vector<juce::Rectangle<int>> padPanelRects;
    std::vector<float> dividerXs;
    float dividerTop = 0.0f;
    float dividerBottom = 0.0f;
    bool userSetArmed = false;

    // 7-13: glyphs of the glyph row and the curve-mix group
    StereoRingIcon stereoRingIcon;
    ScopeEye scopeEye{ scopes };
    BipolarGlyph bipolarGlyph;
    TameGlyph tameGlyph;
    CompGlyph compGlyph;
    ScopeColourGlyph scopeColourGlyph;
    bool scopeColourClaimOpen = false;
    ResetCluster resetCluster;

    // 14-17: edit target, link badge, constrainer, content
    ui::LinkBadge linkBadge;
    FitConstrainer fitConstrainer;
    ContentComp content;

    // 18-22: the global strip (meters, ceiling handles), overlay, curve editor and its motion client
    ui::GlobalStrip levelStrip;
    // The spectrum overlay with its target, the EQ node dock and the node's host slot menu; where the
    // overlay alone stood, so that it is built and goes in the same order.
    ui::EqPanel eqDock;
    ui::CurveEditor curveEditor;
    CurveMotionClient curveMotion;

    // 23-27: the docked XY control, its broker, claims and drag configurations
    zemra::DualXYControl dockedGizmo;
    DockBroker dockBroker{ dockedGizmo };
    std::array<DockClaim, 11> dockClaims;
    int installedClaim = -1;
    std::array<zemra::DualXYConfig, 11> dragConfigs;

    // 28-29: the render clock and the automation pump
    scope::kit::RenderClock renderClock;
    AutomationPumpClient automationPump;

    // 30-35: scopes and scope panels
    ui::ScopePanel scopes{ processor, editorState, scopeAreaViews() };
    FullScopeOutside fullScopeOutside;

    // 36-42: pop-ups, settings, skin watcher and the pop-up layer
    ui::OverlayLayer overlayLayer;
    SettingsButton settingsButton{ {} };
    SkinWatcher skinWatcher{ [this] { applySkin(); } };
    juce::Component popupLayer;

    // 43-47: the scrolling scope with its veil, state and chrome; the centre clip bands
    ScrollScopeVeil scrollScopeVeil;
    ScrollScopeChrome scrollScopeChrome{ scopes };
    CentreClipBands centreClipBands;

    // 48-58: pads, stage views, reveal sliders, pop-up owners, scope floor, spectrum, readouts
    GridPad gridPad;
    MorphPad morphPad;
    MiniGrid miniGrid;
    ui::StageOverview stageOverview{ processor };
    ui::StageSendLayer stageSendLayer{ stageOverview };
    ui::StageGlyph stageGlyph{ processor };
    juce::Slider morphRevealSlider;
    std::unique_ptr<ui::FrameGridEditor> frameGridEditor;
    ScopeFloor scopeFloor;
    juce::Slider scopeOpacitySlider;

    // 59-61: knobs (the level side's are the global strip's)
    ui::VelocitySlider kneeKnob;
    CometSlider smoothKnob;
    CurveMixSlider curveMixSlider;
    ui::VelocitySlider radialKnob;

    // 62-68: warp pads and the pad and segment state
    std::array<zemra::DualXYControl, 4> warpPads;
    struct PadRecord
    {
        int stage = -1;
        int layer = 0;
    };
    std::array<PadRecord, 2> padRecords;
    PadRecord padGesture;
    bool padGestureActive = false;
    bool padDragging = false; // between a slot claim's gesture begin and end
    std::array<DockClaim, 4> warpPadClaims;
    slot::Slot workingSegmentSlot;
    std::uint64_t selectedSegmentFrom = 0;
    std::uint64_t selectedSegmentTo = 0;
    DockClaim segmentClaim;
    bool segmentSlotValid = false; // segmentClaim holds the selected segment's host slot
    model::CurveModel scratchCurve;

    // 69-83: band, header, stage and curve controls
    ui::VelocitySlider xover1, xover2;
    std::array<ui::VelocitySlider, 3> bandOutKnobs;
    VDragBar bandInStrip, bandOutStrip;
    juce::TextButton driveNormBtn{ "NORM" }, waterfallBtn{ "FIRE" };
    juce::Label bandInStripLabel, bandOutStripLabel;
    std::array<juce::TextButton, 3> bandSoloButtons, bandMuteButtons;
    juce::ComboBox bandsBox;
    juce::TextButton drawModeBtn{ "DRAW" }, dpEqBtn{ "EQ" }, outDpEqBtn{ "EQ" };
    LinkIconButton invLinkBtn;
    OverGlyphSlider overSlopeSlider;
    juce::TextButton saveFrameBtn{ "SAVE" };
    juce::Slider gridRevealSlider;
    juce::Label framesCaption;
    ui::VelocitySlider curveTimeKnob;
    juce::Label curveTimeLabel, curveTimeGrLabel;
    juce::TextButton curveTimeAsymBtn{ "A-SYM" };
    ui::VelocitySlider curveTimeLookKnob;
    juce::Label curveTimeLookLabel;
    ui::VelocitySlider curveTimeAtkKnob;
    juce::Label curveTimeAtkLabel;
    juce::TextButton curveTimeScSrcBtn{ "SC" };
    juce::TextButton bipolarButton{ "BIPOLAR" }, resetCurveButton{ "RESET" }, editAButton{ "A" }, editBButton{ "B" };
    ui::HistoryButton undoBtn{ "UNDO" }, redoBtn{ "REDO" };

    // 84-87: dialogs, edited stage, keys
    ui::DialogHost dialogHost{ *this, [this] { return tooltipDelayMs; } };
    ui::PresetBar presetLibraryBar{ processor, dialogHost, presetBarServices() };
    ui::KeyRouter keyRouting{ keyRouterWiring() };

    // 88-90: captions, tooltips and parameter attachments (attachments last: destroyed first)
    static constexpr int captionCount = 23;
    std::array<juce::Label, captionCount> captions;
    juce::TooltipWindow tooltipWindow;
    std::unique_ptr<SliderAttachment> smoothMsAttachment;
    std::unique_ptr<ComboBoxAttachment> bandsAttachment;
    std::unique_ptr<SliderAttachment> xover1Attachment, xover2Attachment;
    std::array<std::unique_ptr<SliderAttachment>, 3> bandGainAttachments;
    std::array<std::unique_ptr<ButtonAttachment>, 3> bandSoloAttachments, bandMuteAttachments;

    // Pad hold and collapse flags
    std::array<bool, numStages> collapseFlags{ true, true, true, true, true, true, true, true, true, true, true, true };
    std::unique_ptr<SliderAttachment> kneeAttachment, bandInAttachment, bandOutAttachment, overSlopeAttachment,
        curveMixAttachment, curveTimeAttachment, curveLookAttachment, curveAtkAttachment;
    std::unique_ptr<ButtonAttachment> invLinkAttachment, curveAsymAttachment, curveScSrcAttachment;

    /** The layout pass's four parts, in its order: each places its controls and adds its panels. */
    void placeHeader();
    void placeInputColumn();
    void placeOutputColumn();
    void placeCentreColumn();
    void placeCurveMixGroup();
    /** The scope views in their depth order, first of the content's children. */
    void addScopeViews();

    // Layout results (plain state of the layout pass) and the components by tune key
    std::map<juce::String, juce::Component*> componentsByKey;
    juce::Rectangle<int> curveArea;
    juce::Rectangle<int> oscPanel;
    juce::Rectangle<int> scopeExtent;
    juce::Rectangle<int> spectrumCopy;
    juce::Rectangle<int> fullWidthScopeStrip;
    bool placingFollowers = false;
    std::unique_ptr<BoundsRelayListener> curveEditorWatcher;
    int fitRechecksScheduled = 0;
    int stateRestoredNotices = 0;
    int tooltipDelayMs = 0;
    std::uint32_t lastPublicationCount = 0;
    double lastPublicationMs = 0.0;

    // Frame tick and key target state
    struct FrameSteps;
    friend struct FrameSteps;
    /** The editor hears presses on the two peak readouts (mouseDown) from construction on. */
    void listenToPressedReadouts (bool listen);
    /** What the key router reaches and asks of the rest of the editor. */
    ui::KeyRouter::Wiring keyRouterWiring();
    ui::FrameTickState tickState;
    std::array<bool, 12> symResetMarks{};

    // Background bake and skin application
public:
    ui::SkinBackground& getSkinBackground() noexcept { return skinBackground; }
    /** Composites the scroll scope's veil into the bake as a layout pass does. */
    void syncBakedVeilForTesting() { syncBakedVeil(); }
    ScrollScopeVeil& getScrollScopeVeil() noexcept { return scrollScopeVeil; }
    std::array<zemra::DualXYControl, 4>& getWarpPads() noexcept { return warpPads; }
    juce::Label& getCaption (size_t index) noexcept { return captions[index]; }
    /** The skin's 50 slot colours: the main palette's 25 then the chrome palette's. */
    static std::vector<juce::Colour> slotColours (const ui::skin::Skin& skin);
    /** The spectrum ground at the opacity; transparent while a plate covers the spectrum. */
    juce::Colour spectrumGroundColour (float opacity) const;

private:
    /** The veil's bounds and opacity as the scroll scope's veil shows them, into the bake. */
    void syncBakedVeil();
    /** Where the oscilloscope panel's plate goes: the full-size scope while it has bounds, else the
        scroll scope. */
    juce::Rectangle<int> oscPlateArea();
    void syncPlateFlags();
    void sendSpectrumLook (float opacity);
    std::shared_ptr<ui::skin::Skin> shownSkin;
    scope::kit::SpectrumStyle spectrumLook;
    bool spectrumViewPlated = false;
    // After the components it reads, which it draws around.
    ui::SkinBackground skinBackground{ { mainLookAndFeel, captions[0], captions[1], undoBtn, scopes.getSpectrumView(),
                                         curveEditor, curveMixSlider, [this] { return oscPlateArea(); } } };
    // Stage overview state: pin and glyph-drag flags, decaying levels, link-colour cache
    std::array<float, numStages> overviewLevels{};
    std::array<std::uint8_t, 5 * numStages> linkColourKey{}; // the five groups' link ids
    bool linkColoursValid = false;
    std::array<std::uint32_t, numStages> linkColours{};
    void wireStageOverview();

private:
    ui::StagePanel stageSide;
    ui::PadPanel padSide;
    ui::CurvePanel curveSide;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ShaperAudioProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShaperAudioProcessorEditor)

    // Only the editor's own files call these.
private:
    static std::unique_ptr<BoundsRelayListener> makeBoundsRelayListener();
    std::function<void (const juce::StringArray&)> menuCapture;
    /** showEditorMenu for a child or panel that is told the choice alone. */
    void showChildMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult,
                        bool atMouse = false, bool reportDismissal = false);
    /** The steps that undo (or redo) can take, the nearest first; choosing one steps back (or
        forward) through it. */
    void showHistoryMenu (bool redo);
    void applyTuneOverrides();
    void placeCurveAreaFollowers();
    void placeOscPanel();
    /** The control's pop-up opens in the pop-up layer, and the control runs on the render clock. */
    void hostPopupInLayer (zemra::DualXYControl& control);
    /** Gives the scope panel what it reads from the rest of the editor. */
    void wireScopePanel();
    /** The scrolling scope's defaults: a window of two beats at the host tempo, mid crossfade. */
    void resetScrollScope();
    bool arePadsSeeThrough() const noexcept { return tickState.padsSeeThrough; }
    /** Rebuilds the claims of the warp pads and of TAME from the slot table; a slot the table
        lacks keeps its previous claim. */
    void refreshSlotClaims();
    /** A toggle chip's click: one pad gesture, always recorded as "Warp curve". */
    void setSlotToggle (int pad, const slot::AlgoInstance& instance, int control, bool on);
    /** The slot's claim for the control: the slot window, its move wrappers, press and wheel hooks. */
    DockClaim buildSlotClaim (const slot::Slot& entry, zemra::DualXYControl& control, const juce::String& name,
                              zemra::DualXYConfig* config);
    /** A click on a warp pad: its full-size pop-up, after every other XY pop-up is closed. */
    void openWarpPadPopup (int pad);
    bool tameClaimInstalled() noexcept;
    /** The docked pop-up's area: the curve area, raised for the segment target and for TAME. */
    juce::Rectangle<int> dockedPopupArea();
    /** The docked control's face while its pop-up shows the selected segment; false: its own face. */
    bool paintDockedSegmentFace (juce::Graphics& g, juce::Rectangle<float> bounds);
    /** The backdrops and pop-up areas of the warp pads and the docked control's corner button,
        pop-up area and face painter; the curve claim's panel. */
    void wireSlotFaces();
    void attachButton (std::unique_ptr<ButtonAttachment>& holder, const juce::String& id, juce::Button& button);
    void assignTooltips();
    LinkIconButton& getInvLinkButton() noexcept { return invLinkBtn; }
    /** Sets the scroll scope's window from the host tempo, unless its window is free. */
    void syncScopeWindowToTempo();
    /** The captions' colours and the buttons' toggling, colours and texts at construction. */
    void setUpControlLooks();
    /** The knob and strip looks with their value boxes, palette colours and suffixes. */
    void styleKnobsAndStrips();
    /** The callbacks of the level, detail, band strip, RADIAL, FIRE, curve reset and undo controls
        (the level side's through the global strip's controls). */
    void wireControlCallbacks();
    /** The drive NORM and inverted-link buttons' callbacks. */
    void wireLevelButtons();
    void wireRadialKnob();
    /** A drag ends in a plain step; a wheel gesture in a step merged by the key and the edited stage. */
    void coalesceDragSteps (juce::Slider& slider, const juce::String& stepName, int key);
    /** What the views take anew after a whole state was restored. */
    void refreshAfterRestore();
    /** Shows the overview while pinned or while the glyph is dragged, at the matching opacity. */
    void updateStageOverview();
    /** The GLIDE knob's text for a time: the sync choice's name while synced; else whole
        milliseconds from 999.95 ms, one decimal below, followed by " ms". */
    juce::String glideKnobText (double milliseconds);
    void wireGlideControls();
    /** The "smoothSync" choice index, 0 ("Off") when it is absent. */
    int smoothSyncIndex();
    /** Moves the sync choice by delta places of the menu order, never onto "Off". */
    void stepSmoothSync (int delta);
    void paintGlideReadout (juce::Graphics& g, juce::Rectangle<float> area);
    /** Moves every colour set on the component and its descendants from its old slot to the new one. */
    static void remapColourSlots (juce::Component& component, const std::vector<juce::Colour>& oldSlots,
                                  const std::vector<juce::Colour>& newSlots);
};

} // namespace shaper
