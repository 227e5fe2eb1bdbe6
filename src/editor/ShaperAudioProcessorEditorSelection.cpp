#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

void ShaperAudioProcessorEditor::selectStage (int) {}

void ShaperAudioProcessorEditor::peekStage (int) {}

ShaperAudioProcessorEditor::OverlayTarget ShaperAudioProcessorEditor::overlayTargetFor (int stage) const noexcept
{
    return { stage, preSideShown && isStageId (stage) };
}

void ShaperAudioProcessorEditor::retargetOverlayToEditedStage() {}

void ShaperAudioProcessorEditor::focusDetailEq (int) {}

void ShaperAudioProcessorEditor::showOverlayTarget (int) {}

void ShaperAudioProcessorEditor::setPreEqView (bool on)
{
    preSideShown = on;
}

void ShaperAudioProcessorEditor::syncDetailEqButtons() {}

} // namespace shaper
