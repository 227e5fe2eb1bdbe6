#pragma once

#include <cstdint>

namespace shaper
{

// Small numeric building blocks of the stage render engine: pure, re-entrant functions that never
// allocate, lock or fail, safe on any thread (the per-sample ones run on the audio thread).

/** Coefficients of the state-variable band-pass: a1, a2, a3 and the band-pass output gain. */
struct BandpassCoefficients
{
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, gain = 0.0f;
};

/** Weights of the samples at relative positions -1, 0, 1 and 2. */
struct LagrangeWeights
{
    float w[4]{};
};

/** A one-pole coefficient k (for y += k (x - y)) with the gain that goes with it. */
struct PoleAndGain
{
    float coefficient = 1.0f;
    float gain = 1.0f;
};

/** sin(2 pi phase) by a ninth-order polynomial on the folded phase, in single precision. */
float sinCycles (float phaseInCycles) noexcept;

/** The band-pass at frequencyHz with the given bandwidth in octaves. */
BandpassCoefficients designBandpassSvf (double frequencyHz, double bandwidthOctaves, double sampleRate) noexcept;

/** Cubic Lagrange weights for a fraction in [0, 1). */
LagrangeWeights lagrangeWeights (float fraction) noexcept;

/** Linear read of a 257-point table spanning x = -1..1, clamped at both ends; a NaN passes through. */
float lookupTable257 (const float* table, float x) noexcept;

/** The pitch-tracking low-pass: coefficient of each of its four poles and the makeup gain that
    restores unity at the tracked pitch. */
PoleAndGain trackingLowpass (double sampleRate, int oversamplingFactor, float pitchHz, float amount) noexcept;

/** The noise colour filter (two poles) for tone 0 (40 Hz) to 1 (white), with its power-normalising
    gain, compensated for the cubic fill of oversampled noise when oversampling. */
PoleAndGain noiseColour (double sampleRate, int oversamplingFactor, float tone) noexcept;

/** Gain that undoes the power loss of cubically interpolated noise behind a pole p. */
double cubicNoiseCompensation (double pole) noexcept;

/** Uniform noise in [-1 + 2^-24, 1 - 2^-24] from a seed and a counter; never exactly -1 or 1. */
float hashNoise (std::uint32_t seed, std::uint32_t counter) noexcept;

/** Stage noise seeds, modulo 2^32: stage (s + 1) x 0x9e3779b9, channel s x 1783821466 - (c + 1) x
    1255572915; the stereo sign is +1 on channel 0 and -1 on channel 1. */
std::uint32_t stageNoiseSeed (int stage) noexcept;
std::uint32_t channelNoiseSeed (int stage, int channel) noexcept;
float stereoSignOf (int channel) noexcept;

/** Noise weight from level and slope: faded in over the first 2 % of full scale, then tilted by
    character towards the level (negative) or the slope (positive). */
float levelSlopeWeight (float level, float slope, float character, float slopeScale) noexcept;

/** The next 16-bit seed of a noise control (a float holding an integer 0..65535). */
float nextSeed16 (float seed) noexcept;

/** Sync choices of glide and fade times: 0 "Off", then note lengths up to "4 bars". */
constexpr int syncChoiceCount = 15;

/** A time in seconds: ms / 1000, or the synced note length at the tempo when sync > 0 and bpm > 1. */
float syncedSeconds (float milliseconds, int syncChoice, float beatsPerMinute) noexcept;

/** The angle wrapped into [0, 360); a NaN or an infinity gives 0. */
float wrapDegrees (float degrees) noexcept;

} // namespace shaper
