#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace shaper::ui
{

// The process-wide list of components registered under tune keys, and the tune root (the editor's
// content component). Registrations refer to the most recently built editor's components; the
// entries they answer to live in the tune registry. Message thread only.

/** One registration: mode 0 lets the key's entry decide visibility, mode 1 lets it only hide. */
struct TuneRegistration
{
    const char* key = nullptr;
    juce::Component::SafePointer<juce::Component> component;
    int mode = 0;
};

/** Drops registrations of destroyed components and any earlier one of the key, then appends. */
void registerTuneComponentWithMode (const juce::String& key, juce::Component& component, int mode);
void registerTuneComponent (const juce::String& key, juce::Component& component);

/** The registrations in order. */
const std::vector<TuneRegistration>& tuneComponents();

/** The component registered under the key when it still exists, else null. */
juce::Component* tuneComponentForKey (const juce::String& key);

/** Makes the component (or nothing) the tune root. */
void setTuneRoot (juce::Component* root);
juce::Component* tuneRoot();

} // namespace shaper::ui
