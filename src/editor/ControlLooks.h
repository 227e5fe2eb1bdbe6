#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace shaper::ui
{
// The shared looks of the editor's knobs, faders and bars, applied once when the controls are made
// (free functions: the editor, the global strip's controls and the stage controls style theirs alike);
// message thread only.

/** A button with this property set draws its text smaller (the look-and-feel reads it). */
inline const juce::Identifier smallTextProperty{ "smallText" };

/** The palette's accent, well and text colours on every part of a slider, with a clear value box. */
void setPaletteColours (juce::Slider& slider);
/** The labels' text colour. */
void setTextColour (std::initializer_list<juce::Label*> labels, juce::Colour colour);
/** A rotary knob with its value box below it, in the value-box look; the suffix when one is given. */
void styleKnob (juce::Slider& knob, juce::LookAndFeel& valueBoxLook, const juce::String& suffix = {});
/** A gain fader over its whole column with the value under the track: the meters behind it leave
    that row free and mark 0 dB where the fader has it. */
void styleGainFader (juce::Slider& fader);
/** A bar that fills from its left end, its value written on it. */
void styleStrip (juce::Slider& strip, const juce::String& suffix = {}, bool editableBox = true);

} // namespace shaper::ui
