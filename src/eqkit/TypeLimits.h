#pragma once

#include <cstdint>

namespace eqkit
{

// The limits of each EQ filter type: its Q span and default, frequency span, how close to Nyquist
// it may reach, and how its Q and frequency behave. Constant data; safe on any thread.
struct TypeLimits
{
    float qMin;
    float qMax;
    float qDefault;
    float freqMin;
    float freqMax;
    float nyquistFactor;
    std::int32_t qCode;    // 0 ordinary Q, 1 vowel band, 2 analog resonance, 3 Q cannot be set
    std::int32_t freqCode; // 0 ordinary, 1 span of its own, 2 no filter

    static constexpr std::int32_t fixedQ = 3;
};

constexpr std::uint32_t numFilterTypes = 64;

/** The limits of a type number; numbers without a filter (9-11, 16 and above) share one row. */
TypeLimits typeLimits (std::uint32_t type) noexcept;

} // namespace eqkit
