#pragma once

#include "chain/Op.h"
#include "editor/CurveArea.h"
#include "editor/DialogHost.h"
#include "editor/DockBroker.h"
#include "editor/DockClaim.h"
#include "editor/EditorState.h"
#include "editor/PadBase.h"
#include "editor/SlotClaims.h"
#include "editor/SpectrumOverlay.h"
#include "ui/CurveEditor.h"
#include "ui/Randomizer.h"
#include "ui/SlotBridge.h"
#include "zemra/DualXYControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
namespace chain
{
    class Chain;
}
namespace model
{
    class CurveModel;
}
} // namespace shaper

namespace shaper::ui
{

// The curve side of the editor; so far the curve area's components (`CurveArea`, `area()`), the curve editor's wiring
// and notices, the curve menu and the docked control's targets with the curve claim. The wiring: the curve editor's
// callbacks into the processor (edit lock, commits, node and segment gestures, draw mode, host slots, glide, input
// density and the dynamics marker), the edit target it is pointed at (with the callbacks of the edit-target buttons and
// the reveal row the editor hands over), the curve commits with their ghosts, the stale-frames notice and the drive
// glow. The menu: the curve background's context menu for the edited stage and layer (bounce, saving the curve to the
// frame grid and the morpher, the wavetable editor and export, the curve and segment parts, the curve rolls and history
// steps). The curve claim: what the docked control drives while it holds the "curve" claim (the morph or frame
// position, the selected segment's bend, the curve view or the docked node), its faces, titles, readouts, tooltip,
// wheel zoom, reset and backdrop, with the selected segment's chips, slot bridge and host slot menu. Owned by the
// editor, which builds the curve area early, owns the docked control and the dialogs and hands them over at
// construction (so the panel itself is never shown); message thread only.
class CurvePanel final : public juce::Component
{
public:
    /** What the panel reads and drives, owned by the rest of the editor. */
    struct Wiring
    {
        ShaperAudioProcessor& processor;
        EditorState& state;
        /** The curve editor, its buttons, caption, badge and wavetable editor (outlives the panel). */
        CurveArea& area;
        DialogHost& dialogs;
        DockBroker& broker;
        zemra::DualXYControl& dockedControl;
        /** The editor's own claim with this title, or null. */
        std::function<DockClaim*(const juce::String&)> findDockClaim;
        /** The stereo ring, which shows whether layer B is in use. */
        juce::Component& ringIcon;
        /** Shows a menu at a target (at the mouse when asked); the choice comes back while the editor lives. */
        std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>, bool atMouse)> showMenu;
        /** Appends the curve and segment part entries, numbered afresh for the menu being built. */
        std::function<void (juce::PopupMenu&)> addPartItems;
        /** Runs a part entry's or a roll command's id on the edited stage; false for any other id. */
        std::function<bool (int)> runSharedMenuItem;
        /** The two pads a saved frame or morph cell shows on; while one shows, the docked
            control drives its position. */
        PadBase& morphPad;
        PadBase& gridPad;
        /** The EQ overlay, whose Vowel Bell node names the docked control's faces in its tooltip. */
        SpectrumOverlay& spectrumOverlay;
        /** The full-area pop-up is visible over the curve area. */
        std::function<bool()> fullAreaPopupVisible;
        /** The frame grid shows its cells as they now are. */
        std::function<void()> syncFrameGrid;
        /** The RADIAL knob and the warp pads' handles follow the shown stage layer. */
        std::function<void()> syncWarpPadDots;
        std::function<void()> openFrameGridEditor;
        /** Asks for a file and exports that many frames of the edited stage to it. */
        std::function<void (int frames)> exportWavetable;
        /** Previews a stage without selecting it; -1 ends the preview. */
        std::function<void (int stage)> peekStage;
        /** The "IN" and "CURVE" captions name the stage. */
        std::function<void (int stage)> setStageLabels;
        /** The pad slot table is reloaded when it holds another stage than the shown one. */
        std::function<void()> syncSlotTable;
        /** When the overlay shows a stage, points it at the edited stage. */
        std::function<void()> retargetOverlay;
        /** The drag-feel preferences are stored for the next editor. */
        std::function<void()> saveUiPrefs;
        /** The shown stage's held level, 0..1 when in range. */
        std::function<float()> stageLevelHold;
        /** What the pad slot table reads and drives. */
        SlotClaims::Wiring slots;
    };

    explicit CurvePanel (Wiring wiring);
    ~CurvePanel() override;

    /** The step of a curve node's or segment's host slot given or taken in a menu. */
    static constexpr const char* hostSlotStep = "Host slot";

    //==============================================================================
    // The curve editor's wiring and notices

    /** Sets the curve editor's model scope (the edit lock), its edit, gesture, slot, glide,
        density and marker callbacks, the segment pad's settings-changed callback and the
        processor's model-replaced callback. */
    void wireCurveEditor();
    /** Points the curve editor at the edited stage and layer (layer B only while some stage uses
        Curve Split, the other layer as its ghost then) and the spectrum overlay at its band. */
    void refreshEditTarget();
    /** The controls of the reveal row and the detail EQs, which the editor owns and places, and
        what the curve area's buttons ask of the rest of the editor. */
    struct EditTargetControls
    {
        juce::Button& inputDetailEq;
        juce::Button& outputDetailEq;
        juce::Slider& morphReveal;
        juce::Slider& gridReveal;
        juce::Slider& curveMix;
        /** Shows the input (0) or output (1) detail EQ in the overlay, or the edited stage again. */
        std::function<void (int which)> focusDetailEq;
        /** Saves the shown curve as a frame of the frame grid. */
        std::function<void()> saveFrameToGrid;
        /** Resets the edited stage's curve. */
        std::function<void()> resetCurve;
    };
    /** Installs the click and change callbacks of "A", "B", "DRAW", the two detail "EQ" buttons,
        the reveal sliders, "SAVE", "RESET" and the curve-mix slider. */
    void wireEditTargetControls (EditTargetControls controls);
    /** The symmetry amount of a stage's layer-A curve is below 1 (what the bipolar button shows). */
    bool curveSymmetryBelowFull (int stage);
    /** The spectrum overlay band of a stage: 3 minus its row in a column of two or three bands
        when the row is one of the band rows (2-3 of two, 1-3 of three); -1 otherwise. */
    int overlayBandOf (int stage) const;
    /** Repaints the curve editor and, unless the RADIAL knob is being dragged, captures the ghost
        of the edited stage layer when it changed and records the undo step name. */
    void commitCurveEdit (const juce::String& undoName);
    /** Set while the RADIAL knob is dragged: curve commits wait for the drag's end. */
    void setTransformDrag (bool on) noexcept { transformDrag = on; }
    bool isTransformDrag() const noexcept { return transformDrag; }
    /** The glide serial of the stage layer whose curve (or, on layer A, snapped cell curve) is
        curve, with its glide time in seconds; 0 and 0 s for a curve of no stage layer. */
    unsigned glideInformation (const model::CurveModel* curve, float& seconds) const;
    /** How much of the shown stage's input fell between x - halfWidth and x + halfWidth, 0..1,
        against the display stage's histogram peak. */
    float inputDensity (float x, float halfWidth) const;
    /** Segment touches that raised the curve drag depth and are still open. */
    int getSegmentTouchCount() const noexcept { return segmentTouchCount; }
    /** Gives a node (node pool) or segment (segment pool) of the edited stage's layer a host slot,
        or takes its slot away (slot below 0), as the one step "Host slot". */
    void assignCurveHostSlot (bool nodePool, int index, int layer, int slot);
    /** Compares the stage layers' chains with the ones last seen and warns once when saved frames
        were made with an arrangement that has changed since; the first look only remembers. */
    void checkStaleFrames();
    /** Posts the stale-frames notice for count frames (nothing for 0 or less); it shows only while
        the editor exists and has no open dialog. */
    void warnFramesBroken (int count);
    /** The stale-frames notice text for count frames. */
    static juce::String staleFramesMessage (int count);
    /** The shown stage's held level as the curve editor's drive glow (repainting it when it moves
        by more than 0.004, unless the overview is over it). */
    void updateDriveGlow();
    /** The shown stage's dynamics activity as the target of the curve editor's smoothed marker. */
    void updateDynamicsActivity();
    /** The shown stage's published dynamics activity, 0..1. */
    float shownStageActivity() const;
    /** The frame's draw key: held without modifiers over the curve editor (and no text field
        focused) it draws; Escape leaves draw mode. */
    void tickDrawKey (const juce::ModifierKeys& mods, bool escape);

    /** The per-stage mark a curve reset sets when it also returned "symWarp" to full. */
    void setSymResetMark (int stage, bool on) noexcept;
    bool hasSymResetMark (int stage) const noexcept;
    /** Tells the curve editor whether the edited stage's symmetry warp is full. */
    void syncSymWarpFull();

    //==============================================================================
    // Docked control targets and the curve claim

    /** What the curve claim drives: 0 morph position, 1 frame position, 2 the selected segment's
        bend, 3 the curve view, 4 the docked node. */
    int dockGizmoTarget() const;
    /** Applies a docked position (each axis -1..1, y up) to the current target. */
    void driveDockGizmo (float x, float y);
    /** The edited stage's frame position as the pads draw it: x unclamped, y from the top. */
    juce::Point<float> framePadPosition() const;
    juce::String dockGizmoTooltip();
    /** Switches the docked control between the node readouts and the curve claim's own. */
    void syncDockNodeFace (bool nodeDocked);
    void dockNodeReadout (int surface, juce::String& line1, juce::String& line2);
    /** The docked pop-up is open on the curve claim's segment target with a segment selected. */
    bool segmentPopupOpen();
    /** The overlay's opacity -1..1 and whether it shows (morph pad, else frame-grid pad). */
    float padOverlayOpacity (bool morph) const noexcept;
    bool padOverlayShown (bool morph) const noexcept;
    /** The docked control's handle box (the curve claim's view frame) is set. */
    bool dockViewFrameSet() const noexcept;
    void wireCurveClaim (DockClaim& curve);
    /** Faces, handles and title of the docked control for the curve claim's current target. */
    void installCurveTarget();
    void setDockedTiltAndBypass (float x, float y);
    /** The curve claim's double-click: true when handled. */
    bool resetDockedTarget();
    void paintCurveClaimBackdrop (juce::Graphics& g, juce::Rectangle<float> r);
    /** The curve editor published a segment: the docked control shows its face and handles. */
    void dockSegment (float x, float y, float cmdX, float cmdY);

    //==============================================================================
    // Segment face: chips and host slot menu of the selected segment

    /** The selected segment's left node index on the edited curve; -1 when none or gone. */
    int selectedSegmentIndex() const;
    /** The chain ops placed on the selected segment, copied under the edit lock. */
    std::vector<chain::Op> selectedSegmentOps();
    /** The uid of the op on the selected segment that carries this instance; 0 when none. */
    int segmentInstanceUid (const slot::AlgoInstance& instance);
    /** The end of a segment face edit: the curve editor's change notifications. */
    void endSegmentFaceGesture();
    /** How a slot window reads and writes the selected segment's algorithm controls: the segment's
        own bend and fold values for the segment recipes, the op on the segment for the others. */
    slotwin::SlotBridge segmentBridge();
    /** HOST SLOT, TAPER (face 1 only) and one EDGE chip per op on the segment, then the slot's own. */
    std::vector<zemra::DualXYControl::ToggleChip> segmentChips (int face);
    juce::PopupMenu buildSegmentSlotMenu();
    void showSegmentSlotMenu();
    /** 1100 + slot assigns the segment pool's slot, 1199 releases the segment's own. */
    void handleSegmentSlotMenuResult (int id);

    //==============================================================================
    // The curve menu

    /** What the curve menu shows for the edited stage layer. */
    struct CurveMenuFacts
    {
        int frameCount = 0;              // saved-frame list of layer A
        std::array<bool, 16> frameSet{}; // per listed frame: set
        int currentCell = 0;             // the cell the frame-grid position is on
        int firstEmptyCell = -1;         // -1 none
        std::array<bool, 16> morphCellExists{};
        int firstEmptySlot = -1; // -1 none
        bool curveHeld = false;
    };
    CurveMenuFacts curveMenuFacts();
    /** The curve background's context menu for the edited stage and layer. */
    juce::PopupMenu buildCurveMenu();
    /** Builds the menu and shows it at the mouse; its result reaches handleCurveMenuResult. */
    void showCurveMenu();
    void handleCurveMenuResult (int id);
    /** The curve roll target of the edited stage and layer with a roll mode (0 shape, 1 shape and
        nodes, 2 nudge). */
    Randomizer::Target curveRollTarget (int mode) const noexcept;
    /** What follows a curve roll or history step that changed the curve. */
    void afterCurveRoll();

    //==============================================================================
    // The curve area's components and the pad slot table

    CurveArea& area() noexcept { return curveArea; }

    SlotClaims& slotClaims() noexcept { return slotTable; }
    const SlotClaims& slotClaims() const noexcept { return slotTable; }

private:
    ShaperAudioProcessor& processor;
    EditorState& editorState;
    CurveArea& curveArea;
    CurveEditor& curveEditor;
    DialogHost& dialogs;
    DockBroker& broker;
    zemra::DualXYControl& dockedControl;
    std::function<DockClaim*(const juce::String&)> findDockClaim;
    juce::Component& ringIcon;
    std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>, bool)> showMenu;
    std::function<void (juce::PopupMenu&)> addPartItems;
    std::function<bool (int)> runSharedMenuItem;
    PadBase& morphPad;
    PadBase& gridPad;
    SpectrumOverlay& spectrumOverlay;
    std::function<bool()> fullAreaPopupVisible;
    std::function<void()> syncFrameGrid;
    std::function<void()> syncWarpPadDots;
    std::function<void()> openFrameGridEditor;
    std::function<void (int)> exportWavetable;
    std::function<void (int)> peekStage;
    std::function<void (int)> setStageLabels;
    std::function<void()> syncSlotTable;
    std::function<void()> retargetOverlay;
    std::function<void()> saveUiPrefs;
    std::function<float()> stageLevelHold;

    SlotClaims slotTable;

    int segmentTouchCount = 0;
    bool transformDrag = false;
    bool dockNodeFaceShown = false;
    bool installingCurveTarget = false;
    std::array<bool, 12> symResetMarks{};
    // The stage layers' chains as the last stale-frames check saw them; empty before the first look.
    std::vector<std::shared_ptr<const chain::Chain>> padSignature;

    JUCE_DECLARE_NON_COPYABLE (CurvePanel)
};

} // namespace shaper::ui
