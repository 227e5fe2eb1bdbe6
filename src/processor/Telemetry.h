#pragma once

#include "engine/StageId.h"
#include "processor/RelaxedValue.h"
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace shaper
{

// The figures, counters and meters the processor leaves for others to read: the editor, tests and
// benches. Owned by the processor, which hands it out read-only as `telemetry()`; the processor and
// its audio engine write each field where the work it reports is done, once per block or per
// prepare, never per sample. Readers on any thread load the atomics (the RelaxedValue fields read
// like the plain value); a field's comment says who writes it and on which thread.
struct Telemetry
{
    // Prepared figures

    /** The host's sample rate. Written by prepare (message thread, no block rendering). */
    std::atomic<double> baseSampleRate{ 44100.0 };
    /** The rate the stage grid runs at: the host's rate times the oversampling factor. Written by
        prepare and by the audio engine's block plan and oversampling switch (audio thread). */
    RelaxedValue<double> internalRate{ 48000.0 };
    /** The lookahead rings' length in samples at the highest oversampling factor. Written by
        prepare. */
    RelaxedValue<int> lookaheadCapacity{ 0 };
    /** The stage fade time in seconds (-1 before prepare). Written by prepare and by the block's
        stage smoothing (audio thread) when the fade parameter moved. */
    RelaxedValue<float> fadeTimeSeconds{ -1.0f };
    /** The curve tables' interpolation mode (-1 before the first block). Written by the block's
        interpolation step (audio thread). */
    RelaxedValue<int> interpolationMode{ -1 };

    // The renderer's latency and the blocks it rendered

    /** The latency the renderer last computed, in samples. Written by prepare and by the audio
        engine's block plan (audio thread). */
    std::atomic<int> reportedLatency{ 0 };
    /** The cell grid as the last block left it, bit (column x 3 + row). Written by the audio
        engine's band step (audio thread), relaxed. */
    std::atomic<std::uint16_t> cellGridBits{ 0 };
    /** Blocks whose input or output held non-finite samples. Counted by the audio engine (audio
        thread). */
    std::atomic<std::int64_t> nonFiniteEvents{ 0 };

    // Stage EQ engines

    /** The rate and block size new stage EQ engines are prepared for (0 before prepare). Written
        by prepare and by the oversampling switch's EQ preparation (audio thread). */
    std::atomic<double> eqRate{ 0.0 };
    std::atomic<int> eqBlockSize{ 0 };
    /** Stage EQ engines made so far. Counted by their maker (message thread, or prepare). */
    std::atomic<int> eqEngineCount{ 0 };
    /** Stage EQ resets so far. Counted by the stage EQ refresh (audio thread, or prepare). */
    std::atomic<int> eqRevision{ 0 };

    /** The cell grid decoded from cellGridBits: true where a cell existed in the last block. */
    std::array<bool, (size_t) (numColumns* numRows)> cellGrid() const noexcept
    {
        std::array<bool, (size_t) (numColumns * numRows)> grid{};
        const auto bits = cellGridBits.load (std::memory_order_relaxed);
        for (size_t i = 0; i < grid.size(); ++i)
            grid[i] = ((bits >> i) & 1u) != 0;
        return grid;
    }
};

} // namespace shaper
