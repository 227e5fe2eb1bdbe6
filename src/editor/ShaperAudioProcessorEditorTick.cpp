#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

void ShaperAudioProcessorEditor::renderClockTick (double elapsedMs)
{
    tickFrame (elapsedMs, juce::Time::getMillisecondCounterHiRes());
}

void ShaperAudioProcessorEditor::tickFrame (double, double)
{
    checkStaleFrames();
}

void ShaperAudioProcessorEditor::syncScopeWindowToTempo() {}

void ShaperAudioProcessorEditor::refreshCeilingButton() {}

void ShaperAudioProcessorEditor::refreshQualityBox() {}

} // namespace shaper
