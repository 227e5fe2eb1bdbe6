#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace shaper
{

/** True when the XML text opens elements at most maxDepth deep and holds at most maxElements
    elements, and every comment, CDATA section, declaration and tag it begins also ends. JUCE's XML
    parser recurses once per nesting level, so outside XML passes this check first. Quoted attribute
    values are skipped; counting errs towards deeper, never shallower. Any thread. */
bool xmlNestsWithin (const juce::String& text, int maxDepth, int maxElements) noexcept;

/** The text with every "<!DOCTYPE ...>" declaration (internal subset included) removed, or
    nothing when one does not end. Entity references then stay as their names. */
std::optional<juce::String> withoutDoctype (const juce::String& text);

} // namespace shaper
