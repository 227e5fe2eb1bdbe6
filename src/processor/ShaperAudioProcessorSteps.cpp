// Steps of the tick, prepare and the renderer whose work belongs to the curve model, the audio
// clock, the link state and the audio-rate algorithms. Each keeps its place
// in the order; until that work is part of the processor a step does nothing.

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

// Tick (message thread)
void ShaperAudioProcessor::syncSlotPoolNodes() {}

// Engine step (audio thread; the model work only offline, inside the handshake)

} // namespace shaper
