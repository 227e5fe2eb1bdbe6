/*
 * Adds the items for saving and applying parts to a menu and carries out the chosen one.
 * addPartsSubmenu files a request under each enabled item's id, and handlePartMenuItem looks the
 * id up and leads either to the save dialog or to applying a file. A warp bank first asks which
 * pads to load and passes the answer on as masks in the target; other kinds apply at once, and
 * both ways end in applyPartTree. clearPartMenuItems belongs before each new menu, so that ids and
 * requests start afresh.
 */
#include "editor/PresetBar.h"
#include "parts/PartApply.h"
#include "parts/PartFiles.h"
#include "parts/PartKinds.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/ImportToggles.h"

namespace shaper::ui
{
namespace
{
    // Everything from this number up counts as a part id, so other items in the same menu need
    // lower ones.
    constexpr int firstPartMenuId = 800000;

    juce::String lowerName (int kind)
    {
        return juce::String (parts::kindInfo (kind).displayName).toLowerCase();
    }
} // namespace

// Both are reset together: if only the counter went back, a placeholder could get an id that still
// has an old request behind it.
void PresetBar::clearPartMenuItems()
{
    partMenuRequests.clear();
    nextPartMenuId = firstPartMenuId;
}

// Can be called several times for one menu, as the ids run on. After a clear, a kind with two
// saved files takes 800000 for saving and 800001 and 800002 for the files; the next call starts at
// 800003.
void PresetBar::addPartsSubmenu (juce::PopupMenu& menu, int kind, const parts::Address& target)
{
    const auto name = lowerName (kind);
    const int saveId = nextPartMenuId++;
    partMenuRequests[saveId] = { kind, target, true, {} };
    menu.addItem (saveId, "Save " + name + " part...");

    juce::PopupMenu apply;
    for (const auto& file : parts::listPartFiles (kind))
    {
        const int id = nextPartMenuId++;
        partMenuRequests[id] = { kind, target, false, file };
        apply.addItem (id, file.getFileNameWithoutExtension());
    }
    if (apply.getNumItems() == 0)
        apply.addItem (nextPartMenuId++, "(no " + name + " parts saved yet)", false); // takes no entry
    menu.addSubMenu ("Apply " + name + " part", apply);
}

// False means the id is not a part's and is still the caller's to handle; true means it is dealt
// with, even if nothing happened.
bool PresetBar::handlePartMenuItem (int id)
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

void PresetBar::promptSavePart (int kind, const parts::Address& target)
{
    const auto name = lowerName (kind);
    auto fields = presetInfoFields (prefillPresetInfo());
    // Put in front of the preset info fields, so the name is asked first.
    fields.insert (fields.begin(), { "name", juce::String ("My ") + parts::kindInfo (kind).displayName, {} });
    juce::Component::SafePointer<PresetBar> self (this);
    dialogs.open ("Save " + name + " part", "Name this " + name + " part:", fields, "SAVE", "CANCEL",
                  [self, kind, target] (int result, juce::AlertWindow& dialog)
                  {
                      const auto info = readPresetFields (dialog);
                      if (result != 1 || self == nullptr || info.name.isEmpty())
                          return;
                      auto& owner = self->processor;
                      // Captured when SAVE is pressed, so the part holds the state of that moment
                      // and not of the dialog's opening.
                      const auto state = parts::stateForParts (owner);
                      const auto capture = parts::kindInfo (kind).capture;
                      const auto payload = capture != nullptr ? capture (owner, state, target) : juce::ValueTree();
                      const auto part = parts::buildPartTree (kind, info.name, {}, target.stage, payload);
                      parts::savePartFile (parts::newPartFile (kind, info.name), part, &info);
                  });
}

// This first read only finds out the kind, which decides whether the pads have to be asked for.
void PresetBar::applyPartFileAsking (const juce::File& file, const parts::Address& target)
{
    if (parts::kindOf (parts::readPartFile (file)) != parts::warpBank)
    {
        applyPartFile (file, target);
        return;
    }
    juce::Component::SafePointer<PresetBar> self (this);
    askImportToggles ("Apply warp bank: " + file.getFileNameWithoutExtension(),
                      [self, file, target] (unsigned layoutPads, unsigned valuePads)
                      {
                          if (self == nullptr)
                              return;
                          // A copy, because the captured target is const inside the lambda; only
                          // the two pad masks differ from it.
                          auto masked = target;
                          masked.layoutPads = layoutPads;
                          masked.valuePads = valuePads;
                          self->applyPartFile (file, masked); // read again: it may have changed meanwhile
                      });
}

// Masks carry one bit per pad in the low four bits. onApply runs only after APPLY; a cancel leaves
// the remembered choice as it was.
void PresetBar::askImportToggles (const juce::String& title, std::function<void (unsigned, unsigned)> onApply)
{
    auto rows = std::make_unique<ui::ImportToggles> (processor.lastLayoutPads() & 15u, processor.lastValuePads() & 15u);
    juce::Component::SafePointer<PresetBar> self (this);
    dialogs.open (
        title, "Which pads to load:", {}, "APPLY", "CANCEL",
        [self, onApply = std::move (onApply)] (int result, juce::AlertWindow& dialog)
        {
            // The rows were moved into the dialog, so they are fetched back from it and not
            // through a pointer kept here.
            auto* toggles = dynamic_cast<ui::ImportToggles*> (dialog.getCustomComponent (0));
            if (toggles == nullptr || result != 1 || self == nullptr)
                return;
            const unsigned layout = toggles->layoutMask();
            // A pad left out keeps its values ticked for when its layout is taken again.
            const unsigned values = toggles->valuesMask() | (~layout & 15u);
            self->processor.setLastPadChoice (layout, values);
            if (onApply)
                onApply (layout, values);
        },
        std::move (rows));
}

void PresetBar::applyPartFile (const juce::File& file, const parts::Address& target)
{
    applyPartTree (parts::readPartFile (file), target);
}

// An invalid tree, such as one from a file that gave no part, ends here without a message.
// partApplied is called only after a successful apply.
void PresetBar::applyPartTree (const juce::ValueTree& part, const parts::Address& target)
{
    if (!part.isValid())
        return;
    juce::String error;
    if (!parts::applyPart (processor, part, target, &error))
        return; // refusals stay silent
    if (services.partApplied)
        services.partApplied();
}

} // namespace shaper::ui
