#pragma once

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

/** [any thread] Copies a segment lane binding's words and custom flag under its sequence counter,
    without the lane and control values a full snapshot reads. False, and the copy left invalid,
    while a write is open or when one finished during the copy. */
bool copyLaneBinding (const ShaperAudioProcessor::LaneBinding& binding,
                      ShaperAudioProcessor::LaneBindingSnapshot& snapshot) noexcept;

/** [any thread] The op control a binding word carries: false for an unusable word and for the
    words that stand for a segment's own bend and fold fields rather than an op. */
bool boundOpControl (std::uint64_t word, std::uint32_t& uid, int& control) noexcept;

} // namespace shaper
