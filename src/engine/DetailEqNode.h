#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace shaper
{

// One of the eight filter nodes of the detail-preserve path (four per clip stage: a low shelf, two
// peaks, a high shelf), filtering a clip stage's detail signal in double precision. Owned by the
// processor; its parameter pointers are bound on the message thread, everything else runs on the
// audio thread. The design and smoothing of its settings belong to the per-sub-block EQ update.
struct DetailEqNode
{
    std::array<juce::dsp::IIR::Filter<double>, 2> filter;
    bool active = false;
    float lastGainDb = 0.0f;
    float lastFrequency = 0.0f;
    float lastQ = 0.0f;
    double lastSampleRate = 0.0;
    bool designed = false;
    juce::SmoothedValue<float> gain, frequency, q;
    const std::atomic<float>* gainValue = nullptr;
    const std::atomic<float>* frequencyValue = nullptr;
    const std::atomic<float>* qValue = nullptr;

    /** [audio thread] Clears both channels' filter states and forgets the last design, so the next
        update designs afresh. */
    void resetDesign() noexcept;

    /** [audio thread] One detail sample of a channel (0 or 1) through the node's filter. */
    double process (int channel, double sample) noexcept
    {
        return filter[(size_t) (channel & 1)].processSample (sample);
    }
};

} // namespace shaper
