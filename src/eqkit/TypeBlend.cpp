/*
 * Turns a band's own filter sections into a mix with a second filter type's design. The second
 * design is planned from the same frequency, Q, gain and slope, then combined with the own
 * coefficients section by section. The own sections must already be designed, as they arrive
 * finished and the own plan serves just for its count, frequencies and Qs. Sections past the
 * processed count are left unwritten.
 */
#include "eqkit/TypeBlend.h"

#include "eqkit/MorphPath.h"
#include "eqkit/SampleRate.h"
#include "eqkit/SectionMorph.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{
namespace
{
    // Geometric mean, so 500 Hz and 2000 Hz meet at 1000 Hz. Equal values skip the root and come
    // back without rounding.
    double meanOf (double a, double b) noexcept
    {
        return a == b ? a : std::sqrt (a * b);
    }
} // namespace

bool TypeBlend::isActive() const noexcept
{
    return ownType != blendType && ownType >= 0 && blendType >= 0 && ownType <= allpassKind && blendType <= allpassKind;
}

bool blendBandSections (const TypeBlend& blend, const SectionPlan& ownPlan, int sectionCount,
                        const SectionCoefficients* sectionsIn, SectionCoefficients* sectionsOut,
                        double* slopeReadout) noexcept
{
    const double b = std::min (blend.amount, 1.0);
    // Written as a negated comparison so that a NaN amount, which passes through the min, is
    // rejected too.
    if (!(b > 0.0) || sectionCount <= 0 || !blend.isActive())
        return false;
    const int n = std::min (sectionCount, (int) SectionPlan::maxSections);
    const double fs = designSampleRate (blend.sampleRate);

    SectionPlan blendPlan;
    blendPlan.build (blend.blendType, blend.frequencyHz, blend.q, blend.gainDb, blend.slope, fs, n);
    const auto blendMode = defaultDesignMode (blend.blendType);
    if (slopeReadout != nullptr && b >= 0.5)
        *slopeReadout = blendPlan.measuredSlope;

    const auto blendSection = [&] (int i)
    { return designSection (blendPlan.sections[(size_t) i], blendMode, blend.blendType, fs); };

    // At the full amount the blend design replaces the own sections outright; neither sectionsIn
    // nor ownPlan is read.
    if (b >= 1.0)
    {
        for (int i = 0; i < n; ++i)
            sectionsOut[i] = blendSection (i);
        return true;
    }

    // The parameter sectionCount hides the function of that name, hence the qualifier. The min
    // keeps the index inside the sections the own plan really holds.
    const int ownCount = std::min (eqkit::sectionCount (blend.ownType, blend.gainDb, blend.slope).count, ownPlan.count);
    const int blendCount = eqkit::sectionCount (blend.blendType, blend.gainDb, blend.slope).count;
    const auto path = morphPathFor (blend.ownType, blend.blendType, blend.gainDb, blend.q);
    for (int i = 0; i < n; ++i)
    {
        const auto target = blendSection (i);
        const bool inOwn = i < ownCount;
        const bool inBlend = i < blendCount;
        if (inOwn && inBlend)
        {
            const auto& own = ownPlan.sections[(size_t) i];
            const auto& other = blendPlan.sections[(size_t) i];
            const double meanHz = meanOf (own.freq, other.freq);
            const double meanQ = meanOf (own.q, other.q);
            MorphMiddle middle;
            // The midpoint's frequency is held between 10 Hz and 0.495 of the rate, so the tangent
            // stays short of its pole at half the rate. At 48 kHz a mean of 1000 Hz gives tan(pi /
            // 48), about 0.0655; the next value is the reciprocal of the mean Q.
            middle.g = std::tan (M_PI * std::min (0.495 * fs, std::max (meanHz, 10.0)) / fs);
            middle.k = 1.0 / std::clamp (meanQ, 0.025, 40.0);
            sectionsOut[i] = morphSection (path, sectionsIn[i], target, blend.ownType == bellKind,
                                           blend.blendType == bellKind, middle, b);
        }
        else if (inOwn || inBlend)
            sectionsOut[i] = fadeSection (sectionsIn[i], target, inOwn, b);
        else
            sectionsOut[i] = sectionsIn[i];
    }
    return true;
}

} // namespace eqkit
