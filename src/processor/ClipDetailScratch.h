#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace shaper
{

// Where the input and output clip stages leave their detail signals and per-sample weights for
// the detail restoration: sized by prepare for the largest oversampled block, so that no factor
// chosen later outgrows it. Owned by the processor; written and read on the audio thread.
struct ClipDetailScratch
{
    /** [message thread] Room for blocks of up to `capacity` samples on two channels. */
    void prepare (int capacity)
    {
        for (auto* buffer : { &inputDetail, &outputDetail })
            if (buffer->getNumSamples() != capacity)
                buffer->setSize (2, capacity);
        for (auto* weights : { &inputWeights, &outputWeights })
            weights->assign ((size_t) capacity, 0.0f);
        inputDetail.clear();
        outputDetail.clear();
    }

    int capacity() const noexcept { return (int) inputWeights.size(); }

    juce::AudioBuffer<float> inputDetail, outputDetail;
    std::vector<float> inputWeights, outputWeights;
};

} // namespace shaper
