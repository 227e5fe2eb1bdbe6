/*
 * Supplies the Q and frequency ranges of each filter type, and the three-formant vowel model
 * behind type 15. A lookup picks a constant row, the sample rate may lower its top frequency, and
 * for a band whose effective type is 15 the formants at its settings may lower its highest Q. Two
 * positions set the first two formants, a distance-weighted average over measured vowels gives the
 * third, and polynomial fits give the bandwidths. The log tables are filled during static
 * initialisation and only read afterwards, so calls share no changing state.
 */
#include "eqkit/TypeLimits.h"
#include "eqkit/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{

namespace
{
    // 0.707 is the float nearest to 0.707, not 1/sqrt 2; the vowel span is 0.707/4 to 0.707 x 8.
    constexpr TypeLimits ordinary{ 0.025f, 40.0f, 0.707f, 10.0f, 20000.0f, 0.495f, 0, 0 };
    constexpr TypeLimits tiltShelf{ 0.707f, 0.707f, 0.707f, 10.0f, 20000.0f, 0.495f, 3, 0 };
    constexpr TypeLimits diode{ 0.707f, 40.0f, 0.707f, 10.0f, 20000.0f, 0.45f, 2, 0 };
    constexpr TypeLimits sallenKey{ 0.5f, 10.0f, 0.707f, 10.0f, 20000.0f, 0.45f, 2, 0 };
    // The factor 0.125 caps the top frequency far earlier than the other rows do: 6000 Hz at a 48
    // kHz rate, where 0.45 would still allow the full 20000 Hz.
    constexpr TypeLimits transistor{ 0.707f, 40.0f, 0.707f, 10.0f, 20000.0f, 0.125f, 2, 0 };
    // The frequency span is the 500 Hz vowel centre times the scale limits 0.35 and 2.8, so it
    // must change together with those constants. The zero factor switches the sample-rate cap off.
    constexpr TypeLimits vowelBell{ 0.17675f, 5.656f, 0.707f, 175.0f, 1400.0f, 0.0f, 1, 1 };
    constexpr TypeLimits noFilter{ 0.707f, 0.707f, 0.707f, 0.0f, 0.0f, 0.0f, 3, 2 };

    constexpr std::uint32_t lastOrdinaryType = 7;
    constexpr std::uint32_t tiltShelfType = 8;
    constexpr std::uint32_t diodeType = 12;
    constexpr std::uint32_t sallenKeyType = 13;
    constexpr std::uint32_t transistorType = 14;
    constexpr std::uint32_t vowelBellType = 15;
    constexpr std::int32_t lastTypeNumber = 63;

    // Vowel formant model.
    constexpr double largestSampleRate = 1.0e300;

    struct Formants
    {
        double f1, f2, f3;
    };

    // Measured vowels (F1, F2, F3 in Hz) whose third formants are weighted by their distance to the
    // band's first two.
    constexpr std::array<Formants, 83> largeVowels{
        { { 476.0, 2090.0, 2692.0 },      { 343.0, 2323.0, 3001.0 },       { 498.0, 910.0, 2459.0 },
          { 380.0, 992.0, 2355.0 },       { 591.0, 1930.0, 2595.0 },       { 756.0, 1309.0, 2535.0 },
          { 656.0, 1023.0, 2521.0 },      { 588.0, 1803.0, 2604.0 },       { 429.0, 2034.0, 2687.0 },
          { 469.0, 1123.0, 2435.0 },      { 621.0, 1181.0, 2548.0 },       { 494.0, 1650.0, 2547.0 },
          { 280.0, 2249.0, 2765.0 },      { 316.0, 1191.0, 2408.0 },       { 689.0, 1550.0, 2463.0 },
          { 645.0, 1155.0, 2490.0 },      { 558.0, 1047.0, 2481.0 },       { 415.0, 828.0, 2619.0 },
          { 478.0, 1436.0, 2488.0 },      { 368.0, 1757.0, 2556.0 },       { 379.0, 1173.0, 2445.0 },
          { 644.0, 1259.0, 2551.0 },      { 770.0, 1400.0, 2460.0 },       { 470.0, 2180.0, 2720.0 },
          { 300.0, 2300.0, 3070.0 },      { 370.0, 730.0, 2670.0 },        { 290.0, 700.0, 2550.0 },
          { 300.0, 1890.0, 2250.0 },      { 460.0, 1520.0, 2290.0 },       { 640.0, 1450.0, 2330.0 },
          { 660.0, 1170.0, 2770.0 },      { 670.0, 1050.0, 2900.0 },       { 570.0, 840.0, 2640.0 },
          { 680.0, 1890.0, 2580.0 },      { 450.0, 1300.0, 2640.0 },       { 380.0, 1690.0, 2460.0 },
          { 300.0, 1320.0, 2480.0 },      { 700.0, 1430.0, 2390.0 },       { 360.0, 1550.0, 2430.0 },
          { 620.0, 1260.0, 2390.0 },      { 795.0, 1301.0, 2565.0 },       { 407.0, 2017.0, 2554.0 },
          { 294.0, 2208.0, 2766.0 },      { 487.0, 911.0, 2481.0 },        { 339.0, 810.0, 2323.0 },
          { 305.0, 1730.0, 2208.0 },      { 443.0, 1497.0, 2260.0 },       { 679.0, 1051.0, 2619.0 },
          { 523.0, 866.0, 2692.0 },       { 583.0, 1725.0, 2471.0 },       { 388.0, 2003.0, 2571.0 },
          { 438.0, 1498.0, 2354.0 },      { 439.0, 1248.0, 2438.0 },       { 557.0, 1444.0, 2438.0 },
          { 370.0, 1850.0, 2545.0 },      { 310.0, 2005.0, 2784.0 },       { 397.0, 1041.0, 2477.0 },
          { 371.0, 1105.0, 2470.0 },      { 336.0, 1803.0, 2425.0 },       { 384.0, 1474.0, 2405.0 },
          { 400.0, 1445.0, 2440.0 },      { 456.0, 1203.0, 2420.0 },       { 438.0, 1717.0, 2490.0 },
          { 525.0, 1179.0, 2735.0 },      { 501.0, 1163.0, 2736.0 },       { 696.0, 1132.0, 2678.0 },
          { 379.0, 2159.0, 2699.0 },      { 309.0, 1920.0, 2954.0 },       { 411.0, 667.0, 2686.0 },
          { 349.0, 722.0, 2581.0 },       { 297.0, 1862.0, 2854.0 },       { 727.438, 1488.634, 2517.371 },
          { 528.021, 1371.446, 2404.88 }, { 524.496, 1149.921, 2446.862 }, { 577.0, 868.0, 2683.0 },
          { 463.0, 769.0, 2726.0 },       { 629.756, 1642.234, 2496.935 }, { 330.0, 2259.0, 2773.0 },
          { 383.0, 1146.0, 2454.0 },      { 330.0, 1585.0, 2344.0 },       { 373.0, 744.0, 2609.0 },
          { 337.0, 2026.0, 2464.0 },      { 396.0, 1500.0, 2479.0 } }
    };

    // The same five vowels stand in the large table rounded to whole Hz; 756.49, 1308.93, 2534.87
    // is its row 756, 1309, 2535.
    constexpr std::array<Formants, 5> smallVowels{ { { 756.49, 1308.93, 2534.87 },
                                                     { 476.09, 2089.87, 2691.91 },
                                                     { 342.69, 2322.78, 3000.65 },
                                                     { 497.73, 910.36, 2459.18 },
                                                     { 379.67, 992.24, 2355.27 } } };

    // Taking the logs once spares a lookup in the large table 249 log calls. The row count is
    // deduced from the argument, so a table and its log array must declare the same size or the
    // code does not compile.
    template <std::size_t n>
    std::array<Formants, n> logsOf (const std::array<Formants, n>& table)
    {
        std::array<Formants, n> logs{};
        for (std::size_t i = 0; i < n; ++i)
            logs[i] = { std::log (table[i].f1), std::log (table[i].f2), std::log (table[i].f3) };
        return logs;
    }

    // Built before main, so the audio thread only reads them.
    const std::array<Formants, 83> largeVowelLogs = logsOf (largeVowels);
    const std::array<Formants, 5> smallVowelLogs = logsOf (smallVowels);

    constexpr double wideF1LowHz = 200.0, wideF1HighHz = 900.0, wideF2LowHz = 500.0, wideF2HighHz = 2500.0;
    constexpr double narrowF1LowHz = 320.0, narrowF1HighHz = 800.0, narrowF2LowHz = 850.0, narrowF2HighHz = 2400.0;
    // Added to the squared log distance, these bound the weight of an exact match at 100 and
    // 10000. The larger one therefore lets more distant vowels pull on the result.
    constexpr double wideWeightingEpsilon = 0.01;
    constexpr double narrowWeightingEpsilon = 0.0001;

    // The vowel band's frequency is the second formant's centre of 500 Hz; its Q is relative to 0.707.
    constexpr double vowelCentreHz = 500.0;
    constexpr double minFreqScale = 0.35, maxFreqScale = 2.8;
    constexpr double referenceQ = 0.707;
    constexpr double minQScale = 0.25, maxQScale = 8.0;
    // At 110 Hz the pitch factor in formantBandwidth is 1 - 0.25 * 22 / 88 = 0.9375.
    constexpr double voicePitchHz = 110.0;
    constexpr double bandwidthBlendHalfWidthHz = 25.0;
    constexpr double minFormantHz = 40.0, maxFormantFactor = 0.45;
    constexpr double minBandwidthHz = 10.0, maxBandwidthFactor = 0.4;
    constexpr double minBandwidthRatioHz = 10.0, bandwidthRatioDivisor = 40.0;

    double validSampleRate (double sampleRate) noexcept
    {
        return designSampleRate (sampleRate);
    }

    // NaN needs its own test because clamp would hand it back unchanged and it would spread into
    // all three formants.
    double unitPosition (double value) noexcept
    {
        return std::isnan (value) ? 0.0 : std::clamp (value, 0.0, 1.0);
    }

    // Averages the logs of the table's third formants, weighting each row by the inverse of its
    // squared log distance to f1 and f2. Working in logs makes the distance depend on frequency
    // ratios: a row one octave off in f1 alone has a squared distance of about 0.48 and a weight
    // near 2. The result stays between the table's lowest and highest third formant. Both inputs
    // must be above 0, which the ranges in formantTriple ensure.
    template <std::size_t n>
    double weightedThirdFormant (const std::array<Formants, n>& logs, double f1, double f2, double epsilon) noexcept
    {
        const double logF1 = std::log (f1), logF2 = std::log (f2);
        double weightSum = 0.0, weightedLogSum = 0.0;
        for (const auto& entry : logs)
        {
            const double d1 = logF1 - entry.f1, d2 = logF2 - entry.f2;
            const double weight = 1.0 / (d1 * d1 + d2 * d2 + epsilon);
            weightSum += weight;
            weightedLogSum += weight * entry.f3;
        }
        return std::exp (weightedLogSum / weightSum);
    }

    // Usable around and below 500 Hz only: at 1000 Hz this polynomial has already fallen to about
    // -429. formantBandwidth never calls it at or above 525 Hz while blending, nor at or above 500
    // Hz otherwise.
    double lowBandwidthFit (double f) noexcept
    {
        return 165.327516 - 0.673636734 * f + 0.00180874446 * f * f - 4.52201682e-6 * std::pow (f, 3) +
               7.49514e-9 * std::pow (f, 4) - 4.70219241e-12 * std::pow (f, 5);
    }

    double highBandwidthFit (double f) noexcept
    {
        return 15.8146139 + 0.0810159009 * f - 9.79728215e-5 * f * f + 5.28725064e-8 * std::pow (f, 3) -
               1.07099364e-11 * std::pow (f, 4) + 7.91528509e-16 * std::pow (f, 5);
    }
} // namespace

TypeLimits typeLimits (std::uint32_t type) noexcept
{
    if (type <= lastOrdinaryType)
        return ordinary;

    switch (type)
    {
    case tiltShelfType:
        return tiltShelf;
    case diodeType:
        return diode;
    case sallenKeyType:
        return sallenKey;
    case transistorType:
        return transistor;
    case vowelBellType:
        return vowelBell;
    // Types 9 to 11 and everything from 16 up land here.
    default:
        return noFilter;
    }
}

TypeLimits typeLimitsAt (std::uint32_t type, double sampleRate) noexcept
{
    // Zero, negative, infinite and NaN rates fail this test and take the fallback rate.
    const double fs = sampleRate > 0.0 && sampleRate < largestSampleRate ? sampleRate : fallbackSampleRate;
    TypeLimits limits = typeLimits (type);
    const double cap = (double) limits.nyquistFactor * fs;
    // A zero factor means no cap; without that check the vowel row's top frequency would drop to
    // 0. With a factor of 0.495, a 32 kHz rate lowers 20000 Hz to 15840 Hz, while 48 kHz leaves it
    // alone.
    if (limits.nyquistFactor > 0.0f && (double) limits.freqMax > cap)
        limits.freqMax = (float) cap;
    return limits;
}

// For the vowel type, finds how far Q can rise before it stops narrowing the formants down to
// their smallest useful width, and lowers qMax to that point. The other types get the plain limits
// at this rate.
TypeLimits typeLimitsForBand (const BandParams& settings, double sampleRate) noexcept
{
    const auto type = effectiveType (std::clamp (settings.type, 0, lastTypeNumber),
                                     std::clamp (settings.blendtype, 0, lastTypeNumber), settings.blend);
    TypeLimits limits = typeLimitsAt ((std::uint32_t) type, sampleRate);
    if ((std::uint32_t) type != vowelBellType)
        return limits;

    const double fs = sampleRate > 0.0 && sampleRate < largestSampleRate ? sampleRate : fallbackSampleRate;
    // Just the centre frequencies are used below, and they do not depend on Q, so the cap does not
    // move when the band's own Q changes.
    const auto formants = vowelFormants (settings.aux1, settings.aux2, settings.freq, referenceQ, fs, VowelOptions{});
    double ratio = 0.0;
    for (const double f : formants.freqHz)
    {
        const double bandwidth = formantBandwidth (f, voicePitchHz, bandwidthBlendHalfWidthHz);
        // The ratio is how many times the bandwidth exceeds its floor of 10 Hz or a fortieth of
        // the formant, whichever is larger. A formant at 1000 Hz is about 39.2 Hz wide with a
        // floor of 25 Hz, giving 1.57. The largest ratio wins, so the cap is set by the formant
        // that can narrow the most.
        ratio = std::max (ratio, bandwidth / std::max (minBandwidthRatioHz, f / bandwidthRatioDivisor));
    }
    // A ratio of 1.57 becomes a Q of about 1.11. The clamp keeps the cap from falling under the
    // vowel row's lowest Q, 0.25 * 0.707 = 0.17675.
    const float cap = (float) (std::clamp (ratio, minQScale, maxQScale) * referenceQ);
    limits.qMax = std::min (limits.qMax, cap);
    return limits;
}

// Shifts the vowel's three formants by the band's frequency relative to 500 Hz and divides their
// bandwidths by its Q relative to 0.707. A band at 1000 Hz with a Q of 1.414 doubles the formants
// and halves the widths found at the shifted frequencies.
VowelFormants vowelFormants (double aux1, double aux2, double frequencyHz, double q, double sampleRate,
                             const VowelOptions& options) noexcept
{
    VowelFormants formants{};
    formants.sampleRate = validSampleRate (sampleRate);
    const double freqScale = std::clamp (frequencyHz / vowelCentreHz, minFreqScale, maxFreqScale);
    formants.qScale = std::clamp (q / referenceQ, minQScale, maxQScale);

    double f1 = 0.0, f2 = 0.0, f3 = 0.0;
    formantTriple (aux1, aux2, options, f1, f2, f3);
    // The third formant is looked up before the shift, so the vowel is matched at its measured
    // pitch and all three then move by one factor, keeping their ratios until a limit applies.
    const std::array<double, 3> unshifted{ f1, f2, f3 };
    const double halfWidth = options.smoothBandwidth ? bandwidthBlendHalfWidthHz : 0.0;
    for (std::size_t k = 0; k < unshifted.size(); ++k)
    {
        // The rate-dependent upper limit is applied last and wins over the 40 Hz floor if the two
        // conflict; the bandwidth below follows the same order.
        const double f =
            std::min (maxFormantFactor * formants.sampleRate, std::max (minFormantHz, freqScale * unshifted[k]));
        formants.freqHz[k] = f;
        formants.bandwidthHz[k] =
            std::min (maxBandwidthFactor * formants.sampleRate,
                      std::max (minBandwidthHz, formantBandwidth (f, voicePitchHz, halfWidth) / formants.qScale));
    }
    return formants;
}

// Maps aux1 to the second formant and aux2 to the first, then derives the third from both. The
// third is returned as well as stored in f3.
double formantTriple (double aux1, double aux2, const VowelOptions& options, double& f1, double& f2,
                      double& f3) noexcept
{
    const double p1 = unitPosition (aux1), p2 = unitPosition (aux2);
    const double f1Low = options.wideSpace ? wideF1LowHz : narrowF1LowHz;
    const double f1High = options.wideSpace ? wideF1HighHz : narrowF1HighHz;
    const double f2Low = options.wideSpace ? wideF2LowHz : narrowF2LowHz;
    const double f2High = options.wideSpace ? wideF2HighHz : narrowF2HighHz;

    // Equal steps in position give equal frequency ratios. Halfway through the wide space the
    // second formant is 500 * sqrt(5), about 1118 Hz, and the first about 424 Hz.
    f2 = f2Low * std::pow (f2High / f2Low, p1);
    f1 = f1Low * std::pow (f1High / f1Low, p2);
    // The wideWeighting option acts on the large table alone; the small one keeps the narrow
    // epsilon.
    if (options.largeTable)
        f3 = weightedThirdFormant (largeVowelLogs, f1, f2,
                                   options.wideWeighting ? wideWeightingEpsilon : narrowWeightingEpsilon);
    else
        f3 = weightedThirdFormant (smallVowelLogs, f1, f2, narrowWeightingEpsilon);
    return f3;
}

// Picks between two fits that meet near 500 Hz but not exactly: there they give about 36.9 and
// 37.8 Hz before the pitch factor. A positive half width crossfades them so that a sweeping
// formant causes no jump; zero switches hard at 500 Hz.
double formantBandwidth (double formantHz, double pitchHz, double halfWidthHz) noexcept
{
    // Bandwidths grow with the voice pitch, by a quarter per 88 Hz above 132 Hz.
    const double pitchScale = 1.0 + 0.25 * (pitchHz - 132.0) / 88.0;
    const double f = formantHz;
    constexpr double splitHz = 500.0;

    if (halfWidthHz > 0.0 && f > splitHz - halfWidthHz)
    {
        if (f >= splitHz + halfWidthHz)
            return pitchScale * highBandwidthFit (f);
        // With a half width of 25 Hz, t runs from 0 at 475 Hz to 1 at 525 Hz. The smoothstep
        // weight t * t * (3 - 2t) is flat at both ends, so the slope joins the plain fits without
        // a kink; at 500 Hz it is one half.
        const double t = (f - (splitHz - halfWidthHz)) / (2.0 * halfWidthHz);
        const double low = lowBandwidthFit (f);
        return pitchScale * (low + (highBandwidthFit (f) - low) * t * t * (3.0 - 2.0 * t));
    }
    // Reached with blending off, or below the crossfade zone, where the test always selects the
    // low fit.
    return pitchScale * (f < splitHz ? lowBandwidthFit (f) : highBandwidthFit (f));
}

std::size_t largeVowelTableSize() noexcept
{
    return largeVowels.size();
}

std::size_t smallVowelTableSize() noexcept
{
    return smallVowels.size();
}

} // namespace eqkit
