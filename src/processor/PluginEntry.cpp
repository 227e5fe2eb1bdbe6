#include "processor/ShaperAudioProcessor.h"

// Entry point of both deliverables: the VST3 component and the stand-alone holder call it.
// The processor type is over-aligned, so plain new picks the matching aligned allocation and the
// host wrapper's delete through the base class releases it the same way.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new shaper::ShaperAudioProcessor();
}
