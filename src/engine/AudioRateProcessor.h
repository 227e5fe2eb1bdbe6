#pragma once

#include "chain/SignalPrimitives.h"
#include "chain/SmoothedBandpass.h"
#include "engine/AudioRateSettings.h"

#include <cmath>
#include <cstdint>

namespace shaper
{

/*  The per-channel engine of the audio-rate curve algorithms of one stage: breath noise, jitter,
    sub-octave and erode, run once per sample after the stage's curve has shaped it. Two per stage
    (channels 0 and 1), owned by value by the stage record; initialised at prepare and on an audio
    reset, used only on the audio thread. It reads its per-block settings and coefficients and
    allocates, locks and reads nothing else. */
struct AudioRateProcessor
{
    static constexpr int delayLength = 2048;
    static constexpr std::uint32_t noRevision = AudioRateSettings::absentRevision;
    static constexpr float defaultSubFreqHz = 55.0f;

    /** [audio thread] The new shaped sample: x entered the curve, y is the shaped sample; curve is
        any source with valueAt (float) (a LayerCurve on the stage path); yIsStaticCurve says y is
        the curve of x wherever |x| <= 1 (the stage's dynamics are off). */
    template <typename Curve>
    float process (const AudioRateSettings& settings, const AudioRateCoefficients& coefficients, float x, float y,
                   const Curve& curve, bool yIsStaticCurve) noexcept;

    /** [audio thread] The jitter step: y0 is the y given to process, y the running value. */
    template <typename Curve>
    float jitter (const AudioRateCoefficients& coefficients, float x, float y0, float y, const Curve& curve,
                  bool yIsStaticCurve) noexcept;

    /** [audio thread] Writes v into the delay line and returns v plus the difference between the
        modulated and the steady read; v exactly while nothing modulates. */
    float erode (const AudioRateCoefficients& coefficients, float v) noexcept;

    /** [any thread that owns it] Every field to its initial value, then the seeds and the sign. */
    void init (std::uint32_t firstSeed, std::uint32_t secondSeed, float sign) noexcept;

    /** [audio thread] The sub tracker back to 55 Hz with its low-pass and counters cleared. */
    void resetSub() noexcept;

    // Smoothed settings
    float subDepth = 0.0f, subTone = 0.5f, breathAmount = 0.0f, breathPlace = 0.0f, breathTrack = 0.0f,
          trackScale = 1.0f, zeroOffset = 0.0f;
    float depthMapValue = 0.0f;

    // Sub-octave tracker
    double detectorLp1 = 0.0, detectorLp2 = 0.0;
    float envelope = 0.0f;
    float prevInput = 0.0f;
    float polarity = 1.0f;
    std::uint8_t armed = 0, togglePending = 0;
    float subLp[4]{};
    float subCoef = 1.0f, subGain = 1.0f;
    float subCoefTarget = 1.0f, subGainTarget = 1.0f;
    float subCoefStep = 0.0f, subGainStep = 0.0f;
    std::int32_t subRampLeft = 0;
    std::int32_t periodCount = 0;
    float subFreq = defaultSubFreqHz;
    std::uint8_t subRampStarted = 0, counting = 0, flipPending = 0, silent = 1, realign = 0;
    float envelopeAverage = 0.0f;
    float prevOutput = 0.0f;

    // Breath noise
    std::uint32_t noiseCounter = 0;
    std::uint32_t seed = 0;
    float colorLp1 = 0.0f, colorLp2 = 0.0f;
    float noiseHistory[4]{};
    std::int32_t noisePhase = 0;
    float color = 1.0f;
    float colorCoef = 1.0f, colorGain = 1.0f;
    float colorCoefTarget = 1.0f, colorGainTarget = 1.0f;
    float colorCoefStep = 0.0f, colorGainStep = 0.0f;
    std::int32_t colorRampLeft = 0;
    std::uint8_t initialised = 0;
    std::uint32_t settledRevision = noRevision, fastRevision = noRevision;

    // Jitter and erode
    float jitterFreq = AudioRateSettings::defaultJitterFreqLog2, jitterAmount = 0.0f;
    float erodeFreq = AudioRateSettings::defaultErodeFreqLog2, erodeAmount = 0.0f, erodeBlend = 1.0f, erodeWidth = 1.0f,
          erodeStereo = 0.0f;
    std::uint32_t sampleCounter = 0;
    std::uint32_t seed2 = 0;
    float channelSign = 1.0f;
    SmoothedBandpass jitterFilter{}, erodeFilter{};

    // Erode's own state: the oscillator, the cached angles and the delay geometry with the values
    // they were computed for (NaN, so that the first call computes them).
    struct ErodeState
    {
        float phase = 0.0f, phaseIncrement = 0.0f;
        float blendSin = 1.0f, blendCos = 0.0f, stereoSin = 0.0f, stereoCos = 1.0f;
        float depth = 0.0f, centre = 1.0f;
        LagrangeWeights centreWeights{ { 0.0f, 1.0f, 0.0f, 0.0f } };
        float blendFor = NAN, stereoFor = NAN, freqFor = NAN, amountFor = NAN, blendCosFor = NAN;
        double rateFor = 0.0, geometryRateFor = 0.0;
    } erodeState;

    std::uint8_t delayPrimed = 0, activeBits = 0;
    std::int32_t writeIndex = 0;
    float delayLine[delayLength]{};

private:
    void followSettings (const AudioRateSettings& settings, const AudioRateCoefficients& coefficients) noexcept;
    float nextNoise (const AudioRateSettings& settings, const AudioRateCoefficients& coefficients, int phase) noexcept;
    float subOctave (const AudioRateSettings& settings, const AudioRateCoefficients& coefficients, float x,
                     float v) noexcept;
    float readDelay (float delay) const noexcept;
    float readDelayWith (int whole, const LagrangeWeights& weights) const noexcept;
    float jitterNoise() noexcept;
};

//==================================================================================================
template <typename Curve>
float AudioRateProcessor::process (const AudioRateSettings& settings, const AudioRateCoefficients& coefficients,
                                   float x, float y, const Curve& curve, bool yIsStaticCurve) noexcept
{
    constexpr float noiseScale = 0.125f;
    float v = y;
    ++sampleCounter;

    if (settings.revision != fastRevision)
        followSettings (settings, coefficients);

    // Breath noise: the phase runs on every call so that noise points stay on the base-rate grid.
    const int phase = noisePhase;
    if (++noisePhase >= coefficients.oversampling)
        noisePhase = 0;

    float amount = breathAmount;
    if (settings.breathAmountMap != nullptr)
        amount += lookupTable257 (settings.breathAmountMap, x);
    if (amount != 0.0f)
    {
        const float n = nextNoise (settings, coefficients, phase);
        const float outLevel = breathTrack > 0.0f ? std::abs (y - zeroOffset) : 0.0f;
        const float level = levelSlopeWeight (std::abs (x), outLevel, breathTrack, trackScale);
        const float noise = n * noiseScale * amount * level;
        float pre = 0.0f;
        if (breathPlace > 0.0f)
        {
            const float base = yIsStaticCurve && std::abs (x) <= 1.0f ? y : curve.valueAt (x);
            pre = curve.valueAt (x + noise) - base;
        }
        v = v + (1.0f - breathPlace) * noise + breathPlace * pre;
    }

    if ((activeBits & 1u) != 0)
        v = jitter (coefficients, x, y, v, curve, yIsStaticCurve);

    v = subOctave (settings, coefficients, x, v);

    if ((activeBits & 2u) != 0)
        v = erode (coefficients, v);
    return v;
}

template <typename Curve>
float AudioRateProcessor::jitter (const AudioRateCoefficients& coefficients, float x, float y0, float y,
                                  const Curve& curve, bool yIsStaticCurve) noexcept
{
    constexpr float jitterWidthOctaves = 1.0f;
    constexpr float unitVariance = 1.7320508f;
    constexpr float largestJitter = 3.0f;

    jitterFilter.update (jitterFreq, jitterWidthOctaves, coefficients.sampleRate, coefficients.updateInterval);
    const float raw = jitterNoise();
    const float band = jitterFilter.processSample (unitVariance * raw);
    const float j = std::min (largestJitter, std::max (-largestJitter, band));
    if (jitterAmount == 0.0f)
        return y;

    const float base = yIsStaticCurve && std::abs (x) <= 1.0f ? y0 : curve.valueAt (x);
    const float wobbled = x * (1.0f + 0.5f * jitterAmount * jitterAmount * j);
    return y + (curve.valueAt (wobbled) - base);
}

} // namespace shaper
