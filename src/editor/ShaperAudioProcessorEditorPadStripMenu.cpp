// The pad strip's context menu (warp bank parts, the warp value reset, the pad bank clipboard and
// the stage randomiser), the question whether a pad or the whole bank is saved, and the algorithm
// page's save.

#include "editor/ShaperAudioProcessorEditor.h"

#include "parts/PartKinds.h"
#include "parts/WarpValues.h"
#include "processor/ShaperAudioProcessor.h"

namespace shaper
{
namespace
{
    constexpr int resetWarpValuesItem = 1;
    constexpr int firstPartItem = 800000;
    constexpr int stageRollScope = 2;
    // A press this far outside the pads still counts as on the strip.
    constexpr int stripReach = 8;
} // namespace

juce::Rectangle<int> ShaperAudioProcessorEditor::padStripArea() const
{
    juce::Rectangle<int> strip;
    for (const auto& pad : warpPads)
    {
        if (!pad.isShowing())
            continue;
        const auto area = content.getLocalArea (&pad, pad.getLocalBounds());
        strip = strip.isEmpty() ? area : strip.getUnion (area);
    }
    return strip;
}

juce::PopupMenu ShaperAudioProcessorEditor::buildPadStripMenu()
{
    const int stage = editorState.editedStage();
    presetLibraryBar.clearPartMenuItems();
    parts::Address bank;
    bank.stage = stage;
    bank.layer = editorState.editLayerB() ? 1 : 0;
    bank.pad = juce::jlimit (0, 3, editorState.selectedPad());

    juce::PopupMenu menu;
    presetLibraryBar.addPartsSubmenu (menu, parts::warpBank, bank);
    menu.addSeparator();
    menu.addItem (resetWarpValuesItem, "Reset all warp values", !parts::warpValuesAreDefault (processor, stage));
    menu.addSeparator();
    addPadBankMenu (menu, stage);

    juce::PopupMenu roll;
    padSide.addRollItems (roll, stageRollScope, stage, 0);
    menu.addSubMenu ("Randomize stage", roll);
    return menu;
}

bool ShaperAudioProcessorEditor::showPadStripMenu (const juce::MouseEvent& event)
{
    const auto strip = padStripArea();
    if (strip.isEmpty() || !strip.expanded (stripReach).contains (event.getPosition()))
        return false;
    const int stage = editorState.editedStage(); // the result acts on the stage edited now
    showEditorMenu (
        buildPadStripMenu(), content,
        [stage] (ShaperAudioProcessorEditor& editor, int id) { editor.handlePadStripMenuResult (stage, id); }, true);
    return true;
}

void ShaperAudioProcessorEditor::handlePadStripMenuResult (int stage, int id)
{
    if (id <= 0)
        return;
    if (id == resetWarpValuesItem)
    {
        if (parts::resetWarpValuesStep (processor, stage))
            refreshPadWidgets();
        return;
    }
    if (id < firstPartItem)
    {
        onPadMenuResult (0, id);
        return;
    }
    presetLibraryBar.handlePartMenuItem (id);
}

void ShaperAudioProcessorEditor::promptSavePadOrBank (const parts::Address& target)
{
    juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
    auto* dialog = dialogHost.open ("Save", "Save this pad, or the whole bank (all four pads)?", {}, "THIS PAD", {},
                                    [self, target] (int result, juce::AlertWindow&)
                                    {
                                        if (self == nullptr || (result != 1 && result != 2))
                                            return;
                                        const int kind = result == 1 ? parts::warpPad : parts::warpBank;
                                        // The naming dialog opens from a later call, once this one is gone.
                                        juce::MessageManager::callAsync (
                                            [self, kind, target]
                                            {
                                                if (self != nullptr)
                                                    self->presetLibraryBar.promptSavePart (kind, target);
                                            });
                                    });
    if (dialog == nullptr)
        return;
    // "WHOLE BANK" answers no key and sits between the two others.
    dialog->addButton ("WHOLE BANK", 2);
    dialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
}

void ShaperAudioProcessorEditor::savePartFromPage (int kind, const parts::Address& target)
{
    if (kind == parts::tame)
        presetLibraryBar.promptSavePart (kind, target);
    else
        promptSavePadOrBank (target);
}

} // namespace shaper
