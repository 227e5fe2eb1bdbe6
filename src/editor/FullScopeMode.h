#pragma once

#include "editor/ScopeAreaViews.h"
#include "ui/FullScopePanel.h"
#include "ui/ScopeLookPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
} // namespace shaper

namespace shaper::ui
{
class EditorState;
class FrameGridEditor;
class ScopePanel;

// The full-size scope view: the full-scope panel and the scope look controls it adopts, their
// values to and from the scope settings, entering and leaving the mode with the scope-only hiding
// of the editor's other controls over it, and the press outside that ends it. Owned by the scope
// panel, which lays out the scope area around it; the editor adds the full-scope panel to its
// content and places it. Message thread only.
class FullScopeMode final
{
public:
    /** What the view asks of the rest of the editor. */
    struct Hooks
    {
        /** The whole editor repaints. */
        std::function<void()> repaintEditor;
        /** The frame-grid and morph pad overlays hide. */
        std::function<void()> hidePads;
        /** The full-area pop-up closes; and whether one shows. */
        std::function<void()> dismissFullAreaPopup;
        std::function<bool()> fullAreaPopupShowing;
        /** The wavetable editor overlay, or none. */
        std::function<FrameGridEditor*()> frameGridEditor;
    };

    FullScopeMode (ScopePanel& scopes, ShaperAudioProcessor& processor, EditorState& state,
                   const ScopeAreaViews& views);
    ~FullScopeMode();

    /** The look panel hides its close button and gives its compact row to the full-scope panel,
        which takes its defaults; both panels get their callbacks. */
    void setUp (Hooks editorHooks);

    /** Enters or leaves the full-size scope view. */
    void setFullScope (bool on);
    /** Places the full-scope panel over the large scope and the curve area (or its tuned root). */
    void placeFullScopePanel();
    /** The full-scope panel, the pop-up layer and the content's pop-ups come to the front. */
    void bringFullScopeToFront();
    /** Takes a record from the full-scope panel, clamping every field, and reports it back. */
    void applyFullScopeValues (const FullScopePanel::Values& values);
    void publishFullScopeValues();
    /** Leaves full-scope mode for a press in the content outside the full-scope view's parts. */
    void closeFullScopeOnOutsideClick (juce::Component* clicked);
    void loadScopeLookPanel();
    /** Which layer over the curve area takes presses: 0 a full-area page or the frame grid editor,
        1 the full-scope view, 2 the stage overview, 3 the morph pad, 4 the frame-grid pad, 5 the
        curve editor (also while Alt is held over a visible pad). */
    int padHitOwner() const noexcept;
    /** Dismisses the full-area pop-up, hides the frame-grid and morph pad overlays and the frame
        grid editor: they would close the full-size view again at the next frame. */
    void closeTransientPopups();
    /** Registers the full-scope panel's own controls with the tune registry, which may only hide them. */
    void registerFullScopeControls();

    FullScopePanel& getFullScopeView() noexcept { return fullScopePanel; }
    ScopeLookPanel& getScopeLookView() noexcept { return scopeLookPanel; }
    const ScopeLookPanel& getScopeLookView() const noexcept { return scopeLookPanel; }

private:
    /** SCOPE ONLY's side in the editor: hides its own controls that lie over the full-scope panel
        (the scopes themselves stay), or shows again the ones it hid. */
    void showControlsOverScopes (bool shown);
    /** The full-scope panel's and the look panel's callbacks. */
    void wireScopePanels();
    /** The look panel hides its close button and gives its compact row to the full-scope panel. */
    void adoptScopeLookControls();
    /** The full-scope panel's slider defaults, starting record and values callback. */
    void setUpFullScopePanel();

    ScopePanel& scopes;
    ShaperAudioProcessor& processor;
    EditorState& editorState;
    const ScopeAreaViews& views;
    Hooks hooks;

    juce::Rectangle<int> placedTopScope{ -1, -1, 0, 0 };
    juce::Rectangle<int> placedCentralScope{ -1, -1, 0, 0 };
    std::vector<juce::Component::SafePointer<juce::Component>> hiddenForScopeOnly;

    // The look controls first: the full-scope panel adopts their compact row and goes before them.
    ScopeLookPanel scopeLookPanel;
    FullScopePanel fullScopePanel;

    JUCE_DECLARE_NON_COPYABLE (FullScopeMode)
};

} // namespace shaper::ui
