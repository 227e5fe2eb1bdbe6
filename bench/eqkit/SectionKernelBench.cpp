#include "RealtimeFactor.h"
#include "eqkit/DenormalGuard.h"
#include "eqkit/DirectDesigns.h"
#include "eqkit/SectionDesign.h"
#include "eqkit/SectionKernels.h"
#include "eqkit/SectionStore.h"

#include <array>
#include <cmath>
#include <optional>

namespace
{
using namespace eqkit;

constexpr int blockSize = 512;

// A stereo band of 1 to 10 sections in a structure, its slots listed as the engine lists them:
// bells spread over the band for Svf and Tdf2, shelves for OnePole.
void fillBand (SectionStore& store, int structure, int sections, double sampleRate)
{
    for (int i = 0; i < sections; ++i)
    {
        const double hz = 200.0 * std::pow (1.5, i);
        store.current[(std::size_t) i] =
            structure == 1   ? designBiquadSection (bellKind, hz, 1.0, 3.0, sampleRate)
            : structure == 2 ? designOnePoleSection (i % 2 == 0 ? lowShelfKind : highShelfKind, hz, 3.0, sampleRate)
                             : designDirect (bellKind, hz, 1.0, 3.0, sampleRate);
    }
}

// One 512-frame stereo block through one band with the paired kernel, each frame under the
// flush-to-zero scope as the engine's frame runs; range 3 presets the modes (the scope then
// leaves the register alone). Arguments: structure, sections, sample rate, modes preset.
void pairedBandBlock (benchmark::State& state)
{
    const int structure = (int) state.range (0);
    const int sections = (int) state.range (1);
    const double sampleRate = (double) state.range (2);
    const bool preset = state.range (3) != 0;

    SectionStore store (1, 2);
    fillBand (store, structure, sections, sampleRate);
    std::array<std::uint16_t, SectionStore::slotsPerBand> list{};
    for (int i = 0; i < sections; ++i)
        list[(std::size_t) i] = (std::uint16_t) i;
    std::array<float, 2 * blockSize> audio{}, output{};
    for (int n = 0; n < blockSize; ++n)
    {
        audio[(std::size_t) (2 * n)] = (float) std::sin (0.05 * n);
        audio[(std::size_t) (2 * n + 1)] = (float) std::cos (0.031 * n);
    }

    std::optional<DenormalGuard> presetModes;
    if (preset)
        presetModes.emplace();
    const SectionBank bank = store.currentBank();
    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        for (int n = 0; n < blockSize; ++n)
        {
            const DenormalGuard modes;
            float left = audio[(std::size_t) (2 * n)];
            float right = audio[(std::size_t) (2 * n + 1)];
            if (structure == 1)
                runPairTdf2 (bank, list.data(), sections, 3u, left, right);
            else if (structure == 2)
                runPairOnePole (bank, list.data(), sections, 3u, left, right);
            else
                runPairSvf (bank, list.data(), sections, 3u, left, right);
            output[(std::size_t) (2 * n)] = left;
            output[(std::size_t) (2 * n + 1)] = right;
        }
        benchmark::DoNotOptimize (output.data());
    }
    realtime.report (state);
}
} // namespace

BENCHMARK (pairedBandBlock)
    ->ArgNames ({ "structure", "sections", "rate", "ftzPreset" })
    ->ArgsProduct ({ { 0 }, { 1, 10 }, { 48000, 384000 }, { 0, 1 } })
    ->ArgsProduct ({ { 1, 2 }, { 1 }, { 48000, 384000 }, { 0, 1 } });
