#pragma once

#include <juce_core/juce_core.h>

namespace shaper
{

/** True when the text nests "[" and "{" at most maxDepth deep, counted outside string literals
    (where a backslash escapes the next character). JUCE's JSON parser recurses once per level
    without a limit, so outside JSON passes this check before it is parsed. Any thread. */
bool jsonNestsWithin (const juce::String& text, int maxDepth) noexcept;

} // namespace shaper
