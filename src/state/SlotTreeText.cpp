#include "state/SlotTreeText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
    const double value = text.getDoubleValue();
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
