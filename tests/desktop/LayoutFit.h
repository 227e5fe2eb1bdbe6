#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace shaper::test
{

// The layout-fit check: does every text a musician sees fit the box it is drawn in? It walks the
// visible labels (value boxes and combo-box texts are labels too), text buttons and toggle buttons
// of a component tree and lays their texts out as the framework draws them; it paints every
// component once with the tune registry's painted-text record on and measures each recorded text
// against its box and fit rule; and it paints the whole tree through a renderer that sees every
// glyph and reports those that the clip cuts above or below. Message thread.
class LayoutFitCheck
{
public:
    struct Finding
    {
        juce::String context; // where the check was made: "at rest", "pad pop-up", ...
        juce::String where;   // the component path, or the tune key of a painted text
        juce::String text;
        juce::String problem;
    };

    /** Coordinates in findings are given in the root's space. */
    explicit LayoutFitCheck (juce::Component& root);

    /** Runs all three checks over the tree (the root itself or one of its descendants); what is
        found is added under the context name (for example "at rest" or "pad pop-up"). */
    void check (juce::Component& tree, const juce::String& context);

    /** Leaves the component and everything inside it out of every later check. */
    void exclude (juce::Component& component) { excluded.push_back (&component); }

    const std::vector<Finding>& findings() const noexcept { return found; }

    /** One line per finding, for a failure message. */
    juce::String report() const;

private:
    void walkWidgets (juce::Component& component, const juce::String& context);
    void checkPaintedTexts (juce::Component& component, const juce::String& context);
    void checkGlyphClips (juce::Component& tree, const juce::String& context);
    void checkFittedText (juce::Component& component, const juce::String& text, const juce::Font& font,
                          juce::Rectangle<int> area, juce::Justification justification, int maxLines,
                          float minimumHorizontalScale, const juce::String& context);
    void checkInkInside (juce::Component& component, const juce::String& text, juce::Rectangle<float> ink,
                         const juce::String& context);
    void add (const juce::String& context, const juce::String& where, const juce::String& text,
              const juce::String& problem);
    juce::String describe (juce::Component& component) const;
    bool isExcluded (const juce::Component& component) const;

    juce::Component& root;
    std::vector<Finding> found;
    std::vector<juce::Component::SafePointer<juce::Component>> excluded;
};

} // namespace shaper::test
