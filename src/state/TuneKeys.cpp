#include "state/TuneKeys.h"

#include <set>
#include <string>

namespace shaper::ui
{
namespace
{
    const juce::Identifier tuneKeyProperty{ "tuneKey" };
    const juce::Component* paintedComponent = nullptr;
} // namespace

const char* internTuneKey (const juce::String& key)
{
    // Set nodes never move, so each stored text keeps its address for the life of the process.
    static std::set<std::string> interned;
    return interned.insert (key.toStdString()).first->c_str();
}

juce::String tuneKeySlug (const juce::String& text)
{
    juce::String slug;
    bool pendingGap = false;
    for (auto c : text.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c))
        {
            if (pendingGap && slug.isNotEmpty())
                slug << '_';
            slug << juce::String::charToString (c);
            pendingGap = false;
        }
        else
            pendingGap = true;
    }
    return slug;
}

void setTuneKeyOfComponent (juce::Component& component, const juce::String& key)
{
    if (key.isEmpty())
        component.getProperties().remove (tuneKeyProperty);
    else
        component.getProperties().set (tuneKeyProperty, key);
}

const char* tuneKeyOfComponent (const juce::Component& component)
{
    const auto* value = component.getProperties().getVarPointer (tuneKeyProperty);
    if (value == nullptr || !value->isString() || value->toString().isEmpty())
        return nullptr;
    return internTuneKey (value->toString());
}

TunePaintScope::TunePaintScope (const juce::Component& component) noexcept
    : previous (paintedComponent)
{
    paintedComponent = &component;
}

TunePaintScope::~TunePaintScope() noexcept
{
    paintedComponent = previous;
}

const juce::Component* TunePaintScope::current() noexcept
{
    return paintedComponent;
}

juce::String tuneText (juce::Graphics& g, const char* key, juce::Rectangle<float> bounds,
                       const juce::String& defaultText, float defaultHeight, int styleFlags)
{
    juce::ignoreUnused (bounds);
    g.setFont (tuneRegistry().font (key, defaultHeight, styleFlags));
    return defaultText;
}

} // namespace shaper::ui
