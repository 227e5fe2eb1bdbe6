#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>

namespace shaper
{

// The 43 routing-send values an operation records before it changes the grid, so that afterwards
// it can tell which sends it moved: the sends between columns (column t, row a to row b of the
// next column at 9t + 3a + b), the three out sends, the three input sends, the nine bus sends
// (at 33 + 3t + a) and the input bus send, as plain values snapped to legal ones (0 for a send the
// layout lacks). A plain value of the message thread.
struct RoutingSendSnapshot
{
    static constexpr int count = 43;

    /** The identifier of the send at a snapshot position 0-42. */
    static juce::String sendId (int index);

    /** Reads every send's current value. */
    void capture (juce::AudioProcessorValueTreeState& tree);

    /** Bit i set for each send whose current value differs from the recorded one (a NaN on
        either side counts as differing). */
    std::uint64_t changedSends (juce::AudioProcessorValueTreeState& tree) const;

    std::array<float, count> values{};
};

} // namespace shaper
