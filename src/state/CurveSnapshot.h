#pragma once

#include "parts/WavetableSource.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace shaper
{

// What an edit can change of the model, in a form cheap to compare: the curves, EQ nodes, routings
// and per-stage lists as the bytes of one "SHAPERCURVES" tree, the parameters an edit may move as a
// flat list of normalised values, and the stages' presence bits. The pools tree travels along for
// applying but is not compared. A plain value of the message thread; copies share the pools tree.
struct CurveSnapshot
{
    juce::MemoryBlock treeBytes;
    std::vector<std::pair<juce::String, float>> parameters;
    std::uint32_t stageMask = 0;
    juce::ValueTree pools;
    /** The stages' kept wavetable sources, held here so that the tree may name them by header. */
    std::array<wt::SourcePtr, 12> sources;

    /** Bytes, parameter list (exact floats; a NaN equals nothing) and stage mask are equal. */
    bool operator== (const CurveSnapshot& other) const noexcept;
    bool operator!= (const CurveSnapshot& other) const noexcept { return !(*this == other); }
};

} // namespace shaper
