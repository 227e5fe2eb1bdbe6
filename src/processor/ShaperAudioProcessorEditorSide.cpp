/*
 * Reports that an editor exists and builds it on request, setting the host flag and installing the
 * XY control services before construction.
 */
#include "processor/ShaperAudioProcessor.h"

#include "editor/ShaperAudioProcessorEditor.h"
#include "editor/XYControlServices.h"

namespace shaper
{

juce::AudioProcessorEditor* ShaperAudioProcessor::createEditor()
{
    hostSetUp.store (true, std::memory_order_relaxed);
    ui::installXYControlServices();
    return new ShaperAudioProcessorEditor (*this);
}

bool ShaperAudioProcessor::hasEditor() const
{
    return true;
}

} // namespace shaper
