#pragma once

#include <juce_core/juce_core.h>

namespace shaper
{

/** True when the text nests "[" and "{" at most maxDepth deep, counted outside string literals
    (where a backslash escapes the next character). JUCE's JSON parser recurses once per level
    without a limit, so outside JSON passes this check before it is parsed. Any thread. */
bool jsonNestsWithin (const juce::String& text, int maxDepth) noexcept;

/** True when no run of decimal digits outside string literals is longer than maxDigits, fraction
    digits (those right after "digits.") not counted. JUCE's JSON parser gathers an integer's digits
    in a 64-bit integer and an exponent's in an int, both without an overflow check, so outside JSON
    whose numbers could overflow them is refused first; a fraction's digits past the significant
    ones it simply drops. Any thread. */
bool jsonDigitRunsWithin (const juce::String& text, int maxDigits) noexcept;

} // namespace shaper
