#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zemra::side
{

// Layout rules of the full-size pop-up's side column: the ABOUT box's split of its text and the
// places of the MORE CONTROLS list. Pure functions.

/** The ABOUT box's title line and its body. */
struct AboutSplit
{
    juce::String title, body;
};

/** Title: the text up to its first line break (all of it without one); body: the rest with its
    leading white space removed (empty without a line break). */
AboutSplit splitAbout (const juce::String& text);

/** The rows of 40 pixels (34 drawn, 6 apart) that fit a list region this high. */
int listPlaces (float regionHeight);

/** How far n rows reach below a list region this high; 0 when they fit. */
float listOverflow (int rows, float regionHeight);

} // namespace zemra::side
