/*
 * Computes one-pole sections, biquad sections and drive filter records directly from frequency, Q
 * and gain. The work is done in double precision and rounded to float when the result is stored.
 * Frequency and Q are clamped and NaN inputs replaced before the formulas use them, and a section
 * type that a design does not handle yields the identity. The functions keep no state, so they can
 * be called in any order.
 */
#include "eqkit/DirectDesigns.h"
#include "eqkit/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{

namespace
{
    constexpr double minFreqHz = 10.0;
    // Upper limits as fractions of the sample rate: at 48000 Hz the three give 23760, 21600 and
    // 6000 Hz. Staying below one half keeps std::tan (pi * fc / fs) positive and finite.
    constexpr double sectionNyquistFactor = 0.495;
    constexpr double driveNyquistFactor = 0.45;
    constexpr double transistorNyquistFactor = 0.125;
    constexpr double minQ = 0.025, maxQ = 40.0;

    enum Type : std::int32_t
    {
        bell = 0,
        lowShelf = 1,
        highShelf = 2,
        lowPass = 3,
        highPass = 4,
        notch = 5,
        bandPass = 6,
        allpass = 7,
        tiltShelf = 8
    };

    constexpr SectionCoefficients identity{ 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

    double validRate (double sampleRate) noexcept
    {
        return designSampleRate (sampleRate);
    }

    double clampFrequency (double frequencyHz, double limitHz) noexcept
    {
        // std::max (NaN, 10) keeps the NaN; a frequency that is not a number is designed at 10 Hz.
        return std::min (limitHz, std::isnan (frequencyHz) ? minFreqHz : std::max (frequencyHz, minFreqHz));
    }

    // The resonance of a drive filter grows logarithmically from 0 at Q 0.707 to its ceiling at Q 40;
    // 0.707 is taken at single precision as in the EQ node ranges.
    double ladderResonance (double q, double ceiling) noexcept
    {
        const double baseQ = (double) 0.707f;
        // Raising q to baseQ keeps the logarithm at 0 or above. At the geometric mean of 0.707 and
        // 40, about 5.3, the result is half the ceiling.
        const double clampedQ = std::min (maxQ, std::max (q, baseQ));
        return std::clamp (ceiling * std::log (clampedQ / baseQ) / std::log (maxQ / baseQ), 0.0, ceiling);
    }
} // namespace

SectionCoefficients designOnePoleSection (std::int32_t type, double frequencyHz, double gainDb,
                                          double sampleRate) noexcept
{
    const double fs = validRate (sampleRate);
    const double fc = clampFrequency (frequencyHz, sectionNyquistFactor * fs);
    const double gain = std::isnan (gainDb) ? 0.0 : gainDb;
    const bool isShelf = type == lowShelf || type == highShelf || type == tiltShelf;
    // A shelf at 0 dB changes nothing, and a bell, notch, band pass or all-pass has no one-pole
    // form here; all of these pass the signal through.
    if ((isShelf && gain == 0.0) || (!isShelf && type != lowPass && type != highPass))
        return identity;

    // f is the square root of the linear gain, so that a shelf moves its corner by f.
    const double f = isShelf ? std::pow (10.0, gain * 0.025) : 1.0;
    // The tangent pre-warps the corner, so the bilinear form puts it at fc itself and not below
    // it.
    const double w0 = std::tan (M_PI * fc / fs);
    double w = w0, direct = 0.0, lowPassWeight = 1.0;
    switch (type)
    {
    // The gain is direct at the top end and direct + lowPassWeight at DC, here 1 and f * f.
    // Dividing w0 by f puts the pole at w0 / f and the zero at w0 * f, so half the gain in dB is
    // reached at the requested frequency.
    case lowShelf:
        w = w0 / f;
        direct = 1.0;
        lowPassWeight = f * f - 1.0;
        break;
    case highShelf:
        w = w0 * f;
        direct = f * f;
        lowPassWeight = 1.0 - f * f;
        break;
    case highPass:
        direct = 1.0;
        lowPassWeight = -1.0;
        break;
    // The ends get f at the top and 1 / f at DC, so a gain of 6 dB lifts the highs by 3 dB and
    // lowers the lows by 3 dB, with 0 dB at the requested frequency.
    case tiltShelf:
        w = w0 * f;
        direct = f;
        lowPassWeight = (1.0 - f * f) / f;
        break;
    default:
        break;
    }
    return { (float) (w / (w + 1.0)), 0.0f, 0.0f, (float) direct, (float) lowPassWeight, 0.0f };
}

SectionCoefficients designBiquadSection (std::int32_t type, double frequencyHz, double q, double gainDb,
                                         double sampleRate) noexcept
{
    const double fs = validRate (sampleRate);
    const double fc = clampFrequency (frequencyHz, sectionNyquistFactor * fs);
    const double w0 = 2.0 * M_PI * fc / fs;
    const double gain = std::isnan (gainDb) ? 0.0 : gainDb;
    const double clampedQ = std::isnan (q) ? minQ : std::clamp (q, minQ, maxQ);
    const bool hasGain = type == bell || type == lowShelf || type == highShelf;
    // At 0 dB the numerator would equal the denominator but the feedback terms would remain; the
    // identity has none. Type 8 is above allpass and also ends here, as only the one-pole design
    // handles it.
    if (type < 0 || type > allpass || (hasGain && gain == 0.0))
        return identity;

    const double a = hasGain ? std::pow (10.0, gain * 0.025) : 1.0;
    const double alpha = std::sin (w0) / (2.0 * clampedQ);
    // The cookbook's shelf alpha at shelf slope 1.
    const double shelfAlpha = std::sin (w0) / 2.0 * std::sqrt (2.0);
    const double beta = 2.0 * std::sqrt (a) * shelfAlpha;
    const double c = std::cos (w0);

    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    // This denominator serves types 3 to 7 as it stands. The bell replaces a0 and a2, and the
    // shelves replace all three.
    double a0 = 1.0 + alpha, a1 = -2.0 * c, a2 = 1.0 - alpha;
    switch (type)
    {
    case bell:
        b0 = 1.0 + alpha * a;
        b1 = -2.0 * c;
        b2 = 1.0 - alpha * a;
        a0 = 1.0 + alpha / a;
        a2 = 1.0 - alpha / a;
        break;
    case lowShelf:
        b0 = a * ((a + 1.0) - (a - 1.0) * c + beta);
        b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * c);
        b2 = a * ((a + 1.0) - (a - 1.0) * c - beta);
        a0 = (a + 1.0) + (a - 1.0) * c + beta;
        a1 = -2.0 * ((a - 1.0) + (a + 1.0) * c);
        a2 = (a + 1.0) + (a - 1.0) * c - beta;
        break;
    case highShelf:
        b0 = a * ((a + 1.0) + (a - 1.0) * c + beta);
        b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * c);
        b2 = a * ((a + 1.0) + (a - 1.0) * c - beta);
        a0 = (a + 1.0) - (a - 1.0) * c + beta;
        a1 = 2.0 * ((a - 1.0) - (a + 1.0) * c);
        a2 = (a + 1.0) - (a - 1.0) * c - beta;
        break;
    case lowPass:
        b0 = b2 = (1.0 - c) / 2.0;
        b1 = 1.0 - c;
        break;
    case highPass:
        b0 = b2 = (1.0 + c) / 2.0;
        b1 = -(1.0 + c);
        break;
    case notch:
        b0 = 1.0;
        b1 = -2.0 * c;
        b2 = 1.0;
        break;
    // The numerator equals the denominator's alpha part, so the peak gain is 1 at the centre
    // whatever the Q.
    case bandPass:
        b0 = alpha;
        b1 = 0.0;
        b2 = -alpha;
        break;
    default: // allpass
        // The numerator is the denominator in reverse order, which gives a magnitude of 1 at every
        // frequency and changes the phase only.
        b0 = 1.0 - alpha;
        b1 = -2.0 * c;
        b2 = 1.0 + alpha;
        break;
    }
    // Dividing by a0 normalises the section to the Tdf2 layout: a1 and a2 first, an unused slot,
    // then b0 to b2.
    return { (float) (a1 / a0), (float) (a2 / a0), 0.0f, (float) (b0 / a0), (float) (b1 / a0), (float) (b2 / a0) };
}

DriveFilterRecord designDriveFilter (std::int32_t mode, double frequencyHz, double q, double driveDb, double gainDb,
                                     double sampleRate) noexcept
{
    constexpr double diodeResonanceCeiling = 12.0;
    constexpr double transistorResonanceCeiling = 3.2;
    constexpr double sallenKeyMinQ = 0.5, sallenKeyMaxResonance = 1.9;
    constexpr double minDriveGain = 1.0e-6, maxDriveGain = 1.0e6;
    constexpr double gainLimitDb = 30.0;
    // The transistor ladder's input scale and its reciprocal, stored at single precision.
    constexpr float transistorInputScale = 0.052f;
    constexpr float transistorOutputScale = 19.23077f;

    const double fs = validRate (sampleRate);
    const double limitHz = mode == 2 ? transistorNyquistFactor * fs : driveNyquistFactor * fs;
    const double fc = clampFrequency (frequencyHz, limitHz);

    double k = 0.0;
    // Maps Q to 2 - 1 / Q: 0.5 gives 0, 1 gives 1, and 10 or more stops at 1.9. The floor of 0.5
    // also keeps the division off zero.
    if (mode == 1)
        k = std::clamp (2.0 - 1.0 / std::max (std::isnan (q) ? sallenKeyMinQ : q, sallenKeyMinQ), 0.0,
                        sallenKeyMaxResonance);
    else
        k = ladderResonance (std::isnan (q) ? 0.0 : q, mode == 2 ? transistorResonanceCeiling : diodeResonanceCeiling);

    // The limits equal -120 and +120 dB, so the reciprocal stored in r[12] stays finite.
    const double driveGain =
        std::isnan (driveDb) ? 1.0 : std::clamp (std::pow (10.0, driveDb / 20.0), minDriveGain, maxDriveGain);
    const double gain = std::isnan (gainDb) ? 0.0 : std::clamp (gainDb, -gainLimitDb, gainLimitDb);
    // Feedback around a ladder lowers its low-frequency level as k grows, and the factor 1 + k
    // offsets that. Mode 1 takes the plain gain.
    const double outputGain = std::pow (10.0, gain / 20.0) * (mode == 1 ? 1.0 : 1.0 + k);

    DriveFilterRecord record;
    auto& r = record.r;
    // Any mode other than 1 or 2 is recorded as 0, matching the last branch below.
    r[0] = (float) (mode == 1 || mode == 2 ? mode : 0);
    r[1] = 1.0f;
    r[10] = (float) k;
    r[11] = (float) driveGain;
    r[12] = (float) (1.0 / driveGain);
    r[13] = (float) outputGain;

    const double u = std::tan (M_PI * fc / fs);
    const double v = u + 1.0;
    if (mode == 1)
    {
        const double w = u / v;
        r[2] = (float) w;
        r[3] = (float) (1.0 - w);
        r[4] = (float) ((1.0 - w) * w);
        r[5] = (float) (w * k * (1.0 - w));
        r[6] = 0.5f;
        r[7] = 0.5f;
        // Solves the feedback loop within the sample. w * (1 - w) is at most 0.25 and k at most
        // 1.9, so the divisor does not drop below 0.525.
        r[8] = (float) (1.0 / (1.0 - w * k * (1.0 - w)));
        r[9] = (float) u;
    }
    else if (mode == 2)
    {
        // Four equal one-pole stages in series give the fourth power of one stage's gain u / v.
        // r[6] then closes the loop around them, with a divisor of at least 1 because w and k are
        // not negative.
        const double w = std::pow (u / v, 4.0);
        r[2] = (float) u;
        r[3] = (float) ((u - 1.0) / v);
        r[4] = (float) w;
        r[5] = (float) (-k * w);
        r[6] = (float) (1.0 / (w * k + 1.0));
        r[7] = (float) (0.052 * u / v);
        r[8] = transistorInputScale;
        r[9] = transistorOutputScale;
    }
    else
    {
        // Each value builds on the ones before it, so the order matters. u / v is below 1, hence g
        // is below 0.5, p above 0.75, q1 above 2/3 and q2 above 0.25, and none of the reciprocals
        // below can divide by zero.
        const double g = 0.5 * u / v;
        const double p = 1.0 - g * g;
        const double q1 = 1.0 - g * g / p;
        const double q2 = 1.0 - 2.0 * g * (g / q1);
        const double s = (g / q1) * (g * g / p);
        const double t = (2.0 * g / q2) * s;
        r[2] = (float) (1.0 / v);
        r[3] = (float) g;
        r[4] = (float) (1.0 / p);
        r[5] = (float) (1.0 / q1);
        r[6] = (float) (1.0 / q2);
        r[7] = (float) s;
        r[8] = (float) t;
        r[9] = (float) (1.0 / (t * k + 1.0));
    }
    return record;
}

} // namespace eqkit
