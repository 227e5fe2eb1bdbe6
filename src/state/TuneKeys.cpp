/*
 * Ties components and painted text to tune keys and converts rectangles between a component's
 * space and its root's. Painting code opens a TunePaintScope, then asks tuneText or
 * tuneTextForFont for the text to draw; these set the font on the Graphics and, while recording is
 * on, log the result with its root rectangle. Registrations, roots, the painted component and the
 * record are process-wide state shared by these functions.
 */
#include "state/TuneKeys.h"

#include <algorithm>
#include <set>
#include <string>

namespace shaper::ui
{
namespace
{
    const juce::Identifier tuneKeyProperty{ "tuneKey" };
    // Set and restored by TunePaintScope; null outside any scope.
    const juce::Component* paintedComponent = nullptr;
    bool recordingPaintedText = false;

    std::vector<PaintedText>& paintedTextRecord()
    {
        static std::vector<PaintedText> record;
        return record;
    }

    void recordPaintedText (const char* key, const juce::String& text, const juce::Font& font,
                            juce::Rectangle<float> bounds, TextFit fit)
    {
        if (!recordingPaintedText)
            return;
        // Null when no scope is open; the recorded root rectangle is then just the rounded bounds.
        auto* component = const_cast<juce::Component*> (paintedComponent);
        paintedTextRecord().push_back (
            { juce::String (key), text, font, bounds, componentRectToRoot (component, bounds), component, fit });
    }

    std::vector<TuneRegistration>& registrations()
    {
        static std::vector<TuneRegistration> list;
        return list;
    }

    std::vector<juce::Component::SafePointer<juce::Component>>& roots()
    {
        static std::vector<juce::Component::SafePointer<juce::Component>> list;
        return list;
    }

    /** The rectangle of source's coordinates in the root's; unchanged without a root or source. */
    juce::Rectangle<float> toRoot (const juce::Component* source, juce::Rectangle<float> area)
    {
        // The root is looked up per source, so with several roots each component converts into the
        // one that holds it.
        auto* root = tuneRootFor (source);
        if (root == nullptr || source == nullptr || source == root)
            return area;
        return root->getLocalArea (source, area);
    }

    int styleOf (const juce::Font& font)
    {
        // Reads the flags from the typeface's style name: "Bold Oblique" gives bold and italic
        // together.
        const auto styleName = font.getTypefaceStyle();
        return (styleName.contains ("Bold") ? juce::Font::bold : 0) |
               (styleName.contains ("Italic") || styleName.contains ("Oblique") ? juce::Font::italic : 0);
    }
} // namespace

const char* internTuneKey (const juce::String& key)
{
    // Set nodes never move, so each stored text keeps its address for the life of the process.
    static std::set<std::string> interned;
    // Inserting a text already present returns the stored one, so equal keys give the same pointer
    // and can be compared by address.
    return interned.insert (key.toStdString()).first->c_str();
}

// Runs of other characters become one underscore between words, and none at either end: " Drive /
// Mix 2!" gives "drive_mix_2".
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

void registerTuneComponent (const char* key, juce::Component& component)
{
    registerTuneComponentWithMode (key, component, 0);
}

void registerTuneComponentWithMode (const char* key, juce::Component& component, int mode)
{
    const juce::String keyText = key == nullptr ? juce::String() : juce::String::fromUTF8 (key);
    tuneRegistry().keyId (keyText);
    // The caller's key may be a temporary; the interned copy is what the list can hold on to.
    const char* stable = internTuneKey (keyText);
    auto& list = registrations();
    // Drops dead entries and the key's earlier one, so a key has one entry at most. The same
    // component may still stand under several keys.
    list.erase (std::remove_if (list.begin(), list.end(),
                                [stable] (const TuneRegistration& entry)
                                { return entry.component == nullptr || entry.key == stable; }),
                list.end());
    list.push_back ({ stable, juce::Component::SafePointer<juce::Component> (&component), mode });
}

const std::vector<TuneRegistration>& tuneComponents()
{
    return registrations();
}

void applyTuneVisibility()
{
    for (const auto& registration : registrations())
    {
        auto* component = registration.component.getComponent();
        if (component == nullptr)
            continue;
        const bool hidden = tuneRegistry().isHidden (registration.key);
        // Mode 0 follows the registry both ways. In mode 1 a component that was hidden here stays
        // hidden when the key is shown again, until other code shows it.
        if (registration.mode == 0)
            component->setVisible (!hidden);
        else if (hidden)
            component->setVisible (false);
    }
}

void setTuneKeyOfComponent (juce::Component& component, const juce::String& key)
{
    if (key.isEmpty())
        component.getProperties().remove (tuneKeyProperty);
    else
        component.getProperties().set (tuneKeyProperty, key);
}

// A registration wins over the property set by setTuneKeyOfComponent, and with several
// registrations the earliest in the list counts. Either way the pointer is interned, so it
// outlives the component.
const char* tuneKeyOfComponent (const juce::Component& component)
{
    for (const auto& registration : registrations())
        if (registration.component.getComponent() == &component)
            return registration.key;

    const auto* value = component.getProperties().getVarPointer (tuneKeyProperty);
    if (value == nullptr || !value->isString() || value->toString().isEmpty())
        return nullptr;
    return internTuneKey (value->toString());
}

void setTuneRoot (juce::Component& root)
{
    // Removing the root first avoids a duplicate and makes it the newest, which tuneRootFor falls
    // back on.
    clearTuneRoot (root);
    roots().emplace_back (&root);
}

void clearTuneRoot (juce::Component& root)
{
    auto& list = roots();
    list.erase (std::remove_if (list.begin(), list.end(),
                                [&root] (const juce::Component::SafePointer<juce::Component>& entry)
                                { return entry == nullptr || entry.getComponent() == &root; }),
                list.end());
}

// Returns the first root in the list that is the component or an ancestor of it. When none
// matches, or the component is null, the newest root still alive is returned, and null when there
// is none.
juce::Component* tuneRootFor (const juce::Component* component)
{
    juce::Component* newest = nullptr;
    for (const auto& entry : roots())
    {
        auto* root = entry.getComponent();
        if (root == nullptr)
            continue;
        if (component != nullptr && (root == component || root->isParentOf (component)))
            return root;
        newest = root;
    }
    return newest;
}

// Remembers the outer component, so scopes can nest when a child paints inside its parent; they
// must end in reverse order.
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

juce::Rectangle<float> tuneToRootSpace (juce::Rectangle<float> area)
{
    return toRoot (paintedComponent, area);
}

juce::Rectangle<int> componentRectToRoot (const juce::Component* component, juce::Rectangle<float> area)
{
    const auto converted = toRoot (component, area);
    // Position and size are rounded separately: x 0.4 with width 10.4 gives 0 and 10, although the
    // right edge at 10.8 would round to 11.
    return { juce::roundToInt (converted.getX()), juce::roundToInt (converted.getY()),
             juce::roundToInt (converted.getWidth()), juce::roundToInt (converted.getHeight()) };
}

juce::Rectangle<float> tunedBounds (const char* key, juce::Rectangle<float> area, const juce::Component* component)
{
    const auto own = componentRectToRoot (component, area);
    const auto tuned = tuneRegistry().bounds (key, own);
    // The registry works in whole root pixels. When it changes nothing, the caller's own area is
    // returned, so an x of 10.4 stays 10.4 and is not snapped to 10.
    if (tuned == own)
        return area;

    auto* root = tuneRootFor (component);
    if (root == nullptr || component == nullptr || component == root)
        return tuned.toFloat();
    // The tuned rectangle is in root space and must be turned back before the component can paint
    // with it.
    return component->getLocalArea (root, tuned.toFloat());
}

juce::String tuneText (juce::Graphics& g, const char* key, juce::Rectangle<float> bounds,
                       const juce::String& defaultText, float defaultHeight, int styleFlags, TextFit fit)
{
    // The font is set before the text is returned, so the caller only has to draw that text.
    const auto font = tuneRegistry().font (key, defaultHeight, styleFlags);
    g.setFont (font);
    auto text = tuneRegistry().text (key, defaultText);
    recordPaintedText (key, text, font, bounds, fit);
    return text;
}

juce::String tuneTextForFont (juce::Graphics& g, const char* key, juce::Rectangle<float> bounds,
                              const juce::String& defaultText, const juce::Font& font, TextFit fit)
{
    const int style = (font.isBold() ? juce::Font::bold : 0) | (font.isItalic() ? juce::Font::italic : 0);
    const auto tuned = tuneRegistry().font (key, font.getHeight(), style);
    // The registry sees only the key, height and style, not the font itself. When those and the
    // typeface name come back equal, the caller's font is kept with whatever else it carries.
    const bool same = tuned.getHeight() == font.getHeight() && styleOf (tuned) == styleOf (font) &&
                      tuned.getTypefaceName() == font.getTypefaceName();
    g.setFont (same ? font : tuned);
    auto text = tuneRegistry().text (key, defaultText);
    recordPaintedText (key, text, same ? font : tuned, bounds, fit);
    return text;
}

void setPaintedTextRecording (bool on)
{
    recordingPaintedText = on;
    // Switching either way empties the record, so it has to be read before recording is turned
    // off.
    paintedTextRecord().clear();
}

bool isRecordingPaintedText()
{
    return recordingPaintedText;
}

const std::vector<PaintedText>& paintedTexts()
{
    return paintedTextRecord();
}

void clearPaintedTexts()
{
    paintedTextRecord().clear();
}

juce::Component* tuneRoot()
{
    // With no component to match, this is the newest living root.
    return tuneRootFor (nullptr);
}

juce::Component* tuneComponentForKey (const juce::String& key)
{
    const auto& list = tuneComponents();
    // Searches from the newest entry back and compares the text, so the key is not interned by
    // asking.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->key != nullptr && key == it->key && it->component != nullptr)
            return it->component.getComponent();
    return nullptr;
}

} // namespace shaper::ui
