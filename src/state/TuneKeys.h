#pragma once

#include "state/TuneRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// Tune keys of components and text: interned key texts, key fragments of display texts, the key a
// component is registered under, the component being painted, and tuned text drawing. Message thread.

/** A pointer to an interned copy of the key, valid for the life of the process. */
const char* internTuneKey (const juce::String& key);

/** The key fragment of a display text: lower-case runs of letters and digits joined by one "_". */
juce::String tuneKeySlug (const juce::String& text);

/** Registers the component under the key (an empty key removes it). */
void setTuneKeyOfComponent (juce::Component& component, const juce::String& key);

/** The key the component was registered under, or null. */
const char* tuneKeyOfComponent (const juce::Component& component);

// Makes a component the one being painted while it lives, restoring the previous one after.
class TunePaintScope
{
public:
    explicit TunePaintScope (const juce::Component& component) noexcept;
    ~TunePaintScope() noexcept;

    TunePaintScope (const TunePaintScope&) = delete;
    TunePaintScope& operator= (const TunePaintScope&) = delete;

    /** The component of the innermost open scope, or null. */
    static const juce::Component* current() noexcept;

private:
    const juce::Component* previous;
};

/** Sets the key's tuned font on the graphics and returns the text to draw: the default text. */
juce::String tuneText (juce::Graphics& g, const char* key, juce::Rectangle<float> bounds,
                       const juce::String& defaultText, float defaultHeight, int styleFlags);

} // namespace shaper::ui
