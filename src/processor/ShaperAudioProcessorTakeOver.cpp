// The audio side's take-over of ShaperAudioProcessor: once per rendered block, at the start of
// the audio clock, the audio thread takes what the message thread published (frame banks, stage
// curve records, the morph-cell snapshot). Audio thread only; nothing here allocates or frees.

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

void ShaperAudioProcessor::takeOverSnapshots() noexcept
{
    if (syncScratch == nullptr)
        return;

    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& frames = stageArea.stage (stage).frames;
        if (frames.bankExchange.take())
            frames.currentBank = frames.bankExchange.frontSlot();
    }
}

} // namespace shaper
