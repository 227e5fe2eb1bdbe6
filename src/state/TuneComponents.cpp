/*
 * Keeps the registrations in one function-local list and the root in a function-local pointer.
 * Registering also prunes entries whose component is gone, and lookups match keys by their
 * interned address instead of their text.
 */
#include "state/TuneComponents.h"

#include "state/TuneKeys.h"

#include <algorithm>

namespace shaper::ui
{
namespace
{
    std::vector<TuneRegistration>& registrations()
    {
        static std::vector<TuneRegistration> list;
        return list;
    }

    juce::Component*& rootComponent()
    {
        static juce::Component* root = nullptr;
        return root;
    }
} // namespace

void registerTuneComponentWithMode (const juce::String& key, juce::Component& component, int mode)
{
    const char* interned = internTuneKey (key);
    auto& list = registrations();
    // Erasing before appending keeps one entry per key and moves a key registered again to the
    // end.
    list.erase (std::remove_if (list.begin(), list.end(),
                                [interned] (const TuneRegistration& r)
                                { return r.component == nullptr || r.key == interned; }),
                list.end());
    list.push_back ({ interned, &component, mode });
}

void registerTuneComponent (const juce::String& key, juce::Component& component)
{
    registerTuneComponentWithMode (key, component, 0);
}

const std::vector<TuneRegistration>& tuneComponents()
{
    return registrations();
}

juce::Component* tuneComponentForKey (const juce::String& key)
{
    // Equal texts share one interned address, so the loop compares pointers. Looking up a new key
    // stores its text too.
    const char* interned = internTuneKey (key);
    for (const auto& r : registrations())
        if (r.key == interned)
            return r.component.getComponent();
    return nullptr;
}

void setTuneRoot (juce::Component* root)
{
    rootComponent() = root;
}

juce::Component* tuneRoot()
{
    return rootComponent();
}

} // namespace shaper::ui
