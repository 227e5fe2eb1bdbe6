#include "RealtimeFactor.h"
#include "eqkit/PeakGrid.h"
#include "eqkit/TypeBlend.h"
#include "eqkit/VowelCache.h"

#include "GlidingBand.h"

#include <array>
#include <cmath>

namespace
{
using namespace eqkit;

using shaper::bench::controlInterval;
using shaper::bench::glidingFrequency;

// A VowelBell band's control tick: its plan through the cache and its seven sections designed.
// 0: the frequency glides, so every tick builds and solves a design whose formants stay apart; 1:
// the same with the first two formants merged (the pair search runs); 2: steady settings that hit
// the cache. At 48 and 384 kHz.
void vowelBandPerControlTick (benchmark::State& state)
{
    const int which = (int) state.range (0);
    const double sampleRate = (double) state.range (1);
    const double aux2 = which == 1 ? 0.5 : 0.0;
    VowelCache cache;
    cache.enabled = true;
    std::array<SectionCoefficients, SectionPlan::maxSections> sections{};
    int step = 0;
    const shaper::bench::RealtimeFactor realtime (controlInterval, sampleRate);
    for (auto _ : state)
    {
        const double hz = which == 2 ? 500.0 : glidingFrequency (500.0, step++);
        SectionPlan plan;
        designVowelPlan (plan, &cache, 0.0, aux2, hz, 0.707, 0.5, 0.5, sampleRate, 1.0, 3.0, 0, {});
        for (int i = 0; i < plan.count; ++i)
        {
            const std::int32_t kind = i == 5 ? lowShelfKind : (i == 6 ? highShelfKind : bellKind);
            sections[(size_t) i] =
                designSection (plan.sections[(size_t) i], defaultDesignMode (kind), kind, sampleRate);
        }
        benchmark::DoNotOptimize (sections.data());
    }
    realtime.report (state);
}

// A LowPass band blending toward HighPass at Q 2 (a five-point path) with 1 or 10 sections, once
// per control tick at 48 kHz, the amount moving between ticks.
void blendBandSectionsPerTick (benchmark::State& state)
{
    const int count = (int) state.range (0);
    constexpr double sampleRate = 48000.0;
    TypeBlend blend;
    blend.ownType = lowPassKind;
    blend.blendType = highPassKind;
    blend.q = 2.0;
    blend.slope = count == 1 ? 12.0 : 96.0;
    blend.sampleRate = sampleRate;
    SectionPlan ownPlan;
    ownPlan.build (lowPassKind, blend.frequencyHz, blend.q, 0.0, blend.slope, sampleRate, count);
    std::array<SectionCoefficients, SectionPlan::maxSections> own{}, out{};
    for (int i = 0; i < ownPlan.count; ++i)
        own[(size_t) i] =
            designSection (ownPlan.sections[(size_t) i], defaultDesignMode (lowPassKind), lowPassKind, sampleRate);
    int step = 0;
    const shaper::bench::RealtimeFactor realtime (controlInterval, sampleRate);
    for (auto _ : state)
    {
        blend.amount = 0.2 + 0.6 * ((step++ % 100) / 100.0);
        benchmark::DoNotOptimize (blendBandSections (blend, ownPlan, count, own.data(), out.data()));
        benchmark::DoNotOptimize (out.data());
    }
    realtime.report (state);
}

// One peak search of a merged pair at a new offset, the grid's model values already cached, as in
// the pair solve's root search (time per call).
void peakResponseDbPerCall (benchmark::State& state)
{
    const auto design = buildVowelDesign (0.0, 0.5, 500.0, 0.707, 0.5, 0.5, 48000.0, VowelOptions{});
    VowelModel model;
    for (int i = 0; i < VowelModel::numSections; ++i)
    {
        model.freqQ[(size_t) i] = design.freq[(size_t) i];
        model.freqQ[(size_t) (VowelModel::numSections + i)] = design.q[(size_t) i];
        if (i != 0 && i != 2 && design.gainDb[(size_t) i] != 0.0)
            model.gainFactor[(size_t) i] = std::pow (10.0, design.gainDb[(size_t) i] / 40.0);
    }
    const FormantPair pair{ 0, 2, 1.0, 1.0 };
    PeakGrid grid;
    grid.centre = std::log (std::min (design.freq[0], design.freq[2]));
    grid.fineStep = std::abs (std::log (design.freq[2] / design.freq[0])) / 4.0;
    grid.coarseStep = std::max (grid.fineStep, std::log (2.0) / 24.0);
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (
            peakResponseDb (design.gainDb[0], design.gainDb[2], -10.0 + 0.1 * (step++ % 200), model, pair, grid));
}
} // namespace

BENCHMARK (vowelBandPerControlTick)->ArgNames ({ "case", "rate" })->ArgsProduct ({ { 0, 1, 2 }, { 48000, 384000 } });
BENCHMARK (blendBandSectionsPerTick)->ArgName ("sections")->Arg (1)->Arg (10);
BENCHMARK (peakResponseDbPerCall);
