#pragma once

#include <cstddef>

namespace shaper
{

/** True when the bytes hold exactly one value tree in JUCE's binary form
    (`juce::ValueTree::writeToStream`) and nothing after it: every name ends inside the data and is
    not empty, every count and length is non-negative and fits in what is left at the least size of
    its items, properties and children nest at most a fixed depth, the trees number at most a fixed
    count, fixed-size values have their size, and every type, property name and text value is
    valid UTF-8 (isValidUtf8; a text value ends in the one NUL that JUCE writes after it).

    JUCE's own reader keeps whatever it read when the data runs out and trusts every count it
    meets, so a cut state reads as a smaller tree and a damaged count can ask for gigabytes. Check
    outside data with this first. Any thread; allocates nothing. */
bool isWholeValueTree (const void* data, std::size_t sizeInBytes) noexcept;

} // namespace shaper
