// The editor's hand on the edited stage's pad: while held, the processor keeps the pad's
// host-automatable lanes in an open change gesture. Only one hold is registered at a time, so
// moving it to another stage or side first lets go of the old one. Also the stage colour lookup.

#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"
#include "ui/DefaultStageColour.h"

namespace shaper
{

void ShaperAudioProcessorEditor::watchEditedStage()
{
    unwatchEditedStage();
    watchedStage = editorState.editedStage();
    watchedSide = editorState.editLayerB() ? 1 : 0;
    processor.pads().beginPadGesture (watchedStage, watchedSide);
}

void ShaperAudioProcessorEditor::unwatchEditedStage()
{
    if (watchedStage < 0)
        return;
    processor.pads().endPadGesture (watchedStage, watchedSide);
    watchedStage = -1;
    watchedSide = 0;
}

std::uint32_t ShaperAudioProcessorEditor::stageColour (int stage) const
{
    if (isStageId (stage))
        if (const auto own = processor.editorSide().uiProperties().stageColours[(size_t) stage]; own != 0)
            return own;
    return ui::defaultStageColour (stage);
}

} // namespace shaper
