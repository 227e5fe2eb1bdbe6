#pragma once

#include "curve/CurveModel.h"
#include "editor/AutomationPumpClient.h"
#include "editor/CeilingHandle.h"
#include "editor/ContentComp.h"
#include "editor/CurveArea.h"
#include "editor/CurvePanel.h"
#include "editor/DockBroker.h"
#include "editor/DockClaim.h"
#include "editor/DockedControl.h"
#include "editor/EditorState.h"
#include "editor/EqPanel.h"
#include "editor/FrameTick.h"
#include "editor/GlobalStrip.h"
#include "editor/HistoryButtons.h"
#include "editor/KeyRouter.h"
#include "editor/LayoutResult.h"
#include "editor/MenuIconLnF.h"
#include "editor/MenuShower.h"
#include "editor/NoGlide.h"
#include "editor/OverlayLayer.h"
#include "editor/PadClipboard.h"
#include "editor/PadPanel.h"
#include "editor/PresetBar.h"
#include "editor/ScopePanel.h"
#include "editor/SkinApplier.h"
#include "editor/SkinBackground.h"
#include "editor/StagePanel.h"
#include "editor/TuneKeys.h"
#include "editor/ValueBoxLnF.h"
#include "editor/WindowSizer.h"
#include "engine/StageId.h"
#include "parts/WavetableExchange.h"
#include "scope/RenderClock.h"
#include "scope/ScopeView.h"
#include "scope/SpectrumView.h"
#include "scope/VectorscopeView.h"
#include "state/PresetInfo.h"
#include "state/Slot.h"
#include "ui/EditorSize.h"
#include "ui/FullAreaPopup.h"
#include "ui/FullScopePanel.h"
#include "ui/GainReadout.h"
#include "ui/HelpPopup.h"
#include "ui/InfoPopup.h"
#include "ui/Randomizer.h"
#include "ui/ScopeLookPanel.h"
#include "ui/SkinPicker.h"
#include "ui/SlotBridge.h"
#include "ui/TourOverlay.h"
#include "ui/VelocitySlider.h"
#include "ui/VowelPad.h"
#include "ui/ZemraLookAndFeel.h"
#include "ui/skin/PlateDrawing.h"
#include "zemra/DualXYConfig.h"
#include "zemra/DualXYControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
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
    // Window size

    /** The window's size, limits and fit re-checks, and the tooltip delay. */
    ui::WindowSizer& windowSizer() noexcept { return sizer; }

    //==============================================================================
    // Showing menus

    /** Every editor menu is shown here; tests set its capture to read menus. */
    ui::MenuShower& menus() noexcept { return menuShower; }

    //==============================================================================
    // The preset bar, the open dialog and the undo history

    /** The preset library's buttons, menus and dialogs, and the part menus. */
    ui::PresetBar& presetBar() noexcept { return presetLibraryBar; }
    /** The editor's one open dialog or notice, and its file choosers. */
    ui::DialogHost& dialogs() noexcept { return dialogHost; }
    /** The UNDO and REDO buttons and the steps they take. */
    ui::HistoryButtons& history() noexcept { return historyButtons; }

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
    /** The components by tune key, their overrides and the rectangles keys name. */
    const ui::TuneKeys& tuneKeys() const noexcept { return tuneKeyTable; }

    //==============================================================================
    // The docked XY control

    /** The docked control, its broker, the dock claims and drag configurations, the drag-feel
        preferences and the glide claim. */
    ui::DockedControl& dock() noexcept { return dockSet; }

    //==============================================================================
    // Curve editor wiring and notices

    /** The curve area's components (`area()`: the curve editor, its buttons, the link badge, the
        wavetable editor), the curve editor's wiring, edit target, commits and notices, and the curve menu. */
    ui::CurvePanel& curvePanel() noexcept { return curveSide; }

    //==============================================================================
    // The scope panel: the analysis views, their feed, the trace taps and the scope values

    ui::ScopePanel& scopePanel() noexcept { return scopes; }
    // Stage selection and stage peek (what the overlay shows is the EQ panel's)

    /** Makes a stage 0-11 the edited stage (ending any peek) and brings every view that follows it
        along; other numbers are ignored. */
    void selectStage (int stage);
    /** Previews a stage in the curve editor and the overlay without selecting it; -1 or the edited
        stage ends the preview. */
    void peekStage (int stage);

    // The pad panel
    /** The pad views' sync, the pad menus and clipboards, the pad strip menu, roll commands and cell menus. */
    ui::PadPanel& padPanel() noexcept { return padSide; }

    //==============================================================================
    // Parameter attachments, tooltips and image caches

    int installImageCaches();

    //==============================================================================
    // No-glide marks and the stage panel (the reset cluster's resets, the stereo ring, the stage menus)

    /** The stereo ring's values and claim, the no-glide controls, the resets, the stage menus, the
        glyphs' claims, the stage knobs (`controls()`), the stage controls' binding (`stageBinding()`), the
        stage overview (`overview()`) and the glyph row with the reset cluster (`glyphs()`). */
    ui::StagePanel& stagePanel() noexcept { return stageSide; }

    //==============================================================================
    // Frame tick, keys, key target and transient surfaces

    /** One frame: dtMs since the previous one, at nowMs on the high-resolution millisecond counter
        (renderClockTick passes the counter; tests pass their own). */
    void tickFrame (double dtMs, double nowMs) { framePump.run (dtMs, nowMs); }
    /** The per-frame pump and what one frame remembers for the next. */
    ui::FrameTick& frameTick() noexcept { return framePump; }
    /** The keys go to the key router. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** Presses on the two peak readouts, which the editor listens to. */
    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    /** The keys, the key target and its ring, Escape's transient surfaces and the wheel bindings. */
    ui::KeyRouter& keyRouter() noexcept { return keyRouting; }

    //==============================================================================
    // Info, help and tour pop-ups and the start-up notices

    ui::OverlayLayer& overlays() noexcept { return overlayLayer; }

    //==============================================================================
    // Level displays: the meters, handles and their frame-tick steps are the global strip's

    ui::GlobalStrip& globalStrip() noexcept { return levelStrip; }
    /** The EQ node dock and the nodes' host slot menus. */
    ui::EqPanel& eqPanel() noexcept { return eqDock; }

    //==============================================================================
    // Read access for the frame tick, the later wiring and tests

    ShaperAudioProcessor& getProcessor() noexcept { return processor; }
    /** What is selected and how the views are set; children read it instead of the editor's
        getters, which forward to it for now. */
    ui::EditorState& getEditorState() noexcept { return editorState; }
    const ui::EditorState& getEditorState() const noexcept { return editorState; }
    ui::ContentComp& getContent() noexcept { return content; }
    ui::ZemraLookAndFeel& getMainLookAndFeel() noexcept { return mainLookAndFeel; }
    scope::kit::RenderClock& getRenderClock() noexcept { return renderClock; }
    ui::AutomationPumpClient& getAutomationPump() noexcept { return automationPump; }
    juce::TooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }
    juce::Component& getPopupLayer() noexcept { return popupLayer; }
    /** The curve area, scope rectangles, panels and dividers of the last layout pass. */
    const ui::LayoutResult& layout() const noexcept { return layoutResult; }
    /** How many state-restored notices this editor has handled. */
    int getStateRestoredNotices() const noexcept { return stateRestoredNotices; }
    /** The number of attachments held (every holder that is set). */
    int attachmentCount() const noexcept;

private:
    void buildControls();
    void attachParameters();
    void buildKeyTable();
    void restoreViewState();
    void storeViewState();
    /** The processor's state was replaced (host restore, preset, undo): the views show it anew. */
    void handleStateRestored();
    /** What the docked control's claims are wired to: the editor's views and the panels' claim set-ups. */
    ui::DockedControl::Wiring dockWiring();
    void placeRow (juce::Rectangle<int> row, juce::Component& label, juce::Component& control);
    void placeFollowers();
    /** The preset bar's services: the editor's menus, part targets and refresh. */
    ui::PresetBar::Services presetBarServices();
    /** What the stage panel reads and drives: the editor's views, glyphs and stage actions. */
    ui::StagePanel::Wiring stagePanelWiring();
    /** What the glyph row's controls ask of the stage, curve, pad and scope panels. */
    ui::GlyphRow::Wiring glyphRowWiring();
    /** What the pad panel reads and drives: the editor's views, menus, choosers and slot table. */
    ui::PadPanel::Wiring padPanelWiring();
    /** The components and layout results the scope panel places the scope area among. */
    ui::ScopePanel::Views scopeAreaViews();
    /** What the scope chrome reads from and tells the rest of the editor. */
    ui::ScopeChrome::Wiring scopeChromeWiring();
    /** The panels and views the frame tick drives, in the editor. */
    ui::FrameTick::Wiring frameTickWiring();

    // 1-2: the processor
    ShaperAudioProcessor& processor;
    // What is selected and how the views are set: built before the children, which read it.
    ui::EditorState editorState{ ui::EditorState::defaultEditedStage() };
    // Before the children whose wiring takes its menu callback; guards every menu result by the editor.
    ui::MenuShower menuShower{ *this };
    // Before the views that share what one frame remembers for the next.
    ui::FrameTick framePump;

    // 3-6: look-and-feels and the background bake state
    ui::ZemraLookAndFeel mainLookAndFeel;
    ui::ValueBoxLnF valueBoxLookAndFeel;
    ui::MenuIconLnF menuIconLookAndFeel;
    // What the layout pass leaves behind: before the scope panel, which keeps references into it.
    ui::LayoutResult layoutResult;

    // The curve editor with the curve area's buttons, caption, badge and wavetable editor: before
    // the dock, the glyphs and the panels that take the curve editor at construction.
    ui::CurveArea curveParts{ processor, ui::EditorState::defaultEditedStage() };

    // The docked XY control with its broker, claims and drag configurations: before the glyphs,
    // panels and pads that take its broker at construction.
    ui::DockedControl dockSet{ dockWiring() };
    // The dock's parts under the names the editor's files not yet moved use; they go with those files.
    zemra::DualXYControl& dockedGizmo{ dockSet.getDockedControl() };
    ui::DockBroker& dockBroker{ dockSet.getDockBroker() };
    std::array<ui::DockClaim, ui::DockedControl::claimCount>& dockClaims{ dockSet.claims() };
    ui::DockClaim* findDockClaim (const juce::String& title) noexcept { return dockSet.findDockClaim (title); }
    void refreshClaimIfDocked (ui::DockClaim& claim) { dockSet.refreshClaimIfDocked (claim); }

    // 14-17: window size, content
    ui::WindowSizer sizer;
    ui::ContentComp content;

    // 18-22: the global strip (meters, ceiling handles), overlay, curve editor and its motion client
    ui::GlobalStrip levelStrip;
    // The spectrum overlay with its target, the EQ node dock and the node's host slot menu; where the
    // overlay alone stood, so that it is built and goes in the same order.
    ui::EqPanel eqDock;

    // 28-29: the render clock and the automation pump
    scope::kit::RenderClock renderClock;
    ui::AutomationPumpClient automationPump;

    // The stage side: before the scope panel and the key router, which take its overview. Its stage
    // controls' attachments are let go at the end of the destructor's body.
    ui::StagePanel stageSide;

    // 30-35: scopes and scope panels, with the chrome around the scopes
    ui::ScopePanel scopes{ processor, editorState, scopeAreaViews(), scopeChromeWiring() };

    // 36-42: pop-ups, settings and the pop-up layer
    ui::OverlayLayer overlayLayer;
    juce::Component popupLayer;

    // 48-58: reveal sliders, pop-up owners, scope floor, spectrum, readouts (the pads are the pad side's)
    juce::Slider morphRevealSlider;

    // 69-83: the frame grid's reveal slider (the curve area's buttons are the curve area's, the band
    // controls and the stage knobs the stage panel's)
    juce::Slider gridRevealSlider;
    ui::HistoryButtons historyButtons;

    // 84-87: dialogs, edited stage, keys
    ui::DialogHost dialogHost{ *this, [this] { return sizer.getTooltipDelayMs(); } };
    ui::PresetBar presetLibraryBar{ processor, dialogHost, presetBarServices() };
    // The pad side with the pads over the curve area: after what its wiring takes, before the key
    // router and the curve side, which take its pads at construction (the dock and the scopes ask
    // for them later).
    ui::PadPanel padSide{ padPanelWiring() };
    ui::KeyRouter keyRouting{ keyRouterWiring() };

    // 88-90: captions, tooltips and parameter attachments (attachments last: destroyed first)
    static constexpr int captionCount = 23;
    std::array<juce::Label, captionCount> captions;
    juce::TooltipWindow tooltipWindow;

    /** The layout pass's four parts, in its order: each places its controls and adds its panels. */
    void placeHeader();
    void placeInputColumn();
    void placeOutputColumn();
    void placeCentreColumn();
    void placeCurveMixGroup();
    /** The scope views in their depth order, first of the content's children. */
    void addScopeViews();

    // The components by tune key with their overrides, and the guard that keeps the curve editor's
    // move from re-placing the followers that are being placed
    ui::TuneKeys tuneKeyTable{ tuneKeysWiring() };
    bool placingFollowers = false;
    int stateRestoredNotices = 0;

    // Key target state
    /** The editor hears presses on the two peak readouts (mouseDown) from construction on. */
    void listenToPressedReadouts (bool listen);
    /** What the key router reaches and asks of the rest of the editor. */
    ui::KeyRouter::Wiring keyRouterWiring();

    // Background bake and skin application
public:
    ui::SkinBackground& getSkinBackground() noexcept { return skinBackground; }
    /** The current skin's application to this editor and the veil's share of the bake. */
    ui::SkinApplier& skinApplier() noexcept { return skinApplication; }
    juce::Label& getCaption (size_t index) noexcept { return captions[index]; }

private:
    ui::SkinApplier skinApplication;
    // After the components it reads, which it draws around.
    ui::SkinBackground skinBackground{ { mainLookAndFeel, captions[0], captions[1], historyButtons.undoButton(),
                                         scopes.getSpectrumView(), curveParts.getCurveEditor(),
                                         stageSide.controls().curveMixSlider(),
                                         [this] { return skinApplication.oscPlateArea(); } } };

private:
    ui::CurvePanel curveSide;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ShaperAudioProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShaperAudioProcessorEditor)

    // Only the editor's own files call these.
private:
    /** What the tune keys retune and the placement steps their overrides run between. */
    ui::TuneKeys::Wiring tuneKeysWiring();
    void placeCurveAreaFollowers();
    /** The COMP glyph and the OVER slider beside the stage glyph, unless their entries place them. */
    void placeStageGlyphFollowers();
    void placeOscPanel();
    /** Gives the scope panel what it reads from the rest of the editor. */
    void wireScopePanel();
    /** The scrolling scope's defaults: a window of two beats at the host tempo, mid crossfade. */
    void resetScrollScope();
    void assignTooltips();
    /** The captions' colours and the buttons' toggling, colours and texts at construction. */
    void setUpControlLooks();
    /** The callbacks of the level, detail, band strip, FIRE, curve reset and undo controls (the
        level side's through the global strip's controls, the stage knobs' through the stage panel's). */
    void wireControlCallbacks();
    /** What the views take anew after a whole state was restored. */
    void refreshAfterRestore();
};

} // namespace shaper
