/*
 * Turns a channel weight below 1 into a milder filter, in two stages around the design.
 * weightBeforeDesign alters the design's inputs; applyWeight then blends the finished sections of
 * types 3 to 6 in place, changing only the output weights c3 to c5, so the poles stay put. Both
 * stages need the same cutFade value, because it chooses between the cutoff walk and the section
 * fade for types 3 and 4; with differing values a cut would get both or neither.
 */
#include "eqkit/ChannelWeight.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eqkit
{

namespace
{
    constexpr std::array<double, 8> notchExponents{ 0.65, 1.3, 1.62, 1.92, 2.304, 2.496, 2.688, 2.88 };
    constexpr std::array<double, 8> bandPassExponents{ 1.3, 1.87, 2.34, 2.46, 2.706, 2.706, 2.706, 2.706 };
    constexpr std::int32_t tdf2Code = 1;
    constexpr std::int32_t onePoleCode = 2;

    bool nonIdentity (std::int32_t structure, const SectionCoefficients& c) noexcept
    {
        // In Tdf2, c0 and c1 are the feedback terms a1 and a2, and c3 to c5 are b0 to b2. The
        // response is 1 when numerator equals denominator, so b1 and b2 are compared with a1 and
        // a2 instead of with 0.
        if (structure == tdf2Code)
            return c.c3 != 1.0f || c.c4 != c.c0 || c.c5 != c.c1;
        return c.c3 != 1.0f || c.c4 != 0.0f || c.c5 != 0.0f;
    }

    void makeIdentity (std::int32_t structure, SectionCoefficients& c) noexcept
    {
        c.c3 = 1.0f;
        c.c4 = structure == tdf2Code ? c.c0 : 0.0f;
        c.c5 = structure == tdf2Code ? c.c1 : 0.0f;
    }
} // namespace

void weightBeforeDesign (std::int32_t type, double x, bool cutFade, double sampleRate, WeightedDesign& d) noexcept
{
    if (x == 1.0)
        return;
    if (type == 0 || type == 1 || type == 2 || type == 8)
        d.gainDb *= x;
    else if ((type == 3 || type == 4) && !cutFade)
    {
        const double fs = sampleRate < 1.0 ? 48000.0 : sampleRate;
        const double anchor = type == 4 ? 10.0 : 0.495 * fs;
        const double f = d.freq > 0.0 ? d.freq : anchor;
        // Interpolates in octaves, so equal weight steps sound like equal pitch steps: a high pass
        // at 1000 Hz with x = 0.5 lands on 100 Hz, halfway to 10 Hz. At x = 0 the cutoff is the
        // anchor itself.
        d.freq = std::exp2 ((std::log2 (f) - std::log2 (anchor)) * x + std::log2 (anchor));
    }
    else if (type == 15)
    {
        d.aux3 *= x;
        d.gainDb *= x;
    }
}

double notchFadeAmount (std::int32_t type, std::int32_t n, double x) noexcept
{
    if (x >= 1.0)
        return 0.0;
    // The negated test also catches NaN, which gives the full fade.
    if (!(x > 0.0))
        return 1.0;
    const double c = (double) std::max (n, 1);
    const auto& table = type == 6 ? bandPassExponents : notchExponents;
    // Dividing by the section count makes the amounts of all n sections multiply to base^table[n -
    // 1]. Three notch sections, for example, each use 1.62 / 3 = 0.54.
    const double p = table[(std::size_t) std::clamp (n - 1, 0, 7)] / c;
    const double base = 1.0 - x;
    // With an exponent below 1 the power is infinitely steep at base 0, so the fade would leap as
    // the weight leaves 1. The quadratic starts at 0 with a finite slope and meets the power at
    // base 0.08 in value (u = 1 gives 0.08^p) and in slope.
    if (p < 1.0 && base < 0.08)
    {
        const double u = base / 0.08;
        return std::pow (0.08, p) * ((p - 1.0) * u * u + (2.0 - p) * u);
    }
    return std::pow (base, p);
}

void fadeNotchSections (std::int32_t type, std::int32_t structure, double x, SectionCoefficients* sections,
                        std::int32_t count) noexcept
{
    if ((type != 5 && type != 6) || !(x < 1.0) || count < 1 || sections == nullptr)
        return;
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < count; ++i)
        n += nonIdentity (structure, sections[i]) ? 1 : 0;
    if (n == 0)
        return;
    const float d = (float) notchFadeAmount (type, n, x);
    for (std::int32_t i = 0; i < count; ++i)
    {
        SectionCoefficients& c = sections[i];
        if (!nonIdentity (structure, c))
            continue;
        c.c3 = c.c3 * (1.0f - d) + d;
        if (structure == tdf2Code)
        {
            c.c4 = c.c0 * d + c.c4 * (1.0f - d);
            c.c5 = c.c1 * d + c.c5 * (1.0f - d);
        }
        else
        {
            c.c4 = c.c4 * (1.0f - d);
            c.c5 = c.c5 * (1.0f - d);
        }
    }
}

void fadeCutSections (std::int32_t type, std::int32_t structure, double x, bool cutFade, SectionCoefficients* sections,
                      std::int32_t count) noexcept
{
    if ((type != 3 && type != 4) || !cutFade || !(x < 1.0) || count < 1 || sections == nullptr)
        return;
    if (!(x > 0.0))
    {
        for (std::int32_t i = 0; i < count; ++i)
            makeIdentity (structure, sections[i]);
        return;
    }
    const double base = 1.0 - x;
    // For a low pass the low end is the pass band and the high end the stop band; for a high pass
    // it is the reverse. At x = 0.5 the pass band moves by 0.5 and the stop band by 0.25.
    const double lowWeight = type == 3 ? base : base * base;
    const double highWeight = type == 3 ? base * base : base;
    for (std::int32_t i = 0; i < count; ++i)
    {
        SectionCoefficients& c = sections[i];
        if (structure == onePoleCode)
        {
            const double oldC3 = c.c3;
            const double newC3 = oldC3 + (1.0 - oldC3) * base;
            // c3 is the direct weight and c3 + c4 the gain at DC; both move toward 1 by base. A
            // low pass (0, 1) at x = 0.25 becomes (0.75, 0.25), still 1 at DC.
            const double sum = oldC3 + (double) c.c4;
            c.c3 = (float) newC3;
            c.c4 = (float) (sum + (1.0 - sum) * base - newC3);
        }
        else if (structure == tdf2Code)
        {
            if (!nonIdentity (structure, c))
                continue;
            const double b0 = c.c3, b1 = c.c4, b2 = c.c5, a1 = c.c0, a2 = c.c1;
            // Rewrites the numerator as n1 (1 + z^-1)^2 + nm (1 - z^-2) + n2 (1 - z^-1)^2, which
            // separates the DC, centre and Nyquist parts. The denominator is split the same way,
            // and moving each part toward it ends at a response of 1.
            double n1 = (b0 + b1 + b2) / 4.0, nm = (b0 - b2) / 2.0, n2 = (b0 - b1 + b2) / 4.0;
            const double d1 = (1.0 + a1 + a2) / 4.0, dm = (1.0 - a2) / 2.0, d2 = (1.0 - a1 + a2) / 4.0;
            n1 += (d1 - n1) * lowWeight;
            nm += (dm - nm) * base;
            n2 += (d2 - n2) * highWeight;
            c.c3 = (float) (n1 + nm + n2);
            c.c4 = (float) (2.0 * (n1 - n2));
            c.c5 = (float) (n1 - nm + n2);
        }
        else
        {
            if (!(c.c3 != 1.0f || c.c4 != 0.0f || c.c5 != 0.0f) || !(c.c0 > 0.0f) || !(c.c1 > 0.0f))
                continue;
            // Recovers the state-variable filter's g and k from c0 = 1 / (1 + g (g + k)), c1 = g
            // c0 and c2 = g c1. The guards before this keep both divisions off zero.
            const double g = (double) c.c2 / (double) c.c1;
            if (!(g > 0.0))
                continue;
            const double k = (1.0 / (double) c.c0 - 1.0 - g * g) / g;
            const double h = c.c3, m = (double) c.c4 + k * (double) c.c3, l = (double) c.c5 + (double) c.c3;
            double wl = lowWeight, wh = highWeight;
            // k = 2 means two equal real poles, and h - m + l = 0 means the numerator shares that
            // root, so the section is really first order. One common weight keeps h2 - m2 + l2 at
            // 0; unequal weights would bring the cancelled pole back.
            if (std::abs (k - 2.0) <= 0.001 &&
                std::abs (h - m + l) <= 0.001 * (std::abs (h) + std::abs (m) + std::abs (l)))
                wl = wh = base;
            const double h2 = h + (1.0 - h) * wh;
            const double m2 = m + (k - m) * base;
            const double l2 = l + (1.0 - l) * wl;
            c.c3 = (float) h2;
            c.c4 = (float) (m2 - k * h2);
            c.c5 = (float) (l2 - h2);
        }
    }
}

void applyWeight (std::int32_t type, std::int32_t structure, double x, bool cutFade, SectionCoefficients* sections,
                  std::int32_t count) noexcept
{
    if (!(x < 1.0))
        return;
    // The two fades act on disjoint types, so at most one of them changes the sections.
    fadeNotchSections (type, structure, x, sections, count);
    fadeCutSections (type, structure, x, cutFade, sections, count);
}

} // namespace eqkit
