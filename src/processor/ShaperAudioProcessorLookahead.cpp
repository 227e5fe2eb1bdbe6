// The lookahead rings' listener of ShaperAudioProcessor: a stage's "look" or "scSrc" change on the
// message thread makes the rings at once (the rings themselves are the audio engine's).

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

void ShaperAudioProcessor::CtcRingListener::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Off the message thread (a host applies automation on its render thread, in a block or just
    // before one) nothing is made: the rings take a lock and memory, and the next tick makes them.
    if (!processor.onMessageThread()) // Thread guard: refused off the message thread.
        return;
    juce::ignoreUnused (parameterID, newValue);
    processor.renderEngine.ensureLookaheadRings (false);
}

} // namespace shaper
