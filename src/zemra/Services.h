#pragma once

#include "zemra/PointerLock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zemra
{

/** How a painted text may meet a box it is too long for: not at all, shortened with an ellipsis,
    squashed (down to 0.7 of its width, one line), or broken over the lines the box holds. */
enum class TextFit
{
    exact,
    ellipsis,
    fitted,
    wrapped
};

// What the controls of this kit take from the application they live in: texts, fonts and bounds
// the application may override under layout keys, the component being painted, the key names, the
// Escape poll and the click chain, the contrast of captions and the pointer lock. The application
// installs one before it makes a control; without one a plain fallback gives every default
// unchanged. Message thread only.
class Services
{
public:
    virtual ~Services() = default;

    /** Sets the key's font (the default height and style when nothing overrides it) on the
        graphics and returns the key's text, the default one unless overridden. The bounds are the
        box the text is drawn into, and fit the rule it is drawn with. */
    virtual juce::String tunedText (juce::Graphics& g, const char* key, juce::Rectangle<float> bounds,
                                    const juce::String& defaultText, float defaultHeight, int styleFlags,
                                    TextFit fit = TextFit::exact) = 0;

    /** The key's font: the default height and style (bold 1, italic 2) unless overridden. */
    virtual juce::Font tunedFont (const char* key, float defaultHeight, int styleFlags) = 0;

    /** Where the element under the key, drawn at area in the component, is to be drawn instead;
        area itself unless overridden. */
    virtual juce::Rectangle<float> tunedBounds (const char* key, juce::Rectangle<float> area,
                                                const juce::Component* component) = 0;

    /** A rectangle of the component in the coordinates of the window it lives in, each field rounded. */
    virtual juce::Rectangle<int> boundsInRoot (const juce::Component* component, juce::Rectangle<float> area) = 0;

    /** Runs the painting body with the component counted as the one being painted. */
    virtual void paintAs (const juce::Component& component, const std::function<void()>& body) = 0;

    /** The key fragment of a display text: lower-case runs of letters and digits joined by "_". */
    virtual juce::String keySlug (const juce::String& text) = 0;

    /** A pointer to a copy of the key that stays valid for the life of the process. */
    virtual const char* internKey (const juce::String& key) = 0;

    /** The visible name of the command modifier key. */
    virtual juce::String commandKeyName() = 0;

    /** True for a press of Escape that nothing has taken yet. */
    virtual bool escapePressed() = 0;

    /** A pop-up closed: the next press counts as a single click, whatever lay under the last one. */
    virtual void breakClickChain() = 0;

    /** The colour when it reads on the ground, else the nearest mix of it that does. */
    virtual juce::Colour liftedToRead (juce::Colour colour, juce::Colour ground) = 0;

    /** A new pointer lock for one control. */
    virtual std::unique_ptr<PointerLock> makePointerLock() = 0;
};

/** Installs the services every control uses from now on (null returns to the fallback); they must
    outlive their installation. */
void installServices (Services* services) noexcept;

/** The installed services, or the fallback. */
Services& services() noexcept;

} // namespace zemra
