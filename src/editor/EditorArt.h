#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The editor's built-in artwork and the current skin's three large images, as the background bake
// and the meters read them. The wordmark caches live for the process; message thread.

/** The built-in wordmark in its default orange; null when the document cannot be read. */
const juce::Drawable* defaultWordmark();

/** The built-in wordmark in the colour (alpha forced opaque); the default orange gives the default
    wordmark. Null when the document cannot be read. */
const juce::Drawable* tintedWordmark (juce::Colour colour);

/** The embedded wordmark document. */
juce::String wordmarkDocument();

juce::Image skinBackgroundImage();
juce::Image skinFrameImage();
juce::Image skinPanelImage();

/** A level 0..1 as a column of 3.5-pixel segments every 5.5 pixels, centred across the rectangle at
    the width fraction, growing from the bottom or from the top, lighter toward its far end. */
void paintSegmentMeter (juce::Graphics& g, juce::Rectangle<float> area, float level, juce::Colour colour,
                        float widthFraction, bool fromTop);

} // namespace shaper::ui
