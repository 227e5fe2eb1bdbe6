// The audio engine's band splits: every column's crossover sections and bus
// pairs with the band-count crossfades, the block's band counts and crossover
// targets, the crossover glides at the oversampled rate, and the columns, tail
// counters and transitions the general walk borrows for a block and hands back
// after it. Audio thread only, apart from prepareBandSplitters in prepare;
// nothing here allocates, locks or waits.

#include "processor/audio/AudioEngine.h"

#include "engine/GridWalk.h"
#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr float crossoverSmoothingSeconds = 0.025f;
    constexpr float subBlockSamples = 32.0f;
} // namespace

void AudioEngine::prepareBandSplitters (double sampleRate, int splitterBlock)
{
    for (auto& split : splits)
        split.prepare (sampleRate, std::max (1, splitterBlock));
    bandSplittersPrimed = false;
    bandFadeBits.store (0);
}

void AudioEngine::resetBandSplitters() noexcept
{
    for (auto& split : splits)
        split.resetFilters();
}

void AudioEngine::updateCellGridAndBands() noexcept
{
    auto& p = processor;
    auto& cellGrid = p.cellGrid;
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& record = p.stageArea.stage (stage);
        cellGrid[(size_t) (record.columnIndex * numRows + record.rowIndex)] = record.cellExists;
    }

    std::uint32_t fadeMask = 0;
    for (int column = 0; column < numColumns; ++column)
    {
        auto& split = splits[(size_t) column];
        const auto pass = split.updateBandCount (p.grid().requestedBandCount (column), bandSplittersPrimed,
                                                 p.legacySmoothing, bandLayoutCount);
        p.stageArea.columnBandCounts[(size_t) column] = pass.renderedCount;

        if (!pass.fading)
            continue;
        fadeMask |= 1u << column;
        // The fading-out layout still renders, so its band rows stay live for the
        // block.
        for (int row = 0; row < numRows; ++row)
            if (split.keepsRowAlive (row))
                cellGrid[(size_t) (column * numRows + row)] = true;
    }

    std::uint16_t bits = 0;
    for (size_t i = 0; i < cellGrid.size(); ++i)
        bits = (std::uint16_t) (bits | (cellGrid[i] ? 1u << i : 0u));
    p.telemetryState.cellGridBits.store (bits, std::memory_order_relaxed);

    bandSplittersPrimed = true;
    if (bandFadeBits.load (std::memory_order_relaxed) != fadeMask)
        bandFadeBits.store (fadeMask, std::memory_order_relaxed);
}

void AudioEngine::updateCrossovers() noexcept
{
    auto& p = processor;
    const auto& bandCounts = p.stageArea.columnBandCounts;
    bool anySplit = false;
    for (int column = 0; column < numColumns; ++column)
    {
        const int count = bandCounts[(size_t) column];
        splits[(size_t) column].resetSectionsFor (count);
        anySplit = anySplit || count >= 2;
    }
    if (!anySplit)
        return;

    // One smoothing step per 32-sample sub-block, 25 ms to settle.
    const double internalRate = p.telemetryState.internalRate;
    crossoverCoefficient = 1.0f - std::exp (-(subBlockSamples / (float) internalRate) / crossoverSmoothingSeconds);

    for (int column = 0; column < numColumns; ++column)
    {
        const int count = bandCounts[(size_t) column];
        if (count < 2)
            continue;
        const auto& addresses = p.cachedParameters.columns[(size_t) column];
        splits[(size_t) column].updateCrossovers (count, p.read (addresses.xover1, 1000.0f),
                                                  p.read (addresses.xover2, 5000.0f), internalRate);
    }
}

void AudioEngine::glideCrossovers (int numSamples) noexcept
{
    // One glide step at every sample index of the block that is a multiple of the
    // interval, the first one included, for every split column.
    const int steps = (numSamples + ColumnSplit::glideInterval - 1) / ColumnSplit::glideInterval;
    for (int column = 0; column < numColumns; ++column)
    {
        const int bands = processor.stageArea.columnBandCounts[(size_t) column];
        if (bands < 2)
            continue;
        auto& split = splits[(size_t) column];
        for (int step = 0; step < steps; ++step)
            split.glideCrossovers (bands, crossoverCoefficient);
    }
}

void AudioEngine::advanceBandFades (int numSamples) noexcept
{
    // A band-count crossfade takes 10 ms at the grid's rate.
    const double internalRate = processor.telemetryState.internalRate;
    const float step = (float) (1.0 / (0.01 * internalRate));
    std::uint32_t mask = 0;

    for (int column = 0; column < numColumns; ++column)
    {
        auto& split = splits[(size_t) column];
        if (!split.fading)
            continue;

        split.fadePosition = std::min (1.0f, split.fadePosition + step * (float) numSamples);
        if (split.fadePosition >= 1.0f)
            split.fading = false;
        else
            mask |= 1u << column;
    }
    bandFadeBits.store (mask, std::memory_order_relaxed);
}

void AudioEngine::prepareGridWalk (GridWalk& walk, bool transition) noexcept
{
    const auto& bandCounts = processor.stageArea.columnBandCounts;
    for (int column = 0; column < numColumns; ++column)
    {
        auto& split = splits[(size_t) column];
        walk.columnState[(size_t) column].sections = { &split.splitLow, &split.splitHigh, &split.allpassLow,
                                                       &split.allpassTop };
        walk.columnState[(size_t) column].crossoverHz = &split.crossoverHz;
        walk.splitter.pairs2[(size_t) column] = &split.busPairs2;
        walk.splitter.pairs3[(size_t) column] = &split.busPairs3;
        walk.bandCounts[(size_t) column] = bandCounts[(size_t) column];
        for (int row = 0; row < numRows; ++row)
            gridHoldCounters[(size_t) (column * numRows + row)] = split.holdCounters[(size_t) row];

        const bool fading = transition && split.fading;
        walk.inTransition[(size_t) column] = fading;
        walk.oldBandCounts[(size_t) column] = fading ? split.fromCount : walk.bandCounts[(size_t) column];
        walk.transitionPosition[(size_t) column] = fading ? split.fadePosition : 0.0f;
    }
    walk.holdCounters = &gridHoldCounters;
    walk.sendRamps = sendGains.data();

    // 10 ms at the grid's rate: the length in single precision, its inverse in
    // double.
    const float length =
        0.01f * (float) processor.telemetryState.baseSampleRate.load() * (float) std::max (1, plan.factor);
    walk.transitionStep = length > 0.0f ? (float) (1.0 / (double) length) : 1.0f;
}

void AudioEngine::finishGridWalk (const GridWalk& walk, bool transition) noexcept
{
    std::uint32_t mask = 0;
    for (int column = 0; column < numColumns; ++column)
    {
        auto& split = splits[(size_t) column];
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
        bandFadeBits.store (mask, std::memory_order_relaxed);
}

} // namespace shaper
