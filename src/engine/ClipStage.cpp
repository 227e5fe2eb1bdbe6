#include "engine/ClipStage.h"

#include "engine/CpuFeatures.h"
#include "engine/Decibels.h"
#include "engine/KneeClip.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if QUORVANEL_AVX2_FORMS
#include <immintrin.h>
#endif

namespace shaper
{
namespace
{
    // A parameter value, or the fallback when the parameter is missing or its value is not finite.
    float readOr (const ClipStageAddresses::Address address, float fallback) noexcept
    {
        if (address == nullptr)
            return fallback;
        const float value = address->load (std::memory_order_relaxed);
        return std::isfinite (value) ? value : fallback;
    }

    // What the clipper removed, one side of it: high-passed, scaled and normalised by its own peak
    // envelope so that the result stays within +-1.
    float detailSide (float removed, float& lowpassState, float& peak, float coefficient, float gain,
                      float releaseCoefficient) noexcept
    {
        lowpassState = removed + coefficient * (lowpassState - removed);
        const float high = (removed - lowpassState) * gain;
        peak = std::max (releaseCoefficient * peak, std::abs (high));
        const float normalised = peak > 1.0f ? high / peak : high;
        return std::clamp (normalised, -1.0f, 1.0f);
    }

    /** limit x kneeClipAverage (x / limit, previous / limit) on one sample, as every form of the
        clip at rest gives it; scaledPrevious is then this sample's input over the limit. */
    template <bool unitCeiling>
    inline void averageOne (float* sample, float& scaledPrevious, float limit, float threshold) noexcept
    {
        const float scaled = unitCeiling ? *sample : *sample / limit;
        const float average = kneeClipAverage (scaled, scaledPrevious, threshold);
        *sample = unitCeiling ? average : limit * average;
        scaledPrevious = scaled;
    }

#if QUORVANEL_AVX2_FORMS
    /** averageAtRest's groups eight samples at a time where the CPU has AVX2: a group whose samples,
        predecessors and midpoints all lie below the knee takes the midpoint with the operations of
        the four-sample groups (the same bits), any other goes sample by sample. The samples it
        did, a multiple of eight. No fused multiply-add is enabled, so the products round as in the
        narrower form. */
    template <bool unitCeiling>
    __attribute__ ((target ("avx2"))) int averageGroupsWide (float* samples, int numSamples, float& scaledPrevious,
                                                             float limit, float threshold) noexcept
    {
        const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f), half = _mm256_set1_ps (0.5f);
        const __m256 knee = _mm256_set1_ps (threshold), scale = _mm256_set1_ps (limit);
        const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        // Lane k takes lane k - 1; lane 0 is then replaced by the last group's final input.
        const __m256i before = _mm256_setr_epi32 (0, 0, 1, 2, 3, 4, 5, 6);

        int i = 0;
        for (; i + 8 <= numSamples; i += 8)
        {
            const __m256 input = _mm256_loadu_ps (samples + i);
            const __m256 x = unitCeiling ? input : _mm256_div_ps (input, scale);
            const __m256 prev =
                _mm256_blend_ps (_mm256_permutevar8x32_ps (x, before), _mm256_set1_ps (scaledPrevious), 0x01);
            const __m256 d = _mm256_sub_ps (x, prev);
            const __m256 a0 = _mm256_add_ps (prev, _mm256_mul_ps (zero, d));
            const __m256 a1 = _mm256_add_ps (prev, _mm256_mul_ps (one, d));
            const __m256 mid = _mm256_mul_ps (half, _mm256_add_ps (a0, a1));
            const __m256 inside =
                _mm256_and_ps (_mm256_and_ps (_mm256_cmp_ps (_mm256_and_ps (prev, magnitude), knee, _CMP_LE_OS),
                                              _mm256_cmp_ps (_mm256_and_ps (x, magnitude), knee, _CMP_LE_OS)),
                               _mm256_cmp_ps (_mm256_and_ps (mid, magnitude), knee, _CMP_LE_OS));
            if (_mm256_movemask_ps (inside) != 0xff)
            {
                for (int k = 0; k < 8; ++k)
                    averageOne<unitCeiling> (samples + i + k, scaledPrevious, limit, threshold);
                continue;
            }
            __m256 average = _mm256_add_ps (zero, _mm256_mul_ps (mid, one));
            if (!unitCeiling)
                average = _mm256_mul_ps (scale, average);
            _mm256_storeu_ps (samples + i, average);
            scaledPrevious =
                _mm_cvtss_f32 (_mm256_castps256_ps128 (_mm256_permutevar8x32_ps (x, _mm256_set1_epi32 (7))));
        }
        return i;
    }
#endif

    // The anti-aliased clip of one channel at a held ceiling and knee: each input divided by the
    // ceiling (unless it is 1), averaged over the step from the one before and scaled back, as
    // limit x kneeClipAverage (x / limit, previous / limit). Four samples at a time (eight in the
    // AVX2 form) while they and their predecessors lie below the knee: there the average is the
    // step's midpoint, computed with kneeClipAverage's own operations, so the same bits. Any other
    // group goes sample by sample.
    template <bool unitCeiling>
    void averageAtRest (float* samples, int numSamples, float& previous, float limit, float threshold,
                        [[maybe_unused]] bool wide) noexcept
    {
        if (numSamples <= 0)
            return;
        const float lastInput = samples[numSamples - 1];
        float scaledPrevious = unitCeiling ? previous : previous / limit;
        const auto single = [&] (int i) noexcept
        { averageOne<unitCeiling> (samples + i, scaledPrevious, limit, threshold); };

        int i = 0;
#if QUORVANEL_AVX2_FORMS
        if (wide)
            i = averageGroupsWide<unitCeiling> (samples, numSamples, scaledPrevious, limit, threshold);
        else
#endif
#if defined(__SSE2__)
        {
            const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f);
            const __m128 knee = _mm_set1_ps (threshold), scale = _mm_set1_ps (limit);
            const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            const auto belowKnee = [&] (__m128 v) noexcept { return _mm_cmple_ps (_mm_and_ps (v, magnitude), knee); };
            const auto midpoints = [&] (__m128 x, __m128 prev) noexcept
            {
                const __m128 d = _mm_sub_ps (x, prev);
                const __m128 a0 = _mm_add_ps (prev, _mm_mul_ps (zero, d));
                const __m128 a1 = _mm_add_ps (prev, _mm_mul_ps (one, d));
                return _mm_mul_ps (half, _mm_add_ps (a0, a1));
            };

            // A block that stays clearly below the knee (the margin covers the rounding of the
            // division and of the midpoints) takes the midpoint in every group: one test for the
            // block, and each group's predecessors shuffled in from the last group.
            // A sample that is not a number fails the comparison, so such a block goes the long way.
            constexpr float kneeMargin = 1.0f - 1.0e-5f;
            const float clear = threshold * kneeMargin;
            const __m128 clearInput = _mm_set1_ps (clear * limit);
            __m128 below = _mm_castsi128_ps (_mm_set1_epi32 (-1));
            for (int k = 0; k + 4 <= numSamples; k += 4)
                below =
                    _mm_and_ps (below, _mm_cmple_ps (_mm_and_ps (_mm_loadu_ps (samples + k), magnitude), clearInput));
            if (_mm_movemask_ps (below) == 0xf && std::abs (scaledPrevious) <= clear)
            {
                __m128 last = _mm_set1_ps (scaledPrevious);
                for (; i + 4 <= numSamples; i += 4)
                {
                    const __m128 input = _mm_loadu_ps (samples + i);
                    const __m128 x = unitCeiling ? input : _mm_div_ps (input, scale);
                    // [last group's final input, this group's first three]
                    const __m128 ends = _mm_shuffle_ps (last, x, _MM_SHUFFLE (0, 0, 3, 3));
                    const __m128 prev = _mm_shuffle_ps (ends, x, _MM_SHUFFLE (2, 1, 2, 0));
                    // The midpoint's steps without the factors 0 and 1: with finite samples they change
                    // nothing but the sign of a zero, which the final addition of +0 evens out.
                    const __m128 a1 = _mm_add_ps (prev, _mm_sub_ps (x, prev));
                    __m128 average = _mm_add_ps (zero, _mm_mul_ps (half, _mm_add_ps (prev, a1)));
                    if (!unitCeiling)
                        average = _mm_mul_ps (scale, average);
                    _mm_storeu_ps (samples + i, average);
                    last = x;
                }
                scaledPrevious = _mm_cvtss_f32 (_mm_shuffle_ps (last, last, _MM_SHUFFLE (3, 3, 3, 3)));
            }

            for (; i + 4 <= numSamples; i += 4)
            {
                const __m128 input = _mm_loadu_ps (samples + i);
                const __m128 x = unitCeiling ? input : _mm_div_ps (input, scale);
                // The predecessors: the last group's final input, then this group's first three.
                const __m128 shifted = _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (x), 4));
                const __m128 prev = _mm_move_ss (shifted, _mm_set_ss (scaledPrevious));
                const __m128 mid = midpoints (x, prev);
                const __m128 inside = _mm_and_ps (_mm_and_ps (belowKnee (prev), belowKnee (x)), belowKnee (mid));
                if (_mm_movemask_ps (inside) != 0xf)
                {
                    for (int k = 0; k < 4; ++k)
                        single (i + k);
                    continue;
                }
                __m128 average = _mm_add_ps (zero, _mm_mul_ps (mid, one));
                if (!unitCeiling)
                    average = _mm_mul_ps (scale, average);
                _mm_storeu_ps (samples + i, average);
                scaledPrevious = _mm_cvtss_f32 (_mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 3, 3)));
            }
        }
#endif
        for (; i < numSamples; ++i)
            single (i);
        previous = lastInput;
    }
} // namespace

bool ClipStage::wideGroupsAvailable() noexcept
{
    return cpuHasAvx2;
}

ClipStage::ClipStage() noexcept
{
    computeLowpass();
}

void ClipStage::bind (const ClipStageAddresses& addresses) noexcept
{
    params = addresses;
    detailGate = addresses.detailRestore;
}

void ClipStage::prepare (double sampleRate) noexcept
{
    rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
    release = (float) std::exp (-1.0 / (0.001 * rate));
    computeLowpass();
    filters = {};
    detailFade.resetForRate (rate);
    detailFade.snap (0.0f);
    detailLatch = false;
    ceiling.resetForRate (rate);
    ceiling.snap (1.0f);
    ceilingPrimed = false;
    overCeiling.exchange (0.0f);
    previousInput = {};
    previousPrimed = false;
    lastAntiAliasing = false;
}

void ClipStage::setDetailCutoff (float hz, bool force) noexcept
{
    if (!std::isfinite (hz) || (!force && LinearRamp::sameTarget (hz, storedCutoff)))
        return;
    storedCutoff = hz;
    computeLowpass();
}

void ClipStage::computeLowpass() noexcept
{
    const double cutoff = std::clamp ((double) storedCutoff, 20.0, 0.45 * rate);
    lowpass = (float) std::exp (-2.0 * M_PI * cutoff / rate);
}

bool ClipStage::isIdle (const ClipStageState& state) const noexcept
{
    if (params.on == nullptr || readOr (params.on, defaultOn) > 0.5f)
        return false;
    if (detailGate && readOr (params.detailOn, defaultDetailOn) > 0.5f)
        return false;
    return !ceilingPrimed && !detailLatch && !detailFade.isRamping() && !ceiling.isRamping() &&
           !state.enableRamp.isRamping() && state.enableRamp.current == 0.0f;
}

void ClipStage::updateDetailSettings (ClipStageState& state) noexcept
{
    const float cutoff = readOr (params.detailCutoff, defaultDetailCutoff);
    if (cutoff != state.lastCutoff)
    {
        setDetailCutoff (cutoff, false);
        if (state.lastCutoff < 0.0f || state.snap)
            state.coefficientRamp.snap (lowpass);
        else
            state.coefficientRamp.setTarget (lowpass);
        state.lastCutoff = cutoff;
    }

    const float amountDb = readOr (params.detailAmount, defaultDetailDb);
    if (amountDb != state.lastDetailDb)
    {
        const float gain = gainOfDecibels (amountDb);
        if (state.lastDetailDb <= ClipStageState::unsetDetailDb || state.snap)
            state.detailGainRamp.snap (gain);
        else
            state.detailGainRamp.setTarget (gain);
        state.lastDetailDb = amountDb;
    }

    const float characterFraction = std::clamp (readOr (params.detailCharacter, defaultCharacter) / 100.0f, 0.0f, 1.0f);
    if (characterFraction != state.lastCharacter)
    {
        if (state.lastCharacter < 0.0f || state.snap)
            state.characterRamp.snap (characterFraction);
        else
            state.characterRamp.setTarget (characterFraction);
        state.lastCharacter = characterFraction;
    }
    character = state.characterRamp.target;
}

bool ClipStage::process (float* const* channels, float* const* detail, float* weights, int numChannels, int numSamples,
                         ClipStageState& state, bool antiAliasing) noexcept
{
    numChannels = std::clamp (numChannels, 0, 2);
    numSamples = std::max (numSamples, 0);

    const float ceilingGain = gainOfDecibels (readOr (params.level, defaultCeilingDb));
    const bool active =
        readOr (params.on, defaultOn) > 0.5f || (detailGate && readOr (params.detailOn, defaultDetailOn) > 0.5f);

    const float enableTarget = active ? 1.0f : 0.0f;
    if (state.snap || !state.initialised)
        state.enableRamp.snap (enableTarget);
    else
        state.enableRamp.setTarget (enableTarget);
    state.initialised = true;
    state.averaged = false;

    if (!active && !state.enableRamp.isRamping())
    {
        detailLatch = false;
        ceiling.snap (ceilingGain);
        detailFade.snap (0.0f);
        ceilingPrimed = false;
        previousPrimed = false;
        lastAntiAliasing = false;
        if (metering)
            overCeiling.store (0.0f, std::memory_order_relaxed);
        return false;
    }

    if (ceilingPrimed)
        ceiling.setTarget (ceilingGain);
    else
        ceiling.snap (ceilingGain);
    ceilingPrimed = true;
    state.averaged = antiAliasing;
    state.averagedEnable = state.enableRamp;

    if (metering)
    {
        float peak = 0.0f;
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                peak = std::max (peak, std::abs (channels[channel][i]));
        // A ceiling of silence meters against -100 dB, which keeps the figure finite.
        const float reference = std::max (ceilingGain, 1.0e-5f);
        overCeiling.store (peak > ceilingGain ? std::max (20.0f * std::log10 (peak / reference), -100.0f) : 0.0f,
                           std::memory_order_relaxed);
    }

    const float knee = std::clamp (readOr (params.knee, defaultKnee) / 100.0f, 0.0f, 1.0f);
    if (knee != state.lastKnee)
    {
        state.kneeThreshold = knee <= 0.001f ? 1.0f : std::pow (10.0f, -6.0f * knee * knee * knee / 20.0f);
        if (state.lastKnee < 0.0f || state.snap)
            state.kneeRamp.snap (state.kneeThreshold);
        else
            state.kneeRamp.setTarget (state.kneeThreshold);
        state.lastKnee = knee;
    }

    if (antiAliasing && !lastAntiAliasing)
        previousPrimed = false;
    lastAntiAliasing = antiAliasing;
    if (antiAliasing && !previousPrimed && numSamples > 0)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            previousInput[(size_t) channel] = channels[channel][0];
        previousPrimed = true;
    }

    const bool detailOn = readOr (params.detailOn, defaultDetailOn) > 0.5f;
    if (detailOn && !detailLatch)
        filters = {};
    detailLatch = detailOn;
    detailFade.setTarget (detailOn ? 1.0f : 0.0f);
    const bool detailRunning = detailOn || detailFade.isRamping();

    if (detailRunning)
    {
        updateDetailSettings (state);
        if (antiAliasing)
            runSamples<true, true> (channels, detail, weights, numChannels, numSamples, state);
        else
            runSamples<false, true> (channels, detail, weights, numChannels, numSamples, state);
        return true;
    }

    const bool atRest = !state.enableRamp.isRamping() && !ceiling.isRamping() && !state.kneeRamp.isRamping();
    if (!antiAliasing && atRest && state.kneeRamp.target >= 1.0f)
    {
        // Fully on with no knee and nothing moving: a plain clamp.
        const float limit = ceiling.target;
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                channels[channel][i] = std::clamp (channels[channel][i], -limit, limit);
        return false;
    }

    if (atRest && state.enableRamp.target >= 1.0f)
    {
        if (antiAliasing)
            runAtRest<true> (channels, numChannels, numSamples, state.kneeRamp.target);
        else
            runAtRest<false> (channels, numChannels, numSamples, state.kneeRamp.target);
        return false;
    }

    if (antiAliasing)
        runSamples<true, false> (channels, detail, weights, numChannels, numSamples, state);
    else
        runSamples<false, false> (channels, detail, weights, numChannels, numSamples, state);
    return false;
}

template <bool antiAliased>
void ClipStage::runAtRest (float* const* channels, int numChannels, int numSamples, float threshold) noexcept
{
    // Fully on and nothing ramping: every ramp would hand out its target, so the channels run one
    // after the other with the knee and ceiling held, giving the per-sample walk's samples exactly.
    const float limit = ceiling.target;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        float* samples = channels[channel];
        if constexpr (!antiAliased)
        {
            for (int i = 0; i < numSamples; ++i)
                samples[i] = kneeClip (samples[i], threshold, limit);
        }
        else
        {
            float& previous = previousInput[(size_t) channel];
            if (limit == 1.0f)
                averageAtRest<true> (samples, numSamples, previous, limit, threshold, wideGroups);
            else if (limit <= 1.0e-9f)
            {
                if (numSamples > 0)
                    previous = samples[numSamples - 1];
                std::fill (samples, samples + numSamples, 0.0f);
            }
            else
                averageAtRest<false> (samples, numSamples, previous, limit, threshold, wideGroups);
        }
    }
}

template <bool antiAliased, bool withDetail>
void ClipStage::runSamples (float* const* channels, float* const* detail, float* weights, int numChannels,
                            int numSamples, ClipStageState& state) noexcept
{
    // How the anti-aliased clipper scales by the ceiling: per sample while the ceiling ramps; with
    // a ceiling at rest each input is divided once and the quotient kept as the next sample's
    // scaled previous input (the same quotient the division would give again); a ceiling of
    // exactly 1 divides by nothing at all. Same samples in all three.
    enum Scaling
    {
        ramping,
        steady,
        unit
    };

    const auto loop = [&] (auto scalingTag) noexcept
    {
        constexpr Scaling scaling = decltype (scalingTag)::value;
        [[maybe_unused]] std::array<float, 2> scaledPrevious{};
        if constexpr (antiAliased && scaling == steady)
            for (int channel = 0; channel < numChannels; ++channel)
                scaledPrevious[(size_t) channel] = previousInput[(size_t) channel] / ceiling.target;

        for (int i = 0; i < numSamples; ++i)
        {
            const float enable = state.enableRamp.next();
            [[maybe_unused]] const float limit = ceiling.next();
            const float threshold = state.kneeRamp.next();
            float gain = 0.0f, coefficient = 0.0f;
            if constexpr (withDetail)
            {
                const float fade = detailFade.next();
                gain = state.detailGainRamp.next();
                coefficient = state.coefficientRamp.next();
                weights[i] = fade * enable;
            }

            for (int channel = 0; channel < numChannels; ++channel)
            {
                float& sample = channels[channel][i];
                const float x = sample;
                float clipped, detailInput;
                if constexpr (antiAliased)
                {
                    float& previous = previousInput[(size_t) channel];
                    if constexpr (scaling == unit)
                        clipped = kneeClipAverage (x, previous, threshold);
                    else if constexpr (scaling == steady)
                    {
                        const float scaled = x / limit;
                        clipped = limit <= 1.0e-9f
                                      ? 0.0f
                                      : limit * kneeClipAverage (scaled, scaledPrevious[(size_t) channel], threshold);
                        scaledPrevious[(size_t) channel] = scaled;
                    }
                    else
                        clipped =
                            limit <= 1.0e-9f ? 0.0f : limit * kneeClipAverage (x / limit, previous / limit, threshold);
                    detailInput = 0.5f * (previous + x);
                    previous = x;
                }
                else
                {
                    clipped = kneeClip (x, threshold, limit);
                    detailInput = x;
                }

                if constexpr (withDetail)
                {
                    auto& filter = filters[(size_t) channel];
                    const float removed = detailInput - clipped;
                    const float positive = detailSide (std::max (removed, 0.0f), filter.positiveLowpass,
                                                       filter.positivePeak, coefficient, gain, release);
                    const float negative = detailSide (std::min (removed, 0.0f), filter.negativeLowpass,
                                                       filter.negativePeak, coefficient, gain, release);
                    detail[channel][i] = std::clamp (positive - negative, -1.0f, 1.0f);
                }

                // Fully enabled, the clipped value itself (the mix formula could round it by an ulp).
                sample = enable >= 1.0f ? clipped : x + (clipped - x) * enable;
            }
        }
    };

    if (!antiAliased || ceiling.isRamping())
        loop (std::integral_constant<Scaling, ramping>{});
    else if (ceiling.target == 1.0f)
        loop (std::integral_constant<Scaling, unit>{});
    else
        loop (std::integral_constant<Scaling, steady>{});
}

} // namespace shaper
