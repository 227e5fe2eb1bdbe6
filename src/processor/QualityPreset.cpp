#include "processor/QualityPreset.h"

#include <cstddef>

namespace shaper
{

namespace
{
    using namespace choice;

    constexpr std::array<QualityPreset, QualityPreset::numPresets> table{ {
        { osOff, false, false, filterCheap, clampOff, limitHard, ceilingOff },       // Bad
        { osOff, true, false, filterCheap, clampOff, limitHard, ceilingOff },        // Cheap
        { os2x, true, false, filterCheap, clampOs2Aa, limitLim, ceilingHard },       // Economy
        { os4x, true, false, filterCheap, clampOs4Aa, limitLimLa16, ceilingHard },   // Good
        { os8x, true, false, filterCheap, clampOs4Aa, limitLimLa16, ceilingHard },   // Great
        { os16x, true, true, filterCheap, clampOs16Aa, limitLimLa16, ceilingHard },  // High
        { os32x, true, true, filterDeeper, clampOs16Aa, limitLimLa32, ceilingHard }, // Excellent
        { os64x, true, true, filterDeeper, clampOs16Aa, limitLimLa32, ceilingSoft }, // Immaculate
    } };
} // namespace

const QualityPreset& QualityPreset::row (int quality) noexcept
{
    return table[(std::size_t) quality];
}

} // namespace shaper
