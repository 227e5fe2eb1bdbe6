#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The invert-link button of the glyph row, drawn as two overlapping rings: while on, the stage's
// output gain moves inversely to its drive. Owned by the editor, bound to the stage's "invLink";
// message thread.
class LinkIconButton final : public juce::Button
{
public:
    LinkIconButton();

    /** The rings' alpha: pressed, under the pointer, on, else idle. */
    static float iconAlpha (bool down, bool over, bool on) noexcept;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

} // namespace shaper::ui
