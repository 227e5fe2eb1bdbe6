#pragma once

#include "chain/CurvePlayer.h"
#include "engine/StageId.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace shaper
{

// The two channels' values of one frame, for the steps that take both channels at once.
struct StereoPair
{
    float l = 0.0f, r = 0.0f;

    float& operator[] (size_t channel) noexcept { return channel == 0 ? l : r; }
    float operator[] (size_t channel) const noexcept { return channel == 0 ? l : r; }
};

// One stage's curve on one sample: a transfer curve with dynamics off, or with dynamics on a level
// curve whose output-to-input ratio at the detector's peak envelope is applied as a gain. The
// kernel's per-block context for the step; it borrows the envelopes from the stage records and
// owns the block's level and gain meters. Audio thread only.
struct StageDynamics
{
    struct Settings
    {
        bool enabled = false;
        double releaseMul = 0.0;
        float asymBlend = 0.0f;
        int lookahead = 0;
        bool attackOn = false;
        double attackCoef = 0.0;
        bool sidechain = false;
    };

    // Where a stage's envelope pair lives: positive and negative, one value per channel.
    struct Envelopes
    {
        std::array<double, 2>* positive = nullptr;
        std::array<double, 2>* negative = nullptr;
    };

    static constexpr float ratioLimit = 15.848932f;
    static constexpr float envelopeFloor = 1.0e-4f;

    std::array<Settings, numStages> settings{};
    std::array<Envelopes, numStages> envelopes{};
    std::array<float, 2 * numStages> levelMeters{};
    std::array<float, 2 * numStages> gainMeters{};
    bool legacySign = false;
    /** The level and gain meters are kept; the kernel clears it for blocks nobody meters. */
    bool metering = true;
    /** Spans take their AVX2 form, the same samples in fewer steps, where the CPU has AVX2. Tests
        clear and set it to hold the two forms against each other. */
    bool wideSpans = wideSpansAvailable();

    // The stage level histogram; records nothing while `record` is null.
    void (*record) (void* owner, int stage, float value) noexcept = nullptr;
    void* recordOwner = nullptr;

    /** Meters start at 0 (level) and 1 (gain) for a block. */
    void resetMeters() noexcept;

    /** The shaped sample (see the type's comment); `advance` lets one evaluation step the player.
        Inline: the kernel calls it per sample and channel. */
    inline float shapeSample (CurvePlayer& player, bool layerActive, float detector, float sample, bool advance,
                              int stage, int channel, float overSlope) noexcept;

    /** shapeSample on both channels of a frame for a layer-A curve without sidechain or asymmetry,
        and no histogram: the left channel steps the player, the right one reads it after. */
    inline StereoPair shapePair (CurvePlayer& player, StereoPair detector, StereoPair sample, int stage,
                                 float overSlope) noexcept;

    /** The CPU runs the spans' AVX2 form. */
    static bool wideSpansAvailable() noexcept;

    /** The most frames one shapePairSpan call takes. */
    static constexpr int maxSpan = 32;

    /** shapePair on `count` (up to maxSpan) frames in turn, each channel pair interleaved (left,
        right) in `detector`, `sample` and `out` (which may be `sample`); the same samples, envelopes
        and meters. A player that plays one table alone, without over-slope, is read in one loop per
        block of frames with the interpolation mode, the dynamics branches and the metering chosen
        once (a table with edge records through the plain loop, its lanes on a masked cell read
        edge-aware); any other
        source takes shapePair per frame. Nothing the player reads may change during the call. */
    void shapePairSpan (CurvePlayer& player, const float* detector, const float* sample, float* out, int count,
                        int stage, float overSlope) noexcept;

    /** One stage's run for shapePairSpans: shapePairSpan's arguments but the count. */
    struct PairRun
    {
        CurvePlayer* player = nullptr;
        const float* detector = nullptr;
        const float* sample = nullptr;
        float* out = nullptr;
        int stage = 0;
        float overSlope = 0.0f;
    };

    /** The most runs one shapePairSpans call takes: a column's cells. */
    static constexpr int maxRuns = numRows;

    /** shapePairSpan on up to maxRuns runs of `count` frames each, of different stages whose
        buffers do not overlap: the same samples, envelopes and meters as one call per run in turn.
        With the AVX2 form, where every run reads a linear direct table with dynamics on, the same
        attack setting and no metering, their envelope chains step side by side. */
    void shapePairSpans (const PairRun* runs, int runCount, int count) noexcept;

    /** A stage's drive, mix and output gain over a run of frames: frame by frame where an array
        is given, else the constant. */
    struct RunValues
    {
        const float* drive = nullptr;
        const float* mix = nullptr;
        const float* outputGain = nullptr;
        float driveConstant = 1.0f;
        float mixConstant = 1.0f;
        float outputConstant = 1.0f;
    };

    /** A stage with dynamics off whose two channels read one curve (the kernel's stereo pair),
        without main EQ, lookahead or metering, on `count` frames of its channels in place, one
        channel at a time: each sample driven, read from the curve, mixed with its driven self and
        scaled by the output gain, the envelopes left as they are after it; the same samples as the
        kernel's pair spans. Taken only in the linear mode on the AVX2 form, while the player plays
        one table alone or crossfades between two (see CurvePlayer::directPairRead and
        crossfadePairRead) without over-slope. Returns the frames done: all, those up to the
        crossfade's end, or none where another path is needed. */
    int shapeChannelsWithoutDynamics (CurvePlayer& player, float* left, float* right, int count, int stage,
                                      const RunValues& values) noexcept;

private:
    // What a span reads: one table alone (edge-aware, or plainly), or with ratios a crossfade, each
    // frame's value from + (to - from) x its ratio (a read without a table is the identity's).
    struct SpanReads
    {
        const CurveTable* table = nullptr;
        bool edgeAware = false;
        CurvePlayer::DirectRead to, from;
        const float* ratios = nullptr;
    };

    template <int mode, bool enabled, bool attackOn, bool meter>
    void shapeSpanAs (const SpanReads& reads, const float* detector, const float* sample, float* out, int count,
                      int stage) noexcept;

    /** shapeSpanAs in the interpolation mode with the stage's dynamics branches and the metering. */
    void shapeSpan (int mode, const SpanReads& reads, const float* detector, const float* sample, float* out, int count,
                    int stage) noexcept;

    static constexpr float gateFloor = 3.1623e-5f;
    static constexpr float gateSpan = 2.84607e-4f;

    static double follow (double envelope, double value, const Settings& s) noexcept
    {
        if (!s.enabled)
            return value;
        if (s.attackOn && value > envelope)
            return value + (envelope - value) * s.attackCoef;
        return std::max (envelope * s.releaseMul, value);
    }

    /** follow on both channels' envelopes at once. */
    static void followPair (std::array<double, 2>& envelope, double value0, double value1, const Settings& s) noexcept
    {
#if defined(__SSE2__)
        const __m128d value = _mm_set_pd (value1, value0);
        __m128d next = value;
        if (s.enabled)
        {
            const __m128d previous = _mm_loadu_pd (envelope.data());
            // max (previous x releaseMul, value) with std::max's rule: value only when larger.
            next = _mm_max_pd (value, _mm_mul_pd (previous, _mm_set1_pd (s.releaseMul)));
            if (s.attackOn)
            {
                const __m128d attack =
                    _mm_add_pd (value, _mm_mul_pd (_mm_sub_pd (previous, value), _mm_set1_pd (s.attackCoef)));
                const __m128d rising = _mm_cmpgt_pd (value, previous);
                next = _mm_or_pd (_mm_and_pd (rising, attack), _mm_andnot_pd (rising, next));
            }
        }
        _mm_storeu_pd (envelope.data(), next);
#else
        envelope[0] = follow (envelope[0], value0, s);
        envelope[1] = follow (envelope[1], value1, s);
#endif
    }

    /** a / b per channel. */
    static StereoPair dividePair (StereoPair a, StereoPair b) noexcept
    {
#if defined(__SSE2__)
        alignas (16) float q[4];
        _mm_store_ps (q, _mm_div_ps (_mm_set_ps (0.0f, 0.0f, a.r, a.l), _mm_set_ps (1.0f, 1.0f, b.r, b.l)));
        return { q[0], q[1] };
#else
        return { a.l / b.l, a.r / b.r };
#endif
    }

    /** Per channel the larger of the two envelopes as floats, each first raised to envelopeFloor:
        max (max (floor, (float) pos), max (floor, (float) neg)). */
    static StereoPair floorLarger (const std::array<double, 2>& pos, const std::array<double, 2>& neg) noexcept
    {
#if defined(__SSE2__)
        // cvtpd2ps rounds as the scalar conversion does; maxps (a, b) keeps b unless a is larger,
        // the rule of std::max (b, a).
        const __m128 floor = _mm_set1_ps (envelopeFloor);
        const __m128 p = _mm_max_ps (_mm_cvtpd_ps (_mm_loadu_pd (pos.data())), floor);
        const __m128 n = _mm_max_ps (_mm_cvtpd_ps (_mm_loadu_pd (neg.data())), floor);
        alignas (16) float m[4];
        _mm_store_ps (m, _mm_max_ps (n, p));
        return { m[0], m[1] };
#else
        StereoPair m;
        for (size_t channel = 0; channel < 2; ++channel)
        {
            const float p = std::max (envelopeFloor, (float) pos[channel]);
            const float n = std::max (envelopeFloor, (float) neg[channel]);
            m[channel] = std::max (p, n);
        }
        return m;
#endif
    }

    void histogram (int stage, float value) noexcept
    {
        if (record != nullptr)
            record (recordOwner, stage, value);
    }
};

float StageDynamics::shapeSample (CurvePlayer& player, bool layerActive, float detector, float sample, bool advance,
                                  int stage, int channel, float overSlope) noexcept
{
    if (!layerActive)
    {
        histogram (stage, sample);
        return sample;
    }

    const auto& s = settings[(size_t) stage];
    const size_t meter = (size_t) (2 * stage + channel);
    const double pos = std::max (0.0f, detector);
    const double neg = s.sidechain ? pos : (double) std::max (0.0f, -detector);

    auto& posEnvelope = (*envelopes[(size_t) stage].positive)[(size_t) channel];
    auto& negEnvelope = (*envelopes[(size_t) stage].negative)[(size_t) channel];
    posEnvelope = follow (posEnvelope, pos, s);
    negEnvelope = follow (negEnvelope, neg, s);
    const float larger = (float) std::max (posEnvelope, negEnvelope);
    if (metering)
        levelMeters[meter] = std::max (levelMeters[meter], larger);

    if (record != nullptr)
    {
        float value = sample;
        if (s.enabled)
        {
            if (s.asymBlend > 0.0f)
                value = sample >= 0.0f ? (float) posEnvelope : (float) negEnvelope;
            else
                value = sample < 0.0f ? -larger : larger;
        }
        histogram (stage, value);
    }

    if (!s.enabled)
        return player.evaluateWithOverSlope (legacySign, sample, advance, overSlope);

    const auto ratio = [&] (float v, bool step) noexcept
    { return std::clamp (player.evaluateWithOverSlope (legacySign, v, step, overSlope) / v, -ratioLimit, ratioLimit); };
    const float p = std::max (envelopeFloor, (float) posEnvelope);
    const float n = std::max (envelopeFloor, (float) negEnvelope);
    const float m = std::max (p, n);

    float gain;
    if (s.asymBlend <= 0.0f)
        gain = ratio (m, advance);
    else if (s.asymBlend >= 1.0f)
    {
        const float gp = ratio (p, advance);
        const float gn = ratio (-n, false);
        gain = sample >= 0.0f ? gp : gn;
    }
    else
    {
        const float g0 = ratio (m, advance);
        const float gp = ratio (p, false);
        const float gn = ratio (-n, false);
        gain = g0 + ((sample >= 0.0f ? gp : gn) - g0) * s.asymBlend;
    }

    if (s.sidechain)
    {
        const float a = std::clamp ((larger - gateFloor) / gateSpan, 0.0f, 1.0f);
        gain = 1.0f + (gain - 1.0f) * a * a * (3.0f - 2.0f * a);
    }

    if (metering)
        gainMeters[meter] = std::min (gainMeters[meter], std::abs (gain));
    return gain * sample;
}
StereoPair StageDynamics::shapePair (CurvePlayer& player, StereoPair detector, StereoPair sample, int stage,
                                     float overSlope) noexcept
{
    const auto& s = settings[(size_t) stage];
    auto& posEnvelope = *envelopes[(size_t) stage].positive;
    auto& negEnvelope = *envelopes[(size_t) stage].negative;
    followPair (posEnvelope, std::max (0.0f, detector.l), std::max (0.0f, detector.r), s);
    followPair (negEnvelope, std::max (0.0f, -detector.l), std::max (0.0f, -detector.r), s);

    if (metering)
        for (size_t channel = 0; channel < 2; ++channel)
        {
            const float larger = (float) std::max (posEnvelope[channel], negEnvelope[channel]);
            auto& level = levelMeters[2 * (size_t) stage + channel];
            level = std::max (level, larger);
        }

    if (!s.enabled)
    {
        StereoPair out = sample;
        player.evaluatePairWithOverSlope (legacySign, out.l, out.r, overSlope);
        return out;
    }

    const StereoPair m = floorLarger (posEnvelope, negEnvelope);
    StereoPair shaped = m;
    player.evaluatePairWithOverSlope (legacySign, shaped.l, shaped.r, overSlope);
    const StereoPair ratio = dividePair (shaped, m);

    StereoPair out;
    for (size_t channel = 0; channel < 2; ++channel)
    {
        const float gain = std::clamp (ratio[channel], -ratioLimit, ratioLimit);
        if (metering)
        {
            auto& meter = gainMeters[2 * (size_t) stage + channel];
            meter = std::min (meter, std::abs (gain));
        }
        out[channel] = gain * sample[channel];
    }
    return out;
}

} // namespace shaper
