#pragma once

#include "state/TuneRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace shaper::ui
{

// Tune keys of components and text: interned key texts, key fragments of display texts, the
// components registered under keys and their visibility, the editor roots and the component being
// painted, the conversions into a root's coordinates, and tuned text drawing. Message thread.

/** A pointer to an interned copy of the key, valid for the life of the process. */
const char* internTuneKey (const juce::String& key);

/** The key fragment of a display text: lower-case runs of letters and digits joined by one "_". */
juce::String tuneKeySlug (const juce::String& text);

/** One component registered under a key. Mode 0: the entry's hidden flag decides the component's
    visibility; mode 1: the entry may only hide it. */
struct TuneRegistration
{
    const char* key = nullptr;
    juce::Component::SafePointer<juce::Component> component;
    int mode = 0;
};

/** Registers the component under the key with mode 0. */
void registerTuneComponent (const char* key, juce::Component& component);
/** Drops registrations of destroyed components and earlier ones of the key, then appends. */
void registerTuneComponentWithMode (const char* key, juce::Component& component, int mode);
/** The registration list, oldest first. */
const std::vector<TuneRegistration>& tuneComponents();
/** Shows and hides the registered components that still exist by their entries' hidden flags. */
void applyTuneVisibility();

/** Tags the component with a key without registering it (an empty key removes the tag). */
void setTuneKeyOfComponent (juce::Component& component, const juce::String& key);

/** The key the component is registered or tagged under, or null. */
const char* tuneKeyOfComponent (const juce::Component& component);

/** An open editor's root component. Each open editor sets its own; a closing editor clears only
    its own, so a second editor's tree keeps converting through its root. */
void setTuneRoot (juce::Component& root);
void clearTuneRoot (juce::Component& root);
/** The root a component converts through: the open root that is the component or one of its
    ancestors, else the newest root; null without any. */
juce::Component* tuneRootFor (const juce::Component* component);
/** The newest open root; null without any. */
juce::Component* tuneRoot();

/** The component registered under the key when it still exists, else null. */
juce::Component* tuneComponentForKey (const juce::String& key);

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

/** A rectangle of the component being painted in its root's coordinates; unchanged without a
    root or a painted component, or when the painted component is the root. */
juce::Rectangle<float> tuneToRootSpace (juce::Rectangle<float> area);

/** A rectangle of the component in its root's coordinates, each field rounded. */
juce::Rectangle<int> componentRectToRoot (const juce::Component* component, juce::Rectangle<float> area);

/** The key's tuned bounds for an element drawn at area in the component: area itself when the
    entry has no bounds or the same ones as area's rounded root bounds, else the entry's bounds
    brought back into the component's coordinates. */
juce::Rectangle<float> tunedBounds (const char* key, juce::Rectangle<float> area, const juce::Component* component);

/** How a painted text may meet a box it is too long for: not at all (it must fit), shortened with
    an ellipsis, squashed by the framework's fitted text (down to 0.7 of its width, one line), or
    broken over as many lines as the box holds. */
enum class TextFit
{
    exact,
    ellipsis,
    fitted,
    wrapped
};

/** Sets the key's tuned font on the graphics and returns the key's tuned text. The bounds are the
    box the text is drawn into, and fit the rule it is drawn with; both go to the painted-text
    record while it is on. */
juce::String tuneText (juce::Graphics& g, const char* key, juce::Rectangle<float> bounds,
                       const juce::String& defaultText, float defaultHeight, int styleFlags,
                       TextFit fit = TextFit::exact);

/** The same from a font: the font itself is kept when the tuned one has its height, style and
    typeface name, so the caller's font object is not replaced needlessly. */
juce::String tuneTextForFont (juce::Graphics& g, const char* key, juce::Rectangle<float> bounds,
                              const juce::String& defaultText, const juce::Font& font, TextFit fit = TextFit::exact);

/** One text a paint routine drew through tuneText while the record was on: its key, the text and
    font it was given, its box in the painting component's coordinates and in the root's (the same
    when no paint scope named the component), and its fit rule. */
struct PaintedText
{
    juce::String key;
    juce::String text;
    juce::Font font;
    juce::Rectangle<float> bounds;
    juce::Rectangle<int> rootBounds;
    juce::Component::SafePointer<juce::Component> component;
    TextFit fit = TextFit::exact;
};

/** The layout inspector's record of painted texts: while on, every tuneText and tuneTextForFont call
    appends one entry. Off at start; switching it on or off empties the record. Message thread. */
void setPaintedTextRecording (bool on);
bool isRecordingPaintedText();
const std::vector<PaintedText>& paintedTexts();
void clearPaintedTexts();

} // namespace shaper::ui
