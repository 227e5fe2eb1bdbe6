#pragma once

#include <benchmark/benchmark.h>

#include <cmath>

namespace shaper::bench
{

// A band is redesigned once per control interval while its settings glide.
constexpr int controlInterval = 16;

// Cutoffs that move a little every redesign, as a gliding band's do.
inline double glidingFrequency (double baseHz, int step)
{
    return baseHz * std::pow (2.0, 0.001 * (step % 1000));
}

/** The band kind of engineBlock that is a low pass at 96 dB per octave: eight Svf sections. */
constexpr int lowPassCascadeKind = 1;

/** One 512-frame stereo block through an engine of bands of one kind (EngineBench.cpp).
    Arguments: bands, kind, sample rate, gliding, flush-to-zero modes preset. */
void engineBlock (benchmark::State& state);

} // namespace shaper::bench
