#pragma once

#include <juce_core/juce_core.h>

#include <stdlib.h>
#include <unistd.h>

namespace shaper::test
{
/** Makes a new, empty folder in the temporary directory and returns it. The name is chosen and the
    folder created in one step (mkdtemp), so test processes that ctest runs side by side never share
    one: a check for a free name followed by a create would let two of them pick the same folder. */
inline juce::File makeFreshTempFolder (const juce::String& stem)
{
    const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (stem + "-XXXXXX");
    juce::HeapBlock<char> path (pattern.getFullPathName().getNumBytesAsUTF8() + 1, true);
    pattern.getFullPathName().copyToUTF8 (path.get(), pattern.getFullPathName().getNumBytesAsUTF8() + 1);
    if (::mkdtemp (path.get()) != nullptr)
        return juce::File (juce::CharPointer_UTF8 (path.get()));
    // No mkdtemp here (a full or read-only temporary directory): fall back to a name with the pid.
    auto fallback = pattern.getSiblingFile (stem + "-" + juce::String ((int) ::getpid()));
    fallback = fallback.getNonexistentSibling (false);
    fallback.createDirectory();
    return fallback;
}
} // namespace shaper::test
