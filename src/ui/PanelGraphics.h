#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace shaper::ui
{

// Two small panels the docked pad draws behind its handle: how the glide bends a square wave, and
// how the compressor's detector follows a step. Pure drawing and maths; message thread.

/** The square wave through an exponential glide of three time constants per half period, at phase
    p in periods: rises towards +1 in the first half, falls towards -1 in the second. */
float glideWave (double phase) noexcept;

/** The bend curve at the glide's value for the phase above, then one period of the square and the
    glided wave with a play line at the phase. */
void drawGlideResponse (juce::Graphics& g, juce::Rectangle<float> area, double phase, juce::Colour colour,
                        juce::Colour guideColour);

/** A step through the detector: the input and its envelope over windowMs milliseconds. */
struct DynamicsTraces
{
    static constexpr int points = 160;
    std::vector<float> input, envelope;
    double windowMs = 0.0;
};

/** The traces for attack and release times in milliseconds (negatives count as 0). */
DynamicsTraces dynamicsTraces (double attackMs, double releaseMs);

/** The input and envelope traces (0 at the bottom, 1 at the top) over a base line; nothing unless
    both have the same length of at least two. */
void drawDynamicsTrace (juce::Graphics& g, juce::Rectangle<float> area, const DynamicsTraces& traces,
                        juce::Colour inputColour, juce::Colour outputColour, juce::Colour guideColour);

} // namespace shaper::ui
