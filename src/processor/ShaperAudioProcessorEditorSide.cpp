#include "processor/ShaperAudioProcessor.h"

#include "editor/ShaperAudioProcessorEditor.h"

namespace shaper
{

juce::AudioProcessorEditor* ShaperAudioProcessor::createEditor()
{
    return new ShaperAudioProcessorEditor (*this);
}

bool ShaperAudioProcessor::hasEditor() const
{
    return true;
}

void ShaperAudioProcessor::setDisplayStage (int stage) noexcept
{
    if (stage >= 0 && stage < numStages)
        displayStage.store (stage, std::memory_order_relaxed);
}

} // namespace shaper
