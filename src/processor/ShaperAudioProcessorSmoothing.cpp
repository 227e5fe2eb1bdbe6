// The band count a column's parameter asks for, read by the routing resolutions and the audio
// engine's band splits (the per-block smoothing itself is the audio engine's,
// audio/AudioEngineSettings.cpp). Any thread; reads atomics only.

#include "processor/ShaperAudioProcessor.h"

#include <algorithm>

namespace shaper
{

int ShaperAudioProcessor::requestedBandCount (int column) const noexcept
{
    const auto* bands = cachedParameters.columns[(size_t) column].bands;
    if (bands == nullptr)
        return 1;
    const int value = (int) read (bands, 0.0f);
    return value > 0 ? std::min (value + 1, ColumnSplit::maxBands) : 1;
}

} // namespace shaper
