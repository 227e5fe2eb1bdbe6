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
    enum class Type
    {
        lowShelf,
        peak,
        highShelf
    };

    /** Gives both filters a biquad's worth of coefficient storage, so that later designs are
        assigned into it without allocating. */
    DetailEqNode();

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

    /** [audio thread] One sub-block of n samples at the rate fs: the smoothers move to the
        parameter values, and the filters are designed again when the design changed (at most
        fmax). Answers whether the node is active (its gain at least 0.01 dB from 0). */
    bool update (Type type, int n, double fs, float fmax) noexcept;

    /** The normalised biquad (b0, b1, b2, a0, a1, a2) of a design, as JUCE's makers define it,
        with the frequency raised to 2 Hz and the gain factor to 1e-15 at least. */
    static std::array<double, 6> designCoefficients (Type type, double fs, double frequency, double q,
                                                     double gainFactor) noexcept;

    /** [audio thread] One detail sample of a channel (0 or 1) through the node's filter. */
    double process (int channel, double sample) noexcept
    {
        return filter[(size_t) (channel & 1)].processSample (sample);
    }
};

} // namespace shaper
