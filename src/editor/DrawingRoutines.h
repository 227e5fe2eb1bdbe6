#pragma once

#include <juce_graphics/juce_graphics.h>

namespace shaper::ui
{

// Small drawing routines the editor's views share: the glow stroke of curves, sample traces, the
// slash over a disabled glyph, and the clip-glow level of the frame tick. Pure drawing; message thread.

/** The colour with alpha round(alpha x 255), 0 at or below 0 and 255 at or above 1. */
juce::Colour withAlphaRounded (juce::Colour colour, float alpha) noexcept;

/** Two glow strokes (unless noGlow), the core stroke and a thin highlight, all round-jointed. */
void strokeGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour glowColour, juce::Colour coreColour,
                     juce::Colour highlightColour, float level, float coreWidth, bool noGlow, float glowGain);

/** The samples as a line across the area, 1 at the top edge and -1 at the bottom; empty below two
    samples. */
juce::Path& samplePath (juce::Path& out, const float* samples, int count, juce::Rectangle<float> area);

/** A soft wide stroke and a lighter thin one over it. */
void strokeSampleTrace (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float level);

/** A 1-pixel line from the bottom-left to the top-right corner at alpha 0x38. */
void drawSlash (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

/** The scrolling scope's clip intensity for a decayed over-ceiling amount and the hover flash. */
float clipGlowLevel (float overDb, float flash) noexcept;

} // namespace shaper::ui
