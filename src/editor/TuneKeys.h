#pragma once

#include "editor/LayoutResult.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace shaper::ui
{

// The editor's tune keys: which of its components answers to which key, their registration with
// the tune registry, the bounds, visibility and texts the registry's entries give them on every
// layout pass, and the rectangle a key names. Not a component: the editor owns it, fills its table
// and hands it the layout result and the placement steps between the overrides; message thread only.
class TuneKeys final
{
public:
    /** The layout result the entries may retune and the editor's placement steps the overrides run
        between, in the layout pass's order. */
    struct Wiring
    {
        LayoutResult& layout;
        /** The content the components sit in; elementRectForKey answers in its coordinates. */
        const juce::Component& content;
        /** The overlay host, the pop-up layer and the full-area pop-up take the content's size. */
        std::function<void()> placePopupLayers;
        /** The curve editor and what follows it take the (possibly retuned) curve area. */
        std::function<void()> placeCurveAreaFollowers;
        /** The TAME glyph and the curve-mix slider inside their panel. */
        std::function<void()> placeCurveMixGroup;
        /** The COMP glyph and the OVER slider beside the stage glyph, unless their entries place them. */
        std::function<void()> placeStageGlyphFollowers;
        /** The scope strip's panel and the scope area after the panels were retuned. */
        std::function<void()> placeOscPanel;
        /** The gain faders' value boxes fit their (possibly retuned) fonts. */
        std::function<void()> fitGainValueBoxes;
        /** The editor repaints once the overrides are applied. */
        std::function<void()> repaint;
    };

    explicit TuneKeys (Wiring wiring);

    /** Puts the component into the table under the key, replacing an earlier one of the key. */
    void addComponent (const char* key, juce::Component& component);
    /** The component the table holds under the key, or null. */
    juce::Component* componentForKey (const juce::String& key) const;
    /** Registers the table's components with the registry under the built-in defaults' keys and modes. */
    void registerTuneComponents();
    /** Gives the keyed components the bounds their entries name, runs the placement steps between
        them, retunes the layout result's curve area and panels, then applies the entries' visibility,
        texts and fonts to every registered component. */
    void applyTuneOverrides();
    /** A panel's or pad panel's rectangle by its id, else the bounds in content coordinates of the
        component registered under the key while it is shown inside the content with a size; empty
        otherwise. */
    juce::Rectangle<int> elementRectForKey (const juce::String& key) const;

    /** Sets bounds to the registry entry's bounds of the key when it has some; false leaves them. */
    static bool tunedBounds (const juce::String& key, juce::Rectangle<int>& bounds);

private:
    void applyKeyedBounds (const char* key) const;

    Wiring wiring;
    std::map<juce::String, juce::Component*> componentsByKey;

    JUCE_DECLARE_NON_COPYABLE (TuneKeys)
};

} // namespace shaper::ui
