/*
 * Builds the analog sections of a vowel band and turns them into a plan. The design starts from
 * three formants, derives the bell gains from how strongly the resonances lift each other, then
 * places valleys between neighbours and shelves outside them. planVowel scales that design by the
 * amount and can replace the three bell gains with solved ones. The solver gets those gains by
 * asking vowelSectionLevelDb what single sections contribute at a formant, so both sides must keep
 * the same section numbering.
 */
#include "eqkit/VowelDesign.h"

#include "eqkit/VowelModel.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace eqkit
{
namespace
{
    constexpr double shelfQ = 0.7071067811865476;
    constexpr double sqrt2 = 1.4142135623730951;
    constexpr double formantGainDb = 18.0;
    constexpr double valleyGainDb = -6.0;
    constexpr double valleyFloorDb = 24.0;
    constexpr double shelfFloorDb = 40.0;
    constexpr double maxShelfCutDb = 30.0;
    // Formants closer than this ratio merge fully; from the upper one on they stay apart.
    constexpr double mergedRatio = 1.3;
    constexpr double separateRatio = 1.6;

    double unitOrZero (double x) noexcept
    {
        return std::isnan (x) ? 0.0 : std::clamp (x, 0.0, 1.0);
    }

    // The two-pole resonance of a formant at frequency fj with bandwidth bj, heard at f.
    double resonanceMagnitude (double fj, double bj, double f) noexcept
    {
        // The magnitude is 1 at 0 Hz, fj / bj at the resonance itself, and falls towards (fj / f)
        // squared far above it.
        const double wj = 2.0 * M_PI * fj;
        const double w = 2.0 * M_PI * f;
        return wj * wj / std::abs (std::complex<double> (wj * wj - w * w, 2.0 * M_PI * bj * w));
    }

    // Runs smoothly from 0 at the upper ratio to 1 at the lower one, measured on a logarithmic
    // scale. A ratio of about 1.442, the geometric mean of 1.3 and 1.6, gives t = 0.5 and a merge
    // of 0.5.
    double smoothMerge (double ratio) noexcept
    {
        if (ratio >= separateRatio)
            return 0.0;
        if (ratio <= mergedRatio)
            return 1.0;
        const double t = std::log (separateRatio / ratio) / std::log (separateRatio / mergedRatio);
        return (3.0 - 2.0 * t) * t * t;
    }
} // namespace

VowelDesign buildVowelDesign (double aux1, double aux2, double frequencyHz, double q, double floor, double balance,
                              double sampleRate, const VowelOptions& options) noexcept
{
    const auto v = vowelFormants (aux1, aux2, frequencyHz, q, sampleRate, options);
    VowelDesign d;
    d.qScale = v.qScale;
    d.floor = unitOrZero (floor);
    d.balance = unitOrZero (balance);
    d.options = options;
    // The inputs are kept raw beside the cleaned values above, so d.inputFloor may be NaN or out
    // of range while d.floor is not.
    d.aux1 = aux1;
    d.aux2 = aux2;
    d.frequencyHz = frequencyHz;
    d.inputQ = q;
    d.inputFloor = floor;
    d.inputBalance = balance;
    d.sampleRate = sampleRate;

    for (size_t k = 0; k < 3; ++k)
    {
        const double f = v.freqHz[k];
        double width = v.bandwidthHz[k];
        double formantQ = f / width;
        // Width is recomputed with Q so that the two still describe the same bell, since the
        // interaction below reads the width. For example, 1000 Hz with 20 Hz would be Q 50 and
        // becomes Q 40 with 25 Hz.
        if (formantQ > 40.0)
        {
            formantQ = 40.0;
            width = f / 40.0;
        }
        else if (formantQ < 0.025)
        {
            formantQ = 0.025;
            width = f / 0.025;
        }
        d.freq[2 * k] = f;
        d.q[2 * k] = formantQ;
        d.formantFreq[k] = f;
        d.formantWidth[k] = width;
    }

    for (size_t i = 0; i < 3; ++i)
    {
        double lift = 0.0;
        for (size_t j = 0; j < 3; ++j)
        {
            if (j == i)
                continue;
            const double fi = d.formantFreq[i];
            const double fj = d.formantFreq[j];
            const double ratio = fj / fi;
            // Dividing by min (1, ratio squared) removes the plain slope of the neighbour's
            // resonance, which is 1 below it and ratio squared far above it. What remains is the
            // extra lift caused by being close to it.
            lift += 20.0 * std::log10 (resonanceMagnitude (fj, d.formantWidth[j], fi) / std::min (1.0, ratio * ratio));
        }
        d.interaction[i] = lift;
    }
    const double strongest = *std::max_element (d.interaction.begin(), d.interaction.end());
    // The formant with the most lift gets the full 18 dB and the others lose the difference: one
    // lifted 5 dB less gets 13 dB. The limit at 0 keeps a weak formant from turning into a cut.
    for (size_t i = 0; i < 3; ++i)
        d.gainDb[2 * i] = std::max (0.0, formantGainDb - (strongest - d.interaction[i]));

    // Balance 0.5 gives both sides full weight, and moving away from it only lowers one side: 0.75
    // gives low 0.5 and high 1, and 0 gives low 1 and high 0.
    const double u = 2.0 * d.balance - 1.0;
    const double lowWeight = std::min (1.0 - u, 1.0);
    const double highWeight = std::min (u + 1.0, 1.0);
    for (size_t gap = 0; gap < 2; ++gap)
    {
        // The formants are sorted here because F1 and F2, or F2 and F3, are not assumed to be in
        // rising order.
        const double lo = std::min (d.formantFreq[gap], d.formantFreq[gap + 1]);
        const double hi = std::max (d.formantFreq[gap], d.formantFreq[gap + 1]);
        const size_t section = 2 * gap + 1;
        d.freq[section] = std::sqrt (lo * hi);
        double valleyQ = 40.0;
        // The valley's bandwidth is half the gap in octaves: formants two octaves apart give
        // octaves = 1 and a Q of about 1.414. Equal formants would divide by sinh (0), so they
        // keep Q 40.
        if (0.0 < lo && lo < hi)
        {
            const double octaves = std::log2 (hi / lo) / 2.0;
            valleyQ = std::clamp (1.0 / (2.0 * std::sinh (std::log (2.0) / 2.0 * octaves)), 0.025, 40.0);
        }
        d.q[section] = valleyQ;
        const double weight = gap == 0 ? lowWeight : highWeight;
        double gain = d.floor > 0.0 ? valleyGainDb - valleyFloorDb * d.floor * weight : valleyGainDb;
        if (options.mergeFormants)
        {
            // Merging fades the valley out, because a dip between two formants meant to sound as
            // one would split their joint peak.
            const double merge = smoothMerge (hi / lo);
            d.merge[gap] = merge;
            if (merge >= 1.0)
                gain = 0.0;
            else if (merge > 0.0)
                gain *= 1.0 - merge;
        }
        d.gainDb[section] = gain;
    }

    const double fs = v.sampleRate;
    // The cut stops growing once floor times weight reaches 0.75, where 40 dB per unit meets the
    // 30 dB limit.
    const double lowCut = shelfFloorDb * d.floor * lowWeight;
    const double highCut = shelfFloorDb * d.floor * highWeight;
    d.freq[5] = std::min (d.formantFreq[0], d.formantFreq[1]) / sqrt2;
    d.q[5] = shelfQ;
    d.gainDb[5] = lowCut > 0.0 ? -std::min (lowCut, maxShelfCutDb) : 0.0;
    // The corner sits half an octave above the higher of F2 and F3, but is held below Nyquist. The
    // rate comes from the formants because d.sampleRate is the unchecked input.
    d.freq[6] = std::min (0.495 * fs, std::max (d.formantFreq[1], d.formantFreq[2]) * sqrt2);
    d.q[6] = shelfQ;
    d.gainDb[6] = highCut > 0.0 ? -std::min (highCut, maxShelfCutDb) : 0.0;
    return d;
}

SectionPlan planVowel (const VowelDesign& design, double amount, bool solved, const VowelSolve& solve, double gainDb,
                       std::int32_t minimumCount) noexcept
{
    SectionPlan plan;
    plan.count = design.floor > 0.0 ? 7 : 5;
    plan.nominalSlope = 0.0;
    plan.measuredSlope = 0.0;
    for (int i = 0; i < plan.count; ++i)
    {
        auto& s = plan.sections[(size_t) i];
        s.freq = design.freq[(size_t) i];
        s.q = design.q[(size_t) i];
        s.gainDb = amount > 0.0 ? amount * design.gainDb[(size_t) i] : 0.0;
        // Only sections 0, 2 and 4 are formant bells; the bound on i keeps the high shelf, section
        // 6, from reading past the three solved gains.
        if (solved && i % 2 == 0 && i <= 4)
            s.gainDb = solve.gainDb[(size_t) (i / 2)];
        s.mix = 1.0;
        s.halfOrderMorph = 0.0;
        s.outScale = 1.0;
        s.skip = s.gainDb == 0.0;
    }
    // The band's gain scales the whole vowel through one section.
    if (std::isfinite (gainDb) && gainDb != 0.0)
    {
        // Section 4 is present in both the five and seven section plans. It must be unskipped even
        // when its own gain is 0, as it now carries the band's gain: 6 dB gives a scale of about
        // 1.995.
        plan.sections[4].outScale = std::pow (10.0, gainDb / 20.0);
        plan.sections[4].skip = false;
    }
    // The target is capped at the plan's capacity, so a large minimum count cannot write past the
    // section array.
    const int target = std::min (minimumCount, (std::int32_t) SectionPlan::maxSections);
    if (plan.count < target)
    {
        const auto last = plan.sections[(size_t) (plan.count - 1)];
        for (int i = plan.count; i < target; ++i)
            plan.sections[(size_t) i] = { last.freq, last.q, 0.0, 0.0, 0.0, 1.0, true };
        plan.count = target;
    }
    return plan;
}

std::int32_t vowelSectionCount (double floor) noexcept
{
    // Must agree with the count planVowel picks from the cleaned floor; a NaN passes through
    // std::min in this argument order and fails the comparison, giving 5.
    return std::min (floor, 1.0) > 0.0 ? 7 : 5;
}

double vowelSectionLevelDb (const VowelDesign& design, int section, double gainDb, double frequencyHz) noexcept
{
    if (gainDb == 0.0)
        return 0.0;
    // The model takes the square root of the linear gain, hence 40 rather than 20, and frequency
    // relative to the section's own.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w = frequencyHz / design.freq[(size_t) section];
    return 10.0 * std::log10 (VowelModel::sectionMagnitudeSq (section, a, w, design.q[(size_t) section]));
}

} // namespace eqkit
