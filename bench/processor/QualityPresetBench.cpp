#include "processor/BenchPatches.h"

namespace
{
// One stereo 512-sample block at 48 kHz through the empty grid, per "quality" preset 0..7. The
// first blocks switch to the factor and let the tick build what the preset asks for.
void renderBlockPerQualityPreset (benchmark::State& state)
{
    auto processor = shaper::bench::makeEmptyGrid ((int) state.range (0));
    shaper::bench::timeBlocks (state, *processor, shaper::bench::sineBlock (0.7f), 4, true);
    state.SetLabel (processor->parameters().getParameter ("quality")->getCurrentValueAsText().toStdString());
}

// A block while the idle gate has suspended processing: only the input test and bookkeeping.
void suspendedBlock (benchmark::State& state)
{
    auto processor = shaper::bench::makeEmptyGrid (4);
    shaper::bench::timeSuspendedBlocks (state, *processor);
}
} // namespace

BENCHMARK (renderBlockPerQualityPreset)->DenseRange (0, 7);
BENCHMARK (suspendedBlock);
