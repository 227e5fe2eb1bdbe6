/*
 * Makes the audio-rate effects of one channel: a tracked sub-octave, a coloured noise, a raw
 * jitter noise and a short modulated delay. init comes first; followSettings then moves the
 * processor's own copies of the controls toward the settings in small steps, and the effect
 * methods work from those copies. Filter coefficients are ramped as well, so a changed control or
 * pitch does not step the sound. The noises are hashes of a seed and a counter, so equal seeds and
 * counters repeat the same noise.
 */
#include "engine/AudioRateProcessor.h"

#include <algorithm>

namespace shaper
{

namespace
{
    constexpr float unitVariance = 1.7320508f; // sqrt 3: uniform noise of unit variance
    constexpr float halfPi = 1.5707963f;
    constexpr std::uint32_t bandNoiseOffset = 0x781EEE00u;
    constexpr std::uint32_t jitterSeedMask = 0x3C6EF372u;
    constexpr std::uint32_t erodeCommonSeedMask = 0xBB67AE85u;
    constexpr std::uint32_t erodeOwnSeedMask = 0x6A09E667u;
    constexpr int colorRampPoints = 32;

    // Erode's modulation: the noise part's range, the delay depth per squared amount (30 us at
    // full amount) and the longest delay the line holds with its interpolation taps.
    constexpr float erodeNoiseScale = 0.70710677f;
    // Three times erodeNoiseScale, so the filtered noise is cut where it passes 3 before scaling.
    constexpr float erodeNoiseLimit = 2.1213202f;
    constexpr double erodeDepthSeconds = 3e-5;
    constexpr float longestSwing = 2044.0f;
    constexpr float stereoPhaseCycles = 0.125f;

    // Sub tracker thresholds.
    constexpr float silentBelow = 1e-4f;
    // Lies above silentBelow on purpose: between the two thresholds the sub keeps its earlier
    // state, so a level hovering near one of them does not flicker between silent and sounding.
    constexpr float soundingAbove = 3e-4f;
    constexpr float onsetFloor = 0.001f;
    constexpr float onsetRatio = 3.1622777f; // 10 dB
    constexpr float schmittFraction = 0.2f;
    constexpr float quietInput = 1e-4f;
    constexpr float rungDown = 1e-6f;
    constexpr float depthMapSnap = 1e-7f;
    constexpr float lowestSubHz = 15.0f;
    constexpr float highestSubHz = 500.0f;

    // The hash of the band noises: offset k, seed s and the sample counter, as uniform (-1, 1).
    float bandNoise (std::uint32_t offset, std::uint32_t seedValue, std::uint32_t counter) noexcept
    {
        std::uint32_t h = offset + seedValue * 0x85EBCA77u + counter * 0x9E3779B1u;
        h ^= h >> 16;
        h *= 0x7FEB352Du;
        h ^= h >> 15;
        h *= 0x846CA68Bu;
        h ^= h >> 16;
        constexpr float bitScale = 1.0f / 8388608.0f;  // 2^-23
        constexpr float halfStep = 1.0f / 16777216.0f; // 2^-24
        // The top 24 bits give steps of 2^-23 from -1, and the half step centres them: the ends
        // are -1 + 2^-24 and 1 - 2^-24, so the range is symmetric and neither end is reached.
        return float (h >> 8) * bitScale - 1.0f + halfStep;
    }

    // Moves value toward target by at most step; true once it is there.
    bool slew (float& value, float target, float step) noexcept
    {
        const float distance = target - value;
        // The last step lands exactly on the target, which is what makes the equality test below
        // dependable. From 0 toward 0.6 with a step of 0.25 the values are 0.25, 0.5 and 0.6.
        if (std::abs (distance) > step)
            value += distance > 0.0f ? step : -step;
        else
            value = target;
        return value == target;
    }

    bool crosses (float now, float before) noexcept
    {
        // Arriving at zero counts as a crossing but leaving it does not, so a signal that touches
        // zero on its way through is counted once.
        return (now <= 0.0f && before > 0.0f) || (now >= 0.0f && before < 0.0f);
    }
} // namespace

void AudioRateProcessor::init (std::uint32_t firstSeed, std::uint32_t secondSeed, float sign) noexcept
{
    // Field by field rather than through a temporary, which would put 8 KB on the caller's stack.
    subDepth = breathAmount = breathPlace = breathTrack = zeroOffset = 0.0f;
    subTone = 0.5f;
    trackScale = 1.0f;
    depthMapValue = 0.0f;

    detectorLp1 = detectorLp2 = 0.0;
    envelope = prevInput = 0.0f;
    polarity = 1.0f;
    armed = togglePending = 0;
    std::fill (subLp, subLp + 4, 0.0f);
    subCoef = subGain = subCoefTarget = subGainTarget = 1.0f;
    subCoefStep = subGainStep = 0.0f;
    subRampLeft = periodCount = 0;
    subFreq = defaultSubFreqHz;
    subRampStarted = counting = flipPending = realign = 0;
    silent = 1;
    envelopeAverage = prevOutput = 0.0f;

    noiseCounter = 0;
    colorLp1 = colorLp2 = 0.0f;
    std::fill (noiseHistory, noiseHistory + 4, 0.0f);
    noisePhase = 0;
    color = colorCoef = colorGain = colorCoefTarget = colorGainTarget = 1.0f;
    colorCoefStep = colorGainStep = 0.0f;
    colorRampLeft = 0;
    initialised = 0;
    // No revision counts as settled yet, so followSettings goes through its slews.
    settledRevision = fastRevision = noRevision;

    jitterFreq = AudioRateSettings::defaultJitterFreqLog2;
    erodeFreq = AudioRateSettings::defaultErodeFreqLog2;
    jitterAmount = erodeAmount = erodeStereo = 0.0f;
    erodeBlend = erodeWidth = 1.0f;
    sampleCounter = 0;
    jitterFilter = SmoothedBandpass{};
    erodeFilter = SmoothedBandpass{};
    erodeState = ErodeState{};
    delayPrimed = activeBits = 0;
    writeIndex = 0;
    std::fill (delayLine, delayLine + delayLength, 0.0f);

    seed = firstSeed;
    seed2 = secondSeed;
    channelSign = sign;
}

// Returns the sub to its default pitch with empty filters. Clearing subRampStarted makes subOctave
// take the filter coefficients directly the next time instead of ramping from the old pitch. The
// polarity is left alone.
void AudioRateProcessor::resetSub() noexcept
{
    subFreq = defaultSubFreqHz;
    std::fill (subLp, subLp + 4, 0.0f);
    subRampLeft = periodCount = 0;
    subRampStarted = counting = 0;
}

void AudioRateProcessor::followSettings (const AudioRateSettings& settings,
                                         const AudioRateCoefficients& coefficients) noexcept
{
    if (initialised == 0)
    {
        // The amounts are not copied: they rise from 0, so a fresh processor fades its effects in.
        subTone = settings.subTone;
        breathPlace = settings.breathPlace;
        breathTrack = settings.breathTrack;
        trackScale = settings.trackScale;
        zeroOffset = settings.zeroOffset;
        jitterFreq = settings.jitterFreq;
        erodeFreq = settings.erodeFreq;
        erodeBlend = settings.erodeBlend;
        erodeWidth = settings.erodeWidth;
        erodeStereo = settings.erodeStereo;
        color = settings.breathColor;
        colorCoef = colorCoefTarget = coefficients.colorCoef;
        colorGain = colorGainTarget = coefficients.colorGain;
        colorRampLeft = 0;
        initialised = 1;
    }

    // Once all values have arrived for a revision, the slews are skipped until the settings carry
    // another one.
    if (settings.revision != settledRevision)
    {
        const float step = coefficients.slewStep;
        bool settled = slew (subDepth, settings.subDepth, step);
        // Uses &= rather than &&, since a short-circuit would stop the later controls from moving
        // while an earlier one is still on its way.
        settled &= slew (subTone, settings.subTone, step);
        settled &= slew (breathAmount, settings.breathAmount, step);
        settled &= slew (breathPlace, settings.breathPlace, step);
        settled &= slew (trackScale, settings.trackScale, step);
        settled &= slew (zeroOffset, settings.zeroOffset, step);
        settled &= slew (jitterAmount, settings.jitterAmount, step);
        settled &= slew (erodeAmount, settings.erodeAmount, step);
        settled &= slew (erodeBlend, settings.erodeBlend, step);
        settled &= slew (erodeStereo, settings.erodeStereo, step);
        settled &= slew (breathTrack, settings.breathTrack, 2.0f * step);
        settled &= slew (jitterFreq, settings.jitterFreq, coefficients.freqStep);
        settled &= slew (erodeFreq, settings.erodeFreq, coefficients.freqStep);
        settled &= slew (erodeWidth, settings.erodeWidth, coefficients.widthStep);
        settledRevision = settled ? settings.revision : noRevision;

        activeBits = 0;
        // An effect counts as active while its amount is fading out or its target is above zero,
        // so it runs until the fade has ended.
        if (jitterAmount != 0.0f || settings.jitterAmount != 0.0f)
            activeBits |= 1u;
        if (erodeAmount != 0.0f || settings.erodeAmount != 0.0f)
            activeBits |= 2u;
        // The delay line is stale after a pause; unprimed, it is filled afresh when erode next
        // runs.
        if ((activeBits & 2u) == 0)
            delayPrimed = 0;
    }

    // Matches the settings' revision only when nothing moves and neither jitter nor erode is
    // active.
    fastRevision = settledRevision == settings.revision && activeBits == 0 ? settings.revision : noRevision;
}

// Phase 0 draws a new noise value; the other phases interpolate between the two middle values of
// the history. Phase 0 therefore has to come first in each oversampling cycle, and the output runs
// two noise values behind the newest.
float AudioRateProcessor::nextNoise (const AudioRateSettings& settings, const AudioRateCoefficients& coefficients,
                                     int phase) noexcept
{
    if (phase != 0)
    {
        const float t = (float) phase * coefficients.invOversampling;
        const float h0 = noiseHistory[0], h1 = noiseHistory[1], h2 = noiseHistory[2], h3 = noiseHistory[3];
        // A Catmull-Rom cubic from h1 at t = 0 to h2 at t = 1. With a history of 0, 0, 1, 1 it
        // gives 0.5 at t = 0.5.
        return h1 + 0.5f * t *
                        ((h2 - h0) + t * ((2.0f * h0 - 5.0f * h1 + 4.0f * h2 - h3) + t * (3.0f * (h1 - h2) + h3 - h0)));
    }

    if (colorRampLeft > 0)
    {
        --colorRampLeft;
        colorCoef += colorCoefStep;
        colorGain += colorGainStep;
        // Assigns the targets at the end of the ramp, so the rounding of the added steps does not
        // remain.
        if (colorRampLeft == 0)
        {
            colorCoef = colorCoefTarget;
            colorGain = colorGainTarget;
        }
    }
    else if (settings.breathColor != color || colorCoefTarget != coefficients.colorCoef ||
             colorGainTarget != coefficients.colorGain)
    {
        // The colour moves by one colorStep per ramp, not per value. On arrival the ready-made
        // coefficients are used; on the way they are computed for the colour reached so far.
        if (slew (color, settings.breathColor, coefficients.colorStep))
        {
            colorCoefTarget = coefficients.colorCoef;
            colorGainTarget = coefficients.colorGain;
        }
        else
        {
            const auto moving = noiseColour (coefficients.noiseRate, coefficients.oversampling, color);
            colorCoefTarget = moving.coefficient;
            colorGainTarget = moving.gain;
        }
        colorCoefStep = (colorCoefTarget - colorCoef) / (float) colorRampPoints;
        colorGainStep = (colorGainTarget - colorGain) / (float) colorRampPoints;
        // One less than the full count, because the first step is taken right here.
        colorRampLeft = colorRampPoints - 1;
        colorCoef += colorCoefStep;
        colorGain += colorGainStep;
    }

    float w = hashNoise (seed, noiseCounter) * unitVariance;
    ++noiseCounter;
    // A coefficient of 1 would pass the noise through unchanged, so both filter stages are
    // skipped.
    if (colorCoef != 1.0f)
    {
        colorLp1 += (w - colorLp1) * colorCoef;
        colorLp2 += (colorLp1 - colorLp2) * colorCoef;
        w = colorLp2;
    }
    noiseHistory[0] = noiseHistory[1];
    noiseHistory[1] = noiseHistory[2];
    noiseHistory[2] = noiseHistory[3];
    noiseHistory[3] = w * colorGain;
    return noiseHistory[1];
}

float AudioRateProcessor::subOctave (const AudioRateSettings& settings, const AudioRateCoefficients& coefficients,
                                     float x, float v) noexcept
{
    float depth = subDepth;
    if (settings.subDepthMap != nullptr)
    {
        depthMapValue += (lookupTable257 (settings.subDepthMap, x) - depthMapValue) * coefficients.depthMapCoef;
        // The smoothing only creeps toward zero; snapping the remainder lets the early return
        // below take effect.
        if (std::abs (depthMapValue) < depthMapSnap)
            depthMapValue = 0.0f;
        depth += depthMapValue;
    }
    else
        depthMapValue = 0.0f;
    // At zero depth the detector, polarity and filters stand still and resume from this state
    // later.
    if (depth == 0.0f)
        return v;

    const float o = v - zeroOffset;

    detectorLp1 += ((double) o - detectorLp1) * coefficients.detectorCoef;
    detectorLp2 += (detectorLp1 - detectorLp2) * coefficients.detectorCoef;
    const float d = (float) detectorLp2;
    // A peak follower: it jumps up at once and falls by the release factor.
    envelope = envelope >= std::abs (d) ? envelope * coefficients.envelopeRelease : std::abs (d);

    if (envelope < silentBelow)
        silent = 1;
    else if (envelope > soundingAbove)
        silent = 0;

    // A sudden rise to 10 dB above the slow average is taken as a new note. With an average of
    // 0.01 the limit is about 0.0316, so an envelope of 0.04 triggers it. The average is updated
    // afterwards, so the rise does not weaken its own test.
    if (envelope > onsetFloor && envelope > onsetRatio * envelopeAverage)
    {
        realign = 1;
        armed = togglePending = 0;
    }
    envelopeAverage += (envelope - envelopeAverage) * coefficients.envelopeAverageCoef;

    if (silent != 0)
    {
        realign = 1;
        armed = togglePending = 0;
        if (std::abs (o) < quietInput)
        {
            detectorLp1 = detectorLp2 = 0.0;
            envelope = envelopeAverage = 0.0f;
            if (std::abs (subLp[0]) < rungDown && std::abs (subLp[1]) < rungDown && std::abs (subLp[2]) < rungDown &&
                std::abs (subLp[3]) < rungDown)
                resetSub();
            // A zero or tiny constant input brings no sign change to wait for, so the polarity
            // goes back to positive directly.
            const bool still = o == 0.0f || (std::abs (o) < rungDown && o == prevInput);
            if (still && (polarity < 0.0f || flipPending != 0))
            {
                polarity = 1.0f;
                flipPending = 0;
            }
        }
    }
    else if (armed != 0)
    {
        // With the test below, this makes a Schmitt trigger: at an envelope of 0.5 it arms above
        // 0.1 and lets go only below -0.1. Ripples around zero therefore cannot cause extra
        // toggles within a period.
        if (d < -schmittFraction * envelope)
            armed = 0;
    }
    else if (d > schmittFraction * envelope)
    {
        armed = togglePending = 1;
    }

    // Polarity changes wait for the input to reach zero, where turning the sign makes no audible
    // step.
    if (crosses (o, prevInput) || o == 0.0f)
    {
        if (realign != 0)
        {
            realign = togglePending = 0;
            // A flip already requested counts as done here. If the result would be negative, the
            // request is turned around: a pending flip is cancelled, or a missing one is made.
            const float effective = flipPending != 0 ? -polarity : polarity;
            if (effective < 0.0f)
                flipPending = flipPending != 0 ? 0 : 1;
        }
        else if (togglePending != 0)
        {
            togglePending = 0;
            // One toggle per input period: the square wave runs at half the input frequency.
            polarity = -polarity;
            // The first toggle only starts the count; from the second on, periodCount spans one
            // input period. At a sampleRate of 48000, 480 samples mean a 100 Hz input and a 50 Hz
            // sub.
            if (counting != 0 && periodCount > 0)
                subFreq = std::min (highestSubHz,
                                    std::max (lowestSubHz, (float) (0.5 * coefficients.sampleRate / periodCount)));
            counting = 1;
            periodCount = 0;
        }
    }

    prevInput = o;
    // A period longer than the maximum ends the measurement, and the next toggle starts a new one
    // without touching subFreq.
    if (counting != 0 && ++periodCount > coefficients.maxPeriodSamples)
        counting = 0;

    float u = o * polarity;

    if (subRampStarted == 0)
    {
        // The first pass has no earlier coefficients to ramp from, so it takes the target at once.
        const auto target = trackingLowpass (coefficients.sampleRate, coefficients.oversampling, subFreq, subTone);
        subCoef = subCoefTarget = target.coefficient;
        subGain = subGainTarget = target.gain;
        subCoefStep = subGainStep = 0.0f;
        subRampLeft = coefficients.updateInterval;
        subRampStarted = 1;
    }
    else if (--subRampLeft > 0)
    {
        subCoef += subCoefStep;
        subGain += subGainStep;
    }
    else
    {
        // The filter follows the pitch in linear ramps of one update interval.
        subCoef = subCoefTarget;
        subGain = subGainTarget;
        const auto target = trackingLowpass (coefficients.sampleRate, coefficients.oversampling, subFreq, subTone);
        subCoefTarget = target.coefficient;
        subGainTarget = target.gain;
        subCoefStep = (subCoefTarget - subCoef) * coefficients.invUpdateInterval;
        subGainStep = (subGainTarget - subGain) * coefficients.invUpdateInterval;
        subRampLeft = coefficients.updateInterval;
    }

    float input = u;
    // Four one-pole lowpasses in series. They run at full tone too, so their state is current when
    // the tone comes down.
    for (float& state : subLp)
    {
        state += (input - state) * subCoef;
        input = state;
    }
    if (subTone < 1.0f)
    {
        const float filtered = subLp[3] * subGain;
        const float tone2 = subTone * subTone;
        // The unfiltered part enters with the fourth power of the tone: at 0.5 only 1/16 of the
        // difference is added.
        u = filtered + tone2 * tone2 * (u - filtered);
    }

    // A polarity correction waits for the output to pass zero, so the filter goes on without a step.
    if (flipPending != 0 && crosses (u, prevOutput))
    {
        // Filter memory, polarity and output turn together; with the polarity alone, the filters
        // would have to swing over to the new sign.
        for (float& state : subLp)
            state = -state;
        polarity = -polarity;
        u = -u;
        flipPending = 0;
    }

    prevOutput = u;
    // Depth blends from the input to the sub: 0 leaves v, and 1 replaces o by u while the zero
    // offset stays in place.
    return v + depth * (u - o);
}

float AudioRateProcessor::jitterNoise() noexcept
{
    // Depends on seed2 and the counter alone and does not advance the counter, so a repeated call
    // gives the same value.
    return bandNoise (bandNoiseOffset, seed2 ^ jitterSeedMask, sampleCounter);
}

float AudioRateProcessor::readDelayWith (int whole, const LagrangeWeights& weights) const noexcept
{
    constexpr int mask = delayLength - 1;
    // The mask needs a power-of-two length and also wraps negative positions. This tap is one
    // sample newer than the whole delay, so a delay below 1 would reach past the newest sample to
    // the oldest one.
    const float before = delayLine[(writeIndex - whole + 1) & mask];
    const float at = delayLine[(writeIndex - whole) & mask];
    const float after = delayLine[(writeIndex - whole - 1) & mask];
    const float further = delayLine[(writeIndex - whole - 2) & mask];
    // Written around the middle tap: the weights sum to 1, so a constant line reads back exactly.
    return at + weights.w[0] * (before - at) + weights.w[2] * (after - at) + weights.w[3] * (further - at);
}

float AudioRateProcessor::readDelay (float delay) const noexcept
{
    const float whole = std::floor (delay);
    return readDelayWith ((int) whole, lagrangeWeights (delay - whole));
}

float AudioRateProcessor::erode (const AudioRateCoefficients& coefficients, float v) noexcept
{
    auto& e = erodeState;
    if (delayPrimed == 0)
    {
        // Filling the line with the present value lets the first reads return that value instead
        // of leftovers or zeros.
        std::fill (delayLine, delayLine + delayLength, v);
        delayPrimed = 1;
    }
    writeIndex = (writeIndex + 1) & (delayLength - 1);
    delayLine[writeIndex] = v;

    const double rate = coefficients.sampleRate;
    if (erodeBlend != e.blendFor)
    {
        e.blendFor = erodeBlend;
        // Sine and cosine of the same angle keep the sum of their squares at 1 as the blend moves.
        // They are computed again only when the control has changed.
        e.blendSin = std::sin (halfPi * erodeBlend);
        e.blendCos = std::cos (halfPi * erodeBlend);
    }
    if (erodeStereo != e.stereoFor)
    {
        e.stereoFor = erodeStereo;
        e.stereoSin = std::sin (halfPi * erodeStereo);
        e.stereoCos = std::cos (halfPi * erodeStereo);
    }
    if (erodeFreq != e.freqFor || rate != e.rateFor)
    {
        e.freqFor = erodeFreq;
        e.rateFor = rate;
        // The frequency is stored as log2 of Hz: a value of 10 is 1024 Hz, about 0.0213 cycles per
        // sample at 48000.
        e.phaseIncrement = (float) (std::exp2 ((double) erodeFreq) / rate);
    }

    float noise = 0.0f;
    // At blend 0 the sine is exactly 0, and neither the noise nor its filter is run.
    if (e.blendSin != 0.0f)
    {
        // stereoCos weighs a noise both channels share, stereoSin one of the channel's own.
        const float r = e.stereoCos * bandNoise (bandNoiseOffset, seed2 ^ erodeCommonSeedMask, sampleCounter) +
                        e.stereoSin * bandNoise (bandNoiseOffset, seed ^ erodeOwnSeedMask, sampleCounter);
        erodeFilter.update (erodeFreq, erodeWidth, rate, coefficients.updateInterval);
        noise = erodeFilter.processSample (unitVariance * r) * erodeNoiseScale;
        // This limit bounds the swing of t, which the peak and the centre delay below are computed
        // from.
        noise = std::min (erodeNoiseLimit, std::max (-erodeNoiseLimit, noise));
    }

    e.phase += e.phaseIncrement;
    // One subtraction is enough as long as the frequency stays below the sample rate.
    if (e.phase >= 1.0f)
        e.phase -= 1.0f;

    float t = e.blendSin * noise;
    // Channels with signs 1 and -1 end up a quarter cycle apart at full stereo.
    if (e.blendCos != 0.0f)
        t += e.blendCos * sinCycles (channelSign * stereoPhaseCycles * erodeStereo + e.phase);

    if (erodeAmount != e.amountFor || e.blendCos != e.blendCosFor || rate != e.geometryRateFor)
    {
        e.amountFor = erodeAmount;
        e.blendCosFor = e.blendCos;
        e.geometryRateFor = rate;
        const float peak = erodeNoiseLimit * e.blendSin + e.blendCos;
        // At 48000 and full amount the depth is 1.44 samples; half the amount gives 0.36. The cap
        // keeps the longest delay at 2045 samples, so the furthest tap lies 2047 back.
        e.depth = std::min ((float) (rate * erodeDepthSeconds * (double) (erodeAmount * erodeAmount)),
                            longestSwing / (2.0f * peak));
        // Places the centre so that the deepest negative swing still leaves a delay of 1. With a
        // depth of 1.44 and a peak of 1 the centre is 2.44 and the delay runs from 1 to 3.88.
        e.centre = e.depth * peak + 1.0f;
        const float whole = std::floor (e.centre);
        e.centreWeights = lagrangeWeights (e.centre - whole);
    }

    // The centre already allows for the full swing, so the lower bound only catches rounding.
    const float delay = std::max (1.0f, t * e.depth + e.centre);
    const float steady = readDelayWith ((int) std::floor (e.centre), e.centreWeights);
    // Adds only the difference between the moving and the steady read. On a constant signal, or at
    // zero amount, the two reads agree and v comes through, apart from rounding.
    return v + readDelay (delay) - steady;
}

} // namespace shaper
