// The factory default is the state of a freshly made processor: the one place the history makes
// an instance of its own.

#include "processor/history/History.h"

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

const juce::MemoryBlock& History::factoryDefaultState()
{
    // A function-local static is made once even when two threads ask first at the same time.
    static const juce::MemoryBlock state = []
    {
        // The type is over-aligned, so new allocates it as the creation function does.
        const auto fresh = std::make_unique<ShaperAudioProcessor>();
        juce::MemoryBlock bytes;
        fresh->getStateInformation (bytes);
        return bytes;
    }();
    return state;
}

} // namespace shaper
