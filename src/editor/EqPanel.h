#pragma once

#include "editor/DockBroker.h"
#include "editor/DockClaim.h"
#include "editor/EditorState.h"
#include "editor/SpectrumOverlay.h"
#include "ui/VowelPad.h"
#include "zemra/DualXYControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

// The EQ side of the editor around the spectrum overlay: the overlay's restored view and its frame
// steps (the band hold, the history captures, the repaint when what it shows changed), the "eqNode" dock claim that
// lends the docked XY control to the overlay's selected node (its faces by node type, the Vowel Bell's four faces
// chosen by the keys, the Ctrl type-peek ring, the readouts, chips and the node's response drawn behind the pad, the
// gestures and undo steps of a docked drag) and the node's EQ host slot menu; the overlay itself, what it shows (a
// stage, its pre EQ or a detail-preserve EQ), the detail "EQ" buttons' toggles and the overlay's callbacks. Owned
// by the editor, which adds the overlay to its content and owns the docked control, its broker and the claim, and
// hands them over at construction (so the panel itself is never shown); message thread only.
class EqPanel final : public juce::Component
{
public:
    /** What the panel reads and drives, owned by the rest of the editor. */
    struct Wiring
    {
        ShaperAudioProcessor& processor;
        EditorState& state;
        zemra::DualXYControl& dockedControl;
        DockBroker& broker;
        /** Shows a menu at a target; the choice (0 for none) comes back while the editor lives. */
        std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>)> showMenu;
        /** A node's host slot changed: the editor shows it. */
        std::function<void()> slotsChanged;
        /** The detail sections' "EQ" buttons, toggled while the overlay shows their EQ. */
        juce::Button& inputDetailEqButton;
        juce::Button& outputDetailEqButton;
        /** Makes a stage 0-11 the edited stage and brings every view that follows it along. */
        std::function<void (int stage)> selectStage;
        /** The column's bands changed: the overlay's band follows the edited stage. */
        std::function<void()> bandsChanged;
        /** The overlay's expand corner: the spectrum comes to the front or goes back. */
        std::function<void()> toggleSpectrumFront;
        /** The overlay's EQ reset of the edited stage. */
        std::function<void()> resetEq;
        /** Shows the overlay's menus at the mouse; the choice comes back while the editor lives. */
        std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>)> showMenuAtMouse;
    };

    explicit EqPanel (Wiring wiring);
    ~EqPanel() override;

    //==============================================================================
    // The overlay and what it shows

    /** The EQ overlay over the spectrum view; the editor places it in its content. */
    SpectrumOverlay& getSpectrumOverlay() noexcept { return spectrumOverlay; }
    /** Gives the overlay its model, view, palettes and band, and installs its callbacks. */
    void wireSpectrumOverlay (scope::kit::SpectrumView& view, const skin::Palette& palette);

    /** What the spectrum overlay shows: a stage 0-11 (its pre EQ when `pre`), or 12 / 13 the input /
        output detail-preserve EQ (never pre). */
    struct OverlayTarget
    {
        int stage = 0;
        bool pre = false;
    };
    OverlayTarget getOverlayTarget() const noexcept
    {
        return { spectrumOverlay.getTarget().stage, spectrumOverlay.getTarget().pre };
    }
    /** The overlay target in force when the running peek began. */
    OverlayTarget getSavedOverlayTarget() const noexcept
    {
        return { editorState.peekKeptTarget(), editorState.peekKeptPre() };
    }
    /** The overlay target for a stage: its pre EQ while the pre view is on. */
    OverlayTarget overlayTargetFor (int stage) const noexcept;
    /** When the overlay shows a stage, points it at the edited stage. */
    void retargetOverlayToEditedStage();
    /** Shows the input (0) or output (1) detail-preserve EQ; asked again, goes back to the edited stage. */
    void focusDetailEq (int which);
    /** A stage number selects that stage; 12 or 13 shows that detail EQ. */
    void showOverlayTarget (int target);
    /** After a detail section's PRESERVE switch: switched on, the overlay shows that detail EQ (12
        or 13); switched off while it shows it, the overlay goes back to the edited stage. */
    void followPreserveSwitch (int target, bool on);
    void setPreEqView (bool on);
    bool isPreEqView() const noexcept { return editorState.preSideShown(); }
    /** The detail "EQ" buttons are toggled while the overlay shows their EQ. */
    void syncDetailEqButtons();

    //==============================================================================
    // The overlay's frame steps and the EQ node dock

    /** The overlay shows the view state's history switch and display range. */
    void applyOverlayViewState();
    /** The frame's band-hold step of the overlay. */
    void advanceOverlayHold();
    /** The frame's overlay step: the history captures and a repaint on each frame while they show,
        else a repaint when its signature (with motionInFlight) changed or every 15th frame. */
    void refreshSpectrumOverlay (double dtMs, double nowMs, bool motionInFlight);

    /** Takes the "eqNode" claim and installs its moves, gestures, wheel, chips, readouts and backdrop. */
    void configureEqNodeClaim (DockClaim& claim);
    /** The frame's EQ node dock step: the type peek, the vowel face from the keys, the claim's
        refresh on a new node or type, the handles and the backdrop's repaint. */
    void followEqNodeDock (juce::ModifierKeys liveKeys);

    /** The overlay's selected node of its target; -1 when none or when it is off. */
    int activeEqNode() const;
    /** The node's type on a stage target; -1 on a detail filter or when unreadable. */
    int eqNodeType (int node) const;
    zemra::DualXYFace eqNodeDockFace (bool cmd, int type, const juce::String& title) const;
    std::vector<zemra::DualXYControl::ToggleChip> eqNodeDockChips (int page);
    juce::Point<float> eqFacePosition (int face, int node) const;
    /** Switches a Vowel Bell's face; true when that re-docked the control. */
    bool dockEqNode (int face);
    /** The face the docked control shows: 0 the node's own, 1-3 a Vowel Bell's others. */
    int dockFace() const noexcept { return eqDockFace; }
    float eqTypePeekPosition (int node) const;
    void applyEqTypePeek (int node, float ringPos, float freqPos);
    /** The Ctrl type ring is on the docked control. */
    bool isTypePeekOn() const noexcept { return eqTypePeekOn; }
    /** The next peek move writes the type as on entering a new sector of the ring. */
    void forgetPeekSector() noexcept { eqLastPeekIndex = -1; }
    /** The number of an EQ side in the processor's per-stage tables: the twelve main EQs first,
        a stage's pre EQ at its index + 14. */
    static int eqSideIndex (int index, bool pre) noexcept
    {
        return pre && index >= 0 && index < 12 ? index + 14 : index;
    }
    /** Ring order of the peek: Low Pass, Band Pass, Bell, Notch, Low Shelf, High Shelf, High Pass. */
    static int peekRingType (int index) noexcept;
    static int peekRingIndex (int type) noexcept;
    static juce::String peekRingName (int index);
    static juce::StringArray peekRingNames();
    /** The claim's install callback: title, faces and handles from the node. */
    void refreshEqNodeClaim();
    void eqNodeReadout (int face, juce::String& caption, juce::String& value) const;
    bool refreshDockedEqResponse();
    void paintDockedEqResponse (juce::Graphics& g, juce::Rectangle<float> area) const;
    /** Modifier keys a caller holds for the vowel faces instead of the live keys; none: the live keys. */
    void latchModifiers (std::optional<juce::ModifierKeys> keys) noexcept { latchedEqModifiers = keys; }

    /** What the frame step last handed the docked control (-1: nothing yet, moved or not). */
    struct HandlesSeen
    {
        int node = -1;
        int type = -1;
        float mainX = -1.0f, mainY = -1.0f;
        float cmdX = -1.0f, cmdY = -1.0f;
        float amount = -1.0f;
        void forgetHandles() noexcept { mainX = mainY = cmdX = cmdY = -1.0f; }
    };
    const HandlesSeen& handlesSeen() const noexcept { return seenHandles; }

    // EQ host slot menu of a node (side: stage, +12 for a pre EQ) and what runs after it changed a claim.
    void showEqSlotMenu (int side, int node);
    juce::PopupMenu buildEqSlotMenu (int side, int node);
    void onEqSlotMenuResult (int side, int node, int result);
    /** Told first whenever a node's host slot changed (tests count the changes); empty: nobody. */
    void observeSlotChanges (std::function<void()> observer) { slotChangeObserver = std::move (observer); }

private:
    /** Writes one axis from a pad value, opening its gesture once per docked drag. */
    void setEqDockField (int node, int axis, float value);
    void moveEqNodeOnAltFace (int node, float x, float y);
    bool followEqVowelModifiers();
    zemra::DualXYFace buildVowelFace (int face, const juce::String& title) const;
    zemra::DualXYFace buildTypePeekFace() const;
    void setEqTypeFacePeek (bool on);
    void paintEqNodeBackdrop (juce::Graphics& g, juce::Rectangle<float> area);
    void setPeekField (const juce::String& id, float value);

    ShaperAudioProcessor& processor;
    EditorState& editorState;
    // Its target: 0-11 a stage, 12 the input detail view, 13 the output detail view; with a stage,
    // whether its pre EQ is shown.
    SpectrumOverlay spectrumOverlay;
    zemra::DualXYControl& dockedGizmo;
    DockBroker& dockBroker;
    std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>)> showMenu;
    std::function<void()> slotsChanged;
    std::function<void()> slotChangeObserver;
    juce::Button& inputDetailEqButton;
    juce::Button& outputDetailEqButton;
    std::function<void (int)> selectStage;
    std::function<void()> bandsChanged;
    std::function<void()> toggleSpectrumFront;
    std::function<void()> resetEq;
    std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>)> showMenuAtMouse;
    DockClaim* nodeClaim = nullptr;
    std::uint64_t overlaySignatureSeen = 0;
    int overlayTicksUnchanged = 0;

    int eqDockFace = 0;
    bool eqTypePeekOn = false;
    int eqLastPeekIndex = -1;
    bool dockGestureRunning = false;
    juce::StringArray dockTouchedIds;
    vowel::SnapState vowelPick;
    std::optional<juce::ModifierKeys> latchedEqModifiers;
    HandlesSeen seenHandles;
    struct DockedEqResponse
    {
        int node = -1;
        int targetKey = -1;
        std::uint64_t revision = 0;
        juce::Rectangle<float> plot;
        float dbRange = 0.0f;
        std::vector<float> frequencies, db, secondDb;
    };
    DockedEqResponse dockedEqResponse;
    std::vector<float> dockedEqScratchHz, dockedEqScratchDb;
    // A docked drag on a detail filter runs as one whole-state step: the history's own snapshot
    // holds the stages' parameters only. Empty between drags.
    std::shared_ptr<void> detailDockStep;

    JUCE_DECLARE_NON_COPYABLE (EqPanel)
};

} // namespace shaper::ui
