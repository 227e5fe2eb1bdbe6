#pragma once

#include "editor/MiniGlyph.h"

#include <functional>

namespace shaper::ui
{

// The compressor glyph: an envelope trapezoid whose rising and falling edges follow the stage's
// attack and release. Dragging it moves the "ctc" claim (Alt: lookahead and A-SYM); a right click
// opens the compressor menu, which its owner builds and shows. Owned by the glyph row (`GlyphRow`); message thread.
class CompGlyph final : public MiniGlyph
{
public:
    /** showMenu opens the compressor menu at the glyph it is handed. */
    CompGlyph (const Services& services, std::function<void (juce::Component& glyph)> showMenu);
    ~CompGlyph() override;

    bool onRightClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    std::function<void (juce::Component&)> showMenu;

    JUCE_DECLARE_NON_COPYABLE (CompGlyph)
};

} // namespace shaper::ui
