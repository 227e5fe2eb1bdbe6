#pragma once

#include <juce_dsp/juce_dsp.h>

namespace shaper
{

// A pair of crossover sections that split one bus row of a split column, so that only the row's
// own band of what arrives on its bus reaches it. Section A splits at the column's first
// crossover, section B at the second (an all-pass for the low band of three). Owned by the
// column's split state; prepared on the message thread, run and reset on the audio thread.
struct BusFilterPair
{
    juce::dsp::LinkwitzRileyFilter<float> sectionA, sectionB;
    /** The crossovers the sections were last set to; -1 forces the next update. */
    float cutoff1 = 0.0f;
    float cutoff2 = 0.0f;
    bool inUse = false;
    /** Oversampled samples the pair has rung out in silence since its row stopped being fed. */
    int counter = 0;

    /** [audio thread] Both sections cleared and the cut-offs forced to be set again. */
    void resetForUse() noexcept
    {
        sectionA.reset();
        sectionB.reset();
        cutoff1 = cutoff2 = -1.0f;
        counter = 0;
    }
};

} // namespace shaper
