#pragma once

#include <juce_graphics/juce_graphics.h>

namespace shaper::ui
{

/** A line box in ems: how far a typeface's ascent and descent reach from the baseline. */
struct LineBox
{
    double ascentEms = 0.0;
    double descentEms = 0.0;

    double heightEms() const noexcept { return ascentEms + descentEms; }
};

// Presents another typeface's glyphs inside a different line box. JUCE fits a typeface's ascent plus
// descent into the font height, so two typefaces with different line boxes draw the same font height
// at different glyph sizes; this one scales the wrapped glyphs and advances so that an em is as large
// as it is in the line box given. Shared by the fonts that resolve to it; message thread (painting).
class LineBoxTypeface final : public juce::Typeface
{
public:
    /** Wraps the typeface, whose own line box spans ownLineBoxEms, in the target line box. */
    LineBoxTypeface (juce::Typeface::Ptr wrapped, double ownLineBoxEms, LineBox target);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;

    /** The factor the wrapped glyphs are drawn at: its line box over the target's. */
    float glyphScale() const noexcept { return scale; }

private:
    juce::Typeface::Ptr wrapped;
    float scale;
    float ascent;
};

} // namespace shaper::ui
