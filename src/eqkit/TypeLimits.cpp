#include "eqkit/TypeLimits.h"

namespace eqkit
{

namespace
{
    // 0.707 is the float nearest to 0.707, not 1/sqrt 2; the vowel span is 0.707/4 to 0.707 x 8.
    constexpr TypeLimits ordinary{ 0.025f, 40.0f, 0.707f, 10.0f, 20000.0f, 0.495f, 0, 0 };
    constexpr TypeLimits tiltShelf{ 0.707f, 0.707f, 0.707f, 10.0f, 20000.0f, 0.495f, 3, 0 };
    constexpr TypeLimits diode{ 0.707f, 40.0f, 0.707f, 10.0f, 20000.0f, 0.45f, 2, 0 };
    constexpr TypeLimits sallenKey{ 0.5f, 10.0f, 0.707f, 10.0f, 20000.0f, 0.45f, 2, 0 };
    constexpr TypeLimits transistor{ 0.707f, 40.0f, 0.707f, 10.0f, 20000.0f, 0.125f, 2, 0 };
    constexpr TypeLimits vowelBell{ 0.17675f, 5.656f, 0.707f, 175.0f, 1400.0f, 0.0f, 1, 1 };
    constexpr TypeLimits noFilter{ 0.707f, 0.707f, 0.707f, 0.0f, 0.0f, 0.0f, 3, 2 };

    constexpr std::uint32_t lastOrdinaryType = 7;
    constexpr std::uint32_t tiltShelfType = 8;
    constexpr std::uint32_t diodeType = 12;
    constexpr std::uint32_t sallenKeyType = 13;
    constexpr std::uint32_t transistorType = 14;
    constexpr std::uint32_t vowelBellType = 15;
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
    default:
        return noFilter;
    }
}

} // namespace eqkit
