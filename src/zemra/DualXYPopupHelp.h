#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zemra::help
{

// The help texts of the pad pop-up: what the pointer is over, the shown face, and the fallbacks
// when nothing has a text. "\n" separates lines; the first line of a text is its title where the
// ABOUT box shows it. Pure functions.

juce::String saveText();
juce::String loadText();
/** Names the command key, as the tabs do. */
juce::String facesText();
/** axis 0 X, 1 Y. */
juce::String rangeText (int axis);
/** The MORE CONTROLS list of the full-size pop-up, or the option strip of the others. */
juce::String toggleRowText (bool fullSize);
juce::String stepsText();
juce::String schemeText();
/** The expanded pop-up's help area when no one has a text. */
juce::String builtInText();
/** The ABOUT box when no one has a text. */
juce::String aboutFallbackText();

/** The help of the shown face: a ring, a pad of side A, or a pad of side B that may be empty.
    altFace is the face of the current tab (always false with two tabs). */
juce::String faceText (bool ring, bool altFace, bool sideB, bool emptyFace);

/** The two readout lines of a face drawn in an area: font height, line boxes. */
struct ReadoutLayout
{
    float fontHeight = 0.0f;
    juce::Rectangle<float> first, second;
};

/** The MAIN face's readout sits one line below the ALT face's. */
ReadoutLayout readoutLayout (juce::Rectangle<float> area, bool altFace);

} // namespace zemra::help
