#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace shaper
{

// The one reader of XML that comes from outside (the settings file, a skin's SVG wordmark).
// JUCE 7's XmlDocument trusts its input: a processing instruction inside an element followed by
// text makes it loop for ever, a character reference may name no character (or, cut at the end of
// the text, make it read past the end), it recurses once per level, reads every DOCTYPE and
// expands its entities, and takes what XML refuses (raw "<" in a value, unquoted values, a closing
// tag of another name) as something else. So the text is first scanned against a subset of XML:
//
//   document   = misc* element misc*        misc = white space | comment | instruction | DOCTYPE
//   element    = "<" name (attribute)* ("/>" | ">" content "</" same name ">")
//   attribute  = name "=" ('"' value '"' | "'" value "'")   value: no "<", "&" only as a reference
//   content    = text | reference | element | comment | CDATA | an instruction followed by markup
//   reference  = "&" name ";" | "&#" 1-12 digits ";" | "&#x" 1-8 hex digits ";" (a Unicode scalar)
//   name       = [A-Za-z_:] [A-Za-z0-9_:.-]*     white space = space, tab, CR, LF
//
// within a depth, an element count, 1024 attributes per element and UTF-8 (isValidUtf8; a leading byte-order mark is
// skipped), and only text that passes reaches JUCE. A DOCTYPE is refused, or cut out when the
// limits say so (entity references then read as their names). A key written twice on one element
// keeps its first value only, the one JUCE's lookups see. Any thread; no state.
class XmlReader
{
public:
    struct Limits
    {
        /** Elements that open and close (not "<x/>") nest at most this deep. */
        int maxDepth = 8;
        int maxElements = 256;
        /** Cut every DOCTYPE out of the prolog instead of refusing the text. */
        bool dropDoctype = false;
    };

    /** The document element, or null with a one-line reason ("line N: ..."). */
    struct Result
    {
        std::unique_ptr<juce::XmlElement> root;
        juce::String error;
    };

    /** Reads UTF-8 bytes. */
    static Result read (const void* bytes, std::size_t sizeInBytes, const Limits& limits);

    /** Reads a text. */
    static Result read (const juce::String& text, const Limits& limits);

    /** Why the scan refuses the text (empty when it passes); the text JUCE would be given is
        stored in accepted when it passes. */
    static juce::String scan (const juce::String& text, const Limits& limits, juce::String& accepted);
};

} // namespace shaper
