#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

namespace shaper::test
{

/** A string that holds the bytes exactly as they are, valid UTF-8 or not, as JUCE's stream reader
    makes one. (Made from a plain CharPointer_UTF8, a string re-measures the bytes by the
    characters it decodes, which for malformed ones is fewer bytes than it then copies.) */
inline juce::String rawText (const char* bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + std::strlen (bytes)));
}

} // namespace shaper::test
