/*
 * Builds the full-area algorithm pages for pads and for the selected segment, and wires their
 * callbacks to the editor. Loading, saving and the wheel menu go through post, which runs them
 * later on the message loop if this object still exists. Edits to the shared slot table come back
 * through commitPadSlots, which resets the controls of algorithms no longer placed, drops dead
 * assigns, writes the table, commits the undo step and refreshes the views. Segment pages commit
 * through their own hook instead.
 */
#include "editor/AlgoPages.h"

#include "chain/algo/AlgoRegistry.h"
#include "editor/EditorState.h"
#include "editor/PadPanel.h"
#include "editor/PresetBar.h"
#include "parts/PartFiles.h"
#include "parts/SlotAlgoSummary.h"
#include "processor/ShaperAudioProcessor.h"

#include <cmath>
#include <set>

namespace shaper::ui
{
namespace
{
    using Page = AlgoPage;

    // Slot ids outside 0 to 3, the tame slot among them, do not change the selected pad in
    // makeCurrent.
    bool isWarpPad (int slotId) noexcept
    {
        return slotId >= 0 && slotId <= 3;
    }

    /** One listed part file: its name and the summary of the routing it holds. */
    Page::PresetItem itemFor (const juce::File& file, const juce::String& detail)
    {
        Page::PresetItem item;
        item.name = file.getFileNameWithoutExtension();
        item.detail = detail;
        return item;
    }

    // Reads each listed file in full to build its summary, so a listing costs one file read per
    // item.
    std::vector<Page::PresetItem> listPadItems (int kind)
    {
        std::vector<Page::PresetItem> items;
        for (const auto& file : parts::listPartFiles (kind))
            items.push_back (itemFor (file, parts::slotAlgoSummary (parts::readPartFile (file))));
        return items;
    }

    /** The part file at the index of a fresh listing (files may have come or gone since the page
        listed them); nothing when the index is outside it. */
    std::optional<juce::File> listedFile (int kind, int index)
    {
        const auto files = parts::listPartFiles (kind);
        if (!juce::isPositiveAndBelow (index, files.size()))
            return std::nullopt;
        return files[index];
    }

    /** An assign whose instance is gone, or whose control the instance's algorithm lacks, drives
        nothing: it is dropped before the slot is stored. */
    void dropStaleAssigns (slot::Slot::Side& side)
    {
        // Runs backwards so that a removal does not shift the entries still to be visited.
        for (int i = side.assigns.size(); --i >= 0;)
        {
            const auto& assign = side.assigns.getReference (i);
            const auto* instance = side.findInstance (assign.inst);
            const auto* desc = instance != nullptr ? instance->descriptor() : nullptr;
            // With no descriptor the number of controls is unknown, so an assign whose instance
            // exists is then kept.
            const bool controlGone = desc != nullptr && !juce::isPositiveAndBelow (assign.rank, desc->controlCount);
            if (instance == nullptr || controlGone)
                side.assigns.remove (i);
        }
    }
} // namespace

AlgoPages::AlgoPages (PadPanel& padPanel, ShaperAudioProcessor& owner, EditorState& state, PresetBar& bar,
                      juce::Component& curve, std::function<void()> checkFrames, std::function<void()> refreshTarget,
                      Hooks editorHooks)
    : pads (padPanel)
    , processor (owner)
    , editorState (state)
    , presetBar (bar)
    , curveView (curve)
    , checkStaleFrames (std::move (checkFrames))
    , refreshEditTarget (std::move (refreshTarget))
    , hooks (std::move (editorHooks))
{
}

AlgoPages::~AlgoPages() = default;

// The work receives the live object as its argument. Callers should capture plain values rather
// than this, since the object may be gone by the time the message loop runs the work; it is then
// dropped silently.
void AlgoPages::post (std::function<void (AlgoPages&)> work)
{
    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<AlgoPages> (this), work = std::move (work)]
        {
            if (auto* live = weak.get())
                work (*live);
        });
}

// A handler set in algoPageActions takes precedence and the preset bar is the fallback. The three
// methods below follow the same pattern.
void AlgoPages::applyFile (const juce::File& file, const parts::Address& target)
{
    if (algoPageActions.applyFile)
        algoPageActions.applyFile (file, target);
    else
        presetBar.applyPartFile (file, target);
}

void AlgoPages::applyTree (const juce::ValueTree& part, const parts::Address& target)
{
    if (algoPageActions.applyTree)
        algoPageActions.applyTree (part, target);
    else
        presetBar.applyPartTree (part, target);
}

// The fallback is the asking variant, unlike the single-pad loads above.
void AlgoPages::applyBank (const juce::File& file, const parts::Address& target)
{
    if (algoPageActions.applyBank)
        algoPageActions.applyBank (file, target);
    else
        presetBar.applyPartFileAsking (file, target);
}

void AlgoPages::savePad (int kind, const parts::Address& target)
{
    if (algoPageActions.savePad)
        algoPageActions.savePad (kind, target);
    else
        pads.savePartFromPage (kind, target);
}

// The callbacks run this before hooks.partAddressFor, so the address is requested with the new
// selection in place.
void AlgoPages::makeCurrent (int slotId)
{
    if (isWarpPad (slotId))
        editorState.setSelectedPad (slotId);
}

// The kind sets both which files are listed and which address a load goes to, so a pad of the
// all-pads folder loads to the warp pad address even from the tame page.
void AlgoPages::setPadCallbacks (Page::PresetFolder& folder, int kind, int slotId)
{
    folder.listPads = [kind] { return listPadItems (kind); };
    folder.loadPad = [this, kind, slotId] (int index)
    {
        post (
            [kind, slotId, index] (AlgoPages& live)
            {
                // Looked up when the work runs, not when the page calls. A stale index returns
                // before the selection is touched.
                const auto file = listedFile (kind, index);
                if (!file.has_value())
                    return;
                live.makeCurrent (slotId);
                live.applyFile (*file, live.hooks.partAddressFor (kind));
            });
    };
}

// Without withLoadBank the folder's loadBank is left unset, and banks can then be browsed and used
// pad by pad.
void AlgoPages::setBankCallbacks (Page::PresetFolder& folder, int slotId, bool withLoadBank)
{
    folder.listBanks = []
    {
        std::vector<Page::PresetItem> items;
        for (const auto& file : parts::listPartFiles (parts::warpBank))
            items.push_back (itemFor (file, {}));
        return items;
    };
    folder.listBankPads = [] (int bank)
    {
        std::vector<Page::PresetItem> items;
        const auto file = listedFile (parts::warpBank, bank);
        if (!file.has_value())
            return items;
        const auto tree = parts::readPartFile (*file);
        // There is no fixed pad count: the first index without a valid sub-part ends the list. No
        // pad is skipped, so an item's position equals the pad number that loadBankPad receives.
        for (int pad = 0;; ++pad)
        {
            const auto padTree = parts::extractSubPart (tree, pad);
            if (!padTree.isValid())
                break;
            Page::PresetItem item;
            item.name = PadPanel::padHostLabel (pad);
            item.detail = parts::slotAlgoSummary (padTree);
            items.push_back (item);
        }
        return items;
    };
    folder.loadBankPad = [this, slotId] (int bank, int pad)
    {
        post (
            [slotId, bank, pad] (AlgoPages& live)
            {
                const auto file = listedFile (parts::warpBank, bank);
                if (!file.has_value())
                    return;
                // The bank is read again here, so a pad that has gone since the listing ends the
                // load without a change.
                const auto padTree = parts::extractSubPart (parts::readPartFile (*file), pad);
                if (!padTree.isValid())
                    return;
                live.makeCurrent (slotId);
                live.applyTree (padTree, live.hooks.partAddressFor (parts::warpPad));
            });
    };
    if (withLoadBank)
        folder.loadBank = [this] (int bank)
        {
            post (
                [bank] (AlgoPages& live)
                {
                    if (const auto file = listedFile (parts::warpBank, bank); file.has_value())
                        live.applyBank (*file, live.hooks.partAddressFor (parts::warpBank));
                });
        };
}

// Returns null when the slot has no entry. The page edits the shared table entry directly and
// reports a finished edit through commitPadSlots.
std::unique_ptr<FullAreaPage> AlgoPages::makeAlgoPage (int slotId)
{
    // The table is filled on first need; afterwards it is refreshed in place, so a page's slot
    // reference stays valid.
    if (hooks.slotTable().empty())
        hooks.resyncSlotTable();
    auto* entry = hooks.slotEntry (slotId);
    if (entry == nullptr)
        return nullptr;

    auto page = std::make_unique<Page> (PadPanel::padHostLabel (slotId), *entry,
                                        [this] (const juce::String& undoName) { commitPadSlots (undoName); });

    // Clears the id left by an earlier page for this slot, so padPreviewId gives nothing until the
    // new page reports one.
    if (juce::isPositiveAndBelow (slotId, (int) padPreviewIds.size()))
        padPreviewIds[(size_t) slotId] = {};
    // Records the id of the algorithm the page shows, or an empty string for none, before the pad
    // is repainted.
    page->onShownAlgo = [this, slotId] (const algo::AlgoDesc* desc)
    {
        if (juce::isPositiveAndBelow (slotId, (int) padPreviewIds.size()))
            padPreviewIds[(size_t) slotId] =
                desc != nullptr && desc->id != nullptr ? juce::String (desc->id) : juce::String();
        pads.repaintPad (slotId);
    };

    const bool tame = slotId == slot::Slot::tameId;
    // Other slots get no preset folders or save action, but the wheel menu below is still
    // connected.
    if (isWarpPad (slotId) || tame)
    {
        // The tame page has two folders, its own parts and the warp pads, and cannot load a whole
        // bank. A warp pad page has one folder, and that one can.
        if (tame)
        {
            page->ownFolder().title = "TAME PADS";
            page->ownFolder().label = "TAME";
            setPadCallbacks (page->ownFolder(), parts::tame, slotId);
            page->otherFolder().title = "PADS";
            page->otherFolder().label = "All pads";
            setPadCallbacks (page->otherFolder(), parts::warpPad, slotId);
            setBankCallbacks (page->otherFolder(), slotId, false);
        }
        else
        {
            page->ownFolder().title = "PADS";
            page->ownFolder().label = {};
            setPadCallbacks (page->ownFolder(), parts::warpPad, slotId);
            setBankCallbacks (page->ownFolder(), slotId, true);
        }
        page->partsGeneration = [] { return (int) parts::libraryRevision.load(); };
        page->onSavePad = [this, slotId, tame]
        {
            post (
                [slotId, tame] (AlgoPages& live)
                {
                    live.makeCurrent (slotId);
                    const int kind = tame ? parts::tame : parts::warpPad;
                    live.savePad (kind, live.hooks.partAddressFor (kind));
                });
        };
    }

    // Control ids are captured by value, as the menu opens after the page's callback has returned.
    page->onWheelMenu = [this, slotId] (int uid, int control)
    { post ([slotId, uid, control] (AlgoPages& live) { live.hooks.showWheelMenu (slotId, uid, control); }); };

    if (tame)
        page->showTameOnly();
    return page;
}

std::unique_ptr<FullAreaPage> AlgoPages::makeSegmentAlgoPage()
{
    // The slot is pulled before the page is built, because the page works on hooks.segmentSlot()
    // itself.
    hooks.pullSegmentSlot();
    const int segment = hooks.selectedSegmentIndex();
    // A negative index means no segment is selected, so there is no page to show.
    if (segment < 0)
        return nullptr;

    // The explicit UTF-8 pointer is needed because juce::String takes a plain char literal as
    // ASCII.
    const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    const juce::String arrow (juce::CharPointer_UTF8 (" \xe2\x86\x92 "));
    // Indices count from 0 and the title from 1: segment 0 reads as segment 1, from node 1 to node
    // 2.
    const auto title = "SEGMENT " + juce::String (segment + 1) + " PAD" + dot + "node " + juce::String (segment + 1) +
                       arrow + juce::String (segment + 2);
    auto page = std::make_unique<Page> (title, hooks.segmentSlot(),
                                        [this] (const juce::String& undoName) { hooks.commitSegmentSlot (undoName); });
    page->setAltTitle ("SEGMENT RING" + dot + "every segment");
    page->setSegmentMode (
        [this]
        {
            // Stage and layer are read at each call, so the answer follows the editor while the
            // page stays open.
            const auto [stage, layer] =
                std::pair<int, int>{ editorState.editedStage(), editorState.editLayerB() ? 1 : 0 };
            // Held until the return value has been computed, as it is read from the model.
            ShaperAudioProcessor::EditLock lock (processor);
            return processor.model().curveForEdit (stage, layer).freeSegmentSlots();
        });
    return page;
}

// The order matters: controls are reset and stale assigns dropped before the table is written, and
// the views refresh after the write.
void AlgoPages::commitPadSlots (const juce::String& undoName)
{
    resetUnplacedPadControls();
    for (auto& entry : hooks.slotTable())
    {
        dropStaleAssigns (entry.main);
        dropStaleAssigns (entry.alt);
    }
    hooks.slotsEdited();

    // Taken before the write, so the glide below applies to the stage the table belonged to when
    // it was committed.
    const int stage = hooks.slotTableStage();
    const bool changed = hooks.writeSlotTable();
    // Runs even when the table did not change, as the resets above may have altered controls.
    processor.history().commitUndoTransaction (undoName);
    // A new arrangement of algorithms glides in rather than jumping.
    if (changed)
        processor.glideStageCurves (stage);
    checkStaleFrames();
    pads.syncWarpPadDots();
    refreshEditTarget();
    curveView.repaint();
}

// Returns controls to neutral for algorithms that no slot holds any more. It works on the edited
// layer first and then, if any stage uses separate channels as anyStageUsesChanInd reports, on the
// other one.
void AlgoPages::resetUnplacedPadControls()
{
    // Nothing is reset while a stage is being peeked at.
    if (editorState.peekedStage() >= 0)
        return;
    const auto resetEditedLayer = [this]
    {
        // Gathers ids from both sides of all slots, so an algorithm placed on either main or alt
        // keeps its values.
        std::set<juce::String> placed;
        for (const auto& entry : hooks.slotTable())
            for (const auto* side : { &entry.main, &entry.alt })
                for (const auto& instance : side->instances)
                    placed.insert (instance.algoId);

        const int layer = editorState.editLayerB() ? 1 : 0;
        bool gestureOpen = false;
        for (const auto& desc : algo::registry())
        {
            if (desc.id == nullptr || desc.segmentRecipe != 0 || placed.count (juce::String (desc.id)) != 0)
                continue;
            for (int control = 0; control < desc.controlCount; ++control)
            {
                const auto& param = desc.controls[(size_t) control];
                // A control whose neutral is the marker has no value to go back to and is left as
                // it is.
                if (param.hasNeutral != 0 && param.neutral == algo::AlgoParam::noNeutralMarker)
                    continue;
                const float target = param.neutralValue();
                // Starting at the target makes an algorithm without an op slot in this curve count
                // as already neutral.
                float current = target;
                {
                    // The inner block releases the lock before the gesture and the control change
                    // are made.
                    ShaperAudioProcessor::EditLock lock (processor);
                    if (processor.model().curveForEdit (editorState.editedStage(), layer).opSlotOfAlgo (desc.id) >= 0)
                        current =
                            processor.pads().algoControlValue (editorState.editedStage(), layer, desc.id, control);
                }
                // NaN compares unequal to everything, so without its own test it would be taken
                // for a change.
                if (current == target || std::isnan (current))
                    continue;
                // Opened at the first real change, so three differing controls share one gesture
                // and a layer with none opens no gesture.
                if (!gestureOpen)
                    processor.pads().beginPadGesture (editorState.editedStage(), layer);
                gestureOpen = true;
                pads.setCurveAlgoControl (desc.id, control, target);
            }
        }
        if (gestureOpen)
        {
            processor.pads().endPadGesture (editorState.editedStage(), layer);
            curveView.repaint();
        }
    };

    resetEditedLayer();
    if (!processor.model().anyStageUsesChanInd())
        return;
    // setCurveAlgoControl is given no layer, so the edit layer itself is switched for the second
    // run and switched back after it. The pad dots are synced after both switches.
    editorState.setEditLayerB (!editorState.editLayerB());
    pads.syncWarpPadDots();
    resetEditedLayer();
    editorState.setEditLayerB (!editorState.editLayerB());
    pads.syncWarpPadDots();
}

// Ids outside the preview table give an empty string, the same as a slot with nothing shown.
juce::String AlgoPages::padPreviewId (int slotId) const
{
    return juce::isPositiveAndBelow (slotId, (int) padPreviewIds.size()) ? padPreviewIds[(size_t) slotId]
                                                                         : juce::String();
}

} // namespace shaper::ui
