#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace shaper::chain
{

// Readers of property values that come from files: every conversion is defined for every var
// (strings, doubles that are NaN or huge, binary blocks), falling back where a value is unusable.

/** A decimal integer made of digits only (an optional leading '-'); 0 for anything else. */
inline std::int64_t parseDecimal (const juce::String& text)
{
    const auto* p = text.toRawUTF8();
    bool negative = false;
    if (*p == '-')
    {
        negative = true;
        ++p;
    }
    if (*p == '\0')
        return 0;

    std::uint64_t value = 0;
    for (; *p != '\0'; ++p)
    {
        if (*p < '0' || *p > '9')
            return 0;
        value = value * 10 + (std::uint64_t) (*p - '0');
        if (value > (std::uint64_t) std::numeric_limits<std::int64_t>::max())
            return 0;
    }
    return negative ? -(std::int64_t) value : (std::int64_t) value;
}

inline std::int64_t readInt64 (const juce::var& value, std::int64_t fallback)
{
    if (value.isInt() || value.isInt64() || value.isBool())
        return (std::int64_t) (juce::int64) value;

    if (value.isDouble())
    {
        const double d = (double) value;
        constexpr double limit = 9.0e18;
        return std::isfinite (d) && std::abs (d) < limit ? (std::int64_t) d : fallback;
    }

    if (value.isString())
        return parseDecimal (value.toString().trim());

    return fallback;
}

inline int readClampedInt (const juce::var& value, int fallback, int lowest, int highest)
{
    const auto read = readInt64 (value, fallback);
    return (int) juce::jlimit<std::int64_t> (lowest, highest, read);
}

/** A finite float, or the fallback. */
inline float readFiniteFloat (const juce::var& value, float fallback)
{
    if (! (value.isDouble() || value.isInt() || value.isInt64() || value.isBool() || value.isString()))
        return fallback;
    const double d = value.isString() ? value.toString().getDoubleValue() : (double) value;
    return std::isfinite (d) && std::abs (d) <= (double) std::numeric_limits<float>::max() ? (float) d : fallback;
}

} // namespace shaper::chain
