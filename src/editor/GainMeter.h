#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The input meter behind the input gain slider: segment columns of the raw input, the level after
// the input gain, the level after the input clip stage and, from the top down, how far the input
// clip stage clips. Levels are 0..1 over -24..0 dB; the editor's frame tick sets them, which
// repaints. Clicks go through to the slider. Owned by the editor; message thread.
class GainMeter final : public juce::Component
{
public:
    GainMeter();
    ~GainMeter() override;

    void paint (juce::Graphics& g) override;

    struct Levels
    {
        float main = 0.0f; // after the input gain
        float core = 0.0f; // after the input clip stage
        float clip = 0.0f; // over the input ceiling, 24 dB = 1
        float back = 0.0f; // raw input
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

    JUCE_DECLARE_NON_COPYABLE (GainMeter)
};

/** The meters' segment area for a component of this width and height: x 10, y 6, the track long. */
juce::Rectangle<float> meterArea (int width, int height) noexcept;
/** Length of the -24..0 dB track of a meter or handle of this height (h - 30, at least 0). */
float meterTrackLength (int height) noexcept;
/** The unity mark across a meter of this width at y. */
void paintUnityMark (juce::Graphics& g, int width, float y);

} // namespace shaper::ui
