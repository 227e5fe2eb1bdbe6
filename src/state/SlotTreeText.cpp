#include "state/SlotTreeText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace shaper::slot::treeText
{

int leadingInteger (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    // Accumulated as a negative number, whose range holds the int range's both ends.
    constexpr std::int64_t lowest = std::numeric_limits<int>::min();
    std::int64_t value = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        value = std::max (lowest, value * 10 - (std::int64_t) (c - '0'));

    if (negative)
        return (int) value;
    return (int) std::min<std::int64_t> (-value, std::numeric_limits<int>::max());
}

float finiteDecimal (const juce::String& text, float fallback) noexcept
{
    // Not juce::String::getDoubleValue: its exponent accumulator overflows (undefined behaviour)
    // on a long run of exponent digits, which a file may hold. from_chars is total and ignores the
    // locale.
    const char* begin = text.toRawUTF8();
    const char* end = begin + std::strlen (begin);
    while (begin != end && juce::CharacterFunctions::isWhitespace (*begin))
        ++begin;
    if (begin != end && *begin == '+')
        ++begin;

    double value = 0.0;
    const auto [stop, error] = std::from_chars (begin, end, value);
    juce::ignoreUnused (stop);
    if (error == std::errc::invalid_argument)
        return 0.0f; // no number at all reads as 0, as an empty part does
    if (error != std::errc())
        return fallback; // beyond double's range either way
    return std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max() ? (float) value
                                                                                                   : fallback;
}

juce::String fixed (float value, int decimals)
{
    // Wide enough for the largest float in fixed notation (39 digits, sign, point, decimals).
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, (double) value);
    return buffer;
}

} // namespace shaper::slot::treeText
