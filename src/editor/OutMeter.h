#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The output meter behind the output gain slider: the level after the output gain, the final
// output and, from the top down, how far the output clip stage clips. Levels are 0..1 over
// -24..0 dB; the editor's frame tick sets them, which repaints. Clicks go through to the slider.
// Owned by the editor; message thread.
class OutMeter final : public juce::Component
{
public:
    OutMeter();
    ~OutMeter() override;

    void paint (juce::Graphics& g) override;

    struct Levels
    {
        float main = 0.0f; // after the output gain, into the output clip stage
        float core = 0.0f; // the block's final output
        float clip = 0.0f; // over the output ceiling, 24 dB = 1
    };
    /** Shows these levels (repaints). */
    void setLevels (const Levels& shown);
    const Levels& levels() const noexcept { return current; }
    /** The 0 dB mark's y, from the gain slider (repaints when it moves). */
    void setUnityY (float y);
    float getUnityY() const noexcept { return unityY; }

private:
    Levels current;
    float unityY = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (OutMeter)
};

} // namespace shaper::ui
