#pragma once

#include <juce_graphics/juce_graphics.h>

namespace shaper::ui::skin
{

/** The least luminance contrast at which a text reads on its ground (the usual bar for large or
    bold interface text). */
constexpr double minimumTextContrast = 3.0;

/** The contrast of two opaque colours: (L1 + 0.05) / (L2 + 0.05) of their relative luminances,
    the lighter over the darker, from 1 (equal) to 21 (black and white). */
double contrastRatio (juce::Colour a, juce::Colour b);

/** Whether the text colour reads on the ground (contrast of at least minimumTextContrast). */
bool readsOn (juce::Colour text, juce::Colour ground);

/** The preferred colour when it reads on the ground, else black or white, whichever reads better. */
juce::Colour readableOn (juce::Colour ground, juce::Colour preferred);

/** The colour when it reads on the ground, else the nearest mix of it towards white (on a dark
    ground) or black (on a light one) that reads: a caption keeps its hue where it can. Keeps the
    colour's alpha. */
juce::Colour liftedToRead (juce::Colour colour, juce::Colour ground);

} // namespace shaper::ui::skin
