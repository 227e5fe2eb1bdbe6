#pragma once

#include "zemra/DualXYControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zemra::drop
{

// The preview of a control or a set dragged from the pop-up's panel over its surface: which axis
// it lands on, the texts that say what the drop changes, and the painters of the shading, the axis
// glow and the floating plate. Pure functions of the pointer, the surface and the panel's answers,
// recomputed on every paint. Message thread (they paint).

/** Where a drop lands: one axis of the shown face, or both at once for a set. */
enum class Target
{
    x,
    y,
    both
};

/** Kind 2 (a set) lands on both axes; one control lands on Y in the upper-left half of the
    surface (ry < 1 - rx) and on X in the lower-right half, the diagonal included. */
Target targetAt (int kind, juce::Point<float> pointer, juce::Rectangle<float> surface);

/** The texts of one preview. */
struct Texts
{
    juce::String label;    // the axis as the plate names it: "X", "CTRL Y", "ALL 4", "X+Y"
    juce::String subtitle; // the plate's second line; empty for none
    juce::String hint;     // title line, then the body the ABOUT box shows
};

/** The texts for a drag of the kind (1 control, 2 set) named name onto the target, whose axis
    holds occupant (empty for none; not asked for a set), aimed at side B when ctrl is set. */
Texts texts (int kind, const juce::String& name, const juce::String& occupant, Target target, bool ctrl);

/** The plate's rectangle (height 54) on the surface, kept clear of the box the pointer needs. */
juce::Rectangle<float> plateRect (int kind, Target target, juce::Rectangle<float> surface, juce::Point<float> pointer);

/** The full-size shading bands and the glow of the target axis (both glows for a set). */
void paintShading (juce::Graphics& g, juce::Rectangle<float> surface, Target target,
                   const DualXYControl::Scheme& scheme);

/** The glow of one edge: Y is the left edge, X the bottom edge. */
void paintAxisGlow (juce::Graphics& g, juce::Rectangle<float> surface, bool yAxis, const DualXYControl::Scheme& scheme);

/** The plate with its axis label, the arrow from the name to the axis, the name and the subtitle. */
void paintPlate (juce::Graphics& g, juce::Rectangle<float> plate, const Texts& texts, const juce::String& name,
                 const DualXYControl::Scheme& scheme);

/** The expanded pop-up's lighter preview: the target half (or the whole surface) tinted and the
    axis labels on their edges; corner is the surface's rounding as drawn. */
void paintExpanded (juce::Graphics& g, juce::Rectangle<float> surface, int kind, Target target, bool ctrl, float corner,
                    const DualXYControl::Scheme& scheme);

/** The turn (0..1, 0 at the top, clockwise) of the pointer about the centre; false within one
    pixel of the centre, where no angle is defined. */
bool ringTurn (juce::Point<float> pointer, juce::Point<float> centre, float& turn);

/** The upper-cased command key name followed by a space when ctrl is set, else empty. */
juce::String ctrlPrefix (bool ctrl);

} // namespace zemra::drop
