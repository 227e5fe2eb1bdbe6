#pragma once

#include "ui/VowelPad.h"

#include <vector>

namespace shaper::vowel
{

/** The glyph label box moved off every rectangle to keep clear (the face's own texts drawn over
    the pad): to the nearest place above, below, left or right of what it covers that stays in the
    area and covers nothing else; unchanged when it covers nothing or no such place exists. */
juce::Rectangle<float> glyphBoxClearOf (juce::Rectangle<float> box, juce::Rectangle<float> area,
                                        const std::vector<juce::Rectangle<float>>& keepClear);

/** paintGlyphs with every glyph label kept clear of the given rectangles. */
void paintGlyphsClearOf (juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> position,
                         const juce::String& language, int orientation, const GlyphColours& colours,
                         const std::vector<juce::Rectangle<float>>& keepClear);

} // namespace shaper::vowel
