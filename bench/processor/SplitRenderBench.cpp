/*
 * Times the band-split render path on its own, without a processor. A ColumnSplit supplies the
 * crossover and allpass sections, and a SplitWalk runs a stereo block through them using the cell
 * records set up here. The walk holds plain pointers to the sections and records, so these must
 * outlive it.
 */
#include "RealtimeFactor.h"
#include "engine/SplitWalk.h"
#include "processor/ColumnSplit.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// renderSplit over a stereo block with the split in column 3 and the band count of range 0; the
// stages pass their pairs on (the stage step is measured with the middle-row variants).
void renderSplit (benchmark::State& state)
{
    const int bands = (int) state.range (0);
    auto split = std::make_unique<shaper::ColumnSplit>();
    split->prepare (sampleRate, blockSize);
    split->resetSectionsFor (bands);
    split->updateCrossovers (bands, 300.0f, 3000.0f, sampleRate);

    std::array<bool, 12> created{};
    created.fill (true);
    std::array<shaper::StereoBoundary, 12> paths{}, entries{};
    // Only cell 7 gets boundary records of its own; the other eleven keep their defaults.
    entries[7].set (0.5f, 0.5f, -0.5f, 0.5f);
    paths[7].set (1.0f, -1.0f, 1.0f, 1.0f);

    shaper::SplitWalk walk;
    // Columns count from 0 here, so 2 is column 3.
    walk.splitColumn = 2;
    walk.bands = bands;
    walk.sections = { &split->splitLow, &split->splitHigh, &split->allpassLow, &split->allpassTop };
    walk.cellCreated = &created;
    walk.pathRecords = &paths;
    walk.entryRecords = &entries;
    const int lookaheads[4] = { 0, 0, 0, 0 };
    walk.prepareBandRows (lookaheads);

    std::vector<float> left (blockSize), right (blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        left[(size_t) i] = 0.4f * std::sin (0.05f * (float) i);
        right[(size_t) i] = 0.4f * std::cos (0.07f * (float) i);
    }
    float* channels[2] = { left.data(), right.data() };
    // Takes both samples by reference and leaves them unchanged, so the figure holds the walk's
    // own work and no shaping.
    auto pass = [] (int, float&, float&, bool) noexcept {};

    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        walk.renderSplit (channels, blockSize, pass);
        benchmark::DoNotOptimize (left.data());
    }
    realtime.report (state);
}
} // namespace

BENCHMARK (renderSplit)->Arg (2)->Arg (3)->ArgName ("bands");
