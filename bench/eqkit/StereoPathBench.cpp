#include "RealtimeFactor.h"
#include "eqkit/Engine.h"

#include <array>
#include <cmath>

namespace
{
using namespace eqkit;

constexpr int blockSize = 512;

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

// Bands that take the stereo path: placed on the ring at 45 degrees with different channel
// weights, so each runs its second coefficient set on the second channel.
BandParams ringBand (int band)
{
    BandParams p;
    p.type = band % 2 == 0 ? 0 : 3;
    p.freq = 300.0f * (float) (band + 1);
    p.gain = 6.0f;
    p.slope = 24.0f;
    p.ringphi = 45.0f;
    p.linka = 1.0f;
    p.linkb = 0.5f;
    return p;
}

// One 512-frame stereo block through 1, 4 or 12 ring-placed bands with a second set; with
// scenario 1 every band is four switch-over tails deep, with scenario 2 a drive band runs a
// stereo-mode transition. Arguments: bands, sample rate, scenario.
void stereoPathBlock (benchmark::State& state)
{
    const int bandCount = (int) state.range (0);
    const double sampleRate = (double) state.range (1);
    const int scenario = (int) state.range (2);
    Engine engine (EngineConfig{});
    engine.prepare (sampleRate, blockSize, 2);
    const auto input = stereoBlock();
    auto audio = input;
    const auto prime = [&]
    {
        for (int b = 0; b < bandCount; ++b)
        {
            BandParams p = ringBand (b);
            if (scenario == 2)
            {
                p.type = 12;
                p.drive = 6.0f;
                p.linkb = 1.0f;
                p.ringphi = 0.0f;
            }
            engine.setBandParams (b, p);
        }
        engine.commitBands();
        audio = input;
        for (int n = 0; n < blockSize; ++n)
            engine.processFrame (audio.data() + 2 * n, 2);
        if (scenario == 1)
            for (int k = 0; k < 4; ++k)
            {
                for (int b = 0; b < bandCount; ++b)
                {
                    BandParams p = ringBand (b);
                    p.type = k % 2 == 0 ? 4 : 3;
                    engine.setBandParams (b, p);
                }
                for (int n = 0; n < 8; ++n)
                    engine.processFrame (audio.data() + 2 * n, 2);
            }
        if (scenario == 2)
            for (int b = 0; b < bandCount; ++b)
            {
                BandParams p = ringBand (b);
                p.type = 12;
                p.drive = 6.0f;
                p.linkb = 1.0f;
                p.ringphi = 40.0f;
                engine.setBandParams (b, p);
            }
    };
    prime();
    int blocks = 0;
    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        // Tails and transitions last 12 ms: start them again before they end.
        if (scenario != 0 && ++blocks * blockSize > (int) (0.010 * sampleRate))
        {
            state.PauseTiming();
            prime();
            blocks = 0;
            state.ResumeTiming();
        }
        audio = input;
        for (int n = 0; n < blockSize; ++n)
            engine.processFrame (audio.data() + 2 * n, 2);
        benchmark::DoNotOptimize (audio.data());
    }
    realtime.report (state);
}

// stereoResponseDb of 12 ten-section bands at 64 frequencies, as the overlay draws them.
void stereoResponse (benchmark::State& state)
{
    Engine engine (EngineConfig{});
    for (int b = 0; b < 12; ++b)
    {
        BandParams p = ringBand (b);
        p.type = 3;
        p.slope = 96.0f;
        engine.setBandParams (b, p);
    }
    engine.commitBands();
    std::array<float, 64> freqs{}, first{}, second{};
    for (int i = 0; i < 64; ++i)
        freqs[(std::size_t) i] = (float) (20.0 * std::pow (1000.0, i / 63.0));
    for (auto _ : state)
    {
        engine.stereoResponseDb (freqs.data(), first.data(), second.data(), 64);
        benchmark::DoNotOptimize (first.data());
        benchmark::DoNotOptimize (second.data());
    }
}

} // namespace

BENCHMARK (stereoPathBlock)
    ->ArgsProduct ({ { 1, 4, 12 }, { 48000, 384000 }, { 0, 1, 2 } })
    ->ArgNames ({ "bands", "rate", "scenario" });
BENCHMARK (stereoResponse);
