#pragma once

#include "parts/PartKinds.h"
#include "state/Slot.h"
#include "ui/AlgoPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
} // namespace shaper

namespace shaper::ui
{
class EditorState;
class PadPanel;
class PresetBar;

// The algorithm pages the pad pop-ups show: the page of a pad's (or TAME's) working slot with its
// saved-pad folders, the selected segment's page, the commit of a page's edits as one named step
// with the reset of the controls no pad places any more, and the algorithm a pad previews while its
// page shows it. Owned by the pad panel; message thread only (the folders' loads and saves are
// posted to a later turn of the message loop and run only while the pages still live).
class AlgoPages final
{
public:
    /** What the pages read and ask of the rest of the editor. */
    struct Hooks
    {
        /** The working copy of the shown stage's pad routings: the whole table, its refill from the
            stored routings, the entry of a slot id (null for none), its store to the stage and the
            stages linked for pads (true when the routing changed), and the stage it holds. */
        std::function<std::vector<slot::Slot>&()> slotTable;
        std::function<void()> resyncSlotTable;
        std::function<slot::Slot*(int id)> slotEntry;
        std::function<bool()> writeSlotTable;
        std::function<int()> slotTableStage;
        /** A page's edits reached the table: the slot claims are rebuilt, the curve claim installed
            again while it holds the docked control, the full-area pop-up repainted. */
        std::function<void()> slotsEdited;
        /** The selected segment: taken again from the curve editor, its index (-1 for none), its
            working slot and that slot's commit. */
        std::function<void()> pullSegmentSlot;
        std::function<int()> selectedSegmentIndex;
        std::function<slot::Slot&()> segmentSlot;
        std::function<void (const juce::String& undoName)> commitSegmentSlot;
        /** The wheel-binding menu of a pad control. */
        std::function<void (int slotId, int uid, int control)> showWheelMenu;
        /** The default target of a part action of the kind. */
        std::function<parts::Address (int kind)> partAddressFor;
    };

    /** What the page folders' posted loads and saves run on delivery; an empty member runs the
        editor's own part application (tests replace them). */
    struct Actions
    {
        std::function<void (const juce::File&, const parts::Address&)> applyFile;
        std::function<void (const juce::ValueTree&, const parts::Address&)> applyTree;
        std::function<void (const juce::File&, const parts::Address&)> applyBank;
        std::function<void (int kind, const parts::Address&)> savePad;
    };

    /** After a commit the saved frames are checked against the chains (checkStaleFrames) and the
        edit target's controls follow the model (refreshEditTarget); the curve view repaints. */
    AlgoPages (PadPanel& pads, ShaperAudioProcessor& processor, EditorState& state, PresetBar& presetBar,
               juce::Component& curveView, std::function<void()> checkStaleFrames,
               std::function<void()> refreshEditTarget, Hooks hooks);
    ~AlgoPages();

    /** A page for the working slot of the id (0-3 warp pads, 6 TAME with their saved-pad folders;
        other ids without them); null when the slot table has no such slot. */
    std::unique_ptr<FullAreaPage> makeAlgoPage (int slotId);
    /** A page for the selected segment's working slot; null when no segment is selected. */
    std::unique_ptr<FullAreaPage> makeSegmentAlgoPage();
    /** Every control of an algorithm that no working slot places goes back to its neutral on the
        edited layer, and on the other one too while some stage splits its layers (not during a
        peek): a control the pads no longer show must not keep shaping the curve. */
    void resetUnplacedPadControls();
    /** The algorithm a pad previews while a page shows it; empty for none or another id. */
    juce::String padPreviewId (int slotId) const;
    void setAlgoPageActions (Actions actions) { algoPageActions = std::move (actions); }
    const Actions& getAlgoPageActions() const noexcept { return algoPageActions; }

private:
    /** Returns the algorithms the working slots no longer place to their neutral controls, drops
        stale assigns and writes the slots to the stage as one named step; a changed curve glides. */
    void commitPadSlots (const juce::String& undoName);
    /** Runs the work on a later turn of the message loop, and only while the pages still live: the
        page that asked may be gone by then. */
    void post (std::function<void (AlgoPages&)> work);
    /** The saved pads of a part kind: listed with their summaries, loaded onto the page's pad. */
    void setPadCallbacks (AlgoPage::PresetFolder& folder, int kind, int slotId);
    /** The warp banks: listed by name, opened to their pads, one pad or (withLoadBank) the whole
        bank loaded. */
    void setBankCallbacks (AlgoPage::PresetFolder& folder, int slotId, bool withLoadBank);
    /** Part loading and saving on a warp pad's page act on that pad. */
    void makeCurrent (int slotId);
    void applyFile (const juce::File& file, const parts::Address& target);
    void applyTree (const juce::ValueTree& part, const parts::Address& target);
    void applyBank (const juce::File& file, const parts::Address& target);
    void savePad (int kind, const parts::Address& target);

    PadPanel& pads;
    ShaperAudioProcessor& processor;
    EditorState& editorState;
    PresetBar& presetBar;
    juce::Component& curveView;
    std::function<void()> checkStaleFrames;
    std::function<void()> refreshEditTarget;
    Hooks hooks;
    Actions algoPageActions;
    std::array<juce::String, 7> padPreviewIds; // the previewed algorithm per slot id

    JUCE_DECLARE_WEAK_REFERENCEABLE (AlgoPages)
    JUCE_DECLARE_NON_COPYABLE (AlgoPages)
};

} // namespace shaper::ui
