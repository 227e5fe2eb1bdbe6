#pragma once

#include "editor/DockClaim.h"
#include "parts/PartKinds.h"
#include "state/Slot.h"
#include "ui/SlotBridge.h"
#include "zemra/DualXYControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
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
class CurveEditor;
class DockBroker;
class EditorState;

// The pad slot table: the working copy of the shown stage's pad routings (the four warp pads, the
// plugin-wide bender and macro host, and TAME), read from and written back to the processor's
// routing trees, with the look-ups of the pad instances placed on the shown curve; the selected
// segment with its working host slot and claim; and the default targets of part actions. Owned by
// the curve panel, which hands it the editor's wiring at construction; message thread only.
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
        /** The warp pads' and TAME's claims rebuild from the table. */
        std::function<void()> refreshClaims;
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
    std::function<void()> refreshClaims;

    std::vector<slot::Slot> slotTable; // ids 0-3, 4 and 6
    int slotTableStage = -1;

    slot::Slot workingSegmentSlot;
    std::uint64_t selectedSegmentFrom = 0;
    std::uint64_t selectedSegmentTo = 0;
    DockClaim segmentClaim;
    bool segmentSlotValid = false; // segmentClaim holds the selected segment's host slot

    JUCE_DECLARE_NON_COPYABLE (SlotClaims)
};

} // namespace shaper::ui
