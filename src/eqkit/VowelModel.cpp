/*
 * Computes how strongly a bank of bell and shelf filters passes one frequency, as a product of
 * squared magnitudes. Both magnitudeSq methods divide the frequency by each section's own to get
 * w, then apply the bell or shelf formula.
 */
#include "eqkit/VowelModel.h"

namespace eqkit
{
namespace
{
    double shelfRatio (double a, double w, double q) noexcept
    {
        const double w2 = w * w;
        const double damping = a * w2 / (q * q);
        const double num = (a - w2) * (a - w2) + damping;
        const double den = (1.0 - a * w2) * (1.0 - a * w2) + damping;
        return num / den;
    }
} // namespace

double VowelModel::bellMagnitudeSq (double a, double w, double q) noexcept
{
    // At the centre w is 1 and u is 0: a = 2, q = 1 gives 4 / 0.25 = 16.
    const double u = 1.0 - w * w;
    const double num = w * a / q;
    const double den = w / (a * q);
    return (u * u + num * num) / (u * u + den * den);
}

double VowelModel::magnitudeSq (double frequencyHz) const noexcept
{
    double product = 1.0;
    for (int i = 0; i < numSections; ++i)
    {
        const double a = gainFactor[(size_t) i];
        // The frequency and Q of a skipped section are not read, so the zeros of a default model
        // are not divided by.
        if (a == 1.0)
            continue;
        product *= sectionMagnitudeSq (i, a, frequencyHz / freqHz (i), q (i));
    }
    return product;
}

double VowelModel::sectionMagnitudeSq (int section, double a, double w, double q) noexcept
{
    // With a = 2, shelfRatio goes from 4 at w = 0 to 1/4 far above, so multiplying by a * a gives
    // 16 and 1, dividing gives 1 and 16.
    if (section == lowShelfSection)
        return a * a * shelfRatio (a, w, q);
    if (section == highShelfSection)
        return a * a / shelfRatio (a, w, q);
    return bellMagnitudeSq (a, w, q);
}

double FormantPair::magnitudeSq (const VowelModel& model, double frequencyHz) const noexcept
{
    double product = 1.0;
    if (gainFactorA != 1.0)
        product *= VowelModel::bellMagnitudeSq (gainFactorA, frequencyHz / model.freqHz (sectionA), model.q (sectionA));
    if (gainFactorB != 1.0)
        product *= VowelModel::bellMagnitudeSq (gainFactorB, frequencyHz / model.freqHz (sectionB), model.q (sectionB));
    return product;
}

} // namespace eqkit
