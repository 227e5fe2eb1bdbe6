/*
 * Turns free text into a usable file name. The text passes through JUCE's legal-name filter, then
 * loses control characters, then outer dots and blanks; a reserved device name gets an underscore
 * in front, and an empty result gives way to the fallback.
 */
#include "state/FileNames.h"

namespace shaper::presets
{
namespace
{
    constexpr juce::juce_wchar firstPrintable = 0x20;
    constexpr juce::juce_wchar deleteCharacter = 0x7f;
    constexpr int deviceNameWithNumberLength = 4;

    bool isReservedDeviceName (const juce::String& name)
    {
        // Only the part before the first dot counts: "con .txt" gives "CON" and is reserved.
        const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
        if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
            return true;
        // "COM1" goes on to the digit test, while "COM10" has five characters and is an ordinary
        // name.
        if (stem.length() != deviceNameWithNumberLength || !(stem.startsWith ("COM") || stem.startsWith ("LPT")))
            return false;

        // The numbered ports 1 to 9 and, as the desktop system also reserves them, the superscript
        // digits one to three.
        const auto digit = stem[3];
        return (digit >= '1' && digit <= '9') || digit == 0xb9 || digit == 0xb2 || digit == 0xb3;
    }

    juce::String withoutControlCharacters (const juce::String& text)
    {
        juce::String kept;
        kept.preallocateBytes (text.getNumBytesAsUTF8());
        for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
            if (*p >= firstPrintable && *p != deleteCharacter)
                kept << juce::String::charToString (*p);
        return kept;
    }

    juce::String trimmedOfDotsAndBlanks (const juce::String& text)
    {
        int start = 0, end = text.length();
        while (start < end && (text[start] == '.' || text[start] == ' '))
            ++start;
        while (end > start && (text[end - 1] == '.' || text[end - 1] == ' '))
            --end;
        return text.substring (start, end);
    }
} // namespace

juce::String sanitizeFileName (const juce::String& text, const juce::String& fallback)
{
    // Trimming comes last, so dots or blanks that stood behind a removed control character are
    // caught too.
    const auto name = trimmedOfDotsAndBlanks (withoutControlCharacters (juce::File::createLegalFileName (text)));
    if (name.isNotEmpty())
        return isReservedDeviceName (name) ? "_" + name : name;
    // The fallback is cleaned the same way; the inner call has no fallback of its own, so the
    // recursion ends there and may return an empty name.
    return fallback.isNotEmpty() ? sanitizeFileName (fallback, {}) : juce::String();
}

} // namespace shaper::presets
