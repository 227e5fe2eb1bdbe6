#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The output meter behind the output gain slider: the level after the output gain, the final
// output and, from the top down, how far the output clip stage clips. Levels are 0..1 over
// -24..0 dB; the editor's frame tick writes them and repaints. Clicks go through to the slider.
// Owned by the editor; message thread.
class OutMeter final : public juce::Component
{
public:
    OutMeter();
    ~OutMeter() override;

    void paint (juce::Graphics& g) override;

    float mainLevel = 0.0f; // after the output gain, into the output clip stage
    float coreLevel = 0.0f; // the block's final output
    float clipLevel = 0.0f; // over the output ceiling, 24 dB = 1
    float unityY = 0.0f;    // the 0 dB mark, from the gain slider

    JUCE_DECLARE_NON_COPYABLE (OutMeter)
};

} // namespace shaper::ui
