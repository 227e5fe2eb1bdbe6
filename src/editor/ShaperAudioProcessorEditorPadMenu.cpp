// The pad object menu of the warp pads and the TAME pad, the two pad clipboards (one pad, one
// bank of five), sending copies of pads between stages, and dragging one pad onto another.

#include "editor/ShaperAudioProcessorEditor.h"

#include "chain/algo/AlgoDesc.h"
#include "parts/PartApply.h"
#include "parts/PartFiles.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/SlotSections.h"

#include <algorithm>

namespace shaper
{
namespace
{
    constexpr int tamePad = 6;
    constexpr int warpPadCount = 4;
    // The TAME pad's place among a stage's send items.
    constexpr int tameSendIndex = 4;

    // These ids and the ranges below meet in one result handler, onPadMenuResult. The pad strip's
    // menu shows the bank items too and forwards its ids below 800000 there, except 1, which it
    // keeps for its own reset, so a bank item must not take id 1.
    constexpr int copyPadItem = 1;
    constexpr int pastePadItem = 2;
    constexpr int copyBankItem = 3;
    constexpr int pasteBankItem = 4;
    constexpr int firstSendPadItem = 1000;
    constexpr int lastSendPadItem = 2999;
    // The stride between the send ids of two stages. It must stay above tameSendIndex, or one
    // stage's TAME item would share an id with the next stage's pads. With 8, stage 0 ends at 1004
    // and stage 1 starts at 1008.
    constexpr int sendPadItemsPerStage = 8;
    constexpr int firstSendBankItem = 3000;
    constexpr int firstLoadBankItem = 4000;
    constexpr int firstRollCommand = 700000;
    constexpr int lastRollCommand = 700063;
    constexpr int padRollScope = 1;

    const juce::String clipboardName{ "clipboard" };

    // Pads 4 and 5 are refused: the numbering jumps from the warp pads 0-3 to TAME at 6.
    bool isPadId (int pad) noexcept
    {
        return (pad >= 0 && pad < warpPadCount) || pad == tamePad;
    }

    /** The routing of a pad (0-3 or 6) of a stage: the stored one, else its built-in one. */
    slot::Slot padRouting (ShaperAudioProcessor& processor, int stage, int pad)
    {
        juce::ValueTree routings;
        {
            // The lock covers only the copying. The slots are then read from the private copy, so
            // the edit lock is not held while they are parsed.
            ShaperAudioProcessor::EditLock lock (processor);
            routings = processor.model().slotRoutingTree().createCopy();
        }
        const auto bank = slot::readStageSlots (routings, stage);
        // TAME is pad 6 but sits at index 4 of the stage's slots, so it is mapped before indexing.
        // Other numbers are clamped to 0-3; a 9 would read pad 3.
        return bank[(size_t) (pad == tamePad ? tameSendIndex : juce::jlimit (0, warpPadCount - 1, pad))];
    }

    bool holdsAlgorithm (const slot::Slot& routing)
    {
        // The ALT side counts only while hasAlt is set, so instances on an ALT side that is not in
        // force do not make a pad look filled.
        return !routing.main.instances.isEmpty() || (routing.hasAlt && !routing.alt.instances.isEmpty());
    }
} // namespace

//==============================================================================
// Capturing and pasting

juce::String ShaperAudioProcessorEditor::padSummary (int stage, int pad)
{
    // A refused stage or pad reads the same as a pad without instances. Otherwise the captions are
    // joined, main side first and then ALT: main instances A and B with no ALT give "A + B".
    if (!isStageId (stage) || !isPadId (pad))
        return "empty";
    const auto routing = padRouting (processor, stage, pad);
    juce::StringArray names;
    const auto addNames = [&names] (const slot::Slot::Side& side)
    {
        for (const auto& instance : side.instances)
        {
            const auto* descriptor = instance.descriptor();
            // An instance without a descriptor or caption still adds an entry, so the pad holding
            // it is not summed up as "empty".
            names.add (descriptor != nullptr && descriptor->caption != nullptr ? juce::String (descriptor->caption)
                                                                               : juce::String ("?"));
        }
    };
    addNames (routing.main);
    if (routing.hasAlt)
        addNames (routing.alt);
    return names.isEmpty() ? juce::String ("empty") : names.joinIntoString (" + ");
}

// Fills pads[0] with one part tree per layer: first for layer 0, second for layer 1, the order
// pastePad reads them in. The source text is formed now, so the menu goes on naming the pad as it
// was when copied, even after that pad changes.
ShaperAudioProcessorEditor::PadClipboard ShaperAudioProcessorEditor::capturePad (int stage, int pad)
{
    PadClipboard record;
    record.kind = pad == tamePad ? parts::tame : parts::warpPad;
    // Fetched once and handed to both captures, so the two layers of a record come from the same
    // state.
    const auto state = parts::stateForParts (processor);
    for (int layer = 0; layer < 2; ++layer)
    {
        parts::Address address;
        address.stage = stage;
        address.layer = layer;
        address.pad = pad;
        auto tree = parts::capturePart (processor, state, record.kind, address, clipboardName, {});
        (layer == 0 ? record.pads[0].first : record.pads[0].second) = tree;
    }
    record.source = padHostLabel (pad) + " of " + stagePrefixString (stage) + " (" + padSummary (stage, pad) + ")";
    return record;
}

// A bank record uses two entries: pads[0] holds the bank trees and pads[1] the TAME trees, each
// split by layer like a single pad. The kind says only warpBank, so pastePadBank has to know that
// the second entry is TAME.
ShaperAudioProcessorEditor::PadClipboard ShaperAudioProcessorEditor::capturePadBank (int stage)
{
    PadClipboard record;
    record.kind = parts::warpBank;
    const auto state = parts::stateForParts (processor);
    for (int layer = 0; layer < 2; ++layer)
    {
        parts::Address address;
        address.stage = stage;
        address.layer = layer;
        auto bank = parts::capturePart (processor, state, parts::warpBank, address, clipboardName, {});
        // The address is turned to TAME only after the bank has been captured with the pad left at
        // its default.
        address.pad = tamePad;
        auto tame = parts::capturePart (processor, state, parts::tame, address, clipboardName, {});
        (layer == 0 ? record.pads[0].first : record.pads[0].second) = bank;
        (layer == 0 ? record.pads[1].first : record.pads[1].second) = tame;
    }
    record.source = "the pads of " + stagePrefixString (stage);
    return record;
}

bool ShaperAudioProcessorEditor::pastePad (const PadClipboard& record, int stage, int pad, const juce::String& undoName)
{
    // Nothing is pasted from an empty record or while a stage is being peeked at. The last test
    // compares families: a TAME record on pad 2 gives true against false and is refused, as is a
    // warp pad record on TAME.
    if (!record.pads[0].first.isValid() || editorState.peekedStage() >= 0 || record.kind == parts::warpBank ||
        (record.kind == parts::tame) != (pad == tamePad))
        return false;
    juce::Array<parts::AddressedTree> list;
    for (int layer = 0; layer < 2; ++layer)
    {
        parts::Address address;
        address.stage = stage;
        address.layer = layer;
        address.pad = pad;
        // The address names the target, not the place the tree was captured from; this is what
        // lets one record serve copies to other pads and stages.
        list.add ({ layer == 0 ? record.pads[0].first : record.pads[0].second, address });
    }
    // Both layers go over in one call under one undo name. When it fails, the refresh is skipped.
    if (!parts::applyParts (processor, list, undoName))
        return false;
    afterPadEdit();
    return true;
}

bool ShaperAudioProcessorEditor::pastePadBank (const PadClipboard& record, int stage, const juce::String& undoName)
{
    if (!record.pads[0].first.isValid() || editorState.peekedStage() >= 0 || record.kind != parts::warpBank)
        return false;
    // The list gets four entries: bank and TAME for layer 0, then the same two for layer 1. They
    // are applied together so that the bank does not arrive without its TAME pad.
    juce::Array<parts::AddressedTree> list;
    for (int layer = 0; layer < 2; ++layer)
    {
        parts::Address address;
        address.stage = stage;
        address.layer = layer;
        list.add ({ layer == 0 ? record.pads[0].first : record.pads[0].second, address });
        address.pad = tamePad;
        list.add ({ layer == 0 ? record.pads[1].first : record.pads[1].second, address });
    }
    if (!parts::applyParts (processor, list, undoName))
        return false;
    afterPadEdit();
    return true;
}

//==============================================================================
// Moving pads within a stage

void ShaperAudioProcessorEditor::copyPadInStage (int stage, int from, int to)
{
    // A peeked stage or a copy the processor refuses ends here, before the undo transaction is
    // committed, so no step is recorded for a copy that did not happen.
    if (editorState.peekedStage() >= 0 || !processor.pads().copyPad (stage, from, to))
        return;
    // The slot table follows one stage only and needs reading again just when that stage was
    // edited.
    if (stage == slotTableStage)
        resyncSlotTable();
    syncWarpPadDots();
    processor.history().commitUndoTransaction ("Copy pad");
    checkStaleFrames();
}

void ShaperAudioProcessorEditor::movePadOnto (int stage, int from, int to, bool copy)
{
    // TAME is number 6 and fails the range test, so only the warp pads 0-3 can be dragged onto
    // each other.
    if (from == to || from < 0 || from >= warpPadCount || to < 0 || to >= warpPadCount)
        return;
    // Moving and swapping are the same exchange and differ only in the undo name. The target's
    // routing is read before the swap, because afterwards that pad holds what came from the
    // source.
    if (copy)
        copyPadInStage (stage, from, to);
    else
        swapPadsNamed (stage, from, to, holdsAlgorithm (padRouting (processor, stage, to)) ? "Swap pads" : "Move pad");
}

void ShaperAudioProcessorEditor::swapPadsNamed (int stage, int a, int b, const juce::String& undoName)
{
    if (editorState.peekedStage() >= 0 || !processor.pads().swapPads (stage, a, b))
        return;
    if (stage == slotTableStage)
        resyncSlotTable();
    syncWarpPadDots();
    processor.history().commitUndoTransaction (undoName);
    checkStaleFrames();
}

void ShaperAudioProcessorEditor::wireWarpPadDrops()
{
    // Lights the target and clears the other pads; -1 clears them all. The source pad never lights
    // up, and a pad is repainted only when its state changes, since this runs on every drag event.
    const auto highlightOnly = [this] (int target)
    {
        for (int pad = 0; pad < warpPadCount; ++pad)
        {
            auto& control = warpPads[(size_t) pad];
            const bool on = pad == target && target != padDrop.source;
            if (control.options().highlight != on)
            {
                control.options().highlight = on;
                control.repaint();
            }
        }
    };
    for (int pad = 0; pad < warpPadCount; ++pad)
    {
        auto& control = warpPads[(size_t) pad];
        // The modifier state is kept from the press, so a drag begun with Ctrl or Alt stays a copy
        // even if the key is let go before the drop.
        control.callbacks().onButtonPress = [this, pad] (const juce::MouseEvent& event) {
            padDrop = { pad, event.mods.isCtrlDown() || event.mods.isAltDown() };
        };
        // The highlighting lambda is captured by value because these callbacks outlive this
        // method.
        control.callbacks().onButtonDrag = [this, highlightOnly] (const juce::MouseEvent& event)
        { highlightOnly (warpPadAt (event.getScreenPosition())); };
        control.callbacks().onButtonRelease = [this, highlightOnly] (const juce::MouseEvent& event)
        {
            highlightOnly (-1);
            const int target = warpPadAt (event.getScreenPosition());
            const bool copy = padDrop.copy || event.mods.isCtrlDown() || event.mods.isAltDown();
            // Taken out before padDrop is reset on the next line, which would lose it.
            const int source = padDrop.source;
            padDrop = {};
            // A plain click releases over its own pad, and a drop outside the pads gives -1;
            // neither edits anything.
            if (target < 0 || target == source || source < 0)
                return;
            movePadOnto (editorState.editedStage(), source, target, copy);
            setSelectedPad (target);
        };
    }
}

// Works in screen coordinates, because the mouse events come from the pad where the drag began
// while the pointer may be over another. Hidden pads cannot be hit.
int ShaperAudioProcessorEditor::warpPadAt (juce::Point<int> screen)
{
    for (int pad = 0; pad < warpPadCount; ++pad)
        if (warpPads[(size_t) pad].isVisible() && warpPads[(size_t) pad].getScreenBounds().contains (screen))
            return pad;
    return -1;
}

// The target is not stored on its own; it is read back from the highlight flags that the drag
// callbacks set.
int ShaperAudioProcessorEditor::getPadDropTarget() const noexcept
{
    for (int pad = 0; pad < warpPadCount; ++pad)
        if (warpPads[(size_t) pad].options().highlight)
            return pad;
    return -1;
}

void ShaperAudioProcessorEditor::afterPadEdit()
{
    // Pasted part trees change what the pads, the edit target and the curve show, and may make
    // frames saved with the old arrangement stale.
    syncWarpPadDots();
    refreshEditTarget();
    curveEditor.repaint();
    checkStaleFrames();
}

//==============================================================================
// The menu

void ShaperAudioProcessorEditor::addPadBankMenu (juce::PopupMenu& menu, int stage)
{
    const bool free = editorState.peekedStage() < 0;
    const auto& bank = padClipboards[1];
    const bool bankHeld = bank.pads[0].first.isValid();
    juce::PopupMenu sub;
    sub.addItem (copyBankItem, "Copy pad bank (4 pads + TAME)", free);
    sub.addItem (pasteBankItem, bankHeld ? "Paste pad bank (" + bank.source + ")" : juce::String ("Paste pad bank"),
                 free && bankHeld);

    juce::PopupMenu sendTo, loadFrom;
    for (const int other : stageSide.existingCells())
    {
        if (other == stage)
            continue;
        // The stage number is added to the base id: stage 2 is 3002 for sending and 4002 for
        // loading, which onPadMenuResult turns back into the stage by subtraction.
        sendTo.addItem (firstSendBankItem + other, stagePrefixString (other), free);
        loadFrom.addItem (firstLoadBankItem + other, stagePrefixString (other), free);
    }
    const bool others = sendTo.getNumItems() > 0;
    sub.addSubMenu ("Send pad bank to stage", sendTo, others);
    sub.addSubMenu ("Load pad bank from stage", loadFrom, others);
    menu.addSubMenu ("Pad bank", sub);
}

juce::PopupMenu ShaperAudioProcessorEditor::buildPadObjectMenu (int pad)
{
    const int stage = editorState.editedStage();
    const bool free = editorState.peekedStage() < 0;
    const bool tame = pad == tamePad;
    const auto& clip = padClipboards[0];
    const bool clipHeld = clip.pads[0].first.isValid();

    juce::PopupMenu menu;
    menu.addSectionHeader (padHostLabel (pad) + ": " + padSummary (stage, pad));
    menu.addItem (copyPadItem, "Copy pad", free);
    // Greyed out under the same conditions by which pastePad would refuse: a peeked stage, an
    // empty clipboard, or a clip of the other family.
    menu.addItem (pastePadItem, clipHeld ? "Paste pad (" + clip.source + ")" : juce::String ("Paste pad"),
                  free && clipHeld && (clip.kind == parts::tame) == tame);

    // One submenu per present stage, the edited one first, each with the pads of the same family.
    juce::PopupMenu sendCopy;
    auto stages = stageSide.existingCells();
    // Removed first so that putting the edited stage in front does not list it twice.
    stages.erase (std::remove (stages.begin(), stages.end(), stage), stages.end());
    stages.insert (stages.begin(), stage);
    for (const int target : stages)
    {
        juce::PopupMenu pads;
        for (const int other : tame ? std::vector<int>{ tamePad } : std::vector<int>{ 0, 1, 2, 3 })
        {
            // The pad itself is no target. For TAME this leaves the edited stage without items, so
            // its submenu is dropped below.
            if (target == stage && other == pad)
                continue;
            const int index = other == tamePad ? tameSendIndex : other;
            // The id packs stage and index: pad 3 of stage 2 is 1000 + 8 * 2 + 3 = 1019, and TAME
            // there is 1020.
            pads.addItem (firstSendPadItem + sendPadItemsPerStage * target + index,
                          padHostLabel (other) + "  (" + padSummary (target, other) + ")", free);
        }
        if (pads.getNumItems() > 0)
            sendCopy.addSubMenu (stagePrefixString (target) + (target == stage ? "  (this stage)" : ""), pads);
    }
    menu.addSubMenu ("Send a copy to", sendCopy, sendCopy.getNumItems() > 0);
    menu.addSeparator();

    if (!tame)
    {
        juce::PopupMenu roll;
        padSide.addRollItems (roll, padRollScope, stage, pad);
        menu.addSubMenu ("Randomize", roll);
        menu.addSeparator();
    }
    addPadBankMenu (menu, stage);
    return menu;
}

void ShaperAudioProcessorEditor::showPadObjectMenu (int pad, juce::Point<int> screenPos)
{
    if (!isPadId (pad))
        return;
    if (pad < 4)
        setSelectedPad (pad);       // the warp pad asked about becomes the one the part actions address
    juce::ignoreUnused (screenPos); // the pad is right-clicked there: the menu opens at the mouse
    showEditorMenu (
        buildPadObjectMenu (pad), *this,
        [pad] (ShaperAudioProcessorEditor& editor, int id) { editor.onPadMenuResult (pad, id); }, true);
}

void ShaperAudioProcessorEditor::onPadMenuResult (int pad, int id)
{
    const int stage = editorState.editedStage();
    if (id <= 0)
        return;
    // The roll ids lie far above the menu's own ranges, and padSide both adds and runs them, so
    // they are handed on undecoded.
    if (id >= firstRollCommand && id <= lastRollCommand)
    {
        padSide.runRollCommand (id, stage, pad);
        return;
    }
    if (id == copyPadItem)
    {
        auto captured = capturePad (stage, pad);
        padClipboards[0] = captured;
    }
    else if (id == pastePadItem)
    {
        pastePad (padClipboards[0], stage, pad, "Paste pad");
    }
    else if (id == copyBankItem)
    {
        auto captured = capturePadBank (stage);
        padClipboards[1] = captured;
    }
    else if (id == pasteBankItem)
    {
        pastePadBank (padClipboards[1], stage, "Paste pad bank");
    }
    else if (id >= firstSendPadItem && id <= lastSendPadItem)
    {
        // A copy taken afresh: the pad clipboard keeps what it held.
        const int target = (id - firstSendPadItem) / sendPadItemsPerStage;
        // Undoes the packing of buildPadObjectMenu: 1019 leaves 19, so 19 / 8 is stage 2 and 19 %
        // 8 is pad 3.
        const int index = (id - firstSendPadItem) % sendPadItemsPerStage;
        // The id range has room for 250 stages and eight indices each, so values beyond the real
        // stages or past TAME's index 4 are dropped.
        if (target >= numStages || index > tameSendIndex)
            return;
        pastePad (capturePad (stage, pad), target, index == tameSendIndex ? tamePad : index,
                  "Send pad to " + stagePrefixString (target));
    }
    else if (id >= firstSendBankItem && id < firstSendBankItem + numStages)
    {
        const int target = id - firstSendBankItem;
        // Sending captures the edited stage and pastes into the chosen one; loading below runs the
        // other way. Neither touches the bank clipboard.
        pastePadBank (capturePadBank (stage), target, "Send pad bank to " + stagePrefixString (target));
    }
    else if (id >= firstLoadBankItem && id < firstLoadBankItem + numStages)
    {
        const int source = id - firstLoadBankItem;
        pastePadBank (capturePadBank (source), stage, "Load pad bank from " + stagePrefixString (source));
    }
}

} // namespace shaper
