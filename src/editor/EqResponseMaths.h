#pragma once

#include "eqkit/Engine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace scope::kit
{
class SpectrumView;
}

namespace shaper::ui::eqresponse
{

// The response sums the spectrum overlay draws its EQ curves from: sample frequencies that crowd
// around active nodes so narrow peaks keep their shape, and either an engine's response or, where
// no engine runs the EQ, one plain biquad per node. Pure helpers; message thread (they read a
// display engine, never an audio one).

/** What a response needs of one node: its raw gain (dB), frequency (Hz), Q and whether it is on. */
struct NodeFigures
{
    float gain = 0.0f;
    float freq = 1000.0f;
    float q = 0.707f;
    bool enabled = false;
};

/** A node changes the response when its gain is at least 0.01 dB away from 0. */
bool isActive (const NodeFigures& node) noexcept;

/** n + 1 frequencies evenly spaced in x across the area (through the view's x mapping), with
    points added around each active node's frequency inside that span, sorted and without exact
    duplicates. Empty without a view or for n below 1. */
void sampleFrequencies (const scope::kit::SpectrumView* view, juce::Rectangle<float> area, int n,
                        const NodeFigures* nodes, int nodeCount, std::vector<float>& out);

/** A node's stand-alone biquad at a rate: node 0 a low shelf, node 3 a high shelf, every other
    node a peak, normalised (b0 b1 b2 1 a1 a2). `exists` is false for a node that changes nothing. */
struct NodeFilter
{
    std::array<double, 6> coefficients{};
    bool exists = false;

    /** The magnitude (linear) at a frequency. */
    double magnitudeAt (double frequency, double sampleRate) const noexcept;
};

NodeFilter nodeFilter (const NodeFigures& node, int nodeIndex, double sampleRate) noexcept;

/** The sum over the filters (at most 12) of 20 log10 (max (magnitude, 1e-6)) at the frequency;
    absent filters add nothing. */
double summedFilterDb (const NodeFilter* filters, int count, double sampleRate, double frequency) noexcept;

/** The summed response in dB at each frequency: the engine's when there is one, else the plain
    filters' of the nodes at the rate. */
void summedResponseDb (const eqkit::Engine* engine, const NodeFigures* nodes, int nodeCount, double sampleRate,
                       const float* frequencies, float* out, int count);

/** The second channel's summed response when an engine's placed bands share one ring angle and
    the second channel differs from the first by more than 0.02 dB somewhere; false otherwise
    (and without an engine or for count below 1). `scratch` holds the first channel. */
bool secondChannelResponseDb (const eqkit::Engine* engine, const float* frequencies, float* out, int count,
                              std::vector<float>& scratch);

/** One node's response in dB at each frequency: the engine's band response when there is an
    engine, else the node's plain filter when it is enabled, else 0 dB. Node indices outside
    0 .. nodeCount - 1 leave the zeros. */
void nodeResponseDb (const eqkit::Engine* engine, const NodeFigures* nodes, int nodeCount, int node, double sampleRate,
                     const float* frequencies, float* out, int count);

} // namespace shaper::ui::eqresponse
