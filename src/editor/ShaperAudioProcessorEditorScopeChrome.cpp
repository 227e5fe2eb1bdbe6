#include "editor/ShaperAudioProcessorEditor.h"

namespace shaper
{

void ShaperAudioProcessorEditor::cycleScrollScopeHeight()
{
    editorState.setScopeMode ((editorState.scopeMode() + 1) % 3);
    layoutScopeArea();
}

void ShaperAudioProcessorEditor::closeTransientPopups()
{
    keyRouting.hidePads();
    overlayLayer.dismissFullAreaPopup();
    if (frameGridEditor != nullptr)
        frameGridEditor->setVisible (false);
}

} // namespace shaper
