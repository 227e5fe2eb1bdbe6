#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

void ShaperAudioProcessorEditor::syncWarpPadDots() {}

void ShaperAudioProcessorEditor::syncMorphPad() {}

juce::Point<float> ShaperAudioProcessorEditor::morphPadPoint() const
{
    return { 0.0f, 3.0f };
}

void ShaperAudioProcessorEditor::setCurveAlgoControl (const char*, int, float) {}

float ShaperAudioProcessorEditor::shownAlgoControlValue (const char*, int)
{
    return 0.0f;
}

void ShaperAudioProcessorEditor::repaintPad (int) {}

juce::String ShaperAudioProcessorEditor::padHostLabel (int)
{
    return {};
}

} // namespace shaper
