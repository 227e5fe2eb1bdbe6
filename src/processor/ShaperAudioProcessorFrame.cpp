// The frame step of ShaperAudioProcessor's stage grid at the oversampled rate that the audio
// engine still runs on the processor's state: the crossover glides. Audio thread only; nothing
// here allocates, locks or waits.

#include "processor/ShaperAudioProcessor.h"

#include <algorithm>

namespace shaper
{

void ShaperAudioProcessor::glideCrossovers (int numSamples) noexcept
{
    // One glide step at every sample index of the block that is a multiple of the interval, the
    // first one included, for every split column.
    const int steps = (numSamples + ColumnSplit::glideInterval - 1) / ColumnSplit::glideInterval;
    for (int column = 0; column < numColumns; ++column)
    {
        const int bands = stageArea.columnBandCounts[(size_t) column];
        if (bands < 2)
            continue;
        auto& split = stageArea.columns[(size_t) column].split;
        for (int step = 0; step < steps; ++step)
            split.glideCrossovers (bands, crossoverSmoothing);
    }
}

} // namespace shaper
