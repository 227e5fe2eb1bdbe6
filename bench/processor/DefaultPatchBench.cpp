/*
 * Times the starting patch in two ways, as whole rendered blocks and as the EQ update alone, both
 * on a processor from makeDefaultPatch.
 */
#include "RealtimeFactor.h"
#include "processor/BenchPatches.h"

#include <string>

namespace
{
constexpr double sampleRate = 48000.0;

using shaper::bench::makeDefaultPatch;

void defaultPatchBlock (benchmark::State& state)
{
    auto processor = makeDefaultPatch();
    shaper::bench::timeBlocks (state, *processor, shaper::bench::sineBlock (0.5f), 8, true);
    // The label reads "1" when the engine ended on the plain kernel variant and "0" otherwise,
    // which shows the path the timing belongs to.
    state.SetLabel (std::to_string (processor->audioEngine().frameState().variant == shaper::KernelVariant::plain));
}

// The sub-block EQ update when nothing changed: the fast path every 32 samples takes.
void updateEqsFastPath (benchmark::State& state)
{
    auto processor = makeDefaultPatch();
    // One untimed call absorbs pending changes, leaving the loop with nothing to update.
    processor->updateEqs (32);
    const shaper::bench::RealtimeFactor realtime (32, sampleRate);
    for (auto _ : state)
        processor->updateEqs (32);
    realtime.report (state);
}
} // namespace

BENCHMARK (defaultPatchBlock);
BENCHMARK (updateEqsFastPath);
