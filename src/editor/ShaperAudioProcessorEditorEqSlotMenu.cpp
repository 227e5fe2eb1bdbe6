#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{
namespace
{
    constexpr int releaseSlotId = 100;
    constexpr int eqSlotCount = 16;
} // namespace

juce::PopupMenu ShaperAudioProcessorEditor::buildEqSlotMenu (int side, int node)
{
    auto& pools = processor.pools();
    const int current = pools.eqSlotOf (side, node);
    juce::PopupMenu menu;
    for (int slot = 0; slot < eqSlotCount; ++slot)
        menu.addItem (slot + 1, pools.eqSlotLabel (slot), true, slot == current);
    menu.addSeparator();
    menu.addItem (releaseSlotId, "No slot (free this node's)", current >= 0, false);
    return menu;
}

void ShaperAudioProcessorEditor::assignCurveHostSlot (bool nodePool, int index, int layer, int slot)
{
    // A locked claim outlives a curve step's restore, so the claim is a step of the whole state,
    // as an EQ node's is.
    processor.history().runWholeStateStep (hostSlotStep,
                                           [this, nodePool, index, layer, slot]
                                           {
                                               processor.pools().assignCurveSlot (nodePool, editorState.editedStage(),
                                                                                  index, layer, slot);
                                               return true;
                                           });
}

void ShaperAudioProcessorEditor::onEqSlotMenuResult (int side, int node, int result)
{
    if (result != releaseSlotId && (result < 1 || result > eqSlotCount))
        return;
    // Assigning takes the slot from whichever node held it. A curve step's restore keeps locked
    // claims, so the claim is recorded as a step of the whole state.
    const int slot = result == releaseSlotId ? -1 : result - 1;
    processor.history().runWholeStateStep ("EQ host slot",
                                           [this, side, node, slot]
                                           {
                                               processor.pools().assignEqSlot (side, node, slot);
                                               return true;
                                           });
    if (slotClaimRefresh)
        slotClaimRefresh();
    repaint();
}

void ShaperAudioProcessorEditor::showEqSlotMenu (int side, int node)
{
    showEditorMenu (buildEqSlotMenu (side, node), spectrumOverlay,
                    [side, node] (ShaperAudioProcessorEditor& editor, int result)
                    { editor.onEqSlotMenuResult (side, node, result); });
}

} // namespace shaper
