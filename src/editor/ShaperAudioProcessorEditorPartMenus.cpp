/*
 * Puts save and apply entries for parts into the editor's popup menus and carries out the one
 * picked. Building a submenu files a request under each usable item id; the handler looks the id
 * up in that shared map and either opens the save dialog or applies the stored file. A warp bank
 * asks first which pads to load, while the other kinds go straight to the processor. After a
 * successful apply the pad widgets and the curve editor are brought up to date.
 */
#include "editor/ShaperAudioProcessorEditor.h"
#include "parts/PartApply.h"
#include "parts/PartFiles.h"
#include "parts/PartKinds.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/ImportToggles.h"

#include <algorithm>

namespace shaper
{
namespace
{
    // Ids from here up belong to part items, so whatever else shares a menu with them needs ids
    // below 800000.
    constexpr int firstPartMenuId = 800000;
    // The tame kind is addressed by this fixed pad number, whichever pad is selected.
    constexpr int tamePad = 6;

    juce::String lowerName (int kind)
    {
        return juce::String (parts::kindInfo (kind).displayName).toLowerCase();
    }
} // namespace

// The map and the counter restart together, so ids handed out earlier lose their meaning. Clearing
// while a menu is still open would make its pick find no entry, or one filed later under the same
// id.
void ShaperAudioProcessorEditor::clearPartMenuItems()
{
    partMenuRequests.clear();
    nextPartMenuId = firstPartMenuId;
}

// May be called for several kinds in one menu, because the counter runs on between calls. With two
// saved files right after a clear, the save item gets 800000 and the files 800001 and 800002; the
// next kind starts at 800003.
void ShaperAudioProcessorEditor::addPartsSubmenu (juce::PopupMenu& menu, int kind, const parts::Address& target)
{
    const auto name = lowerName (kind);
    const int saveId = nextPartMenuId++;
    // The target is stored with the item, so a pick acts on the place that was addressed when the
    // menu was built, even if the selection has moved since.
    partMenuRequests[saveId] = { kind, target, true, {} };
    menu.addItem (saveId, "Save " + name + " part...");

    juce::PopupMenu apply;
    for (const auto& file : parts::listPartFiles (kind))
    {
        const int id = nextPartMenuId++;
        partMenuRequests[id] = { kind, target, false, file };
        apply.addItem (id, file.getFileNameWithoutExtension());
    }
    // JUCE greys out a submenu that has no items; the disabled row keeps it open to view and says
    // why there is nothing to pick.
    if (apply.getNumItems() == 0)
        apply.addItem (nextPartMenuId++, "(no " + name + " parts saved yet)", false); // takes no entry
    menu.addSubMenu ("Apply " + name + " part", apply);
}

// The result says whether the id belongs to the part items, not whether something was done. False
// leaves the id to other handlers, and that includes the 0 of a dismissed menu.
bool ShaperAudioProcessorEditor::handlePartMenuItem (int id)
{
    if (id < firstPartMenuId)
        return false;
    const auto found = partMenuRequests.find (id);
    if (found == partMenuRequests.end())
        return true; // a part id without an entry (a placeholder) is swallowed
    // Copied: the dialog or apply below may rebuild the map.
    const auto request = found->second;
    if (request.save)
        promptSavePart (request.kind, request.target);
    else
        applyPartFileAsking (request.file, request.target);
    return true;
}

// Describes the place a part is taken from or put to. The selected pad is held to 0 to 3, so a
// selection of 6 gives 3 and -1 gives 0. Only the segment kind fills in segments, and it then
// returns at least one.
parts::Address ShaperAudioProcessorEditor::partAddressFor (int kind)
{
    parts::Address address;
    address.stage = editorState.editedStage();
    address.layer = editorState.editLayerB() ? 1 : 0;
    address.pad = kind == parts::tame ? tamePad : juce::jlimit (0, 3, editorState.selectedPad());
    if (kind != parts::segment)
        return address;

    // An explicit selection wins; without one the segment under the pointer is used, then the
    // editor's current segment, then segment 0.
    address.segments = curveEditor.selectedSegments();
    if (address.segments.empty())
    {
        int segment = -1;
        const auto* curve = curveEditor.curveModel();
        // A segment lies between two neighbouring nodes, so fewer than two nodes offer nothing to
        // search.
        if (curve != nullptr && curve->nodes.size() >= 2)
        {
            const auto pointer = readCurvePointer ? readCurvePointer() : curveEditor.getMouseXYRelative().toFloat();
            // Clamped to the shown domain, so that a pointer beyond the edge still hits an end
            // segment: with a mirrored domain -0.2 becomes 0.
            const float x = juce::jlimit (curveEditor.getView().mirroredDomain ? 0.0f : -1.0f, 1.0f,
                                          curveEditor.screenToCurve (pointer).x);
            // Both ends of a segment count as inside and the first match ends the loop. With nodes
            // at -1, 0 and 1, an x of exactly 0 gives segment 0, not 1.
            for (int i = 0; i + 1 < (int) curve->nodes.size() && segment < 0; ++i)
                if (curveEditor.displayedNodeX (i) <= x && x <= curveEditor.displayedNodeX (i + 1))
                    segment = i;
        }
        if (segment < 0)
            segment = std::max (curveEditor.getCurrentSegment(), 0);
        address.segments.push_back (segment);
    }
    address.segment = address.segments.front();
    return address;
}

// The target is fixed when the dialog opens, but the state is captured only on confirmation, so
// changes made in between are part of what is saved.
void ShaperAudioProcessorEditor::promptSavePart (int kind, const parts::Address& target)
{
    const auto name = lowerName (kind);
    auto fields = presetInfoFields (prefillPresetInfo());
    fields.insert (fields.begin(), { "name", juce::String ("My ") + parts::kindInfo (kind).displayName, {} });
    juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
    openDialog ("Save " + name + " part", "Name this " + name + " part:", fields, "SAVE", "CANCEL",
                [self, kind, target] (int result, juce::AlertWindow& dialog)
                {
                    const auto info = readPresetFields (dialog);
                    // Result 1 is the confirm button. The name arrives trimmed, so one made of
                    // spaces alone counts as empty and saves nothing.
                    if (result != 1 || self == nullptr || info.name.isEmpty())
                        return;
                    auto& owner = self->processor;
                    const auto state = parts::stateForParts (owner);
                    const auto capture = parts::kindInfo (kind).capture;
                    // A kind without a capture function is saved with an invalid, empty tree as
                    // its payload.
                    const auto payload = capture != nullptr ? capture (owner, state, target) : juce::ValueTree();
                    const auto part = parts::buildPartTree (kind, info.name, {}, target.stage, payload);
                    parts::savePartFile (parts::newPartFile (kind, info.name), part, &info);
                });
}

// The file is read here only to learn its kind; applyPartFile reads it for the actual apply.
void ShaperAudioProcessorEditor::applyPartFileAsking (const juce::File& file, const parts::Address& target)
{
    if (parts::kindOf (parts::readPartFile (file)) != parts::warpBank)
    {
        applyPartFile (file, target);
        return;
    }
    juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
    askImportToggles ("Apply warp bank: " + file.getFileNameWithoutExtension(),
                      [self, file, target] (unsigned layoutPads, unsigned valuePads)
                      {
                          if (self == nullptr)
                              return;
                          // Captures are const inside this lambda, so the pad masks go into a copy
                          // of the target.
                          auto masked = target;
                          masked.layoutPads = layoutPads;
                          masked.valuePads = valuePads;
                          self->applyPartFile (file, masked); // read again: it may have changed meanwhile
                      });
}

// Both masks hold one bit per pad in the low four bits, and the rows start from the choice made
// last time.
void ShaperAudioProcessorEditor::askImportToggles (const juce::String& title,
                                                   std::function<void (unsigned, unsigned)> onApply)
{
    auto rows = std::make_unique<ui::ImportToggles> (processor.lastLayoutPads() & 15u, processor.lastValuePads() & 15u);
    juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
    openDialog (
        title, "Which pads to load:", {}, "APPLY", "CANCEL",
        [self, onApply = std::move (onApply)] (int result, juce::AlertWindow& dialog)
        {
            // The rows were moved into openDialog, so they are found again through the dialog, as
            // its first custom component.
            auto* toggles = dynamic_cast<ui::ImportToggles*> (dialog.getCustomComponent (0));
            if (toggles == nullptr || result != 1 || self == nullptr)
                return;
            // With layout 5 and ticked values 1, the left-out pads are ~5 & 15 = 10, so values
            // becomes 1 | 10 = 11. The callback receives this widened mask too.
            const unsigned layout = toggles->layoutMask();
            // A pad left out keeps its values ticked for when its layout is taken again.
            const unsigned values = toggles->valuesMask() | (~layout & 15u);
            self->processor.setLastPadChoice (layout, values);
            if (onApply)
                onApply (layout, values);
        },
        std::move (rows));
}

void ShaperAudioProcessorEditor::applyPartFile (const juce::File& file, const parts::Address& target)
{
    applyPartTree (parts::readPartFile (file), target);
}

// An invalid tree is ignored, and the widgets are refreshed only once the processor has accepted
// the part.
void ShaperAudioProcessorEditor::applyPartTree (const juce::ValueTree& part, const parts::Address& target)
{
    if (!part.isValid())
        return;
    juce::String error;
    if (!parts::applyPart (processor, part, target, &error))
        return; // refusals stay silent
    refreshPadWidgets();
    checkStaleFrames();
}

// JUCE calls resized by itself only when the size changes, so it is called directly here to redo
// the layout within unchanged bounds.
void ShaperAudioProcessorEditor::refreshPadWidgets()
{
    syncWarpPadDots();
    refreshEditTarget();
    // Laid out in place: the curve editor keeps its bounds in the content area.
    curveEditor.resized();
    curveEditor.repaint();
}

} // namespace shaper
