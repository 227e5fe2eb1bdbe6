#pragma once

#include <juce_core/juce_core.h>

namespace shaper::presets
{

/** A typed name made safe as a file or folder name on every desktop system: JUCE's legal-file-name
    conversion (14 characters removed, at most 128 characters, a short extension kept), control
    characters removed, dots and blanks trimmed from both ends, and "_" put in front of a reserved
    device name ("con", "NUL.txt", "COM1", "lpt9"). When nothing is left, the sanitised fallback,
    or the empty text without one. Any thread. */
juce::String sanitizeFileName (const juce::String& text, const juce::String& fallback);

} // namespace shaper::presets
