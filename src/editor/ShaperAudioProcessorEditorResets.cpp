#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

void ShaperAudioProcessorEditor::showResetClusterMenu() {}

juce::PopupMenu ShaperAudioProcessorEditor::buildResetClusterMenu() const
{
    return {};
}

void ShaperAudioProcessorEditor::handleResetClusterMenuResult (int) {}
void ShaperAudioProcessorEditor::resetFromCluster (int, bool) {}
void ShaperAudioProcessorEditor::resetCurve (bool) {}
void ShaperAudioProcessorEditor::resetCurveOf (int) {}

} // namespace shaper
