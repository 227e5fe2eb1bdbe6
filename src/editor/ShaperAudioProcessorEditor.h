#pragma once

#include "editor/AutomationPumpClient.h"
#include "editor/ContentComp.h"
#include "editor/CurveArea.h"
#include "editor/CurvePanel.h"
#include "editor/DialogHost.h"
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
#include "editor/OverlayLayer.h"
#include "editor/PadPanel.h"
#include "editor/PresetBar.h"
#include "editor/ScopePanel.h"
#include "editor/SkinApplier.h"
#include "editor/SkinBackground.h"
#include "editor/StagePanel.h"
#include "editor/TuneKeys.h"
#include "editor/ValueBoxLnF.h"
#include "editor/WindowSizer.h"
#include "scope/RenderClock.h"
#include "ui/ZemraLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace shaper
{

class ShaperAudioProcessor;

// The plug-in's editor window: builds and owns its panels in a fixed order, wires them to each other
// and to the processor's subsystems, lays them out once in the 911 x 944 design space and shows that
// space at any window size through one uniform scale, and drives all animation from one render clock.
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
    /** The keys go to the key router. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** Presses on the two peak readouts, which the editor listens to. */
    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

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
    // The panels and what the editor owns for all of them

    /** The window's size, limits and fit re-checks, and the tooltip delay. */
    ui::WindowSizer& windowSizer() noexcept { return sizer; }
    /** Every editor menu is shown here; tests set its capture to read menus. */
    ui::MenuShower& menus() noexcept { return menuShower; }
    /** The preset library's buttons, menus and dialogs, and the part menus. */
    ui::PresetBar& presetBar() noexcept { return presetLibraryBar; }
    /** The editor's one open dialog or notice, and its file choosers. */
    ui::DialogHost& dialogs() noexcept { return dialogHost; }
    /** The UNDO and REDO buttons and the steps they take. */
    ui::HistoryButtons& history() noexcept { return historyButtons; }
    /** The docked control, its broker, the dock claims and drag configurations, the drag-feel
        preferences and the glide claim. */
    ui::DockedControl& dock() noexcept { return dockSet; }
    /** The curve area's components (`area()`: the curve editor, its buttons, the link badge, the
        wavetable editor), the curve editor's wiring, edit target, commits and notices, the curve menu. */
    ui::CurvePanel& curvePanel() noexcept { return curveSide; }
    /** The analysis views, their feed, the trace taps, the scope values and the chrome around them. */
    ui::ScopePanel& scopePanel() noexcept { return scopes; }
    /** The pads, their sync, the pad menus and clipboards, the pad strip menu, rolls and cell menus. */
    ui::PadPanel& padPanel() noexcept { return padSide; }
    /** The stereo ring's values and claim, the no-glide controls, the resets, the stage menus, the
        glyphs' claims, the stage knobs (`controls()`), the band controls (`bandControls()`), the stage
        controls' binding (`stageBinding()`), the stage overview (`overview()`) and the glyph row
        (`glyphs()`). */
    ui::StagePanel& stagePanel() noexcept { return stageSide; }
    /** The per-frame pump and what one frame remembers for the next. */
    ui::FrameTick& frameTick() noexcept { return framePump; }
    /** The keys, the key target and its ring, Escape's transient surfaces and the wheel bindings. */
    ui::KeyRouter& keyRouter() noexcept { return keyRouting; }
    /** Info, help and tour pop-ups, the start-up notices, the skin picker and the settings menu. */
    ui::OverlayLayer& overlays() noexcept { return overlayLayer; }
    /** The level side: gains, clips, ceiling handles, quality, meters and their controls. */
    ui::GlobalStrip& globalStrip() noexcept { return levelStrip; }
    /** The spectrum overlay, the EQ node dock and the nodes' host slot menus. */
    ui::EqPanel& eqPanel() noexcept { return eqDock; }
    /** The current skin's application to this editor and the veil's share of the bake. */
    ui::SkinApplier& skinApplier() noexcept { return skinApplication; }
    ui::SkinBackground& getSkinBackground() noexcept { return skinBackground; }
    /** The components by tune key, their overrides and the rectangles keys name. */
    const ui::TuneKeys& tuneKeys() const noexcept { return tuneKeyTable; }
    /** The curve area, scope rectangles, panels and dividers of the last layout pass. */
    const ui::LayoutResult& layout() const noexcept { return layoutResult; }

    //==============================================================================
    // What the editor does itself

    /** Makes a stage 0-11 the edited stage (ending any peek) and brings every view that follows it
        along; other numbers are ignored. */
    void selectStage (int stage);
    /** Previews a stage in the curve editor and the overlay without selecting it; -1 or the edited
        stage ends the preview. */
    void peekStage (int stage);
    /** One frame: dtMs since the previous one, at nowMs on the high-resolution millisecond counter
        (renderClockTick passes the counter; tests pass their own). */
    void tickFrame (double dtMs, double nowMs) { framePump.run (dtMs, nowMs); }
    void runLayoutPass();
    /** A new skin picker's place: over the output column down to the output fader's value box,
        or under the settings button when the column is not laid out. */
    void placeSkinPicker (ui::SkinPicker& picker);
    /** The curve editor's bounds in content coordinates with the top raised by 204, not above 0. */
    juce::Rectangle<int> frameGridEditorArea() const;
    /** Gives small children an image cache; how many it gave one. */
    int installImageCaches();

    //==============================================================================
    // Read access for tests and benches

    ShaperAudioProcessor& getProcessor() noexcept { return processor; }
    /** What is selected and how the views are set; children read it instead of asking the editor. */
    ui::EditorState& getEditorState() noexcept { return editorState; }
    const ui::EditorState& getEditorState() const noexcept { return editorState; }
    ui::ContentComp& getContent() noexcept { return content; }
    ui::ZemraLookAndFeel& getMainLookAndFeel() noexcept { return mainLookAndFeel; }
    scope::kit::RenderClock& getRenderClock() noexcept { return renderClock; }
    ui::AutomationPumpClient& getAutomationPump() noexcept { return automationPump; }
    juce::TooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }
    juce::Component& getPopupLayer() noexcept { return popupLayer; }
    juce::Label& getCaption (size_t index) noexcept { return captions[index]; }
    /** How many state-restored notices this editor has handled. */
    int getStateRestoredNotices() const noexcept { return stateRestoredNotices; }
    /** The number of attachments held (every holder that is set). */
    int attachmentCount() const noexcept;

private:
    // Construction: the controls, their looks, tooltips, bindings and callbacks, the tune keys.
    void buildControls();
    void attachParameters();
    void assignTooltips();
    /** The captions' colours and the controls' looks at construction. */
    void setUpControlLooks();
    /** The callbacks of the level, detail, band strip, FIRE, curve reset and undo controls. */
    void wireControlCallbacks();
    void buildKeyTable();
    /** The editor hears presses on the two peak readouts (mouseDown) from construction on. */
    void listenToPressedReadouts (bool listen);
    /** Gives the scope panel what it reads from the rest of the editor. */
    void wireScopePanel();
    /** The views over the curve area in their depth order, the docked control and its claims. */
    void addViewsAndClaims();

    // What each panel is handed: only references and callbacks, as most of them are built before
    // what they reach.
    ui::DockedControl::Wiring dockWiring();
    ui::PresetBar::Services presetBarServices();
    ui::StagePanel::Wiring stagePanelWiring();
    ui::GlyphRow::Wiring glyphRowWiring();
    ui::PadPanel::Wiring padPanelWiring();
    ui::ScopePanel::Views scopeAreaViews();
    ui::ScopeChrome::Wiring scopeChromeWiring();
    ui::FrameTick::Wiring frameTickWiring();
    ui::KeyRouter::Wiring keyRouterWiring();
    ui::TuneKeys::Wiring tuneKeysWiring();
    ui::CurvePanel::Wiring curvePanelWiring();

    // The view state and restores.
    void restoreViewState();
    void storeViewState();
    /** The processor's state was replaced (host restore, preset, undo): the views show it anew. */
    void handleStateRestored();
    /** What the views take anew after a whole state was restored. */
    void refreshAfterRestore();
    /** The scrolling scope's defaults: a window of two beats at the host tempo, mid crossfade. */
    void resetScrollScope();

    // The layout pass's parts, in its order: each places its controls and adds its panels.
    void placeHeader();
    void placeInputColumn();
    void placeOutputColumn();
    void placeCentreColumn();
    void placeCurveMixGroup();
    void placeRow (juce::Rectangle<int> row, juce::Component& label, juce::Component& control);
    void placeFollowers();
    void placeCurveAreaFollowers();
    /** The COMP glyph and the OVER slider beside the stage glyph, unless their entries place them. */
    void placeStageGlyphFollowers();
    void placeOscPanel();
    /** The scope views in their depth order, first of the content's children. */
    void addScopeViews();

    // The members in construction order (destroyed in reverse).
    ShaperAudioProcessor& processor;
    // What is selected and how the views are set: built before the children, which read it.
    ui::EditorState editorState{ ui::EditorState::defaultEditedStage() };
    // Before the children whose wiring takes its menu callback; guards every menu result by the editor.
    ui::MenuShower menuShower{ *this };
    // Before the views that share what one frame remembers for the next.
    ui::FrameTick framePump;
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
    ui::WindowSizer sizer;
    ui::ContentComp content;
    ui::GlobalStrip levelStrip;
    // The spectrum overlay with its target, the EQ node dock and the node's host slot menu.
    ui::EqPanel eqDock;
    scope::kit::RenderClock renderClock;
    ui::AutomationPumpClient automationPump;
    // Before the scope panel and the key router, which take its overview. Its stage controls'
    // attachments are let go at the end of the destructor's body.
    ui::StagePanel stageSide;
    ui::ScopePanel scopes{ processor, editorState, scopeAreaViews(), scopeChromeWiring() };
    ui::OverlayLayer overlayLayer;
    juce::Component popupLayer;
    // The pads' reveal sliders, which the curve panel's edit target drives.
    juce::Slider morphRevealSlider;
    juce::Slider gridRevealSlider;
    ui::HistoryButtons historyButtons;
    ui::DialogHost dialogHost{ *this, [this] { return sizer.getTooltipDelayMs(); } };
    ui::PresetBar presetLibraryBar{ processor, dialogHost, presetBarServices() };
    // After what its wiring takes, before the key router and the curve side, which take its pads at
    // construction (the dock and the scopes ask for them later).
    ui::PadPanel padSide{ padPanelWiring() };
    ui::KeyRouter keyRouting{ keyRouterWiring() };
    static constexpr int captionCount = 23;
    std::array<juce::Label, captionCount> captions;
    juce::TooltipWindow tooltipWindow;
    // The components by tune key with their overrides.
    ui::TuneKeys tuneKeyTable{ tuneKeysWiring() };
    // Keeps the curve editor's move from re-placing the followers that are being placed.
    bool placingFollowers = false;
    int stateRestoredNotices = 0;
    ui::SkinApplier skinApplication;
    // After the components it reads, which it draws around.
    ui::SkinBackground skinBackground{ { mainLookAndFeel, captions[0], captions[1], historyButtons.undoButton(),
                                         scopes.getSpectrumView(), curveParts.getCurveEditor(),
                                         stageSide.controls().curveMixSlider(),
                                         [this] { return skinApplication.oscPlateArea(); } } };
    ui::CurvePanel curveSide;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ShaperAudioProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShaperAudioProcessorEditor)
};

} // namespace shaper
