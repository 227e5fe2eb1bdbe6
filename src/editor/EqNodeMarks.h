#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace shaper::ui::eqmarks
{

// The small pieces of an EQ node's mark on the spectrum overlay: its letter, its readout texts,
// the colours of its ring and the stereo angle tick beside it. Pure; message thread.

/** The node's letter: "L", "1", "2", "H", then "5" .. "12"; empty outside 0-11. */
juce::String nodeLetter (int node);

/** The gain readout: one decimal with "+" at 0 dB and above; a Tilt Shelf reads "TILT " with
    "+" only above 0 dB and " dB" after. */
juce::String gainReadout (float gainDb, bool tiltShelf);

/** The Q and slope readout of a Q drag: "Q 0.71  12.0 dB/oct". */
juce::String qReadout (float q, float slopeDb);

/** The ring of an active or highlighted node: the dot colour five sevenths of the way back from
    white; of any other node: the palette's bg darkened to 0.625. Alpha kept. */
juce::Colour ringColour (juce::Colour dot, juce::Colour bg, bool activeOrHighlighted) noexcept;

/** The stereo tick's screen angle in degrees (0 points left, 90 up, 180 right, 270 down) of a
    node with its RingPhi, Link and Follow (absent: nullopt) on a stage whose "chanAng" is given;
    nullopt when no tick is drawn (no link and an angle of at most 0.01 degrees). */
std::optional<float> tickAngle (float ringPhi, float link, std::optional<float> follow, float channelAngle) noexcept;

/** The tick's inner and outer points around a dot centre of radius r. */
struct Tick
{
    juce::Point<float> inner, outer;
    bool endDot = false;
};

Tick tickGeometry (juce::Point<float> centre, float radius, float angleDegrees, bool linked) noexcept;

} // namespace shaper::ui::eqmarks
