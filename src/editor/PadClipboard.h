#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <utility>

namespace shaper::ui
{

// One of the editor's two pad clipboards: a part kind, two pairs of pad trees and the label of
// where they came from. Owned by the editor; message thread.
struct PadClipboard
{
    /** The part kind of a warp pad. */
    static constexpr int warpPadKind = 4;

    int kind = warpPadKind;
    std::array<std::pair<juce::ValueTree, juce::ValueTree>, 2> pads;
    juce::String source;

    PadClipboard() = default;
    PadClipboard (const PadClipboard&) = default;

    /** Copies the kind and the trees and exchanges the labels. */
    PadClipboard& operator= (PadClipboard& other)
    {
        kind = other.kind;
        pads = other.pads;
        std::swap (source, other.source);
        return *this;
    }
};

} // namespace shaper::ui
