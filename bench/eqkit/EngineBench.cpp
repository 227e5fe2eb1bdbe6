#include "RealtimeFactor.h"
#include "eqkit/DenormalGuard.h"
#include "eqkit/Engine.h"
#include "eqkit/GlidingBand.h"

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace
{
using namespace eqkit;
using shaper::bench::glidingFrequency;

constexpr int blockSize = 512;
constexpr int subBlock = 64; // settings are pushed once per sub-block of the stage render engine

// Band kinds of the block benchmarks: the section structures and the three drive modes.
enum Kind
{
    svfOne = 0,                                  // a bell, one Svf section
    svfMany = shaper::bench::lowPassCascadeKind, // the longest Svf cascade of a cut
    tdf2 = 2,
    onePole = 3,
    diode = 4,
    sallenKey = 5,
    transistor = 6
};

BandParams bandOf (int kind, int band, double hz)
{
    BandParams p;
    p.freq = (float) hz * (1.0f + 0.3f * (float) band);
    p.gain = 6.0f;
    p.q = 1.0f;
    switch (kind)
    {
    case svfMany:
        p.type = 3;
        p.slope = 96.0f;
        break;
    case tdf2:
        p.structure = 1;
        break;
    case onePole:
        p.type = 1;
        p.structure = 2;
        p.slope = 6.0f;
        break;
    case diode:
    case sallenKey:
    case transistor:
        p.type = 12 + kind - diode;
        p.drive = 6.0f;
        break;
    default:
        break;
    }
    return p;
}

std::array<float, 2 * blockSize> stereoBlock()
{
    std::array<float, 2 * blockSize> audio{};
    for (int n = 0; n < blockSize; ++n)
    {
        audio[(std::size_t) (2 * n)] = 0.5f * (float) std::sin (0.05 * n);
        audio[(std::size_t) (2 * n + 1)] = 0.5f * (float) std::cos (0.031 * n);
    }
    return audio;
}

} // namespace

// One 512-frame stereo block through an engine of 1, 4 or 12 bands of one kind, static or gliding
// (every band's frequency moves each sub-block, so every band ramps all the time), with the
// flush-to-zero modes preset by the caller or set by every frame.
// Arguments: bands, kind, sample rate, gliding, modes preset.
void shaper::bench::engineBlock (benchmark::State& state)
{
    const int bandCount = (int) state.range (0);
    const int kind = (int) state.range (1);
    const double sampleRate = (double) state.range (2);
    const bool gliding = state.range (3) != 0;
    const bool preset = state.range (4) != 0;

    Engine engine (EngineConfig{});
    engine.prepare (sampleRate, blockSize, 2);
    for (int b = 0; b < bandCount; ++b)
        engine.setBandParams (b, bandOf (kind, b, 500.0));
    engine.commitBands();
    const auto input = stereoBlock();
    auto audio = input;

    std::optional<DenormalGuard> presetModes;
    if (preset)
        presetModes.emplace();
    int step = 0;
    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        audio = input;
        for (int n = 0; n < blockSize; ++n)
        {
            if (gliding && n % subBlock == 0)
            {
                ++step;
                for (int b = 0; b < bandCount; ++b)
                    engine.setBandParams (b, bandOf (kind, b, glidingFrequency (500.0, step)));
            }
            engine.processFrame (audio.data() + 2 * n, 2);
        }
        benchmark::DoNotOptimize (audio.data());
    }
    realtime.report (state);
}

namespace
{
// The worst sub-block of settings: all twelve bands of an engine change in one sub-block, each
// call a retarget and a list rebuild. Ratio to the 64 frames of audio the sub-block stands for.
// Arguments: kind, sample rate.
void twelveSetBandParams (benchmark::State& state)
{
    const int kind = (int) state.range (0);
    const double sampleRate = (double) state.range (1);
    Engine engine (EngineConfig{});
    engine.prepare (sampleRate, blockSize, 2);
    int step = 0;
    auto realtime = shaper::bench::RealtimeFactor::forAudioSeconds (subBlock / sampleRate);
    for (auto _ : state)
    {
        ++step;
        for (int b = 0; b < 12; ++b)
            engine.setBandParams (b, bandOf (kind, b, glidingFrequency (500.0, step)));
        float frame[2] = { 0.1f, -0.1f };
        engine.processFrame (frame, 2);
    }
    realtime.report (state);
}

// commitBands (range 1 = 0) or reset (1) of 1 or 24 twelve-band engines, as the processor runs
// them when its settings must take effect at once or its signal state clears; ratio to one
// 512-frame block at 48 kHz. Arguments: engines, operation.
void commitOrReset (benchmark::State& state)
{
    const int engineCount = (int) state.range (0);
    const bool reset = state.range (1) != 0;
    std::vector<std::unique_ptr<Engine>> engines;
    for (int e = 0; e < engineCount; ++e)
    {
        engines.push_back (std::make_unique<Engine> (EngineConfig{}));
        for (int b = 0; b < 12; ++b)
            engines.back()->setBandParams (b, bandOf (b % 3 == 0 ? svfMany : svfOne, b, 300.0));
    }
    const shaper::bench::RealtimeFactor realtime (blockSize, 48000.0);
    for (auto _ : state)
        for (auto& engine : engines)
        {
            if (reset)
                engine->reset();
            else
                engine->commitBands();
        }
    realtime.report (state);
}

// One VowelBell band gliding its frequency: a redesign through the vowel records every control
// interval. Argument: sample rate.
void vowelBellGliding (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    Engine engine (EngineConfig{});
    engine.prepare (sampleRate, blockSize, 2);
    BandParams p;
    p.type = 15;
    p.gain = 9.0f;
    p.aux1 = 0.3f;
    p.aux2 = 0.6f;
    p.aux3 = 1.0f;
    p.aux4 = 0.5f;
    engine.setBandParams (0, p);
    engine.commitBands();
    const auto input = stereoBlock();
    auto audio = input;
    int step = 0;
    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        audio = input;
        for (int n = 0; n < blockSize; ++n)
        {
            if (n % subBlock == 0)
            {
                p.freq = (float) glidingFrequency (500.0, ++step);
                engine.setBandParams (0, p);
            }
            engine.processFrame (audio.data() + 2 * n, 2);
        }
        benchmark::DoNotOptimize (audio.data());
    }
    realtime.report (state);
}
} // namespace

using shaper::bench::engineBlock;

BENCHMARK (engineBlock)
    ->ArgNames ({ "bands", "kind", "fs", "glide", "ftz" })
    ->ArgsProduct ({ { 1, 4, 12 },
                     { svfOne, svfMany, tdf2, onePole, diode, sallenKey, transistor },
                     { 48000, 384000 },
                     { 0, 1 },
                     { 0 } })
    ->ArgsProduct ({ { 12 }, { svfOne, svfMany }, { 48000, 384000 }, { 0, 1 }, { 1 } });
// The goal case on its own: twelve 8-section low-pass bands (96 dB per octave) gliding at the rate
// of 8x oversampling at 48 kHz, the flush-to-zero modes set per frame; x_realtime at least 1.
BENCHMARK (engineBlock)
    ->Name ("twelveGlidingLowPassBands384k")
    ->ArgNames ({ "bands", "kind", "fs", "glide", "ftz" })
    ->Args ({ 12, svfMany, 384000, 1, 0 });
BENCHMARK (twelveSetBandParams)
    ->ArgNames ({ "kind", "fs" })
    ->ArgsProduct ({ { svfOne, svfMany, tdf2, diode }, { 48000, 384000 } });
BENCHMARK (commitOrReset)->ArgNames ({ "engines", "reset" })->ArgsProduct ({ { 1, 24 }, { 0, 1 } });
BENCHMARK (vowelBellGliding)->ArgName ("fs")->Arg (48000)->Arg (384000);
