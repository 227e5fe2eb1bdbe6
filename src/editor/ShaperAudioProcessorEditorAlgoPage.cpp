/*
 * Builds the full-area algorithm pages, one for a pad's slot and one for the selected curve
 * segment, and stores what a pad page changes. The page works directly on a slot that the editor
 * owns and reports edits through a commit callback, which for pads is commitPadSlots. Loading,
 * saving and the wheel menu go the other way: a page callback posts work to the message loop, and
 * that work looks its file up again, selects the warp pad if there is one and applies the part to
 * an address. Each commit resets controls of unplaced algorithms and drops dead assigns before the
 * slot table is written.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "chain/algo/AlgoRegistry.h"
#include "parts/PartFiles.h"
#include "parts/SlotAlgoSummary.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/AlgoPage.h"

#include <cmath>
#include <set>

namespace shaper
{
namespace
{
    using Editor = ShaperAudioProcessorEditor;
    using Page = ui::AlgoPage;

    // Ids 0 to 3 inclusive are warp pads; -1 and 4 both give false. makeCurrent leaves the
    // selected pad alone for ids outside this range.
    bool isWarpPad (int slotId) noexcept
    {
        return slotId >= 0 && slotId <= 3;
    }

    /** Runs the work on a later turn of the message loop, and only while the editor still lives:
        the page that asked may be gone by then, the editor may be too. */
    void post (Editor& editor, std::function<void (Editor&)> work)
    {
        // The weak reference is made now and tested when the work runs. Both the test and the work
        // run in one message-thread callback, so the editor cannot be deleted between them. Work
        // passed in here must capture by value, since the caller's locals are gone by then.
        juce::MessageManager::callAsync (
            [weak = juce::WeakReference<Editor> (&editor), work = std::move (work)]
            {
                if (auto* live = weak.get())
                    work (*live);
            });
    }

    /** One listed part file: its name and the summary of the routing it holds. */
    Page::PresetItem itemFor (const juce::File& file, const juce::String& detail)
    {
        Page::PresetItem item;
        item.name = file.getFileNameWithoutExtension();
        item.detail = detail;
        return item;
    }

    // Rows keep the order of parts::listPartFiles, because the page hands a row's index back to
    // loadPad, which indexes the same kind of listing. Each file is read in full to build its
    // summary, so the cost grows with the number of files.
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
        // With three files, 0 to 2 pass, while -1 and 3 give nothing. An empty listing rejects
        // every index.
        if (!juce::isPositiveAndBelow (index, files.size()))
            return std::nullopt;
        return files[index];
    }

    // An action set in getAlgoPageActions replaces the editor's own path, and the preset bar is
    // used only when that action is unset. applyTree, applyBank and savePad choose in the same
    // way.
    void applyFile (Editor& editor, const juce::File& file, const parts::Address& target)
    {
        if (editor.getAlgoPageActions().applyFile)
            editor.getAlgoPageActions().applyFile (file, target);
        else
            editor.presetBar().applyPartFile (file, target);
    }

    void applyTree (Editor& editor, const juce::ValueTree& part, const parts::Address& target)
    {
        if (editor.getAlgoPageActions().applyTree)
            editor.getAlgoPageActions().applyTree (part, target);
        else
            editor.presetBar().applyPartTree (part, target);
    }

    // The fallback for a whole bank is applyPartFileAsking, not the applyPartFile that single pads
    // use.
    void applyBank (Editor& editor, const juce::File& file, const parts::Address& target)
    {
        if (editor.getAlgoPageActions().applyBank)
            editor.getAlgoPageActions().applyBank (file, target);
        else
            editor.presetBar().applyPartFileAsking (file, target);
    }

    // The fallback here is the pad panel, where the three apply functions fall back to the preset
    // bar.
    void savePad (Editor& editor, int kind, const parts::Address& target)
    {
        if (editor.getAlgoPageActions().savePad)
            editor.getAlgoPageActions().savePad (kind, target);
        else
            editor.padPanel().savePartFromPage (kind, target);
    }

    /** Part loading and saving on a warp pad's page act on that pad. */
    void makeCurrent (Editor& editor, int slotId)
    {
        // Callers do this before they ask for partAddressFor, so an address that depends on the
        // selected pad names the page's pad.
        if (isWarpPad (slotId))
            editor.setSelectedPad (slotId);
    }

    /** The saved pads of a part kind: listed with their summaries, loaded onto the page's pad. */
    void setPadCallbacks (Page::PresetFolder& folder, Editor& editor, int kind, int slotId)
    {
        // The callbacks stay in the folder after this function returns, so kind and slotId are
        // captured by value.
        folder.listPads = [kind] { return listPadItems (kind); };
        folder.loadPad = [&editor, kind, slotId] (int index)
        {
            // The file is looked up inside the posted work, so the index is checked against the
            // files present at that moment rather than at the click.
            post (editor,
                  [kind, slotId, index] (Editor& live)
                  {
                      const auto file = listedFile (kind, index);
                      // Returning before makeCurrent means a vanished file changes neither the
                      // selection nor the pad.
                      if (!file.has_value())
                          return;
                      makeCurrent (live, slotId);
                      applyFile (live, *file, live.partAddressFor (kind));
                  });
        };
    }

    /** The warp banks: listed by name, opened to their pads, one pad or (withLoadBank) the whole
        bank loaded. */
    void setBankCallbacks (Page::PresetFolder& folder, Editor& editor, int slotId, bool withLoadBank)
    {
        // The detail is left empty because a bank holds several pads; their summaries appear once
        // the bank is opened through listBankPads.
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
            // The number of pads is not known up front, so the loop runs until extractSubPart
            // gives an invalid tree. A bank with valid parts 0 to 3 yields four rows and stops at
            // 4. Row index and pad index stay equal, which loadBankPad relies on when it extracts
            // by the row it is given.
            for (int pad = 0;; ++pad)
            {
                const auto padTree = parts::extractSubPart (tree, pad);
                if (!padTree.isValid())
                    break;
                Page::PresetItem item;
                item.name = ui::PadPanel::padHostLabel (pad);
                item.detail = parts::slotAlgoSummary (padTree);
                items.push_back (item);
            }
            return items;
        };
        folder.loadBankPad = [&editor, slotId] (int bank, int pad)
        {
            post (editor,
                  [slotId, bank, pad] (Editor& live)
                  {
                      const auto file = listedFile (parts::warpBank, bank);
                      if (!file.has_value())
                          return;
                      // The bank is read again here because nothing is kept from the listing. An
                      // invalid sub-part ends the load before the selection moves.
                      const auto padTree = parts::extractSubPart (parts::readPartFile (*file), pad);
                      if (!padTree.isValid())
                          return;
                      makeCurrent (live, slotId);
                      applyTree (live, padTree, live.partAddressFor (parts::warpPad));
                  });
        };
        // When withLoadBank is false the callback stays unset, as on the tame page, which offers
        // single pads out of a bank but not the whole bank.
        if (withLoadBank)
            folder.loadBank = [&editor] (int bank)
            {
                post (editor,
                      [bank] (Editor& live)
                      {
                          // No pad is made current first, since a whole bank is not aimed at the
                          // page's one pad.
                          if (const auto file = listedFile (parts::warpBank, bank); file.has_value())
                              applyBank (live, *file, live.partAddressFor (parts::warpBank));
                      });
            };
    }

    /** An assign whose instance is gone, or whose control the instance's algorithm lacks, drives
        nothing: it is dropped before the slot is stored. */
    void dropStaleAssigns (slot::Slot::Side& side)
    {
        // Walking backwards keeps the indices still to visit valid when an entry is removed. Three
        // assigns are visited as 2, 1, 0, and an empty list never enters the loop.
        for (int i = side.assigns.size(); --i >= 0;)
        {
            const auto& assign = side.assigns.getReference (i);
            const auto* instance = side.findInstance (assign.inst);
            const auto* desc = instance != nullptr ? instance->descriptor() : nullptr;
            // With a controlCount of 2, ranks 0 and 1 stay, while 2 and -1 are dropped. An
            // instance without a descriptor keeps its assigns, because their ranks cannot be
            // checked.
            const bool controlGone = desc != nullptr && !juce::isPositiveAndBelow (assign.rank, desc->controlCount);
            if (instance == nullptr || controlGone)
                side.assigns.remove (i);
        }
    }
} // namespace

// Returns null when the slot table has no entry for the id, so callers must be ready for no page.
std::unique_ptr<ui::FullAreaPage> ShaperAudioProcessorEditor::makeAlgoPage (int slotId)
{
    // The table is filled on first need; afterwards it is refreshed in place, so a page's slot
    // reference stays valid.
    if (curveSide.slotClaims().entries().empty())
        curveSide.slotClaims().resyncSlotTable();
    auto* entry = curveSide.slotClaims().slotEntry (slotId);
    if (entry == nullptr)
        return nullptr;

    // The page gets the table entry itself, not a copy, so its edits are already in the table when
    // the commit callback runs commitPadSlots.
    auto page = std::make_unique<Page> (ui::PadPanel::padHostLabel (slotId), *entry,
                                        [this] (const juce::String& undoName) { commitPadSlots (undoName); });

    // Forgets the preview id left by an earlier page of this pad. Slots beyond padPreviewIds have
    // no preview, and the same range check guards each access.
    if (juce::isPositiveAndBelow (slotId, (int) padPreviewIds.size()))
        padPreviewIds[(size_t) slotId] = {};
    page->onShownAlgo = [this, slotId] (const algo::AlgoDesc* desc)
    {
        // A null descriptor, or one without an id, clears the preview. The id is stored before
        // repaintPad so that the paint can read the new one through padPreviewId.
        if (juce::isPositiveAndBelow (slotId, (int) padPreviewIds.size()))
            padPreviewIds[(size_t) slotId] =
                desc != nullptr && desc->id != nullptr ? juce::String (desc->id) : juce::String();
        padSide.repaintPad (slotId);
    };

    const bool tame = slotId == slot::Slot::tameId;
    // Slots that are neither warp pads nor the tame slot get no folders and no save action, but
    // still get the preview and wheel menu callbacks.
    if (isWarpPad (slotId) || tame)
    {
        if (tame)
        {
            page->ownFolder().title = "TAME PADS";
            page->ownFolder().label = "TAME";
            setPadCallbacks (page->ownFolder(), *this, parts::tame, slotId);
            page->otherFolder().title = "PADS";
            page->otherFolder().label = "All pads";
            setPadCallbacks (page->otherFolder(), *this, parts::warpPad, slotId);
            setBankCallbacks (page->otherFolder(), *this, slotId, false);
        }
        else
        {
            page->ownFolder().title = "PADS";
            page->ownFolder().label = {};
            setPadCallbacks (page->ownFolder(), *this, parts::warpPad, slotId);
            setBankCallbacks (page->ownFolder(), *this, slotId, true);
        }
        // Gives the page the current library revision to compare with one it saw earlier. It is
        // read on each call, not captured here.
        page->partsGeneration = [] { return (int) parts::libraryRevision.load(); };
        page->onSavePad = [this, slotId, tame]
        {
            post (*this,
                  [slotId, tame] (Editor& live)
                  {
                      // The kind and address are worked out only after the pad is current, in the
                      // same order as for loading.
                      makeCurrent (live, slotId);
                      const int kind = tame ? parts::tame : parts::warpPad;
                      savePad (live, kind, live.partAddressFor (kind));
                  });
        };
    }

    // The menu is opened on a later turn through the living editor, like the load and save
    // callbacks, so it does not run inside the page's own event handler.
    page->onWheelMenu = [this, slotId] (int uid, int control)
    { post (*this, [slotId, uid, control] (Editor& live) { live.keyRouter().showWheelMenu (slotId, uid, control); }); };

    if (tame)
        page->showTameOnly();
    return page;
}

// Returns null when no segment is selected, which selectedSegmentIndex reports as a negative
// number. The working slot is pulled first, so the page opens on the pulled state.
std::unique_ptr<ui::FullAreaPage> ShaperAudioProcessorEditor::makeSegmentAlgoPage()
{
    pullSegmentSlot();
    const int segment = curveSide.selectedSegmentIndex();
    if (segment < 0)
        return nullptr;

    // The bytes are the UTF-8 forms of a middle dot and a right arrow. CharPointer_UTF8 is needed
    // because juce::String takes a plain char literal as ASCII.
    const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    const juce::String arrow (juce::CharPointer_UTF8 (" \xe2\x86\x92 "));
    // Segment i joins nodes i and i + 1, both shown counted from one: index 0 reads "SEGMENT 1 PAD
    // · node 1 → 2".
    const auto title = "SEGMENT " + juce::String (segment + 1) + " PAD" + dot + "node " + juce::String (segment + 1) +
                       arrow + juce::String (segment + 2);
    auto page = std::make_unique<Page> (title, workingSegmentSlot,
                                        [this] (const juce::String& undoName) { commitSegmentSlot (undoName); });
    page->setAltTitle ("SEGMENT RING" + dot + "every segment");
    page->setSegmentMode (
        [this]
        {
            // Stage and layer are read each time the page asks, so the answer follows a change of
            // edited stage or layer while the page is open.
            const auto [stage, layer] =
                std::pair<int, int>{ editorState.editedStage(), editorState.editLayerB() ? 1 : 0 };
            // Held until the return value has been computed, so the curve is not read outside the
            // lock.
            ShaperAudioProcessor::EditLock lock (processor);
            return processor.model().curveForEdit (stage, layer).freeSegmentSlots();
        });
    return page;
}

// Stores the slot table as one named undo step and brings the displays up to date. The order
// matters: cleaning the entries comes before writing them, and the undo commit and glide come
// after.
void ShaperAudioProcessorEditor::commitPadSlots (const juce::String& undoName)
{
    // Runs before the table is written, while an algorithm just taken out of the table can still
    // have its op slot in the curve. The reset reads the old control values through that slot.
    resetUnplacedPadControls();
    for (auto& entry : curveSide.slotClaims().entries())
    {
        dropStaleAssigns (entry.main);
        dropStaleAssigns (entry.alt);
    }
    refreshSlotClaims();
    // The hook runs again only while the curve claim is the active one in the dock; another active
    // claim is left as it is.
    if (auto* curve = findDockClaim ("curve");
        curve != nullptr && dockBroker.activeClaim() == curve && curve->onInstall)
        curve->onInstall();
    // The open page draws the same entries whose assigns may just have been dropped.
    if (auto* popup = overlayLayer.getFullAreaPopup())
        popup->repaint();

    // Read before the write, so the glide below is given the stage the table belonged to at that
    // point.
    const int stage = curveSide.slotClaims().getSlotTableStage();
    const bool changed = curveSide.slotClaims().writeSlotTable();
    processor.history().commitUndoTransaction (undoName);
    // A new arrangement of algorithms glides in rather than jumping.
    if (changed)
        processor.glideStageCurves (stage);
    curveSide.checkStaleFrames();
    padSide.syncWarpPadDots();
    curveSide.refreshEditTarget();
    curveEditor.repaint();
}

// Returns the controls of algorithms that sit in no slot to their neutral values, so they do not
// come back with old settings when placed again. It covers the edited layer, and the other one too
// when anyStageUsesChanInd is true.
void ShaperAudioProcessorEditor::resetUnplacedPadControls()
{
    // A peekedStage of 0 or more means a stage is being peeked, and nothing is reset then.
    if (editorState.peekedStage() >= 0)
        return;
    const auto resetEditedLayer = [this]
    {
        // Being placed once is enough: an algorithm on either the main or the alt side of one slot
        // keeps its controls.
        std::set<juce::String> placed;
        for (const auto& entry : curveSide.slotClaims().entries())
            for (const auto* side : { &entry.main, &entry.alt })
                for (const auto& instance : side->instances)
                    placed.insert (instance.algoId);

        const int layer = editorState.editLayerB() ? 1 : 0;
        bool gestureOpen = false;
        for (const auto& desc : algo::registry())
        {
            // Entries without an id and those with a non-zero segmentRecipe are left out, along
            // with the placed ones.
            if (desc.id == nullptr || desc.segmentRecipe != 0 || placed.count (juce::String (desc.id)) != 0)
                continue;
            for (int control = 0; control < desc.controlCount; ++control)
            {
                const auto& param = desc.controls[(size_t) control];
                // The marker says the control has no neutral value, so there is nothing to return
                // it to.
                if (param.hasNeutral != 0 && param.neutral == algo::AlgoParam::noNeutralMarker)
                    continue;
                const float target = param.neutralValue();
                // Starting from the target makes an algorithm without an op slot compare as
                // unchanged, so it is skipped below with no case of its own.
                float current = target;
                {
                    // The inner braces end the lock right after the read, so it is not held while
                    // the gesture opens and the control is set.
                    ShaperAudioProcessor::EditLock lock (processor);
                    if (processor.model().curveForEdit (editorState.editedStage(), layer).opSlotOfAlgo (desc.id) >= 0)
                        current =
                            processor.pads().algoControlValue (editorState.editedStage(), layer, desc.id, control);
                }
                // NaN differs from every number, so without its own test an unreadable value would
                // count as a change.
                if (current == target || std::isnan (current))
                    continue;
                // The gesture opens at the first real change and closes after the loop, so all
                // changes of a layer share one gesture and a pass without changes opens none.
                if (!gestureOpen)
                    processor.pads().beginPadGesture (editorState.editedStage(), layer);
                gestureOpen = true;
                padSide.setCurveAlgoControl (desc.id, control, target);
            }
        }
        if (gestureOpen)
        {
            processor.pads().endPadGesture (editorState.editedStage(), layer);
            curveEditor.repaint();
        }
    };

    resetEditedLayer();
    if (!processor.model().anyStageUsesChanInd())
        return;
    // setCurveAlgoControl takes no layer, so the second pass switches the edited layer. From layer
    // A this resets A, then B, then returns to A; the second switch must stay paired with this one
    // or the user ends up on the other layer.
    editorState.setEditLayerB (!editorState.editLayerB());
    padSide.syncWarpPadDots();
    resetEditedLayer();
    editorState.setEditLayerB (!editorState.editLayerB());
    padSide.syncWarpPadDots();
}

juce::String ShaperAudioProcessorEditor::padPreviewId (int slotId) const
{
    // An id outside the table gives an empty string, the same answer as a pad with no preview.
    return juce::isPositiveAndBelow (slotId, (int) padPreviewIds.size()) ? padPreviewIds[(size_t) slotId]
                                                                         : juce::String();
}

} // namespace shaper
