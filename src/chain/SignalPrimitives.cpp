/*
 * Provides small numeric building blocks for audio code: a sine approximation, filter and
 * interpolation coefficients, repeatable noise, level weighting, tempo conversion and angle
 * wrapping. The functions keep no state between calls; what they share is one table of
 * interpolation response, built once and then just read. noiseColour calls cubicNoiseCompensation,
 * which reads that table, to keep filtered noise at an even level when it is oversampled.
 * Coefficients are worked out in double and returned as float.
 */
#include "chain/SignalPrimitives.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__FAST_MATH__)
#error "the signal primitives rely on strict IEEE arithmetic (NaN tests, exact bit patterns); build without fast-math"
#endif

namespace shaper
{

namespace
{

    constexpr double pi = 3.14159265358979323846;
    constexpr double twoPi = 2.0 * pi;

    // Power response of cubic interpolation, sampled at 64 band centres theta_i = (i + 0.5) pi / 64.
    constexpr int interpolationBandCount = 64;

    struct InterpolationTables
    {
        std::array<double, interpolationBandCount> cosTheta{};
        std::array<double, interpolationBandCount> response{};

        InterpolationTables() noexcept
        {
            for (int i = 0; i < interpolationBandCount; ++i)
            {
                // Half-step centres keep theta above 0, where the divisions below would be 0 / 0.
                const double theta = (double (i) + 0.5) * pi / double (interpolationBandCount);
                const double s = std::sin (theta / 2.0) / (theta / 2.0);
                // The amplitude is close to 1 at low frequencies and falls to about 0.5 in the
                // last band.
                const double amplitude = 3.0 * s * s * s * s - 2.0 * (std::sin (theta) / theta) * s * s;
                cosTheta[size_t (i)] = std::cos (theta);
                response[size_t (i)] = amplitude * amplitude;
            }
        }
    };

    const InterpolationTables& interpolationTables() noexcept
    {
        // Being local to the function, the table is ready even if another static initialiser asks
        // for it first.
        static const InterpolationTables tables;
        return tables;
    }

    // Written during static initialisation, before any audio runs.
    [[maybe_unused]] const InterpolationTables& tablesAtStartUp = interpolationTables();

    // Noise colour: a logarithmic sweep from this cut-off at tone 0 to half the rate at tone 1.
    constexpr double lowestNoiseCutoffHz = 40.0;
    // Limits the noise gain to 1 / sqrt(1e-12) = 1e6.
    constexpr double smallestNoisePower = 1e-12;

    // Low-pass tracking: the cut-off rises up to 8 octaves above the pitch, at most 0.45 of the rate.
    constexpr double trackingOctaves = 8.0;
    constexpr double highestCutoffRatio = 0.45;

    // Level weight: faded in between 0 and 2 % of full scale; the slope term saturates at 2.
    constexpr float levelFadeIn = 0.02f;
    constexpr float maxSlopeTerm = 2.0f;

    // 16-bit linear congruential seed step.
    constexpr int seedMultiplier = 25173;
    constexpr int seedIncrement = 13849;
    constexpr int seedModulus = 65536;
    constexpr float largestSeed = 65535.0f;

    // Beyond this magnitude the angle is reduced with fmod rather than by repeated steps.
    constexpr float largeAngle = 1048576.0f; // 2^20
    constexpr float fullTurnDegrees = 360.0f;

} // namespace

// Sine of a phase given in cycles, so 0.25 gives about 1. An infinite or NaN phase gives NaN.
float sinCycles (float p) noexcept
{
    // Wraps to -0.5 to 0.5, then folds into the quarter cycle around 0: 0.4 becomes 0.1, which has
    // the same sine. The series needs this, as its error is about 4e-6 at a quarter cycle but
    // about 0.007 at a half.
    p = p - std::floor (p + 0.5f);
    if (p > 0.25f)
        p = 0.5f - p;
    else if (p < -0.25f)
        p = -0.5f - p;

    constexpr float twoPiF = float (twoPi);
    constexpr float c3 = float (-1.0 / 6.0);
    constexpr float c5 = float (1.0 / 120.0);
    constexpr float c7 = float (-1.0 / 5040.0);
    constexpr float c9 = float (1.0 / 362880.0);

    const float y = twoPiF * p;
    const float y2 = y * y;
    return y * (1.0f + y2 * (c3 + y2 * (c5 + y2 * (c7 + y2 * c9))));
}

BandpassCoefficients designBandpassSvf (double frequencyHz, double bandwidthOctaves, double sampleRate) noexcept
{
    constexpr double narrowestOctaves = 0.05;
    // The lower bound keeps d above 1, so the division below cannot hit zero. One octave gives d =
    // 2, q = 1.414 and k = 0.707.
    const double d = std::pow (2.0, std::max (bandwidthOctaves, narrowestOctaves));
    const double q = std::sqrt (d) / (d - 1.0);
    // The cap keeps the tangent well short of its pole at half the rate. The frequency must be
    // above 0, since g = 0 would make the gain infinite.
    const double g = std::tan (pi * std::min (frequencyHz, highestCutoffRatio * sampleRate) / sampleRate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    // k brings the peak of the usual state-variable band output to 1. The root is the RMS level
    // such a band leaves of white noise, so dividing by it restores the noise level whatever the
    // bandwidth.
    const double gain = k / std::sqrt (g * k / (g * k + 1.0 + g * g));
    return { float (a1), float (a2), float (a3), float (gain) };
}

// Weights for four samples at positions -1, 0, 1 and 2. They sum to 1; x = 0 picks the second
// sample alone, and x = 0.5 gives -0.0625, 0.5625, 0.5625, -0.0625.
LagrangeWeights lagrangeWeights (float x) noexcept
{
    LagrangeWeights weights;
    weights.w[0] = -x * (x - 1.0f) * (x - 2.0f) / 6.0f;
    weights.w[1] = (x + 1.0f) * (x - 1.0f) * (x - 2.0f) / 2.0f;
    weights.w[2] = -(x + 1.0f) * x * (x - 2.0f) / 2.0f;
    weights.w[3] = (x + 1.0f) * x * (x - 1.0f) / 6.0f;
    return weights;
}

// Reads a table of 257 entries spanning -1 to 1, so x = 0.5 lands on entry 192. Inputs outside the
// span are held at the end entries.
float lookupTable257 (const float* table, float x) noexcept
{
    constexpr int lastIndex = 256;
    constexpr float stepsPerUnit = 128.0f;

    // NaN has to leave before the conversion to int, which is undefined for it.
    if (std::isnan (x))
        return x;

    const float position = std::min (std::max ((x + 1.0f) * stepsPerUnit, 0.0f), float (lastIndex));
    const int i = int (std::floor (position));
    // At x = 1 the position is 256, and without this check entry 257 would be read.
    const int j = i < lastIndex ? i + 1 : i;
    return table[i] + (table[j] - table[i]) * (position - float (i));
}

PoleAndGain trackingLowpass (double sampleRate, int oversamplingFactor, float pitchHz, float amount) noexcept
{
    const double os = double (std::max (oversamplingFactor, 1));
    // Amount 0 puts the cut-off at the pitch; 0.5 puts it 4 octaves up, so 100 Hz gives 1600 Hz.
    // The cap uses the rate divided by the oversampling factor, while the pole uses sampleRate
    // itself, which must be the rate the filter runs at.
    const double cutoff = std::min (highestCutoffRatio * sampleRate / os,
                                    std::pow (2.0, trackingOctaves * double (amount)) * double (pitchHz));
    const double k = 1.0 - std::exp (-twoPi * cutoff / sampleRate);
    const double c = std::cos (twoPi * double (pitchHz) / sampleRate);
    const double pole = 1.0 - k;
    // Squared magnitude of one pole at the pitch frequency.
    const double powerAtPitch = k * k / (1.0 - 2.0 * pole * c + pole * pole);
    // Four such poles in series lose powerAtPitch^2 in amplitude at the pitch.
    return { float (k), float (1.0 / (powerAtPitch * powerAtPitch)) };
}

PoleAndGain noiseColour (double sampleRate, int oversamplingFactor, float tone) noexcept
{
    double k = 1.0;
    double gain = 1.0;

    if (!(tone >= 1.0f))
    {
        const double t = tone > 0.0f ? double (tone) : 0.0; // below 0 (or NaN) reads as 0
        const double nyquist = sampleRate / 2.0;
        // The sweep is geometric: at 48 kHz, tone 0.5 gives sqrt(40 x 24000), about 980 Hz.
        const double cutoff = nyquist * std::pow (lowestNoiseCutoffHz / nyquist, 1.0 - t);
        const double p = std::exp (-twoPi * cutoff / sampleRate);
        k = 1.0 - p;
        const double p2 = p * p;
        const double oneMinusP2 = 1.0 - p2;
        // Output power of white noise after two such poles in series. The gain is the inverse
        // root, so the noise level stays constant as the tone moves.
        const double power = k * k * k * k * (p2 + 1.0) / (oneMinusP2 * oneMinusP2 * oneMinusP2);
        gain = 1.0 / std::sqrt (std::max (power, smallestNoisePower));
    }

    if (oversamplingFactor > 1)
        gain *= cubicNoiseCompensation (1.0 - k);

    return { float (k), float (gain) };
}

// Compares the power of two-pole noise with and without the interpolation response, band by band.
// The poles' own gain is left out because it cancels in the ratio.
double cubicNoiseCompensation (double pole) noexcept
{
    const auto& tables = interpolationTables();
    double plain = 0.0;
    double weighted = 0.0;

    for (int i = 0; i < interpolationBandCount; ++i)
    {
        const double c = 1.0 / (1.0 - 2.0 * pole * tables.cosTheta[size_t (i)] + pole * pole);
        plain += c * c;
        weighted += c * c * tables.response[size_t (i)];
    }

    return std::sqrt (plain / weighted);
}

// Stateless: the same seed and counter give the same value, so noise can be recomputed from any
// position.
float hashNoise (std::uint32_t seed, std::uint32_t counter) noexcept
{
    std::uint32_t h = 374761393u + seed * 0x85ebca77u + counter * 0x9e3779b1u;
    h ^= h >> 16;
    h *= 2146121005u;
    h ^= h >> 15;
    h *= 0x846ca68bu;

    // 24 bits fill the single-precision mantissa, so every step below is exact.
    constexpr float bitScale = 1.0f / 8388608.0f;  // 2^-23
    constexpr float halfStep = 1.0f / 16777216.0f; // 2^-24
    const std::uint32_t bits = (h >> 8) ^ (h >> 24);
    // The half step centres the range: results run from -1 + 2^-24 to 1 - 2^-24 and are never
    // exactly 0.
    return float (bits) * bitScale - 1.0f + halfStep;
}

std::uint32_t stageNoiseSeed (int stage) noexcept
{
    // Adding 1 keeps stage 0 from getting seed 0. The odd multiplier gives different stages
    // different seeds, and unsigned wrap-around is well defined.
    return (std::uint32_t (stage) + 1u) * 0x9e3779b9u;
}

std::uint32_t channelNoiseSeed (int stage, int channel) noexcept
{
    return std::uint32_t (stage) * 1783821466u - (std::uint32_t (channel) + 1u) * 1255572915u;
}

float stereoSignOf (int channel) noexcept
{
    return channel == 0 ? 1.0f : -1.0f;
}

float levelSlopeWeight (float level, float slope, float character, float slopeScale) noexcept
{
    const float l = std::min (level, 1.0f);
    // Smooth fade-in: a level of 0.01 gives f = 0.5 and a ramp of 0.5. Negative levels give 0.
    const float f = std::min (std::max (l / levelFadeIn, 0.0f), 1.0f);
    const float ramp = (3.0f - 2.0f * f) * f * f;
    // Character -1 makes the factor 2 x level, favouring loud parts; +1 makes it twice the capped
    // slope term, so at most 4. At 0 the factor is 1.
    const float factor = character <= 0.0f
                             ? 1.0f - (2.0f * l - 1.0f) * character
                             : 1.0f + (2.0f * std::min (maxSlopeTerm, slope * slopeScale) - 1.0f) * character;
    return ramp * factor;
}

float nextSeed16 (float seed) noexcept
{
    // Clamping comes before the int conversion and also bounds the product: 65535 x 25173 + 13849
    // still fits a 32-bit int. Seed 0 leads to 13849, and results below 65536 are exact in float.
    const float clamped = std::isnan (seed) ? 0.0f : std::min (std::max (seed, 0.0f), largestSeed);
    const int n = int (clamped);
    return float ((n * seedMultiplier + seedIncrement) % seedModulus);
}

float syncedSeconds (float milliseconds, int syncChoice, float beatsPerMinute) noexcept
{
    // Indexed directly by the sync choice, so the order of entries must match the choices.
    constexpr float beatsOfChoice[syncChoiceCount] = {
        0.0f,        // Off
        0.25f,       // 1/16
        0.5f,        // 1/8
        1.0f,        // 1/4
        2.0f,        // 1/2
        4.0f,        // 1 bar
        0.375f,      // 1/16.
        0.75f,       // 1/8.
        1.5f,        // 1/4.
        1.0f / 6.0f, // 1/16T
        1.0f / 3.0f, // 1/8T
        2.0f / 3.0f, // 1/4T
        0.125f,      // 1/32
        8.0f,        // 2 bars
        16.0f        // 4 bars
    };
    constexpr float secondsPerMinute = 60.0f;
    constexpr float msPerSecond = 1000.0f;

    // A quarter note at 120 BPM gives 1 x 60 / 120 = 0.5 s. Tempos of 1 or less, or NaN, fall back
    // to the milliseconds.
    if (syncChoice > 0 && beatsPerMinute > 1.0f)
    {
        // A choice past the table gives 0 seconds.
        const float beats = syncChoice < syncChoiceCount ? beatsOfChoice[syncChoice] : 0.0f;
        return beats * secondsPerMinute / beatsPerMinute;
    }

    return milliseconds / msPerSecond;
}

// Result lies in 0 up to but not including 360: -30 gives 330 and 725 gives 5. NaN and infinities
// give 0.
float wrapDegrees (float x) noexcept
{
    if (std::isnan (x))
        return 0.0f;

    // For very large floats, subtracting 360 rounds back to the same value, so the loops below
    // would never end.
    if (std::abs (x) >= largeAngle)
    {
        if (std::isinf (x))
            return 0.0f;

        // fmod keeps the sign, so a negative remainder is still lifted by the second loop.
        x = std::fmod (x, fullTurnDegrees);
        if (x == 0.0f)
            return 0.0f;
    }

    // |x| < 2^20 here, so each loop runs fewer than 2913 times.
    while (x >= fullTurnDegrees)
        x -= fullTurnDegrees;
    while (x < 0.0f)
        x += fullTurnDegrees;

    if (x >= fullTurnDegrees || x == 0.0f)
        return 0.0f; // rounding may land on 360; -0 becomes +0

    return x;
}

} // namespace shaper
