#pragma once

#include "curve/CurveModel.h"
#include "editor/DockClaim.h"
#include "parts/PartKinds.h"
#include "state/Slot.h"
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
namespace slot
{
    /** A pad side carries a motion warp ("warp.sync" or "warp.wiggle"): its face shows a waveform. */
    bool faceHasMotionWarp (const Slot::Side& side);
} // namespace slot
} // namespace shaper

namespace shaper::ui
{
class AlgoPages;
class CurveEditor;
class DockBroker;
class EditorState;
class MiniGlyph;

// The pad slot table: the working copy of the shown stage's pad routings (the four warp pads, the
// plugin-wide bender and macro host, and TAME), read from and written back to the processor's
// routing trees, with the look-ups of the pad instances placed on the shown curve; the claims the
// warp pads and TAME hold over their slots (a slot window dressed with commits, hooks, texts and a
// panel, rebuilt whenever the table was re-read) and the faces they paint; the docked control's
// corner button, pop-up area and segment face; the selected segment with its working host slot and
// claim; and the default targets of part actions. Owned by the curve panel, which hands it the
// editor's wiring at construction (the warp pads themselves are the pad panel's); message thread
// only.
class SlotClaims final
{
public:
    /** What the table reads and drives, owned by the rest of the editor. */
    struct Wiring
    {
        CurveEditor& curveEditor;
        zemra::DualXYControl& dockedControl;
        DockBroker& broker;
        /** The editor's own claim with this title, or null. */
        std::function<DockClaim*(const juce::String&)> findDockClaim;
        /** What the curve claim drives (2: the selected segment's bend). */
        std::function<int()> dockTarget;
        /** How a slot window reads and writes the selected segment's algorithm controls. */
        std::function<slotwin::SlotBridge()> segmentBridge;
        /** The pointer in the curve editor's coordinates. */
        std::function<juce::Point<float>()> curvePointer;
        /** The four warp pads, the TAME claim among the editor's dock claims and its drag
            configuration, and the TAME glyph. */
        std::array<zemra::DualXYControl, 4>& warpPads;
        DockClaim& tameClaim;
        zemra::DualXYConfig& tameDragConfig;
        MiniGlyph& tameGlyph;
        /** The content the curve editor lies in and the layer the pop-ups open in. */
        juce::Component& content;
        juce::Component& popupLayer;
        /** The algorithm pages the pads' pop-ups show. */
        AlgoPages& algoPages;
        /** A slot gesture begins: the edited stage is watched for changes. */
        std::function<void()> watchEditedStage;
        /** Repaints the curve editor and records the curve edit as the named undo step. */
        std::function<void (const juce::String&)> commitCurveEdit;
        /** Sets a control of an algorithm on the edited curve. */
        std::function<void (const char* algoId, int control, float value)> setCurveAlgoControl;
        /** Repaints the XY control of an algorithm host. */
        std::function<void (int host)> repaintPad;
        /** The pad's object menu at a screen point (a warp pad 0-3, or TAME's host). */
        std::function<void (int pad, juce::Point<int> screen)> showPadObjectMenu;
        /** Steps the control a wheel kind is bound to on a slot; true when it moved. */
        std::function<bool (int slotId, int kind, float step)> applyWheelStep;
        /** The area a warp pad's full-size pop-up covers. */
        std::function<juce::Rectangle<int>()> padPopupArea;
    };

    SlotClaims (ShaperAudioProcessor& processor, EditorState& state, Wiring wiring);

    /** Every entry back to its default routing, then the stored routings, then the claims. */
    void resyncSlotTable();
    /** Copies the stored routings of the peeked (else the edited) stage into their entries. */
    void reloadSlotTable();
    /** Writes the table to its stage and the stages linked for pads; true when the routing changed. */
    bool writeSlotTable();
    /** The entry of a slot id; null when the table has none. */
    slot::Slot* slotEntry (int id);
    /** Every entry, in table order (ids 0-3, the bender, the macro host and TAME); empty before
        the first resync. */
    std::vector<slot::Slot>& entries() noexcept { return slotTable; }
    const std::vector<slot::Slot>& entries() const noexcept { return slotTable; }
    /** The stage the table was last read from; -1 before the first read. */
    int getSlotTableStage() const noexcept { return slotTableStage; }

    /** 0-3 for the warp pads, 4 for TAME, -1 for any other slot. */
    static int padIndexOfSlot (int id) noexcept;
    /** The peeked stage with layer 0 while peeking, else the edited stage and layer. */
    std::pair<int, int> shownStageLayer() const noexcept;
    struct PadInstanceOp
    {
        int uid = 0;
        bool found = false;
    };
    /** The chain op of the shown (else the edited) curve that carries the pad's instance. */
    PadInstanceOp findPadInstance (int pad, const slot::AlgoInstance& instance, bool onShownStage);
    /** A control of a pad instance on the shown stage layer: the op's value (live: in motion),
        else the curve's value of the algorithm, else the descriptor default; 0 when unknown. */
    float padControlValue (int pad, const slot::AlgoInstance& instance, int control, bool live);

    //==============================================================================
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
    /** Rebuilds the claims of the warp pads and of TAME from the slot table; a slot the table
        lacks keeps its previous claim. */
    void refreshSlotClaims();
    /** The warp pad's hover tooltip: the preview text when its shown side holds a motion warp. */
    juce::String warpPadTooltip (int pad);
    /** The warp pad's pop-up summary: its axis labels, custom mark and wheel bindings. */
    juce::String warpPadSummary (int pad);
    const DockClaim& getWarpPadClaim (int pad) const noexcept
    {
        return warpPadClaims[(size_t) juce::jlimit (0, 3, pad)];
    }
    DockClaim& getTameClaim() noexcept { return tameClaim; }
    /** Between a slot claim's gesture begin and end. */
    bool isPadDragging() const noexcept { return padDragging; }

    //==============================================================================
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
    /** The backdrops and pop-up areas of the warp pads and the docked control's corner button,
        pop-up area and face painter; the curve claim's panel. */
    void wireSlotFaces();

    //==============================================================================
    // The selected segment and its host slot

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
    /** The selected segment's slot claim while it holds the segment's host slot, else null. */
    const DockClaim* segmentSlotClaim() const noexcept { return segmentSlotValid ? &segmentClaim : nullptr; }

    //==============================================================================
    // Part targets

    /** The default target of a part action of the kind: the edited stage and layer, the selected
        pad (TAME for tame parts), the chosen segments for segment parts. */
    parts::Address partAddressFor (int kind);

private:
    ShaperAudioProcessor& processor;
    EditorState& editorState;
    CurveEditor& curveEditor;
    zemra::DualXYControl& dockedControl;
    DockBroker& broker;
    std::function<DockClaim*(const juce::String&)> findDockClaim;
    std::function<int()> dockTarget;
    std::function<slotwin::SlotBridge()> segmentBridge;
    std::function<juce::Point<float>()> curvePointer;
    std::array<zemra::DualXYControl, 4>& warpPads;
    DockClaim& tameClaim;
    zemra::DualXYConfig& tameDragConfig;
    MiniGlyph& tameGlyph;
    juce::Component& content;
    juce::Component& popupLayer;
    AlgoPages& algoPages;
    std::function<void()> watchEditedStage;
    std::function<void (const juce::String&)> commitCurveEdit;
    std::function<void (const char*, int, float)> setCurveAlgoControl;
    std::function<void (int)> repaintPad;
    std::function<void (int, juce::Point<int>)> showPadObjectMenu;
    std::function<bool (int, int, float)> applyWheelStep;
    std::function<juce::Rectangle<int>()> padPopupArea;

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

    std::vector<slot::Slot> slotTable; // ids 0-3, 4 and 6
    int slotTableStage = -1;

    std::array<DockClaim, 4> warpPadClaims;
    // The pad gesture a slot claim's end closes, while one is open.
    struct PadGesture
    {
        int stage = -1;
        int layer = 0;
        bool active = false;
    } padGesture;
    bool padDragging = false; // between a slot claim's gesture begin and end
    // What the face previews and traces evaluate on.
    model::CurveModel scratchCurve;

    slot::Slot workingSegmentSlot;
    std::uint64_t selectedSegmentFrom = 0;
    std::uint64_t selectedSegmentTo = 0;
    DockClaim segmentClaim;
    bool segmentSlotValid = false; // segmentClaim holds the selected segment's host slot

    JUCE_DECLARE_NON_COPYABLE (SlotClaims)
};

} // namespace shaper::ui
