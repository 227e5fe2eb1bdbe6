#include "processor/ShaperAudioProcessor.h"

#include "editor/ShaperAudioProcessorEditor.h"

namespace shaper
{

juce::AudioProcessorEditor* ShaperAudioProcessor::createEditor()
{
    hostSetUp.store (true, std::memory_order_relaxed);
    return new ShaperAudioProcessorEditor (*this);
}

bool ShaperAudioProcessor::hasEditor() const
{
    return true;
}

} // namespace shaper
