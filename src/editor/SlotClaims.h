#pragma once

#include "state/Slot.h"

#include <juce_core/juce_core.h>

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
class EditorState;

// The pad slot table: the working copy of the shown stage's pad routings (the four warp pads, the
// plugin-wide bender and macro host, and TAME), read from and written back to the processor's
// routing trees, with the look-ups of the pad instances placed on the shown curve. Owned by the
// curve panel; message thread only.
class SlotClaims final
{
public:
    /** What the table asks of the rest of the editor. */
    struct Hooks
    {
        /** The warp pads' and TAME's claims rebuild from the table. */
        std::function<void()> refreshClaims;
    };

    SlotClaims (ShaperAudioProcessor& processor, EditorState& state);

    void setUp (Hooks editorHooks);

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

private:
    ShaperAudioProcessor& processor;
    EditorState& editorState;
    Hooks hooks;

    std::vector<slot::Slot> slotTable; // ids 0-3, 4 and 6
    int slotTableStage = -1;

    JUCE_DECLARE_NON_COPYABLE (SlotClaims)
};

} // namespace shaper::ui
