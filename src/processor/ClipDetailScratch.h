#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace shaper
{

// Where the input and output clip stages leave their detail signals and per-sample weights for
// the detail restoration within one block. It is the oversamplers' work-buffer set: prepare makes
// one for the largest factor prepared up front, and a build of a larger oversampler makes a larger
// one before that oversampler is marked ready, so the set in use always holds the block the clip
// stages run. Made on the message thread; written and read on the audio thread.
struct ClipDetailScratch
{
    /** [message thread] Room for blocks of up to `capacity` samples on two channels, cleared. */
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
