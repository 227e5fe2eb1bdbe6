#pragma once

#include "editor/MiniGlyph.h"

#include <cstdint>
#include <functional>

namespace shaper::ui
{

// The scope colour glyph: a mini glyph on the scope colour claim that shows both trace colours in a
// hue ring; a click docks the claim and opens the colour picker (Alt: the second trace). The picker
// and the trace colours are its owner's. Owned by the glyph row (`GlyphRow`); message thread.
class ScopeColourGlyph final : public MiniGlyph
{
public:
    /** What the glyph asks of its owner: opening the colour picker on a trace (0 or 1), and a
        trace's colour as ARGB. */
    struct Hooks
    {
        std::function<void (int trace)> openPicker;
        std::function<std::uint32_t (int trace)> traceColour;
    };

    ScopeColourGlyph (const Services& services, Hooks hooks);
    ~ScopeColourGlyph() override;

    juce::String getTooltip() override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool onClick() override;
    void paint (juce::Graphics& g) override;

private:
    Hooks hooks;
    bool altAtPress = false;

    JUCE_DECLARE_NON_COPYABLE (ScopeColourGlyph)
};

} // namespace shaper::ui
