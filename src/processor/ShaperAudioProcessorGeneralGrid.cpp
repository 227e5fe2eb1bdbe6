// The general grid pass and the band-count transitions of ShaperAudioProcessor: what the general
// walk borrows for a block (the columns' crossover sections and bus pairs, the live cells' tail
// counters and the running transitions; the routing-send ramps are the audio engine's) and what comes back after
// it (the transition positions). Audio thread only; nothing here allocates, locks or waits.

#include "processor/ShaperAudioProcessor.h"

#include "engine/GridWalk.h"

#include <algorithm>

namespace shaper
{

void ShaperAudioProcessor::prepareGridWalk (GridWalk& walk, bool transition, int factor) noexcept
{
    for (int column = 0; column < numColumns; ++column)
    {
        auto& split = stageArea.columns[(size_t) column].split;
        walk.columnState[(size_t) column].sections = { &split.splitLow, &split.splitHigh, &split.allpassLow,
                                                       &split.allpassTop };
        walk.columnState[(size_t) column].crossoverHz = &split.crossoverHz;
        walk.splitter.pairs2[(size_t) column] = &split.busPairs2;
        walk.splitter.pairs3[(size_t) column] = &split.busPairs3;
        walk.bandCounts[(size_t) column] = stageArea.columnBandCounts[(size_t) column];
        for (int row = 0; row < numRows; ++row)
            gridHoldCounters[(size_t) (column * numRows + row)] = split.holdCounters[(size_t) row];

        const bool fading = transition && split.fading;
        walk.inTransition[(size_t) column] = fading;
        walk.oldBandCounts[(size_t) column] = fading ? split.fromCount : walk.bandCounts[(size_t) column];
        walk.transitionPosition[(size_t) column] = fading ? split.fadePosition : 0.0f;
    }
    walk.holdCounters = &gridHoldCounters;

    // 10 ms at the grid's rate: the length in single precision, its inverse in double.
    const float length = 0.01f * (float) baseSampleRate.load() * (float) std::max (1, factor);
    walk.transitionStep = length > 0.0f ? (float) (1.0 / (double) length) : 1.0f;
}

void ShaperAudioProcessor::finishGridWalk (const GridWalk& walk, bool transition) noexcept
{
    std::uint32_t mask = 0;
    for (int column = 0; column < numColumns; ++column)
    {
        auto& split = stageArea.columns[(size_t) column].split;
        for (int row = 0; row < numRows; ++row)
            split.holdCounters[(size_t) row] = gridHoldCounters[(size_t) (column * numRows + row)];
        if (!transition || !walk.inTransition[(size_t) column])
            continue;
        split.fadePosition = walk.transitionPosition[(size_t) column];
        if (split.fadePosition >= 1.0f)
            split.fading = false;
        else
            mask |= 1u << column;
    }
    if (transition)
        bandFadeMask.store (mask, std::memory_order_relaxed);
}

} // namespace shaper
