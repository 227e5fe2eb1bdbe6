#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace shaper::chain
{

// Readers of property values that come from files: each field is read only from the kind of var
// it is stored as, a text only from a string and a number only from a number, so that no file
// value reaches a conversion that is undefined for it (JUCE 7 turns a NaN double into text through
// an int cast). A var of any other kind, binary blocks and arrays included, reads as absent.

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

/** The text of a string var; the fallback for a var of any other kind. */
inline juce::String readText (const juce::var& value, const juce::String& fallback = {})
{
    return value.isString() ? value.toString() : fallback;
}

/** An integer, a boolean or a finite double within the range of int64 (truncated); else the
    fallback. */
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

    return fallback;
}

inline int readClampedInt (const juce::var& value, int fallback, int lowest, int highest)
{
    const auto read = readInt64 (value, fallback);
    return (int) juce::jlimit<std::int64_t> (lowest, highest, read);
}

/** A number that is finite as a float; else the fallback. */
inline float readFiniteFloat (const juce::var& value, float fallback)
{
    if (!(value.isDouble() || value.isInt() || value.isInt64() || value.isBool()))
        return fallback;
    const double d = (double) value;
    return std::isfinite (d) && std::abs (d) <= (double) std::numeric_limits<float>::max() ? (float) d : fallback;
}

} // namespace shaper::chain
