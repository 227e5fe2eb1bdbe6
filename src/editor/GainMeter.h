#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The input meter behind the input gain slider: segment columns of the raw input, the level after
// the input gain, the level after the input clip stage and, from the top down, how far the input
// clip stage clips. Levels are 0..1 over -24..0 dB; the editor's frame tick writes them and
// repaints. Clicks go through to the slider. Owned by the editor; message thread.
class GainMeter final : public juce::Component
{
public:
    GainMeter();
    ~GainMeter() override;

    void paint (juce::Graphics& g) override;

    float mainLevel = 0.0f; // after the input gain
    float coreLevel = 0.0f; // after the input clip stage
    float clipLevel = 0.0f; // over the input ceiling, 24 dB = 1
    float backLevel = 0.0f; // raw input
    float unityY = 0.0f;    // the 0 dB mark, from the gain slider

    JUCE_DECLARE_NON_COPYABLE (GainMeter)
};

/** The meters' segment area for a component of this width and height: x 10, y 6, the track long. */
juce::Rectangle<float> meterArea (int width, int height) noexcept;
/** Length of the -24..0 dB track of a meter or handle of this height (h - 30, at least 0). */
float meterTrackLength (int height) noexcept;
/** The unity mark across a meter of this width at y. */
void paintUnityMark (juce::Graphics& g, int width, float y);

} // namespace shaper::ui
