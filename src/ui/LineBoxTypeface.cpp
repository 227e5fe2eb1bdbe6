/*
 * Reports ascent and descent from the target line box, and forwards widths, glyph offsets and
 * outlines to the wrapped typeface before multiplying them by one factor. That factor is fixed at
 * construction, so measured and drawn text stay in step.
 */
#include "ui/LineBoxTypeface.h"

namespace shaper::ui
{

LineBoxTypeface::LineBoxTypeface (juce::Typeface::Ptr wrappedTypeface, double ownLineBoxEms, LineBox target)
    : juce::Typeface (wrappedTypeface->getName(), wrappedTypeface->getStyle())
    , wrapped (std::move (wrappedTypeface))
    , scale (float (ownLineBoxEms / target.heightEms()))
    , ascent (float (target.ascentEms / target.heightEms()))
{
}

float LineBoxTypeface::getAscent() const
{
    return ascent;
}

float LineBoxTypeface::getDescent() const
{
    // The ascent is already a share of the whole box, so the two sum to 1.
    return 1.0f - ascent;
}

float LineBoxTypeface::getHeightToPointsFactor() const
{
    return wrapped->getHeightToPointsFactor() * scale;
}

float LineBoxTypeface::getStringWidth (const juce::String& text)
{
    return wrapped->getStringWidth (text) * scale;
}

void LineBoxTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                         juce::Array<float>& xOffsets)
{
    wrapped->getGlyphPositions (text, glyphs, xOffsets);
    for (auto& offset : xOffsets)
        offset *= scale;
}

bool LineBoxTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if (!wrapped->getOutlineForGlyph (glyphNumber, path))
        return false;
    // Glyph outlines sit on the baseline at y = 0, so scaling about the origin keeps them there.
    path.applyTransform (juce::AffineTransform::scale (scale));
    return true;
}

} // namespace shaper::ui
