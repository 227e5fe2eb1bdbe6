/*
 * Measures filter design and, in the last benchmark, the running of a driven filter. The design
 * benchmarks move the frequency on every iteration through glidingFrequency, so each pass has new
 * input and no result can be carried over from the one before. Planning splits a band into
 * sections and designSection turns each section into coefficients; they are timed together for a
 * whole band and also separately. Only the whole-band and processing benchmarks report a realtime
 * factor, while the others give the plain time per call.
 */
#include "RealtimeFactor.h"
#include "eqkit/DirectDesigns.h"
#include "eqkit/DriveFilter.h"
#include "eqkit/SectionPlan.h"

#include "GlidingBand.h"

#include <array>
#include <cmath>

namespace
{
using namespace eqkit;

using shaper::bench::controlInterval;
using shaper::bench::glidingFrequency;

// One band's costliest redesigns per control interval, all ten section slots designed: 0 a
// fractional LowPass (order 7.5, fitted, with the cutoff correction), 1 matched bells, 2 a gentle
// shelf of nine fitted sections; at 48 and 384 kHz.
void bandRedesignPerControlInterval (benchmark::State& state)
{
    const int which = (int) state.range (0);
    const double sampleRate = (double) state.range (1);
    struct Band
    {
        std::int32_t kind;
        double q, gainDb, slope;
    };
    constexpr std::array<Band, 3> bands{
        { { lowPassKind, 0.7071, 0.0, 90.0 }, { bellKind, 1.0, 12.0, 96.0 }, { lowShelfKind, 0.7071, 30.0, 1.5 } }
    };
    const auto& band = bands[(size_t) which];
    const auto mode = defaultDesignMode (band.kind);
    std::array<SectionCoefficients, SectionPlan::maxSections> sections{};
    int step = 0;
    // The budget is one control interval of audio, so at 384 kHz the same design work has an
    // eighth of the time it has at 48 kHz.
    const shaper::bench::RealtimeFactor realtime (controlInterval, sampleRate);
    for (auto _ : state)
    {
        SectionPlan plan;
        plan.build (band.kind, glidingFrequency (800.0, step++), band.q, band.gainDb, band.slope, sampleRate,
                    SectionPlan::maxSections);
        // Only the first plan.count entries are written, so the work timed depends on how many
        // sections the band needs.
        for (int i = 0; i < plan.count; ++i)
            sections[(size_t) i] = designSection (plan.sections[(size_t) i], mode, band.kind, sampleRate);
        benchmark::DoNotOptimize (sections.data());
    }
    realtime.report (state);
    // Counted once after the loop at a fixed 800 Hz, so this extra planning isn't timed.
    state.counters["planned"] =
        (double) planSections (band.kind, 800.0, band.q, band.gainDb, band.slope, sampleRate).count;
}

// One designSection per mode, on a kind that takes the mode's own path: Direct bell, Matched
// bell, Fit12 low shelf, Fit24 pinned low pass.
void designSectionPerMode (benchmark::State& state)
{
    struct Case
    {
        DesignMode mode;
        std::int32_t kind;
    };
    constexpr std::array<Case, 4> cases{ { { DesignMode::direct, bellKind },
                                           { DesignMode::matched, bellKind },
                                           { DesignMode::fit12, lowShelfKind },
                                           { DesignMode::fit24, lowPassKind } } };
    const auto& c = cases[(size_t) state.range (0)];
    // Only the gain and, in the loop, the frequency are set; the other fields keep their defaults
    // for all four modes.
    SectionSpec spec;
    spec.gainDb = 9.0;
    int step = 0;
    for (auto _ : state)
    {
        spec.freq = glidingFrequency (1000.0, step++);
        benchmark::DoNotOptimize (designSection (spec, c.mode, c.kind, 48000.0));
    }
}

// Plans: 0 a whole-order LowPass, 1 a fractional LowPass with the cutoff correction, 2 a gentle shelf.
void planSectionsCost (benchmark::State& state)
{
    // Each row holds kind, gain in dB and slope. The kind is stored as a double to share the
    // array, which is exact for a 32-bit integer, and is cast back at the call.
    constexpr std::array<std::array<double, 3>, 3> cases{
        { { lowPassKind, 0.0, 48.0 }, { lowPassKind, 0.0, 90.0 }, { lowShelfKind, 30.0, 1.5 } }
    };
    const auto& c = cases[(size_t) state.range (0)];
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (
            planSections ((std::int32_t) c[0], glidingFrequency (800.0, step++), 0.7071, c[1], c[2], 48000.0));
}

void designDriveFilterCost (benchmark::State& state)
{
    const auto mode = (std::int32_t) state.range (0);
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (designDriveFilter (mode, glidingFrequency (800.0, step++), 4.0, 12.0, 0.0, 48000.0));
}

// A block of a driven signal through each drive mode.
void processDrivePerMode (benchmark::State& state)
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0;
    // Designed once before timing, so the loop measures processing alone.
    const auto record = designDriveFilter ((std::int32_t) state.range (0), 1200.0, 8.0, 12.0, 0.0, sampleRate);
    DriveFilterState filterState;
    std::array<float, blockSize> block{};
    // The block holds about 2.35 cycles of 220 Hz. Repeating it makes a phase jump at each block
    // start, while filterState carries on from the block before.
    for (int n = 0; n < blockSize; ++n)
        block[(size_t) n] = 0.8f * (float) std::sin (2.0 * M_PI * 220.0 * n / sampleRate);
    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        // Every output goes into the sum, and the sum is handed to DoNotOptimize, so the compiler
        // can't drop the filter calls as unused.
        float sum = 0.0f;
        for (const float x : block)
            sum += processDrive (record, filterState, x);
        benchmark::DoNotOptimize (sum);
    }
    realtime.report (state);
}
} // namespace

BENCHMARK (bandRedesignPerControlInterval)
    ->ArgNames ({ "band", "rate" })
    ->ArgsProduct ({ { 0, 1, 2 }, { 48000, 384000 } });
BENCHMARK (designSectionPerMode)->ArgName ("mode")->DenseRange (0, 3);
BENCHMARK (planSectionsCost)->ArgName ("plan")->DenseRange (0, 2);
BENCHMARK (designDriveFilterCost)->ArgName ("mode")->DenseRange (0, 2);
BENCHMARK (processDrivePerMode)->ArgName ("mode")->DenseRange (0, 2);
