/*
 * Turns a band's vowel inputs into a section plan and repeats the design and gain solve only when
 * those inputs change. The band's own cache is tried first, then the sibling, and a fresh build
 * comes last; the last two leave a complete record in the cache. The plan is made anew on each
 * call from that record, so a change of gain or minimum count alone costs no new design.
 */
#include "eqkit/VowelCache.h"

#include "eqkit/VowelGainSolve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eqkit
{
namespace
{
    // The NaN test has to come first, because std::clamp returns NaN unchanged and the amount
    // would then spread into the section gains.
    double clampedAmount (double amount) noexcept
    {
        return std::isnan (amount) ? 0.0 : std::clamp (amount, 0.0, 1.0);
    }

    VowelOptions toOptions (const std::array<std::uint8_t, 5>& bytes) noexcept
    {
        VowelOptions o;
        o.wideSpace = bytes[0] != 0;
        o.largeTable = bytes[1] != 0;
        o.mergeFormants = bytes[2] != 0;
        o.smoothBandwidth = bytes[3] != 0;
        o.wideWeighting = bytes[4] != 0;
        return o;
    }

    // Option bytes are compared as stored, not as switches: 1 and 2 both mean on but do not match,
    // which costs a rebuild and never gives a wrong design.
    bool sameKey (const VowelCache& cache, const std::array<double, 8>& key,
                  const std::array<std::uint8_t, 5>& optionBytes, std::uint8_t solveSwitch) noexcept
    {
        // Bit for bit: -0 differs from +0 and a NaN input matches its own bits.
        return std::memcmp (cache.key.data(), key.data(), sizeof (key)) == 0 && cache.optionBytes == optionBytes &&
               cache.solveSwitch == solveSwitch;
    }
} // namespace

VowelPlanSource designVowelPlan (SectionPlan& plan, VowelCache* cache, double aux1, double aux2, double frequencyHz,
                                 double q, double floor, double balance, double sampleRate, double amount,
                                 double gainDb, std::int32_t minimumCount, const VowelDesignOptions& options,
                                 const VowelCache* sibling) noexcept
{
    const std::array<std::uint8_t, 5> allOn{ 1, 1, 1, 1, 1 };
    const auto optionBytes = options.useOptions != 0 ? options.options : allOn;
    const bool solveOn = options.solve != 0;

    // This path works on local values and leaves a disabled cache as it was, including any design
    // it still holds.
    if (cache == nullptr || !cache->enabled)
    {
        const auto design =
            buildVowelDesign (aux1, aux2, frequencyHz, q, floor, balance, sampleRate, toOptions (optionBytes));
        const double k = clampedAmount (amount);
        const bool solved = solveOn && k > 0.0;
        const auto solve = solved ? solveVowelGains (design, k) : VowelSolve{};
        plan = planVowel (design, k, solved, solve, gainDb, minimumCount);
        return VowelPlanSource::built;
    }

    // The amount enters the key unclamped, so 1.0 and 1.5 are different keys although both design
    // at 1.0.
    const std::array<double, 8> key{ aux1, aux2, frequencyHz, q, floor, balance, sampleRate, amount };
    auto source = VowelPlanSource::cached;
    if (!(cache->holdsDesign && sameKey (*cache, key, optionBytes, options.solve)))
    {
        if (sibling != nullptr && sibling->enabled && sibling->holdsDesign &&
            sameKey (*sibling, key, optionBytes, options.solve))
        {
            // The whole record is copied, key included, so later calls with these inputs match
            // here without the sibling.
            cache->key = sibling->key;
            cache->optionBytes = sibling->optionBytes;
            cache->solveSwitch = sibling->solveSwitch;
            cache->design = sibling->design;
            cache->solve = sibling->solve;
            cache->amount = sibling->amount;
            cache->solved = sibling->solved;
            source = VowelPlanSource::copied;
        }
        else
        {
            cache->key = key;
            cache->optionBytes = optionBytes;
            cache->solveSwitch = options.solve;
            cache->design =
                buildVowelDesign (aux1, aux2, frequencyHz, q, floor, balance, sampleRate, toOptions (optionBytes));
            cache->amount = clampedAmount (amount);
            // At amount 0 the solve is skipped and its gains stay zero; planVowel does not read
            // them while solved is false.
            cache->solved = solveOn && cache->amount > 0.0;
            cache->solve = cache->solved ? solveVowelGains (cache->design, cache->amount) : VowelSolve{};
            source = VowelPlanSource::built;
        }
        cache->holdsDesign = true;
    }
    plan = planVowel (cache->design, cache->amount, cache->solved, cache->solve, gainDb, minimumCount);
    return source;
}

} // namespace eqkit
