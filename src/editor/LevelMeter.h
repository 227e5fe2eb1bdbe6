#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// What the two meters behind the gain sliders share: the levels the frame tick last set (0..1 over
// -24..0 dB) and the 0 dB mark's place, each setter repainting when what it shows moves, and clicks
// that go through to the slider. `LevelSet` is the meter's own record of levels. Owned by the
// editor through the meters; message thread.
template <typename LevelSet>
class LevelMeter : public juce::Component
{
public:
    using Levels = LevelSet;

    LevelMeter() { setInterceptsMouseClicks (false, false); }

    /** Shows these levels (repaints). */
    void setLevels (const Levels& shown)
    {
        current = shown;
        repaint();
    }
    const Levels& levels() const noexcept { return current; }

    /** The 0 dB mark's y, from the gain slider (repaints when it moves). */
    void setUnityY (float y)
    {
        if (y == unityY)
            return;
        unityY = y;
        repaint();
    }
    float getUnityY() const noexcept { return unityY; }

private:
    Levels current;
    float unityY = 0.0f;
};

/** The meters' segment area for a component of this width and height: x 10, y 6, the track long. */
juce::Rectangle<float> meterArea (int width, int height) noexcept;
/** Length of the -24..0 dB track of a meter or handle of this height (h - 30, at least 0). */
float meterTrackLength (int height) noexcept;
/** The unity mark across a meter of this width at y. */
void paintUnityMark (juce::Graphics& g, int width, float y);

} // namespace shaper::ui
