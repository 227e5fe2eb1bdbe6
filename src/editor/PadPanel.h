#pragma once

#include "editor/AlgoPages.h"
#include "editor/EditorState.h"
#include "editor/GridPad.h"
#include "editor/MiniGrid.h"
#include "editor/MorphPad.h"
#include "editor/PadClipboard.h"
#include "editor/PadServices.h"
#include "parts/WavetableExchange.h"
#include "ui/Randomizer.h"
#include "zemra/DualXYControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace shaper
{
class CurveTable;
class ShaperAudioProcessor;
namespace parts
{
    struct Address;
}
namespace slot
{
    struct Slot;
}
} // namespace shaper

namespace zemra
{
class DualXYControl;
}

namespace shaper::ui
{
class CurveEditor;
class DialogHost;
struct DockClaim;
class FrameGridEditor;
class MiniGlyph;
class PresetBar;
class ZemraLookAndFeel;

// The pad side of the editor: the pad views' sync (the warp pads' handles and the RADIAL knob, the
// morph pad, the frame grid with its SAVE button and caption), the see-through of the pads, the pad
// object menu with the two pad clipboards, sending and dragging pads, the pad strip menu and the
// pad-or-bank save question; the roll commands (the 64 menu ids that roll, step or hold a curve, a
// pad, a stage or every stage through the processor's randomiser) and the cell menus of the morph
// pad and the frame grid; the wavetable import and export with the frame grid editor's opening; the
// algorithm pages (`AlgoPages`) the pad pop-ups show. Owns the four warp pads, the frame-grid and
// morph pads over the curve area and the mini grid. Owned by the editor, which places the pads and
// the menus' targets in its content (so the panel itself is never shown); message thread only.
class PadPanel final : public juce::Component
{
public:
    /** What the panel reads and tells, owned by the rest of the editor. */
    struct Wiring
    {
        ShaperAudioProcessor& processor;
        EditorState& state;
        /** Shows a menu at a target (at the mouse when asked; its dismissal reported as 0 when
            asked); the choice comes back while the editor lives. */
        std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>, bool atMouse,
                            bool reportDismissal)>
            showMenu;
        /** What the pads over the curve area paint in and tell: the look-and-feel whose palette
            they use, the scope's look after a pad's opacity moved, and which pad owns presses (3
            the morph pad, 4 the frame grid). */
        const ZemraLookAndFeel& lookAndFeel;
        std::function<void()> updateScopeVisuals;
        std::function<int()> padHitOwner;
        /** The docked XY control; asked for when used, as it may be made after the panel. */
        std::function<zemra::DualXYControl&()> dockedControl;
        /** Where the pads lie (the pad strip's area is in its coordinates), the editor the pad
            menu opens on, and the curve view that follows pad edits. */
        juce::Component& content;
        juce::Component& menuHost;
        CurveEditor& curveView;
        /** The RADIAL knob, the TAME glyph, the frame SAVE button and the frames caption. */
        juce::Slider& radialKnob;
        MiniGlyph& tameGlyph;
        juce::Component& saveFrameButton;
        juce::Component& framesCaption;
        /** The part menus and naming dialogs, and the dialog host of the pad-or-bank question and
            the wavetable file choosers. */
        PresetBar& presetBar;
        DialogHost& dialogs;
        /** The curve editor follows the pads' see-through; the RADIAL knob is dragged; a slot
            claim's gesture runs. */
        std::function<void (bool seeThrough)> showSeeThrough;
        std::function<bool()> transformDragging;
        std::function<bool()> padDragging;
        /** The slot table's routing of a warp pad (null for none) and the warp pad's claim. */
        std::function<const slot::Slot*(int pad)> slotEntry;
        std::function<const DockClaim&(int pad)> warpPadClaim;
        /** Hands the curve claim, or the TAME claim, to the docked control again when it is the docked one. */
        std::function<void()> refreshCurveClaim;
        std::function<void()> refreshTameClaim;
        /** The edit target's controls follow the model. */
        std::function<void()> refreshEditTarget;
        /** Warns once when saved frames no longer fit the stage layers' chains. */
        std::function<void()> checkStaleFrames;
        /** A stage's pad routings changed: the slot table takes them when it shows that stage. */
        std::function<void (int stage)> stagePadsChanged;
        /** The stages present on the grid, in menu order. */
        std::function<std::vector<int>()> existingStages;
        /** The wavetable editor overlay (none until the editor made it) and its area. */
        std::function<FrameGridEditor*()> frameGridEditor;
        std::function<juce::Rectangle<int>()> frameGridEditorArea;
        /** What gives way to the wavetable editor: the full-area pop-up and the full-size scope view. */
        std::function<void()> dismissFullAreaPopup;
        std::function<void()> leaveFullScope;
        /** What the algorithm pages read and ask of the rest of the editor. */
        AlgoPages::Hooks algoPages;
    };

    explicit PadPanel (Wiring wiring);
    ~PadPanel() override;

    //==============================================================================
    // The pad views' sync

    /** Moves the RADIAL knob and the warp pads' handles to the shown stage layer's control values. */
    void syncWarpPadDots();
    /** The warp pads' handles where their routed values stand (a pad being dragged keeps its own). */
    void syncWarpPadHandles();
    /** Shows or hides the morph pad by its reveal and moves it to the processor's morph position. */
    void syncMorphPad();
    /** Where the pointer makes the morph and frame-grid pads see-through (with Alt): the area they
        cover, in content coordinates. */
    juce::Rectangle<int> padsRevealArea() const;
    /** Hides both pads while Alt looks through them. */
    void hidePadsForSeeThrough();
    /** One frame of the see-through: Alt held with a pad up and the pointer over the pads' area
        hides both pads until Alt goes or the pointer leaves; a curve drag that began looking
        through keeps looking through until Alt goes. */
    void tickSeeThrough (bool altDown, bool curveDragging);
    /** Alt looks through the pads. */
    bool isSeeThrough() const noexcept { return seeThrough; }
    /** The processor's morph position as a point on the morph pad. */
    juce::Point<float> morphPadPoint() const;
    /** Shows the frame SAVE button and caption unless tuned hidden, the frame-grid pad by its
        opacity, and repaints the pad when the frame position or the frames moved. */
    void syncFrameGrid();
    /** Appends the curve as a new frame; a full grid answers with a menu that says so. */
    void saveFrameToGrid();
    /** Brings the pad widgets in line with the processor after a pad edit. */
    void refreshPadWidgets();
    /** What the views take anew after pads were pasted, rolled or stepped. */
    void afterPadEdit();
    /** Sets a control of an algorithm on the edited curve; nothing when the curve has none. */
    void setCurveAlgoControl (const char* algoId, int control, float value);
    /** A control of an algorithm on the shown stage layer (layer A of a peeked stage). */
    float shownAlgoControlValue (const char* algoId, int control);
    /** Repaints the XY control of an algorithm host: 0-3 the warp pads, 6 the docked control. */
    void repaintPad (int host);
    /** "PAD 1".."PAD 4", "BENDER", "MACRO", "TAME" for hosts 0-6; empty otherwise. */
    static juce::String padHostLabel (int host);

    //==============================================================================
    // The pad object menu, the pad clipboards, sending and dragging pads

    /** The pad's (0-3 or 6) menu at the mouse; its choice reaches onPadMenuResult with the pad. */
    void showPadObjectMenu (int pad, juce::Point<int> screenPos);
    juce::PopupMenu buildPadObjectMenu (int pad);
    void onPadMenuResult (int pad, int id);
    /** Appends the "Pad bank" submenu of the stage. */
    void addPadBankMenu (juce::PopupMenu& menu, int stage);
    /** The algorithm captions of a pad's faces joined by " + ", or "empty". */
    juce::String padSummary (int stage, int pad);
    PadClipboard capturePad (int stage, int pad);
    PadClipboard capturePadBank (int stage);
    /** Applies a captured pad (bank) as one named step; false, with nothing changed, when refused. */
    bool pastePad (const PadClipboard& record, int stage, int pad, const juce::String& undoName);
    bool pastePadBank (const PadClipboard& record, int stage, const juce::String& undoName);
    void copyPadInStage (int stage, int from, int to);
    /** A warp pad dropped onto another of the stage: a copy, else a move onto an empty pad or a swap. */
    void movePadOnto (int stage, int from, int to, bool copy);
    void swapPadsNamed (int stage, int a, int b, const juce::String& undoName);
    /** The warp pads' button drags: a pad dragged by its button onto another pad is dropped there
        (copied while Ctrl or Alt is held at the start or the drop), the target highlighted. */
    void wireWarpPadDrops();
    /** The warp pad whose screen bounds hold the point, -1 for none. */
    int warpPadAt (juce::Point<int> screen);
    /** The pad the dragged one would land on, -1 when none (itself counts as none). */
    int getPadDropTarget() const noexcept;
    /** 0 the single-pad clipboard, 1 the bank clipboard. */
    const PadClipboard& getPadClipboard (int which) const noexcept { return padClipboards[(size_t) (which & 1)]; }

    //==============================================================================
    // The pad strip menu and pad saving

    /** The union of the showing warp pads in content coordinates; empty when none shows. */
    juce::Rectangle<int> padStripArea() const;
    /** The pad strip's menu for the edited stage (fills the part item map). */
    juce::PopupMenu buildPadStripMenu();
    /** Opens the pad strip menu for a content press on or within 8 pixels of the strip. */
    bool showPadStripMenu (const juce::MouseEvent& event);
    /** A pad strip menu choice for the stage edited when it opened. */
    void handlePadStripMenuResult (int stage, int id);
    /** Asks whether the pad or the whole bank is saved, then opens the naming dialog. */
    void promptSavePadOrBank (const parts::Address& target);
    /** The algorithm page's save of a pad's part: the pad-or-bank question for a warp pad, the
        naming dialog of a TAME part directly. */
    void savePartFromPage (int kind, const parts::Address& target);

    //==============================================================================
    // Roll commands and cell menus

    /** The randomiser's target of a roll command's scope and action for a stage and pad. */
    Randomizer::Target rollTarget (int scope, int action, int stage, int pad) const noexcept;
    /** Runs a roll command's id on a stage and pad; false when the id is no roll command. */
    bool runRollCommand (int id, int stage, int pad);
    /** A seed from two steps of the randomiser's generator. */
    std::uint64_t drawRollSeed();
    /** Appends the roll items of a scope (0 curve, 1 pad, 2 stage, 3 all stages). */
    void addRollItems (juce::PopupMenu& menu, int scope, int stage, int pad);

    /** Layer A's table of the edited stage in the morph cell's state; null for an empty cell. */
    const CurveTable* morphCellCurve (int cell);
    /** Changes whenever a morph cell is stored, cleared, swapped, loaded or prepared. */
    std::uint64_t morphCellsRevision() const noexcept;
    void showMorphCellMenu (int cell);
    /** The morph cell menu; the preset files of its load submenu land in presetFiles by item id. */
    juce::PopupMenu buildMorphCellMenu (int cell, std::map<int, juce::File>& presetFiles);
    void handleMorphCellMenu (int cell, int id, const std::map<int, juce::File>& presetFiles);
    void showFrameCellMenu (int cell);
    juce::PopupMenu buildFrameCellMenu (int cell);
    void handleFrameCellMenu (int cell, int id);

    //==============================================================================
    // Wavetable actions and the algorithm pages

    /** Shows the frame grid editor over the curve area on the edited stage. */
    void openFrameGridEditor();
    /** Asks for a WAV file to import into the edited stage's frame grid. */
    void chooseWavetableFile();
    /** The import request for a file: the whole grid from a new source, conditioned as the
        stage's kept source was (45, -1, 0 without one). */
    wt::ImportRequest wavetableImportRequest (const juce::File& file);
    /** Imports a WAV file into the edited stage, then opens the frame grid editor; a refusal shows
        "Import failed". */
    bool importWavetableFile (const juce::File& file);
    /** Asks for a file and exports that many frames of the edited stage to it. */
    void wavetableExportToFile (int frames);
    /** The algorithm pages the pad pop-ups show, the pad commit and the pad previews. */
    AlgoPages& algoPages() noexcept { return pages; }
    /** The four warp pads of the pad strip, which the editor places in its content. */
    std::array<zemra::DualXYControl, 4>& getWarpPads() noexcept { return warpPads; }
    /** The frame-grid and morph pads over the curve area and the mini grid under them, which the
        editor places in its content. */
    GridPad& getGridPad() noexcept { return gridPad; }
    MorphPad& getMorphPad() noexcept { return morphPad; }
    MiniGrid& getMiniGrid() noexcept { return miniGrid; }

private:
    /** Where the export chooser starts: "QUORVANEL wavetable.wav" in the Music folder, or that
        name alone without one. */
    static juce::File wavetableExportStart();
    /** What the pads over the curve area read and ask: the panel's syncs, menus and lookups and
        the wiring's views. */
    PadServices padServicesOf (const Wiring& wiring);

    ShaperAudioProcessor& processor;
    EditorState& editorState;
    std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>, bool, bool)> showMenu;
    std::function<zemra::DualXYControl&()> dockedControl;
    juce::Component& content;
    juce::Component& menuHost;
    CurveEditor& curveView;
    juce::Slider& radialKnob;
    MiniGlyph& tameGlyph;
    juce::Component& saveFrameButton;
    juce::Component& framesCaption;
    PresetBar& presetBar;
    DialogHost& dialogs;
    std::function<void (bool)> showSeeThrough;
    std::function<bool()> transformDragging;
    std::function<bool()> padDragging;
    std::function<const slot::Slot*(int)> slotEntry;
    std::function<const DockClaim&(int)> warpPadClaim;
    std::function<void()> refreshCurveClaim;
    std::function<void()> refreshTameClaim;
    std::function<void()> refreshEditTarget;
    std::function<void()> checkStaleFrames;
    std::function<void (int)> stagePadsChanged;
    std::function<std::vector<int>()> existingStages;

    // Alt looks through the pads: both stay hidden, whatever their reveal.
    bool seeThrough = false;
    // What the morph pad last showed: its point and the cells' revision.
    double morphPadX = -99.0;
    double morphPadY = -99.0;
    std::uint64_t morphPadRevision = ~std::uint64_t{ 0 };
    // What the frame grid and its SAVE button and caption last showed.
    struct FrameGridSeen
    {
        unsigned tuneGeneration = 0; // 0: the hide flags are still to be looked up
        bool saveHidden = false, captionHidden = false;
        float x = -99.0f, y = -99.0f;
        std::int32_t revision = -1;
    } frameGridSeen;
    // The warp pad whose button drag runs, and whether it copies.
    struct PadDropDrag
    {
        int source = -1;
        bool copy = false;
    } padDrop;
    std::array<PadClipboard, 2> padClipboards;
    // The warp pads, before the pages that build their panels: destroyed after them.
    std::array<zemra::DualXYControl, 4> warpPads;
    std::function<FrameGridEditor*()> frameGridEditor;
    std::function<juce::Rectangle<int>()> frameGridEditorArea;
    std::function<void()> dismissFullAreaPopup;
    std::function<void()> leaveFullScope;
    // The pads over the curve area and the mini grid, which reads the other two.
    GridPad gridPad;
    MorphPad morphPad;
    MiniGrid miniGrid;
    // Last: it calls back into the panel.
    AlgoPages pages;

    JUCE_DECLARE_NON_COPYABLE (PadPanel)
};

} // namespace shaper::ui
