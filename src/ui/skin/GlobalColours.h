#pragma once

#include "ui/skin/Palette.h"

namespace shaper::ui
{

// The process-wide colours that most painting code reads instead of a skin, recomputed from the
// current skin's main palette at every editor attach and skin change. Plain values without locks:
// message thread only, never read by the audio thread.
namespace colours
{
    extern skin::Palette activePalette;

    extern juce::Colour panel, text, textDim, textOnDark, textOnDarkDim, accent, preEq, input, output, well, clip, warn,
        amber, buttonOff, thumb, label, meter, ceilingLine, spectrumGround, scopeGround, wellCool, wellWarm, wellLift,
        rim, rimBright, rimCool, rimWarm;
} // namespace colours

namespace skin
{
    /** Copies the palette into colours::activePalette and derives every global colour from it. */
    void applyPaletteToGlobals (const Palette& palette);

    /** Rewrites the XY controls' default scheme from a main palette. */
    void retintXYScheme (const Palette& mainPalette);

    /** c with its hue turned by the hue step from `from` to `to` and its saturation scaled alike. */
    juce::Colour rotateSchemeColour (juce::Colour c, juce::Colour from, juce::Colour to);

    /** An angle between a and b (degrees, the short way round) at t, in [0, 360). */
    float lerpHueDegrees (float a, float b, float t);

    /** well with the offsets added to red, green and blue (each capped at 255), opaque. */
    juce::Colour tintOfWell (juce::Colour well, int red, int green, int blue);
} // namespace skin

} // namespace shaper::ui
