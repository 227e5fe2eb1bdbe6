#include "editor/ShaperAudioProcessorEditor.h"

namespace shaper
{

// Pending: the feed's behaviour comes next; these only let the frame tick call the steps.
void ShaperAudioProcessorEditor::prepareAnalysisViews() {}

void ShaperAudioProcessorEditor::followAnalysisIdle() {}

void ShaperAudioProcessorEditor::feedAnalysisViews() {}

void ShaperAudioProcessorEditor::syncScrollScope() {}

void ShaperAudioProcessorEditor::updateScopeVisuals() {}

bool ShaperAudioProcessorEditor::vectorStreamOptional() const noexcept
{
    return false;
}

} // namespace shaper
