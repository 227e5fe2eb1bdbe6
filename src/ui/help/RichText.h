#pragma once

#include "ui/FontShim.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace shaper::ui
{

// Help markup laid out as word-wrapped rich text, with gesture labels and key names coloured so a
// reader sees which action a line is about. Used for tooltips, the help reference and the tour's
// callouts. Pure functions; message thread.

/** The filled text laid out with the wrap width; the layout is as large as the text's own lines. */
juce::TextLayout layoutRichText (const juce::String& text, float wrapWidth, float fontHeight, juce::Colour normal,
                                 juce::Colour highlight, TypefaceMetricsKind metrics);

/** A tooltip's layout: wrap width 400 and the body height of the tune key "tooltip.body" (13). */
juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour normal, juce::Colour highlight,
                                    TypefaceMetricsKind metrics);

/** One bit per character of the line: set for a leading gesture label and for key-name stretches. */
std::vector<bool> gestureHighlights (const juce::String& line);

/** True when the lower-cased label names a gesture or a key. */
bool isGestureLabel (const juce::String& label);

/** Letters, digits and "-": the characters a key stretch extends over. */
bool isWordChar (juce::juce_wchar c);

} // namespace shaper::ui
